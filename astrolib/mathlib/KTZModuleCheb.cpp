/*
 * Gives the message texts of the Chebyshev module: codes 0 and 1 come from a local table, and
 * every other code is passed to the base KTZModule.
 */
#include "KTZModuleCheb.h"

namespace ktz {
namespace ktzmathlib {

namespace {

const char* const kMessages[] = {
    "No error\n",
    "Wrong time interval.\n",
};

}  // namespace

KTZModuleCheb::KTZModuleCheb(ktzlib::KTZSubModule* parent) : KTZModule("KTZModuleCheb", parent) {}

std::string KTZModuleCheb::MessageText(int code) const
{
    // The bound comes from the table size, so a new entry extends the range; negative codes go to
    // the base.
    if (code >= 0 && code < static_cast<int>(sizeof kMessages / sizeof kMessages[0]))
        return kMessages[code];
    return KTZModule::MessageText(code);
}

}  // namespace ktzmathlib
}  // namespace ktz
