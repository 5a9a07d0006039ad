#include "KTZDateTime.h"

#include <cmath>
#include <cstdint>
#include <iomanip>

#include "KTZAngle.h"

namespace ktz {
namespace ktzmathlib {

namespace {

// 10000*y + 100*m + d of the first day reckoned Gregorian (1582-10-05, with
// the month and year already moved for January and February).
const int kFirstGregorianKey = 15821005;
// Julian Day Number of the first Gregorian day, 1582-10-15.
const int kFirstGregorianJdn = 2299161;

}  // namespace

double MjdFromDate(int year, int month, int day, int hour, int minute, double second)
{
    // 64-bit arithmetic: every int date has a day number that fits, and the
    // double holds it exactly (below 2^53).
    std::int64_t y = year;
    std::int64_t m = month;
    if (m <= 2) {
        m += 12;
        y -= 1;
    }
    std::int64_t b;
    if (10000 * y + 100 * m + day < kFirstGregorianKey)
        b = (y + 4716) / 4 - 1181;
    else
        b = y / 400 - y / 100 + y / 4;
    const std::int64_t monthDays = static_cast<std::int64_t>(30.6001 * static_cast<double>(m + 1));
    const std::int64_t dayNumber = 365 * y - 679004 + b + monthDays + day;
    return static_cast<double>(dayNumber) + DegreesFromDms(hour, minute, second) / 24.0;
}

void DateFromMjd(double mjd, int& year, int& month, int& day, double& hours)
{
    // 64-bit day numbers, so that the MJD of every int year converts back.
    const std::int64_t a = static_cast<std::int64_t>(mjd + 2400001.0);
    std::int64_t c;
    if (a < kFirstGregorianJdn) {
        c = a + 1524;
    } else {
        const std::int64_t b =
            static_cast<std::int64_t>((static_cast<double>(a) - 1867216.25) / 36524.25);
        c = a + b - b / 4 + 1525;
    }
    const std::int64_t d = static_cast<std::int64_t>((static_cast<double>(c) - 122.1) / 365.25);
    const std::int64_t e = 365 * d + d / 4;
    const std::int64_t f = static_cast<std::int64_t>(static_cast<double>(c - e) / 30.6001);
    day = static_cast<int>(c - e - static_cast<std::int64_t>(30.6001 * static_cast<double>(f)));
    month = static_cast<int>(f - 1 - 12 * (f / 14));
    year = static_cast<int>(d - 4715 - (7 + month) / 10);
    hours = 24.0 * (mjd - std::floor(mjd));
}

void DateTimeFromMjd(double mjd, int& year, int& month, int& day, int& hour, int& minute, double& second)
{
    double hours;
    DateFromMjd(mjd, year, month, day, hours);
    DmsFromDegrees(hours, hour, minute, second);
}

namespace {

// Rounding of a date to its last printed unit; the small addition keeps the
// truncations of the split from falling one unit short.
struct DateRounding {
    double unitsPerDay;
    double guard;
};

const DateRounding kDateRoundings[] = {
    {0.0, 0.0},            // 0: no rounding
    {0.0, 0.0},            // 1: no rounding
    {240.0, 0.0001},       // 2: tenths of an hour
    {1440.0, 0.00001},     // 3: minutes
    {86400.0, 0.000001},   // 4: seconds
};

void WriteClock(std::ostream& os, int hour, int minute)
{
    os << std::setw(2) << hour << ':' << std::setw(2) << minute;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const KTZDateTime& date)
{
    os.setf(std::ios_base::right, std::ios_base::adjustfield);
    os.fill('0');
    if (date.format >= 0 && date.format <= 4) {
        const DateRounding& rounding = kDateRoundings[date.format];
        double mjd = date.mjd;
        if (rounding.unitsPerDay > 0.0)
            mjd = std::floor(mjd * rounding.unitsPerDay + 0.5) / rounding.unitsPerDay + rounding.guard;
        int year, month, day, hour = 0, minute = 0;
        double hours = 0.0, second = 0.0;
        if (date.format <= 2) {
            DateFromMjd(mjd, year, month, day, hours);
        } else {
            DateTimeFromMjd(mjd, year, month, day, hour, minute, second);
        }
        os << std::setw(4) << year << '/' << std::setw(2) << month << '/';
        if (date.format == 1)
            os << std::fixed << std::setw(static_cast<int>(os.precision()) + 3) << day + hours / 24.0;
        else
            os << std::setw(2) << day;
        if (date.format == 2) {
            os << ' ' << std::fixed << std::setprecision(1) << std::setw(4) << hours;
        } else if (date.format >= 3) {
            os << ' ';
            WriteClock(os, hour, minute);
            if (date.format == 4) os << ':' << std::setw(2) << static_cast<int>(second);
        }
    }
    os.fill(' ');
    return os;
}

std::ostream& operator<<(std::ostream& os, const KTZTimeOfDay& time)
{
    os.setf(std::ios_base::right, std::ios_base::adjustfield);
    if (time.format == 2) {
        os << std::fixed << std::setprecision(1) << std::setw(4) << time.hours;
    } else if (time.format == 3 || time.format == 4) {
        const double h = time.format == 3 ? std::floor(60.0 * time.hours + 0.5) / 60.0 + 0.00001
                                          : std::floor(3600.0 * time.hours + 0.5) / 3600.0 + 0.0000001;
        int hour, minute;
        double second;
        DmsFromDegrees(h, hour, minute, second);
        os.fill('0');
        WriteClock(os, hour, minute);
        if (time.format == 4) os << ':' << std::setw(2) << static_cast<int>(second);
        os.fill(' ');
    }
    return os;
}

}  // namespace ktzmathlib
}  // namespace ktz
