// Calendar dates and Modified Julian Dates (Julian calendar up to 1582-10-04,
// Gregorian from 1582-10-15; MJD 0 = 1858-11-17 0h; any time scale), and
// KTZDateTime / KTZTimeOfDay, values with an output format for text streams.
#ifndef KTZDATETIME_H
#define KTZDATETIME_H

#include <ostream>

namespace ktz {
namespace ktzmathlib {

// MJD of a calendar date and time of day. The non-existent days
// 1582-10-05..14 are taken as Gregorian.
double MjdFromDate(int year, int month, int day, int hour, int minute, double second);

// Calendar date of an MJD and the decimal hours of that day.
void DateFromMjd(double mjd, int& year, int& month, int& day, double& hours);

// DateFromMjd with the hours split into hour, minute, second; no rounding.
void DateTimeFromMjd(double mjd, int& year, int& month, int& day, int& hour, int& minute, double& second);

// An MJD with an output format: 0 "YYYY/MM/DD", 1 "YYYY/MM/DD.dd" (decimals
// from the stream's precision), 2 "YYYY/MM/DD HH.h", 3 "YYYY/MM/DD HH:MM",
// 4 "YYYY/MM/DD HH:MM:SS". Formats 2-4 round to their last unit first.
class KTZDateTime {
public:
    double mjd;
    int format;

    KTZDateTime() : mjd(0.0), format(0) {}
    KTZDateTime(double date, int fmt) : mjd(date), format(fmt) {}
    void SetFormat(int fmt) { format = fmt; }
};

// Decimal hours of a day with an output format: 2 "HH.h", 3 "HH:MM",
// 4 "HH:MM:SS" (rounded to the last unit); other formats write nothing.
class KTZTimeOfDay {
public:
    double hours;
    int format;

    KTZTimeOfDay() : hours(0.0), format(4) {}
    KTZTimeOfDay(double h, int fmt) : hours(h), format(fmt) {}
    void SetFormat(int fmt) { format = fmt; }
};

// Both set right adjustment and leave the fill a blank; formats 1 and 2 of
// a date leave fixed notation set, format 2 also precision 1.
std::ostream& operator<<(std::ostream& os, const KTZDateTime& date);
std::ostream& operator<<(std::ostream& os, const KTZTimeOfDay& time);

}  // namespace ktzmathlib
}  // namespace ktz

#endif
