/*
 * Checks the conversions between civil dates and modified Julian day numbers in both directions,
 * and what KTZDateTime and KTZTimeOfDay write to a stream. The day-number tests pin known dates
 * around the 1582 calendar reform and the ends of the int year range. They also compare every day
 * with ERFA's eraJd2cal and eraCal2jd. The stream tests pin the text of each format code and the
 * precision, fill, flags and adjustment a write leaves on the stream, because later output on the
 * same stream depends on them.
 */
#include "KTZDateTime.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace ktz::ktzmathlib;

namespace {

// Writes d through a fresh stream, so the text depends only on the date's own format code and the
// given precision. StreamFormats uses the precision to set the number of fraction digits that
// format 1 prints.
std::string Written(const KTZDateTime& d, int precision = 6)
{
    std::ostringstream os;
    os.precision(precision);
    os << d;
    return os.str();
}

}  // namespace

TEST(MjdFromDate, KnownDatesAndCalendarReform)
{
    // Day 0 is 1858-11-17. Across the reform, 1582-10-04 and 1582-10-15 are consecutive numbers.
    // The skipped dates 10-05 to 10-14 are still accepted: 10-05 gives the same number as 09-25,
    // and 10-14 the same as 10-04. 1900-02-29 does not exist, since 03-01 follows 02-28, but
    // 1000-02-29 does.
    const struct {
        int y, m, d;
        double mjd;
    } cases[] = {
        {1858, 11, 17, 0},        {2000, 1, 1, 51544},       {2000, 2, 29, 51603},
        {1900, 3, 1, 15079},      {1900, 2, 28, 15078},      {1582, 10, 4, -100841},
        {1582, 10, 15, -100840},  {1582, 10, 5, -100850},    {1582, 9, 25, -100850},
        {1582, 10, 14, -100841},  {1000, 2, 29, -313634},    {-4712, 1, 1, -2400001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(MjdFromDate(c.y, c.m, c.d, 0, 0, 0.0), c.mjd);
    }
    // The time of day adds as a fraction of a day: 12 h is 0.5 and 18 h is 0.75. Both are exact in
    // binary, so EXPECT_EQ can compare them exactly.
    EXPECT_EQ(MjdFromDate(2000, 1, 1, 12, 0, 0.0), 51544.5);
    EXPECT_EQ(MjdFromDate(2000, 1, 1, 18, 0, 0.0), 51544.75);
}

TEST(MjdFromDate, WholeRangeOfIntYears)
{
    // A Gregorian cycle of 400 years has 146097 days and a Julian one of 4
    // years 1461, also at the ends of the int years; the day numbers there
    // (near 7.8e11) are exact in a double.
    const int maxYear = 2147483647;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int, so negating
    // it would not give the int minimum.
    const int minYear = -2147483647 - 1;
    EXPECT_EQ(MjdFromDate(maxYear, 12, 31, 0, 0, 0.0) -
                  MjdFromDate(maxYear - 400, 12, 31, 0, 0, 0.0),
              146097.0);
    EXPECT_EQ(MjdFromDate(minYear + 4, 1, 1, 0, 0, 0.0) - MjdFromDate(minYear, 1, 1, 0, 0, 0.0),
              1461.0);
    // 2000-01-01 + 146097 k days is 2000 + 400 k years.
    const double k = (maxYear - 2000) / 400;
    // k comes from integer division: (2147483647 - 2000) / 400 = 5368704. The year 2000 + 400 k is
    // then 2147483600, which still fits an int.
    EXPECT_EQ(MjdFromDate(2000 + 400 * static_cast<int>(k), 1, 1, 0, 0, 0.0),
              51544.0 + 146097.0 * k);
    int y, m, d;
    double h;
    // Noon on the last day of the largest int year must come back whole, so the inverse must not
    // overflow the year at that end.
    DateFromMjd(MjdFromDate(maxYear, 12, 31, 12, 0, 0.0), y, m, d, h);
    EXPECT_EQ(y, maxYear);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 31);
}

TEST(DateFromMjd, KnownDatesAndCalendarReform)
{
    // Negative day numbers floor to the previous day, and the hours count forward from its
    // midnight: -0.25 is 1858-11-16 at 18 h. Every fraction used here is exact, so the hours
    // compare with EXPECT_EQ.
    const struct {
        double mjd;
        int y, m, d;
        double hours;
    } cases[] = {
        {-100841, 1582, 10, 4, 0},  {-100840, 1582, 10, 15, 0}, {-0.25, 1858, 11, 16, 18},
        {0, 1858, 11, 17, 0},       {51603.5, 2000, 2, 29, 12}, {15078, 1900, 2, 28, 0},
        {-313634, 1000, 2, 29, 0},  {57023.75, 2015, 1, 1, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mjd);
        int y, m, d;
        double h;
        DateFromMjd(c.mjd, y, m, d, h);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(h, c.hours);
    }
}

// Every day of 1800-2200 (and a sparse sample back to 1583) against ERFA's
// Gregorian calendar, both ways.
TEST(MjdFromDate, AgreesWithErfaOnGregorianDates)
{
    int checked = 0;
    // Below -21000 the loop steps 37 days at a time to sample the early range sparsely. From
    // -21000 to 109999 it checks every day.
    for (int mjd = -100000; mjd < 110000; mjd += (mjd < -21000 ? 37 : 1)) {
        int ey, em, ed;
        double frac;
        // eraJd2cal takes the Julian date as two parts; 2400000.5 plus the MJD is that date.
        // Status 0 means ERFA accepted it.
        ASSERT_EQ(eraJd2cal(2400000.5, mjd, &ey, &em, &ed, &frac), 0);
        int y, m, d;
        double h;
        // Adding 0.75 puts the date inside the day, so DateFromMjd must keep the day ERFA gives
        // for midnight and return exactly 18 hours.
        DateFromMjd(mjd + 0.75, y, m, d, h);
        ASSERT_EQ(y, ey) << mjd;
        ASSERT_EQ(m, em) << mjd;
        ASSERT_EQ(d, ed) << mjd;
        ASSERT_EQ(h, 18.0);
        double djm0, djm;
        ASSERT_EQ(eraCal2jd(y, m, d, &djm0, &djm), 0);
        // djm is ERFA's day number relative to djm0, which here is the MJD, so MjdFromDate at
        // midnight must match it exactly.
        ASSERT_EQ(MjdFromDate(y, m, d, 0, 0, 0.0), djm) << mjd;
        ++checked;
    }
    // About 79000 / 37 ≈ 2136 sampled days plus 131000 consecutive ones, so this count also
    // catches a loop that ends early.
    EXPECT_GT(checked, 100000);
}

TEST(DateTimeFromMjd, SplitsWithoutRounding)
{
    int y, mo, d, h, mi;
    double s;
    // Splitting truncates each field rather than rounding. 0.0000001 h is 0.00036 s, so this gives
    // 23 h 59 min 59.99964 s, not the next day.
    DateTimeFromMjd(51544.0 + 23.9999999 / 24.0, y, mo, d, h, mi, s);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(mi, 59);
    EXPECT_NEAR(s, 59.99964, 1e-6);
    // 59.5 s must stay in 2014-12-31 instead of carrying into the next year.
    DateTimeFromMjd(MjdFromDate(2014, 12, 31, 23, 59, 59.5), y, mo, d, h, mi, s);
    EXPECT_EQ(y * 10000 + mo * 100 + d, 20141231);
    EXPECT_NEAR(s, 59.5, 1e-5);
}

// At 0.52 day, that is 12.48 h: format 2 prints decimal hours (12.5), format 3 rounds to minutes
// (12:28.8 gives 12:29), and format 4 gives 12:28:48. Rounding carries into the date: 0.9999 day
// is 23.9976 h, which format 2 prints as 00.0 on the next day, and 59.5 s in format 4 rolls to
// 2015. Format 0 keeps the date. Years pad to four digits. Unknown format codes write nothing.
TEST(KTZDateTime, StreamFormats)
{
    const struct {
        double mjd;
        int format, precision;
        const char* text;
    } cases[] = {
        {57023.52, 0, 6, "2015/01/01"},
        {57023.52, 1, 2, "2015/01/01.52"},
        {57023.52, 1, 4, "2015/01/01.5200"},
        {57023.52, 2, 6, "2015/01/01 12.5"},
        {57023.52, 3, 6, "2015/01/01 12:29"},
        {57023.52, 4, 6, "2015/01/01 12:28:48"},
        {57023.1, 2, 6, "2015/01/01 02.4"},
        {57022.9999, 2, 6, "2015/01/01 00.0"},
        {57022.999, 3, 6, "2014/12/31 23:59"},
        {MjdFromDate(2014, 12, 31, 23, 59, 59.5), 4, 6, "2015/01/01 00:00:00"},
        {MjdFromDate(2014, 12, 31, 23, 59, 59.5), 0, 6, "2014/12/31"},
        {MjdFromDate(2014, 12, 31, 23, 59, 59.4), 4, 6, "2014/12/31 23:59:59"},
        {MjdFromDate(2001, 2, 3, 4, 5, 6.0), 4, 6, "2001/02/03 04:05:06"},
        {MjdFromDate(987, 6, 5, 0, 0, 0.0), 0, 6, "0987/06/05"},
        {57023.52, 5, 6, ""},
        {57023.52, -1, 6, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Written(KTZDateTime(c.mjd, c.format), c.precision), c.text);
    }
    // A default KTZDateTime writes day 0 with format 0.
    EXPECT_EQ(Written(KTZDateTime()), "1858/11/17");
}

// Format 2 leaves the stream in fixed mode with precision 1, right-adjusted and with a space fill,
// whatever the caller set. A later setw(3) of 7 therefore pads on the left, as "  7".
TEST(KTZDateTime, StreamStateLeftBehind)
{
    std::ostringstream os;
    os.precision(5);
    os.setf(std::ios_base::left, std::ios_base::adjustfield);
    os << KTZDateTime(57023.52, 2);
    EXPECT_EQ(os.fill(), ' ');
    EXPECT_EQ(os.precision(), 1);
    EXPECT_TRUE(os.flags() & std::ios_base::fixed);
    EXPECT_TRUE(os.flags() & std::ios_base::right);
    os << ' ' << std::setw(3) << 7;
    EXPECT_EQ(os.str(), "2015/01/01 12.5   7");

    std::ostringstream os4;
    // After a format 4 write, a following double still prints as 1.5.
    os4 << KTZDateTime(57023.52, 4) << ' ' << 1.5;
    EXPECT_EQ(os4.str(), "2015/01/01 12:28:48 1.5");
}

// Format 2 pads the hours to width 4 (" 2.4"). Format 4 rounds 23.99999 h up to 24:00:00 because
// there is no date to carry into. Formats 0 and 1 write nothing for a bare time.
TEST(KTZTimeOfDay, StreamFormats)
{
    const struct {
        double hours;
        int format;
        const char* text;
    } cases[] = {
        {12.48, 2, "12.5"}, {2.44, 2, " 2.4"},       {12.48, 3, "12:29"},
        {12.48, 4, "12:28:48"}, {23.99999, 4, "24:00:00"}, {5.0, 0, ""},
        {5.0, 1, ""},
    };
    for (const auto& c : cases) {
        std::ostringstream os;
        os << KTZTimeOfDay(c.hours, c.format);
        EXPECT_EQ(os.str(), c.text) << c.hours << " " << c.format;
        EXPECT_EQ(os.fill(), ' ');
    }
    std::ostringstream os;
    // A default KTZTimeOfDay writes zero hours as hh:mm:ss.
    os << KTZTimeOfDay();
    EXPECT_EQ(os.str(), "00:00:00");
}
