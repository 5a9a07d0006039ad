/*
 * Gives the ET-UT table's module the shared time-table texts for codes 0 to 2, and the base
 * module's text for any other code.
 */
#include "KTZModuleEtUtData.h"

#include "KTZTimeTable.h"

namespace ktz {
namespace ktzastrodata {

KTZModuleEtUtData::KTZModuleEtUtData(ktzlib::KTZSubModule* parent) : KTZModule("KTZModuleEtUtData", parent) {}

std::string KTZModuleEtUtData::MessageText(int code) const
{
    const char* text = TimeTableMessage(code);
    return text ? text : KTZModule::MessageText(code);
}

}  // namespace ktzastrodata
}  // namespace ktz
