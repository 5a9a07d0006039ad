/*
 * Holds the message texts that both time-table modules share, indexed by their codes.
 */
#include "KTZTimeTable.h"

namespace ktz {
namespace ktzastrodata {

namespace {

const char* const kTimeTableMessages[] = {
    "No error.\n",                   // 0
    "Time is less then minimum.\n",  // 1 kTimeBeforeFirst
    "Time is more then maximum.\n",  // 2 kTimeAfterLast
};
const int kTimeTableMessageCount = sizeof kTimeTableMessages / sizeof kTimeTableMessages[0];

}  // namespace

const char* TimeTableMessage(int code)
{
    // Codes outside the array give null, so the modules fall back to their base text.
    return code >= 0 && code < kTimeTableMessageCount ? kTimeTableMessages[code] : nullptr;
}

}  // namespace ktzastrodata
}  // namespace ktz
