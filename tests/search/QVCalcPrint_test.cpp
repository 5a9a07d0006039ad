// Event print-outs: the summary's fields, precisions and widths, the table
// fields with their degree parts, and what each OutputType prints.
#include <gtest/gtest.h>

#include <cmath>

#include "KTZMathConst.h"
#include "SearchFixture.h"

namespace {

using ktz::ktzmathlib::KTZVector;
using ktz::ktzmathlib::kRadPerDeg;
using searchtest::CaptureOutput;
using searchtest::QVCalc;
using searchtest::SearchFixture;

const char kStart[] = "------------------------ Start event -------------------------------\n";
const char kEnd[] = "--------------------------- End event ---------------------------------\n";
const char kSummary[] =
    "Asteroid: 319 Leona\n"
    "Star: HIP 27989 Mv= 0.45 RA = 6 00 00.000000 Dec = -7 30 00.000000 RA = 90.000000 "
    "Dec = -7.500000\n"
    "Diameter =  49.9 MaxDuration =  4.7\n"
    "Brightness = 14.21 Delta = 13.76 Uncertainty = 0.067(  88 )\n"
    "Sun dist = 161.5 Moon dist = 151.3 Moon phase =   1.2%\n"
    "2023/12/12\n"
    "\n";

class QVCalcPrintTest : public SearchFixture {
protected:
    // Prints an event whose series is the constant geocentric position p (AU).
    std::string PrintConstantEvent(const KTZVector& p)
    {
        QVCalc& c = CalcWithEphemeris();
        double cx[12] = {2 * p.x}, cy[12] = {2 * p.y}, cz[12] = {2 * p.z};
        return CaptureOutput([&] {
            c.PrintOccultationEvent(319, "Leona", 2, 27989, 45, 1.0 / 1440, 49.9,
                                    0.067 / (57.29577951308232 * 3600), 69.184, 60290.04725,
                                    60290.05949, 4.66, 90 * kRadPerDeg, 11, cx, cy, cz, 1,
                                    -7.5 * kRadPerDeg, 1.23, 161.5 * kRadPerDeg,
                                    151.3 * kRadPerDeg, 14.21, 13.76, 88.4);
        });
    }
};

TEST_F(QVCalcPrintTest, SummaryFieldsAndFormats)
{
    appl.OutputType = 1;  // start line, summary and end line only
    EXPECT_EQ(std::string(kStart) + kSummary + kEnd, PrintConstantEvent(KTZVector(1, 1, 1)));
}

TEST_F(QVCalcPrintTest, AxisThatNeverMeetsTheEarthPrintsTheHeaderOnly)
{
    // The star is at RA 6h, Dec -7.5; an asteroid on the x axis puts the
    // shadow axis one AU from the centre.
    const std::string header =
        "     Date/Time          Long                    Lat               Star alt Sun alt   "
        "Durat\n";
    EXPECT_EQ(std::string(kStart) + kSummary + header + kEnd,
              PrintConstantEvent(KTZVector(1.0, 0.0, 0.0)));
    appl.OutputType = 2;
    ResetCalc();
    EXPECT_EQ(std::string(kStart) + kSummary + "Quorvel Shadow Path\n" + kEnd,
              PrintConstantEvent(KTZVector(1.0, 0.0, 0.0)));
}

TEST_F(QVCalcPrintTest, StandingShadowPrintsOneLinePerStepOnTheNightSide)
{
    // The asteroid on the star's line: the shadow stands still in space at
    // the sub-star point while the ground turns under it.
    const KTZVector s(KTZVector(ktz::ktzmathlib::KTZPolar{90 * kRadPerDeg, -7.5 * kRadPerDeg, 1}));
    const std::string out = PrintConstantEvent(s * 1.5);
    int lines = 0;
    size_t at = 0;
    while ((at = out.find("\n2023/12/12 01:", at)) != std::string::npos) {
        ++lines;
        ++at;
        // The star near the zenith (the altitude's site vector is not
        // precessed: 0.3 degrees in 2023); the first line has no duration.
        EXPECT_GT(std::stod(out.substr(at + 67, 7)), 89.5) << out.substr(at, 90);
        const std::string line = out.substr(at, out.find('\n', at) - at);
        EXPECT_EQ(lines == 1 ? "     0.0" : "   108.2", line.substr(line.size() - 8)) << line;
    }
    // 17.6 minutes from begin in one-minute steps: 18 lines while the Sun is
    // down there (SunElev 0). The shadow stands, the ground moves 0.46 km/s.
    EXPECT_EQ(18, lines) << out;
}

TEST_F(QVCalcPrintTest, TableLinesOnlyWhereTheSunIsAtOrBelowSunElev)
{
    // At the standing shadow's point the Sun stands 57.4 degrees down.
    const KTZVector s(KTZVector(ktz::ktzmathlib::KTZPolar{90 * kRadPerDeg, -7.5 * kRadPerDeg, 1}));
    for (double sunElev : {-57.0, -58.0}) {
        appl.SunElev = sunElev;
        ResetCalc();
        const std::string out = PrintConstantEvent(s * 1.5);
        EXPECT_EQ(sunElev > -57.4, out.find("\n2023/12/12 01:") != std::string::npos) << out;
    }
}

TEST(QVCalcPrintFieldsTest, DegreePartsCarryTheSignOnTheFirstNonZeroPart)
{
    struct Case {
        double lonDeg, latDeg, starAltDeg, sunAltDeg, duration;
        const char* text;
    } cases[] = {
        {-0.5, -0.0126, 30.0, -12.34, 4.56,
         "  -0.500(   0o-30'00.0\")  -0.013(   0o00'-45.4\")    30.0   -12.3     4.6\n"},
        {12.5126, 45.05051, 5.0, -0.04, 0.0,
         "  12.513(  12o30'45.4\")  45.051(  45o03'01.8\")     5.0    -0.0     0.0\n"},
        {-179.99, -89.9, -1.0, -90.0, 12.34,
         "-179.990(-179o59'24.0\") -89.900( -89o54'00.0\")    -1.0   -90.0    12.3\n"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.text, CaptureOutput([&] {
                      QVCalc::PrintTableFields(k.lonDeg * kRadPerDeg, k.latDeg * kRadPerDeg,
                                               k.starAltDeg * kRadPerDeg,
                                               k.sunAltDeg * kRadPerDeg, k.duration);
                  }));
    }
}

TEST(QVCalcPrintFieldsTest, PathLineHasTenAnglesAndTheDuration)
{
    const double v[10] = {0.1, -0.2, 0.3, -0.4, 0.5, -0.6, 0.7, -0.8, 0.9, -1.0};
    EXPECT_EQ("2023/12/12 01:16:50  5.72958,-11.45916,17.18873,-22.91831,28.64789,-34.37747,"
              "40.10705,-45.83662,51.56620,-57.29578,4.7\n",
              CaptureOutput([&] { QVCalc::PrintPathLine(60290.0 + 4610.0 / 86400, v, 4.66); }));
}

}  // namespace
