// Daily scan of one asteroid: the coarse scan's detection radius and its
// hand-over to the fine scan, the resume rules, the day's star box and the
// sampling of the day's series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KTZMathConst.h"
#include "QVAstOrbCalc.h"
#include "QVAsteroid.h"
#include "QVEventData.h"
#include "QVModuleCalc.h"
#include "QVStar.h"
#include "QVStarData.h"
#include "SearchFixture.h"

namespace {

using ktz::ktzmathlib::KTZVector;
using ktz::ktzmathlib::kRadPerDeg;
using ktz::ktzquorvel::QVAstOrbCalc;
using ktz::ktzquorvel::QVAsteroid;
using ktz::ktzquorvel::QVEventData;
using ktz::ktzquorvel::QVStar;
using ktz::ktzquorvel::QVStarData;
using searchtest::CaptureOutput;
using searchtest::QVCalc;
using searchtest::SearchFixture;

constexpr double R = QVCalc::kEarthRadius;
constexpr double kDay = 60290.0;  // 2023-12-12 0h UTC

// A main-belt orbit with its epoch inside the test ephemeris: its real path
// never meets the star of these tests, so a fine scan started by a made-up
// coarse position ends with "Mjdate > LimitDate".
QVAsteroid MakeAsteroid(double uncertainty = 0.0)
{
    return QVAsteroid(319, "Leona", 60200.0, 5.4, 3.97, 3.23, 0.184, 0.216, 3.412, 49.9, 10.22,
                      0.15, uncertainty);
}

class QVCalcScanTest : public SearchFixture {
protected:
    QVCalcScanTest() : star(0, 22, 500, 1.0, 0.0f, 0.3, 0.0f, 0.0f)
    {
        appl.ScanStep = 24;  // one-hour coarse steps keep the fine scans short
    }

    // Sets every coarse position of the day: the axis passes at
    // axisKm[k] from the Earth's centre, the asteroid distanceAu away.
    void SetPositions(QVCalc& c, const std::vector<double>& axisKm, double distanceAu = 0.5)
    {
        const KTZVector s = QVCalc::StarDirection(star.RA, star.Dec);
        const KTZVector acrossRaw = s.Cross(KTZVector(0.0, 0.0, 1.0));
        const KTZVector across = acrossRaw / acrossRaw.Length();
        for (int k = 0; k < appl.ScanStep; ++k) {
            const KTZVector flatKm = s * (distanceAu * c.AU) + across * axisKm[k];
            *c.Positions[k] = KTZVector(flatKm.x / c.AU, flatKm.y / c.AU,
                                        flatKm.z * QVCalc::kAxisRatio / c.AU);
        }
    }

    int Scan(QVCalc& c, QVAsteroid& asteroid, std::string& out)
    {
        int result = -1;
        out = CaptureOutput([&] {
            result = c.ScanStarForDay(&asteroid, &star, &events, appl.ScanStep, kDay, kDay + 1,
                                      69.184, 1.0 / appl.ScanStep);
        });
        return result;
    }

    QVStar star;
    QVEventData events;
};

std::vector<double> FarExcept(int n, std::initializer_list<int> near, double nearKm = 1000.0)
{
    std::vector<double> axis(n, 50000.0);
    for (int k : near) axis[k] = nearKm;
    return axis;
}

TEST_F(QVCalcScanTest, PassageAtTheFirstStepStartsTheFineScanOneStepBeforeTheDay)
{
    QVCalc& c = CalcWithEphemeris();
    QVAsteroid asteroid = MakeAsteroid();
    SetPositions(c, FarExcept(24, {0, 1, 2, 3}));
    std::string out;
    EXPECT_EQ(2, Scan(c, asteroid, out));
    // Fine scan from t0 - h to the limit t0 + h; its failure ends the
    // star's day.
    EXPECT_EQ("ERROR: Mjdate > LimitDate\n"
              "Mjdate = 60290.041667 LimitDate = 60290.041667\n"
              "ERROR: CreateOccultationEvent\n",
              out);
    EXPECT_EQ(nullptr, events.Head);
}

TEST_F(QVCalcScanTest, ARecordedPassageIsSkippedToTwoStepsAfterItsEnd)
{
    QVCalc& c = CalcWithEphemeris();
    QVAsteroid asteroid = MakeAsteroid();
    const double h = 1.0 / 24;
    double cheb[12] = {};
    // Recorded by the previous day's scan, ending at step 5.5.
    events.AddEvent(319, "Leona", 0, 22, 500, 49.9, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 11,
                    cheb, cheb, cheb, 69.184, kDay - 0.5, kDay + 5.5 * h, 1, 0.0, 0.0, 0.0, 0.0,
                    0.0, 0.0, 0.0, 0.0, 0.0);
    SetPositions(c, FarExcept(24, {3, 4, 5, 6, 7}));
    std::string out;
    EXPECT_EQ(2, Scan(c, asteroid, out));
    // Steps 3 to 6 are skipped; step 7 starts a fine scan at step 6.
    EXPECT_EQ("ERROR: Mjdate > LimitDate\n"
              "Mjdate = 60290.333333 LimitDate = 60290.333333\n"
              "ERROR: CreateOccultationEvent\n",
              out);
}

TEST_F(QVCalcScanTest, OtherStarsAndAsteroidsDoNotSkipTheScan)
{
    QVCalc& c = CalcWithEphemeris();
    QVAsteroid asteroid = MakeAsteroid();
    double cheb[12] = {};
    events.AddEvent(319, "Leona", 0, 23, 500, 49.9, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 11,
                    cheb, cheb, cheb, 69.184, kDay - 0.5, kDay + 0.5, 1, 0.0, 0.0, 0.0, 0.0, 0.0,
                    0.0, 0.0, 0.0, 0.0);
    events.AddEvent(320, "Other", 0, 22, 500, 49.9, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 11,
                    cheb, cheb, cheb, 69.184, kDay - 0.5, kDay + 0.5, 1, 0.0, 0.0, 0.0, 0.0, 0.0,
                    0.0, 0.0, 0.0, 0.0);
    SetPositions(c, FarExcept(24, {4}));
    std::string out;
    EXPECT_EQ(2, Scan(c, asteroid, out));
    EXPECT_NE(std::string::npos, out.find("LimitDate = 60290.208333\n")) << out;  // t0 + 5h
}

TEST_F(QVCalcScanTest, DetectionRadiusIsTheSmallerOfUncertaintyAndExtraRadius)
{
    // The axis passes 100 km outside the Earth; at 0.5 AU the star's own
    // error (0.067 arcsec in 2023) is 24 km.
    struct Case {
        double asteroidErrorKm, extraRadius;
        bool detected;
    } cases[] = {
        {0.0, 3.0, false},
        {200.0, 3.0, true},
        {75000.0, 1.01, false},  // capped at 1.01 R = R + 64 km
        {75000.0, 1.02, true},   // 1.02 R = R + 128 km
    };
    for (const Case& k : cases) {
        appl.ExtraRadius = k.extraRadius;
        QVCalc& c = CalcWithEphemeris();
        SetPositions(c, FarExcept(24, {5}, R + 100.0));
        const double u = 0.5 * c.AU;
        QVAsteroid asteroid = MakeAsteroid(k.asteroidErrorKm / u);
        std::string out;
        const int result = Scan(c, asteroid, out);
        EXPECT_EQ(k.detected ? 2 : 0, result) << k.asteroidErrorKm << " " << k.extraRadius;
        EXPECT_EQ(k.detected, out.find("LimitDate = 60290.250000\n") != std::string::npos)
            << out;
        ResetCalc();
    }
}

TEST_F(QVCalcScanTest, StarPlaceTakesProperMotionToTheDayInEt)
{
    QVCalc& c = CalcWithEphemeris();
    QVAsteroid asteroid = MakeAsteroid();
    // 1 arcsec per year in each coordinate: 24 arcsec by 2023, 8700 km on
    // the fundamental plane at 0.5 AU.
    const float pm = static_cast<float>(ktz::ktzmathlib::kRadPerArcsec);
    QVStar moving(0, 22, 500, 1.0, pm, 0.3, pm, 0.0f);
    const double years = (kDay + 69.184 / 86400 - QVCalc::kMjdJ2000) / QVCalc::kDaysPerYear;
    const KTZVector there = QVCalc::StarDirection(1.0 + pm * years, 0.3 + pm * years);
    const KTZVector catalogue = QVCalc::StarDirection(1.0, 0.3);
    for (const KTZVector* direction : {&there, &catalogue}) {
        // The asteroid 0.5 AU out along the direction, the axis 1000 km off.
        const KTZVector acrossRaw = direction->Cross(KTZVector(0.0, 0.0, 1.0));
        const KTZVector flatKm =
            *direction * (0.5 * c.AU) + acrossRaw * (1000.0 / acrossRaw.Length());
        for (int k = 0; k < appl.ScanStep; ++k) {
            *c.Positions[k] = KTZVector(flatKm.x / c.AU, flatKm.y / c.AU,
                                        flatKm.z * QVCalc::kAxisRatio / c.AU);
        }
        int result = -1;
        const std::string out = CaptureOutput([&] {
            result = c.ScanStarForDay(&asteroid, &moving, &events, appl.ScanStep, kDay, kDay + 1,
                                      69.184, 1.0 / appl.ScanStep);
        });
        const bool detected = direction == &there;
        EXPECT_EQ(detected ? 2 : 0, result) << out;
    }
}

TEST_F(QVCalcScanTest, DayBoxDoesNotWrapAtZeroHours)
{
    appl.ScanStep = 4;
    QVCalc& c = Calc();
    QVStarData stars(8);
    const double dec = 10 * kRadPerDeg;
    const double m = QVCalc::kArcminute;
    // id: 1 across 0h from the path, 2 just east of 0h, 3 on the far side of
    // the sky in the path's declination band, 4 outside the band.
    stars.AddStar(0, 1, 500, ktz::ktzmathlib::kTwoPi - 0.001 * kRadPerDeg, 0, dec, 0, 0);
    stars.AddStar(0, 2, 500, 0.01 * kRadPerDeg, 0, dec, 0, 0);
    stars.AddStar(0, 3, 500, 3.0, 0, dec + 0.5 * m, 0, 0);
    stars.AddStar(0, 4, 500, 3.0, 0, dec + 2 * m, 0, 0);
    stars.BuildIndex();
    auto setPath = [&](std::initializer_list<double> raDeg) {
        int k = 0;
        for (double a : raDeg) {
            *c.Positions[k++] = KTZVector(ktz::ktzmathlib::KTZPolar{a * kRadPerDeg, dec, 2.0}) * 1.0;
        }
    };
    auto found = [&] {
        std::vector<int> ids;
        for (uint32_t i = 0; i < c.CandidateCount; ++i) ids.push_back(c.Candidates[i]->StarNumber);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    setPath({0.01, 0.03, 0.06, 0.1});  // does not cross 0h
    EXPECT_EQ(0, c.SelectStarsForDay(&stars, 4));
    EXPECT_EQ(std::vector<int>({2}), found());
    setPath({359.95, 359.99, 0.02, 0.05});  // crosses 0h: the box spans 0 to 2 pi
    c.SelectStarsForDay(&stars, 4);
    EXPECT_EQ(std::vector<int>({1, 2, 3}), found());
}

TEST_F(QVCalcScanTest, DayBoxEdgesAreTheExtremeAnglesToTheLastBit)
{
    // Paths of a day's 1440 positions: straight, turning in right ascension
    // or declination within the day (many positions near the extreme),
    // across 0h, at 6h, 12h and 18h (quadrant edges of the right ascension's
    // stand-in), near the pole and on the equator. Only the positions whose
    // stand-ins lie near an extreme one get their angles computed: on a path
    // whose declination stays that is every position, so the last two turn
    // in one angle while the other crosses 6h or the equator. Each edge is
    // taken from atan2 of every position here; a star on it is outside the
    // box and one a bit inside is in, which holds only when the edge is exact.
    appl.ScanStep = 1440;
    QVCalc& c = Calc();
    const double m = QVCalc::kArcminute;
    struct Path {
        double ra0, dra, ddra, dec0, ddec, dddec;  // degrees, per day, per day^2
    } paths[] = {{120.0, 0.3, 0.0, 15.0, -0.1, 0.0},   {45.0, 0.002, -0.004, -20.0, 0.05, 0.0},
                 {200.0, 0.1, 0.0, 5.0, 0.003, -0.006}, {359.9, 0.2, 0.0, -5.0, 0.01, 0.0},
                 {89.999, 0.002, 0.0, 1.0, 0.0, 0.0},   {180.0, -0.001, 0.002, 0.0, 0.0, 0.0},
                 {270.0, 0.0, 0.0, 0.0, 0.001, -0.002}, {10.0, 0.5, 0.0, 89.9, 0.01, -0.02},
                 {89.999, 0.002, 0.0, 1.0, 0.004, -0.003}, {45.0, 0.004, -0.003, -0.5, 0.8, 0.0}};
    for (const Path& path : paths) {
        double raMin = 1e9, raMax = -1e9, decMin = 1e9, decMax = -1e9;
        for (int k = 0; k < 1440; ++k) {
            const double t = k / 1440.0;
            const double ra = (path.ra0 + path.dra * t + path.ddra * t * t) * kRadPerDeg;
            const double dec = (path.dec0 + path.ddec * t + path.dddec * t * t) * kRadPerDeg;
            *c.Positions[k] = KTZVector(ktz::ktzmathlib::KTZPolar{ra, dec, 1.5 + 0.01 * t}) * 1.0;
            const KTZVector copy = *c.Positions[k];
            raMin = std::min(raMin, copy.GetPolar(0));
            raMax = std::max(raMax, copy.GetPolar(0));
            decMin = std::min(decMin, copy.GetPolar(1));
            decMax = std::max(decMax, copy.GetPolar(1));
        }
        const double lo[2] = {raMin - m, decMin - m}, hi[2] = {raMax + m, decMax + m};
        const double mid[2] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2};
        QVStarData stars(8);
        // Odd numbers on an edge, even a little inside it.
        for (int axis = 0; axis < 2; ++axis) {
            const double edges[2] = {lo[axis], hi[axis]};
            for (int side = 0; side < 2; ++side) {
                const double inside = std::nextafter(edges[side], mid[axis]);
                for (int in = 0; in < 2; ++in) {
                    const double at = in ? inside : edges[side];
                    const int id = 1 + 4 * axis + 2 * side + in;
                    if (axis == 0)
                        stars.AddStar(0, id, 500, at, 0, mid[1], 0, 0);
                    else
                        stars.AddStar(0, id, 500, mid[0], 0, at, 0, 0);
                }
            }
        }
        stars.BuildIndex();
        c.SelectStarsForDay(&stars, 1440);
        std::vector<int> ids;
        for (uint32_t i = 0; i < c.CandidateCount; ++i) ids.push_back(c.Candidates[i]->StarNumber);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::vector<int>({2, 4, 6, 8}), ids)
            << "path at " << path.ra0 << ", " << path.dec0 << " turning " << path.ddra << ", "
            << path.dddec;
    }
}

TEST_F(QVCalcScanTest, DaySamplesComeFromTheSeriesAtRepeatedSteps)
{
    appl.ScanStep = 1440;
    appl.StartYear = appl.EndYear = 2023;
    appl.StartMonth = appl.EndMonth = 12;
    appl.StartDay = appl.EndDay = 12;
    QVCalc& c = CalcWithEphemeris();
    c.StartMJD = kDay;
    c.EndMJD = kDay + 1;  // the end date is searched: one day
    QVAsteroid asteroid = MakeAsteroid();
    QVStarData stars(0);
    stars.BuildIndex();
    const std::string out =
        CaptureOutput([&] { EXPECT_EQ(0, c.SearchAsteroid(&asteroid, &stars, &events)); });
    EXPECT_EQ("INFO: QVCalc Start processing asteroid\n 319 Leona\n", out);

    QVAstOrbCalc orbit(c.Module->AstOrbSubModule, c.Ephemeris, asteroid.ObservationEpoch,
                       asteroid.M, asteroid.W, asteroid.O, asteroid.I, asteroid.E, asteroid.A,
                       69.184, 0.0, 0.0);
    double t = kDay;
    for (int i = 0; i < 1440; ++i) {
        if (i == 0 || i == 719 || i == 1439) {
            KTZVector direct(0, 0, 0);
            ASSERT_EQ(0, orbit.ProcessAsteroid(direct, t));
            // Within metres (the series and a fresh integration); a sample
            // one step off would be 1000 km away.
            EXPECT_NEAR(0.0, (direct - *c.Positions[i]).Length() * c.AU, 0.01) << i;
        }
        t += 1.0 / 1440;
    }
}

TEST_F(QVCalcScanTest, StartAfterEndScansNoDay)
{
    QVCalc& c = CalcWithEphemeris();
    c.StartMJD = kDay + 1;
    c.EndMJD = kDay;
    QVAsteroid asteroid = MakeAsteroid();
    const std::string out =
        CaptureOutput([&] { EXPECT_EQ(0, c.SearchAsteroid(&asteroid, nullptr, &events)); });
    EXPECT_EQ("INFO: QVCalc Start processing asteroid\n 319 Leona\n", out);
}

}  // namespace
