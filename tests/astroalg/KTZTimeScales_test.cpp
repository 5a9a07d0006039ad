/*
 * Tests how KTZTimeScales normalises a day-and-seconds time (timnf) and converts it between scales
 * (cnvtim), checking the return code, the output time and the exact error text caught by a
 * CapturingRoot. Each case builds a fresh Fixture, fills its TAI-UTC and ET-UT tables if it needs
 * them, calls the routine, and then drains the captured text with Take. Because Take returns only
 * the text written since the last call, the tests that make several calls expect each call's
 * messages on their own. A last test checks the message texts of KTZModuleTime and that its two
 * sub-modules name it as their owner.
 */
#include "KTZTimeScales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/CapturingRoot.h"

using namespace ktz::ktzastroalg;

namespace {

// Every expected error line is built from this prefix followed by the routine's own message text,
// and is compared character for character.
const std::string kTimeError = "ERROR: KTZModuleTime ";
const std::string kEtUtAfter = "ERROR: KTZModuleEtUtData Time is more then maximum.\n";
const std::string kEtUtBefore = "ERROR: KTZModuleEtUtData Time is less then minimum.\n";
const std::string kTaiUtcAfter = "ERROR: KTZModuleTaiUtcData Time is more then maximum.\n";
const std::string kTaiUtcBefore = "ERROR: KTZModuleTaiUtcData Time is less then minimum.\n";

// Members are built in declaration order, so root exists before scales takes the address of its
// sub.
struct Fixture {
    CapturingRoot root;
    KTZTimeScales scales{&root.sub};
};

// TAI-UTC with a leap second at the end of UTC day 50099.
void FillSmallTaiUtc(KTZTimeScales& s)
{
    // Points are MJD and TAI-UTC in seconds. The step from 30 to 31 at day 50100 gives day 50099
    // 86401 seconds. In the cases below, day 50199 is already reported as past the table's
    // maximum.
    s.TaiUtcData->AddPoint(50000.0, 30);
    s.TaiUtcData->AddPoint(50100.0, 31);
    s.TaiUtcData->AddPoint(50200.0, 31);
}

// Published TAI-UTC of 2009-2017 (leap seconds at the ends of 2012-06-30,
// 2015-06-30 and 2016-12-31), closed in 2025, and ET-UT (TT-UT1) at the
// starts of the years 2012-2018.
void FillPublished(KTZTimeScales& s)
{
    s.TaiUtcData->AddPoint(54832.0, 34);
    s.TaiUtcData->AddPoint(56109.0, 35);
    s.TaiUtcData->AddPoint(57204.0, 36);
    s.TaiUtcData->AddPoint(57754.0, 37);
    s.TaiUtcData->AddPoint(60676.0, 37);
    // Pairs of MJD and ET-UT in seconds.
    const double etUt[][2] = {{55927, 66.6070}, {56293, 66.9069}, {56658, 67.2810}, {57023, 67.6439},
                              {57388, 68.1024}, {57754, 68.5927}, {58119, 68.9677}};
    for (const auto& p : etUt) s.EtUtData->AddPoint(p[0], p[1]);
}

// One timnf case: the input scale, day and seconds, then the expected return code, the output day
// and seconds, and the exact captured text.
struct NormalCase {
    int scale, day;
    double sec;
    int code, dayOut;
    double secOut;
    std::string lines;
};

}  // namespace

TEST(KTZTimeScales, Timnf)
{
    const std::string previousDay = kTimeError + "timnf: Duration in seconds of the previous day conversion error\n.";
    const std::string renormalization = kTimeError + "timnf: Renormalization of time error.\n";
    const std::string trivial = kTimeError + "timnf: Trivial case conversion error.\n";
    // Traces: day 50099 holds 86401 s, so 86401.5 s on it becomes 50100 0.5 s. UT1 1e7 s from day
    // 100 is 115 days and 64000 s, giving 215. Scale 7 with -1e6 s floors to -12 days, giving 88
    // and 36800 s. Code 1 marks a failed previous-day length, 2 a failed UTC renormalisation and 3
    // the failed trivial case.
    const NormalCase cases[] = {
        // UTC: day 50099 has 86401 seconds.
        {kScaleUtc, 50099, 86400.5, 0, 50099, 86400.5, ""},
        {kScaleUtc, 50099, 86401.5, 0, 50100, 0.5, ""},
        {kScaleUtc, 50100, -0.5, 0, 50099, 86400.5, ""},
        {kScaleUtc, 50050, 86400.25, 0, 50051, 0.25, ""},
        {kScaleUtc, 50098, 2 * 86400.0 + 3.75, 0, 50100, 2.75, ""},
        {kScaleUtc, 50150, -20 * 86400.0, 0, 50130, 0.0, ""},
        {kScaleUtc, 50150, -20 * 86400.0 - 1.0, 1, 50130, -1.0, previousDay},
        {kScaleUtc, 50001, -2 * 86400.0, 1, 50000, -86400.0, kTaiUtcBefore + previousDay},
        {kScaleUtc, 50199, 10.0, 2, 50199, 10.0, kTaiUtcAfter + renormalization},
        {kScaleUtc, 50198, 86410.0, 2, 50199, 10.0, kTaiUtcAfter + renormalization},
        {kScaleUtc, 50100, NAN, 2, 50100, NAN, renormalization},
        {kScaleUtc, 50100, 1e300, 2, 50100, 1e300, renormalization},
        // Other scales: 86400-second days.
        {kScaleEt, 100, -0.5, 0, 99, 86399.5, ""},
        {kScaleEt, 100, 172800.25, 0, 102, 0.25, ""},
        {kScaleEt, 100, -86400.0, 0, 99, 0.0, ""},
        {kScaleTai, 100, 86399.75, 0, 100, 86399.75, ""},
        {kScaleUt1, 100, 1e7, 0, 215, 64000.0, ""},
        {7, 100, -1e6, 0, 88, 36800.0, ""},
        {kScaleEt, 100, NAN, 3, 100, NAN, trivial},
        {kScaleEt, 100, 1e300, 3, 100, 1e300, trivial},
        {kScaleEt, 2147483000, 1e8, 3, 2147483000, 1e8, trivial},
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " " << c.day << " " << c.sec);
        Fixture f;
        FillSmallTaiUtc(f.scales);
        int day = c.day;
        double sec = c.sec;
        EXPECT_EQ(f.scales.timnf(&day, &sec, c.scale), c.code);
        EXPECT_EQ(day, c.dayOut);
        // NaN never compares equal, so a NaN result is checked with isnan.
        if (std::isnan(c.secOut)) {
            EXPECT_TRUE(std::isnan(sec));
        } else {
            EXPECT_NEAR(sec, c.secOut, 1e-9);
        }
        EXPECT_EQ(f.root.Take(), c.lines);
    }
}

namespace {

struct ConvertCase {
    int day;
    double sec;
    int from, to, code, dayOut;
    double secOut;
    std::string lines;
};

}  // namespace

TEST(KTZTimeScales, CnvtimStepsAndFailures)
{
    const std::string normalization = kTimeError + "cnvtim: timnf( mjd2, sec2, scale )\n";
    const std::string wrongScale = kTimeError + "cnvtim: wrong scale.\n";
    // The tables are empty, so only the fixed ET-TAI offset works. ET 100 10 s minus 32.184 s is
    // -22.184 s, which is 99 86377.816 s. Steps that need a table fail with their own code. With
    // scale 7 on either side the result is 11, and the output still holds the normalised time.
    const ConvertCase cases[] = {
        {100, 10.0, kScaleEt, kScaleTai, 0, 99, 86377.816, ""},
        {99, 86377.816, kScaleTai, kScaleEt, 0, 100, 10.0, ""},
        {100, 90000.0, kScaleEt, kScaleEt, 0, 101, 3600.0, ""},
        {100, 90000.0, 7, kScaleTai, 11, 101, 3600.0, wrongScale},
        // A target off the chain fails after the normalisation.
        {100, -10.0, kScaleEt, 7, 11, 99, 86390.0, wrongScale},
        {100, 10.0, kScaleUt1, kScaleEt, 5, 100, 10.0, kEtUtAfter + kTimeError + "cnvtim: delta_t1\n"},
        {100, 10.0, kScaleEt, kScaleUt1, 6, 100, 10.0, kEtUtAfter + kTimeError + "cnvtim: delta_t2\n"},
        {100, 10.0, kScaleTai, kScaleUtc, 8, 100, 10.0, kTaiUtcAfter + kTimeError + "cnvtim: TAI -> UTC error1\n"},
        {100, 10.0, kScaleUtc, kScaleTai, 4, 100, 10.0,
         kTaiUtcAfter + kTimeError + "timnf: Renormalization of time error.\n" + normalization},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " " << c.day << " " << c.sec);
        Fixture f;  // empty tables
        // The outputs are preset so the checks show what cnvtim writes even when it fails.
        int day = -1;
        double sec = -1.0;
        EXPECT_EQ(f.scales.cnvtim(c.day, c.sec, c.from, &day, &sec, c.to), c.code);
        EXPECT_EQ(day, c.dayOut);
        EXPECT_NEAR(sec, c.secOut, 1e-9);
        EXPECT_EQ(f.root.Take(), c.lines);
    }
}

TEST(KTZTimeScales, InverseIterationsLeavingTheTables)
{
    Fixture f;
    f.scales.EtUtData->AddPoint(50000.0, 60.0);
    f.scales.EtUtData->AddPoint(50001.0, 60.0);
    FillSmallTaiUtc(f.scales);
    int day;
    double sec;
    // The first UT1 guess lies before the ET-UT table.
    EXPECT_EQ(f.scales.cnvtim(50000, 30.0, kScaleEt, &day, &sec, kScaleUt1), 7);
    EXPECT_EQ(day, 50000);
    EXPECT_EQ(sec, 30.0);
    EXPECT_EQ(f.root.Take(), kEtUtBefore + kTimeError + "cnvtim: ET -> UT1 error\n");
    // The first UTC guess lies on a day before the TAI-UTC table.
    EXPECT_EQ(f.scales.cnvtim(50000, 10.0, kScaleTai, &day, &sec, kScaleUtc), 9);
    EXPECT_EQ(f.root.Take(), kTaiUtcBefore + kTimeError +
                                 "timnf: Duration in seconds of the previous day conversion error\n." +
                                 kTimeError + "cnvtim: TAI -> UTC error2\n");
    // Inside the tables: UT1 = ET - 60 s; the UTC of TAI 50100 0h is 30 s
    // earlier plus the leap second at the end of day 50099.
    EXPECT_EQ(f.scales.cnvtim(50000, 86000.0, kScaleEt, &day, &sec, kScaleUt1), 0);
    EXPECT_EQ(day, 50000);
    EXPECT_NEAR(sec, 85940.0, 1e-10);
    // Check: UTC 50099 86370 s plus TAI-UTC 30 s is TAI 50099 86400 s, which is 50100 0h.
    EXPECT_EQ(f.scales.cnvtim(50100, 0.0, kScaleTai, &day, &sec, kScaleUtc), 0);
    EXPECT_EQ(day, 50099);
    EXPECT_NEAR(sec, 86370.0, 1e-10);
    EXPECT_EQ(f.root.Take(), "");
}

// UTC -> TAI -> ET -> UT1 and back over the published leap seconds: every
// time returns to itself, the leap second itself included.
TEST(KTZTimeScales, RoundTripOverLeapSeconds)
{
    Fixture f;
    FillPublished(f.scales);
    const struct {
        int day;
        double sec;
    } utc[] = {
        {57753, 86399.5}, {57753, 86400.0}, {57753, 86400.5}, {57753, 86400.999999}, {57754, 0.0},
        {57754, 0.25},    {57203, 86400.7}, {56108, 86400.1}, {56108, 12345.678},    {57500, 43200.0},
    };
    double worstSec = 0.0;
    for (const auto& t : utc) {
        SCOPED_TRACE(testing::Message() << t.day << " " << t.sec);
        int ut1Day, backDay, taiDay;
        double ut1Sec, backSec, taiSec;
        ASSERT_EQ(f.scales.cnvtim(t.day, t.sec, kScaleUtc, &ut1Day, &ut1Sec, kScaleUt1), 0);
        ASSERT_EQ(f.scales.cnvtim(ut1Day, ut1Sec, kScaleUt1, &backDay, &backSec, kScaleUtc), 0);
        EXPECT_EQ(backDay, t.day);
        EXPECT_NEAR(backSec, t.sec, 1e-9);
        worstSec = std::fmax(worstSec, std::fabs(backSec - t.sec));
        // UT1 runs on through the leap second, within a second of UTC.
        EXPECT_NEAR((ut1Day - t.day) * 86400.0 + ut1Sec - t.sec, 0.0, 1.0);
        ASSERT_EQ(f.scales.cnvtim(t.day, t.sec, kScaleUtc, &taiDay, &taiSec, kScaleTai), 0);
        ASSERT_EQ(f.scales.cnvtim(taiDay, taiSec, kScaleTai, &backDay, &backSec, kScaleUtc), 0);
        EXPECT_EQ(backDay, t.day);
        EXPECT_NEAR(backSec, t.sec, 1e-9);
    }
    std::printf("UTC -> UT1 -> UTC round trip: %.3e s\n", worstSec);
    int day;
    double sec;
    // The leap second 86400.5 s plus TAI-UTC 36 s is 86436.5 s, which is 57754 36.5 s. One UTC
    // second later, 57754 0.5 s plus 37 s gives 37.5 s.
    ASSERT_EQ(f.scales.cnvtim(57753, 86400.5, kScaleUtc, &day, &sec, kScaleTai), 0);
    EXPECT_EQ(day, 57754);
    EXPECT_NEAR(sec, 36.5, 1e-9);
    ASSERT_EQ(f.scales.cnvtim(57754, 0.5, kScaleUtc, &day, &sec, kScaleTai), 0);
    EXPECT_NEAR(sec, 37.5, 1e-9);
    EXPECT_EQ(f.root.Take(), "");
}

TEST(KTZModuleTime, TextsAndTree)
{
    CapturingRoot root;
    KTZModuleTime module(&root.sub);
    EXPECT_EQ(module.GetName(), "KTZModuleTime");
    EXPECT_EQ(module.MessageText(0), "No error.\n");
    EXPECT_EQ(module.MessageText(9), "cnvtim: TAI -> UTC error2\n");
    // A code with no text gives back its number.
    EXPECT_EQ(module.MessageText(12), "12\n");
    EXPECT_EQ(module.EtUtSubModule->GetOwner(), &module);
    EXPECT_EQ(module.TaiUtcSubModule->GetOwner(), &module);
    // A warning raised by a sub-module is reported under the owner's name, with the text of code 3
    // and then the extra text.
    module.EtUtSubModule->Warning(3, "x\n", nullptr);
    EXPECT_EQ(root.Take(), "WARNING: KTZModuleTime timnf: Trivial case conversion error.\n x\n");
}
