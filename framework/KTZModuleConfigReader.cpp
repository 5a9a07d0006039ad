#include "KTZModuleConfigReader.h"

namespace ktz {
namespace ktzlib {

namespace {

// Texts 1-7 carry no newline: the extra text of each error ends the line.
const char* const kMessages[] = {
    "No error\n",               // 0
    "Parse error:",             // 1
    "Wrong parameter type:",    // 2
    "Parameter not found:",     // 3
    "Parameter exists:",        // 4
    "Wrong parameter value:",   // 5
    "",                         // 6 file cannot be opened
    "Wrong type:",              // 7
    "Read error:",              // 8 the system failed to read the file
};
const int kMessageCount = sizeof kMessages / sizeof kMessages[0];

}  // namespace

KTZModuleConfigReader::KTZModuleConfigReader(KTZSubModule* parent)
    : KTZModule("KTZModuleConfigReader", parent) {}

std::string KTZModuleConfigReader::MessageText(int code) const {
    if (code >= 0 && code < kMessageCount) {
        return kMessages[code];
    }
    return KTZModule::MessageText(code);
}

}  // namespace ktzlib
}  // namespace ktz
