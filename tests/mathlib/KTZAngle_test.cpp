/*
 * Tests the angle helpers: splitting degrees into degrees, minutes and seconds and joining them
 * back, reducing angles with Modulo and FractionalPart, and printing a KTZAngle through a stream.
 * In printing, the format number picks the layout, and the stream's width, precision, fill and
 * showpos shape the text. The stream tests also check that the flags a caller set are restored
 * after the output.
 */
#include "KTZAngle.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace ktz::ktzmathlib;

TEST(DmsFromDegrees, SignRulesAndRoundTrip)
{
    // The sign sits on the first nonzero part. For example, -0.0125 degrees is -45 seconds, giving
    // 0, 0, -45, and -12.5 gives -12, 30, 0.
    const struct {
        double value;
        int d, m;
        double s;
    } cases[] = {
        {-0.5, 0, -30, 0},      {-0.0125, 0, 0, -45},   {-12.5, -12, 30, 0},
        {12.5, 12, 30, 0},      {0.0, 0, 0, 0},         {-0.0, 0, 0, 0},
        {359.75, 359, 45, 0},   {-1.0, -1, 0, 0},       {1.0 / 3600.0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        int d, m;
        double s;
        DmsFromDegrees(c.value, d, m, s);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(m, c.m);
        EXPECT_NEAR(s, c.s, 1e-9);
        // Joining the parts again must give back the input to within 1e-15.
        EXPECT_NEAR(DegreesFromDms(d, m, s), c.value, 1e-15);
    }
    // No rounding: 0.99999999 stays below one degree.
    int d, m;
    double s;
    // 0.99999999 * 60 = 59.9999994 minutes, which truncates to 59. The remainder, 0.9999994 * 60,
    // gives 59.999964 seconds.
    DmsFromDegrees(0.99999999, d, m, s);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(m, 59);
    EXPECT_NEAR(s, 59.999964, 1e-9);
}

TEST(DegreesFromDms, SignOnAnyPart)
{
    const struct {
        int d, m;
        double s, value;
    } cases[] = {
        {12, 30, 0, 12.5},   {-12, 30, 0, -12.5}, {12, -30, 0, -12.5}, {12, 30, -36, -12.51},
        {0, 30, 0, 0.5},     {-0, 30, 0, 0.5},    {0, 0, 0, 0},        {1, 2, 3.6, 1.0343333333333333},
    };
    // A negative sign on any one part makes the whole angle negative. For example, 12, 30, -36
    // gives -(12 + 0.5 + 0.01) = -12.51, and 12, -30, 0 gives -12.5.
    for (const auto& c : cases) EXPECT_NEAR(DegreesFromDms(c.d, c.m, c.s), c.value, 1e-14) << c.d << " " << c.m << " " << c.s;
    // The most negative int keeps its sign and magnitude.
    const int intMin = -2147483647 - 1;
    EXPECT_EQ(DegreesFromDms(intMin, 0, 0.0), -2147483648.0);
    // Minutes are divided by 60, so the minimum int in the minutes slot gives that value over 60.
    EXPECT_EQ(DegreesFromDms(0, intMin, 0.0), -2147483648.0 / 60.0);
}

TEST(AngleReductions, ModuloAndFractionalPart)
{
    const struct {
        double x, y, r;
    } cases[] = {{-1, 360, 359}, {725, 360, 5}, {360, 360, 0}, {0, 360, 0}, {-720.5, 360, 359.5}, {7.5, 2, 1.5}};
    // Results lie in [0, y). For example, -1 wraps to 359 and -720.5 wraps to 359.5.
    for (const auto& c : cases) EXPECT_NEAR(Modulo(c.x, c.y), c.r, 1e-12) << c.x;
    EXPECT_EQ(FractionalPart(2.25), 0.25);
    // The expected result is non-negative even for negative input: -2.25 gives 0.75, as x minus
    // its floor would.
    EXPECT_EQ(FractionalPart(-2.25), 0.75);
    EXPECT_EQ(FractionalPart(3.0), 0.0);
}

namespace {

struct AngleCase {
    double value;
    // The format picks the layout and precision sets the decimals. From the cases: 4 gives d m
    // s.s, 3 gives d m s with whole seconds, 2 gives d m.m, 1 gives d m, 0 gives decimal degrees,
    // and 5 prints nothing.
    int format, width, precision;
    bool showpos;
    const char* text;
};

}  // namespace

TEST(KTZAngle, StreamFormats)
{
    // Width padding goes after any sign and before the degrees, as in "-  2". Rounding carries
    // upward: 0.99999999 in format 3 prints "1 00 00", and 12.9999 in format 2 prints "13 00.0".
    // Format 0 prints no plus sign even with showpos set.
    const AngleCase cases[] = {
        {12.5, 4, 10, 1, false, "12 30 00.0"},
        {-12.5, 4, 10, 1, false, "-12 30 00.0"},
        {12.5, 4, 0, 1, false, "12 30 00.0"},
        {12.5, 4, 12, 1, false, "  12 30 00.0"},
        {-2.5, 4, 12, 1, false, "-  2 30 00.0"},
        {12.5, 4, 12, 1, true, "+ 12 30 00.0"},
        {-0.0125, 4, 0, 2, false, "-0 00 45.00"},
        {1.23456789, 4, 0, 3, false, "1 14 04.444"},
        {0.99999999, 3, 0, 6, false, "1 00 00"},
        {0.99999999, 4, 0, 1, false, "1 00 00.0"},
        {59.9999, 3, 8, 6, false, "60 00 00"},
        {12.34, 3, 8, 6, false, "12 20 24"},
        {12.34, 1, 6, 6, false, " 12 20"},
        {-12.34, 1, 6, 6, false, "-12 20"},
        {12.34, 2, 8, 1, false, " 12 20.4"},
        {12.999, 2, 0, 1, false, "12 59.9"},
        {12.9999, 2, 0, 1, false, "13 00.0"},
        {-12.5, 0, 8, 2, true, "  -12.50"},
        {12.5, 0, 8, 2, true, "   12.50"},
        {12.5, 5, 8, 2, false, ""},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::ostringstream os;
        if (c.showpos) os.setf(std::ios_base::showpos);
        os.setf(std::ios_base::left, std::ios_base::adjustfield);
        os.precision(c.precision);
        os.width(c.width);
        os << KTZAngle(c.value, c.format);
        EXPECT_EQ(os.str(), c.text);
        // The fill, the left flag and showpos must be as the caller left them after the angle is
        // printed.
        EXPECT_EQ(os.fill(), ' ');
        EXPECT_TRUE(os.flags() & std::ios_base::left);  // restored
        EXPECT_EQ(bool(os.flags() & std::ios_base::showpos), c.showpos);
    }
}

TEST(KTZAngle, DegreesUseCallersFill)
{
    std::ostringstream os;
    os.precision(1);
    os.fill('*');
    // The '*' fill pads before the degrees, and the width of 12 is used up by the angle, so the
    // next item takes its own setw(4).
    os << std::setw(12) << KTZAngle(5.25, 4) << '|' << std::setw(4) << 3;
    EXPECT_EQ(os.str(), "***5 15 00.0|   3");
}
