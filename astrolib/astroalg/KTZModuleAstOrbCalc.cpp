/*
 * Message texts of the asteroid integration module: codes 0 to 2 index kMessages, matching
 * kWrongMethod and kWrongParameters; other codes fall back to KTZModule.
 */
#include "KTZModuleAstOrbCalc.h"

namespace ktz {
namespace ktzastroalg {

namespace {

const char* const kMessages[] = {
    "No error.\n",
    "Wrong integration method.\n",
    "Wrong parameters.\n",
};

}  // namespace

KTZModuleAstOrbCalc::KTZModuleAstOrbCalc(ktzlib::KTZSubModule* parent)
    : KTZModule("KTZAstOrbCalc", parent)
{
}

std::string KTZModuleAstOrbCalc::MessageText(int code) const
{
    if (code >= 0 && code < static_cast<int>(sizeof kMessages / sizeof kMessages[0]))
        return kMessages[code];
    return KTZModule::MessageText(code);
}

}  // namespace ktzastroalg
}  // namespace ktz
