// What the two time-scale tables (ET-UT and TAI-UTC) share: their message
// texts, the search for the table points around a time, and the print-out.
#ifndef KTZTIMETABLE_H
#define KTZTIMETABLE_H

#include <map>
#include <ostream>

#include "KTZModule.h"

namespace ktz {
namespace ktzastrodata {

// Look-up failures of a time table.
enum { kTimeBeforeFirst = 1, kTimeAfterLast = 2 };

// Text of a table module's code, or null for a code outside its table.
const char* TimeTableMessage(int code);

// Finds the first point strictly after t. A time at or after the last
// point (or an empty table) is Error kTimeAfterLast, a time before the
// first point Error kTimeBeforeFirst, reported through the module; the
// code is returned. On 0, the point before `after` is the last one not after t.
template <class Value>
int FindTimeBracket(const std::map<double, Value>& table, double t, ktzlib::KTZModule& module,
                    typename std::map<double, Value>::const_iterator& after)
{
    after = table.upper_bound(t);
    int code = 0;
    if (after == table.end())
        code = kTimeAfterLast;
    else if (after == table.begin())
        code = kTimeBeforeFirst;
    if (code != 0) module.Error(code, "", nullptr);
    return code;
}

// The points in ascending MJD, "MJD value" a line in the stream's number
// format, between frame lines naming the table; flushed at every line end.
template <class Value>
std::ostream& PrintTimeTable(std::ostream& os, const std::map<double, Value>& table, const char* name)
{
    os << "-------------- " << name << " begin ---------------" << std::endl;
    for (const auto& point : table) os << point.first << " " << point.second << std::endl;
    os << "-------------- " << name << " end ---------------" << std::endl << std::endl;
    return os;
}

}  // namespace ktzastrodata
}  // namespace ktz

#endif
