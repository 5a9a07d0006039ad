/*
 * Supplies the message texts of the events-file reader. Codes within the fixed table index it
 * directly, and any other code is handed to the base module's MessageText. The date window comes
 * from the QVDateWindowModule base, which is set up under the name given in the constructor.
 */
#include "QVModuleEventDataReader.h"

namespace ktz {
namespace ktzquorvel {

namespace {

const char* const kMessages[] = {
    "No error\n",                    // 0
    "Can't open events file.\n",     // 1
    "Read error.\n",                 // 2
    "Wrong descriptor.\n",           // 3
    "Wrong file version.\n",         // 4
    "Header info: ",                 // 5
    "Can't read header.\n",          // 6
    "Can't read event.\n",           // 7
    "Start reading events file.",    // 8
    "Events file has been read.",    // 9
    "*",                             // 10
    "\n",                            // 11
};
// Derived from the table itself, so added entries widen the accepted range.
const int kMessageCount = sizeof kMessages / sizeof kMessages[0];

}  // namespace

QVModuleEventDataReader::QVModuleEventDataReader(ktzlib::KTZSubModule* parent)
    : QVDateWindowModule("QVModuleEventDataReader", parent)
{
}

std::string QVModuleEventDataReader::MessageText(int code) const
{
    // Negative codes and codes past the table go to the base module.
    if (code >= 0 && code < kMessageCount) {
        return kMessages[code];
    }
    return KTZModule::MessageText(code);
}

}  // namespace ktzquorvel
}  // namespace ktz
