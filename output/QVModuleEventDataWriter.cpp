#include "QVModuleEventDataWriter.h"

namespace ktz {
namespace ktzquorvel {

namespace {

const char* const kMessages[] = {
    "No error\n",                      // 0
    "Can't create events file.\n",     // 1 the extra text (next line) names the file and why
    "Can't write header.\n",           // 2 as 1
    "Can't write event.\n",            // 3 as 1
    "Start writing events file.",      // 4
    "Events file has been written.",   // 5
    "*",                               // 6
    "\n",                              // 7
    "Can't write events file over an input of this run:",  // 8 the extra text names the file
    "Can't write events file over an output of this run:",  // 9 the extra text names the file
    "The replaced file's owner, group or mode could not be kept:",  // 10 the extra text names it
    // 11 and 12: the extra text names the events file, also the run's input
    "Can't write events file over the input events file of a trace, which finds no events:",
    "Can't write events file over the input events file, whose events outside the date window "
    "would be lost:",
    "Can't rename the written events file into place:",  // 13 the extra text names it and why
    // 14 the extra text names the directory and why
    "The events file is in place, but its directory could not be flushed to the disk, so it may "
    "not survive a power loss:",
    // 15 the extra text names its directory and why
    "Can't flush the written events file to the disk, so it keeps its earlier content:",
    // 16 the extra text names its directory, why, and the temporary file left in it
    "Can't open the events file's directory again, so the events file keeps its earlier content:",
};
const int kMessageCount = sizeof kMessages / sizeof kMessages[0];

}  // namespace

QVModuleEventDataWriter::QVModuleEventDataWriter(ktzlib::KTZSubModule* parent)
    : QVDateWindowModule("QVModuleEventDataWriter", parent)
{
}

std::string QVModuleEventDataWriter::MessageText(int code) const
{
    if (code >= 0 && code < kMessageCount) {
        return kMessages[code];
    }
    return KTZModule::MessageText(code);
}

}  // namespace ktzquorvel
}  // namespace ktz
