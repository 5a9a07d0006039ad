#include "QVModuleEventPosWriter.h"

namespace ktz {
namespace ktzquorvel {

namespace {

const char* const kMessages[] = {
    "No error\n",                          // 0
    "Can't create position file.\n",       // 1 the extra text (next line) names the file and why
    "Can't write header.\n",               // 2 as 1
    "Can't write event.\n",                // 3 as 1; for a site, no extra text
    "Start writing positions file.",       // 4
    "Position files has been written.",    // 5
    "*",                                   // 6
    "\n",                                  // 7
    "Can't write position file over an input of this run:",  // 8 the extra text names the file
    "Can't write position file over an output of this run:",  // 9 the extra text names the file
    "The replaced file's owner, group or mode could not be kept:",  // 10 the extra text names it
    "Can't rename the written position file into place:",  // 11 the extra text names it and why
    // 12 the extra text names the directory and why
    "The position files are in place, but their directory could not be flushed to the disk, so "
    "they may not survive a power loss:",
    // 13 the extra text names a directory of that file system and why
    "Can't flush the written position files to the disk, so those on this directory's file "
    "system keep their earlier content:",
    // 14 the extra text names the directory, why, and the temporary files left in it
    "Can't open the position files' directory again, so its position files keep their earlier "
    "content:",
};
const int kMessageCount = sizeof kMessages / sizeof kMessages[0];

}  // namespace

QVModuleEventPosWriter::QVModuleEventPosWriter(ktzlib::KTZSubModule* parent)
    : KTZModule("QVModuleEventPosWriter", parent)
{
}

std::string QVModuleEventPosWriter::MessageText(int code) const
{
    if (code >= 0 && code < kMessageCount) {
        return kMessages[code];
    }
    return KTZModule::MessageText(code);
}

}  // namespace ktzquorvel
}  // namespace ktz
