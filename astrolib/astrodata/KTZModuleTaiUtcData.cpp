/*
 * Gives the TAI-UTC table's message module the shared time-table texts for codes 0 to 2, and the
 * base module's text for any other code.
 */
#include "KTZModuleTaiUtcData.h"

#include "KTZTimeTable.h"

namespace ktz {
namespace ktzastrodata {

KTZModuleTaiUtcData::KTZModuleTaiUtcData(ktzlib::KTZSubModule* parent) : KTZModule("KTZModuleTaiUtcData", parent) {}

std::string KTZModuleTaiUtcData::MessageText(int code) const
{
    const char* text = TimeTableMessage(code);
    return text ? text : KTZModule::MessageText(code);
}

}  // namespace ktzastrodata
}  // namespace ktz
