// Search mode end to end: the entry's failures and choices, the asteroid
// selection, and a real occultation found in the sample data: (319) Leona
// and Betelgeuse on 2023-12-12, against an independent prediction from the
// same orbit and star position.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "KTZCheb.h"
#include "KTZEarthOrientation.h"
#include "KTZMathConst.h"
#include "QVAstOrbReader.h"
#include "QVAstOrbReadSubModule.h"
#include "QVData.h"
#include "QVEvent.h"
#include "QVModuleCalc.h"
#include "QVTychoReadSubModule.h"
#include "QVTychoReader.h"
#include "search/SearchFixture.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

namespace {

using ktz::ktzmathlib::KTZCheb;
using ktz::ktzmathlib::KTZMatrix;
using ktz::ktzmathlib::KTZPolar;
using ktz::ktzmathlib::KTZVector;
using ktz::ktzmathlib::kDegPerRad;
using ktz::ktzquorvel::QVAsteroid;
using ktz::ktzquorvel::QVAstOrbReader;
using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVEvent;
using ktz::ktzquorvel::QVStar;
using ktz::ktzquorvel::QVTychoReader;
using searchtest::CaptureOutput;
using searchtest::QVCalc;
using searchtest::SearchFixture;

std::string SamplePath(const std::string& name)
{
    return std::string(QUORVEL_SAMPLE_DIR) + "/" + name;
}

class QVCalcSearchTest : public SearchFixture {
protected:
    QVCalcSearchTest()
    {
        data.GetEventData();
        data.GetAstOrbData(4);
        data.GetStarData(4);
        appl.StartYear = appl.EndYear = 2023;
        appl.StartMonth = appl.EndMonth = 12;
        appl.StartDay = appl.EndDay = 12;
    }

    std::string Run(int& result)
    {
        return CaptureOutput([&] { result = Calc().Calculate(&data); });
    }

    // An event in the list, as read from an input events file.
    void AddListedEvent()
    {
        double cheb[12] = {};
        data.EventData->AddEvent(1, "Ceres", 0, 5, 500, 900.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                 0.0, 11, cheb, cheb, cheb, 69.184, 60290.0, 60290.01, 1, 0.0,
                                 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    }

    QVData data;
};

TEST_F(QVCalcSearchTest, ScanStepBelowOneIsRefusedBeforeAnythingElse)
{
    for (int scanStep : {0, -5}) {
        appl.ScanStep = scanStep;
        ResetCalc();
        EXPECT_EQ(nullptr, Calc().Positions);
        int result = 0;
        EXPECT_EQ("ERROR: QVCalc ScanStep must be at least 1, configured: " +
                      std::to_string(scanStep) + "\n",
                  Run(result));
        EXPECT_EQ(1, result);
        EXPECT_EQ(nullptr, Calc().Ephemeris);
    }
}

TEST_F(QVCalcSearchTest, EphemerisThatCannotBeOpened)
{
    appl.JPLEphemFilePath = "/nonexistent/unxp2000.405";
    int result = 0;
    EXPECT_EQ("INFO: QVCalc Start calculation.\n"
              "ERROR: QVCalc Init jpl file.\n"
              " /nonexistent/unxp2000.405: No such file or directory\n",
              Run(result));
    EXPECT_EQ(11, result);
    EXPECT_EQ(nullptr, Calc().Ephemeris);
}

TEST_F(QVCalcSearchTest, EmptyOrbitTableSearchesNothingAndMakesTheEventArray)
{
    AddListedEvent();
    int result = -1;
    EXPECT_EQ("INFO: QVCalc Start calculation.\n"
              "INFO: QVCalc Start building kdtree.\n"
              "INFO: QVCalc Building kdtree has been finished.\n"
              "TotalAsteroids = 0\n"
              "INFO: QVCalc Calculation has been finished.\n",
              Run(result));
    EXPECT_EQ(0, result);
    EXPECT_EQ(1u, data.EventData->Count);
    EXPECT_EQ(nullptr, data.EventData->Head);
    EXPECT_EQ(nullptr, Calc().Ephemeris);
    // The day range: start at 0h, end the day after the end date.
    EXPECT_EQ(60290.0, Calc().StartMJD);
    EXPECT_EQ(60291.0, Calc().EndMJD);
}

TEST_F(QVCalcSearchTest, TraceWithAnEmptyOrbitTableFails)
{
    appl.AsteroidNumber = 319;
    AddListedEvent();
    int result = 0;
    EXPECT_EQ("INFO: QVCalc Start calculation.\n"
              "ERROR: QVCalc No asteroid to trace: the orbit table is empty.\n"
              "ERROR: QVCalc Process asteroid.\n"
              "INFO: QVCalc Calculation has been finished.\n",
              Run(result));
    EXPECT_EQ(1, result);
    EXPECT_EQ(0u, data.EventData->Count);  // a trace leaves the list as it is
    EXPECT_NE(nullptr, data.EventData->Head);
}

TEST_F(QVCalcSearchTest, NoStarTableFailsTheIndex)
{
    QVData noStars;
    noStars.GetEventData();
    noStars.GetAstOrbData(1);
    int result = 0;
    EXPECT_EQ("INFO: QVCalc Start calculation.\n"
              "INFO: QVCalc Start building kdtree.\n"
              "ERROR: QVCalc Building kdtree.\n"
              "ERROR: QVCalc Process asteroid.\n"
              "INFO: QVCalc Calculation has been finished.\n",
              CaptureOutput([&] { result = Calc().Calculate(&noStars); }));
    EXPECT_EQ(1, result);
}

TEST_F(QVCalcSearchTest, SelectionBoundsAreInclusiveAndNaNFails)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double minA, maxA, minD, maxD, a, diameter;
        bool selected;
    } cases[] = {
        {2.0, 3.0, 10.0, 50.0, 2.0, 30.0, true},   // A at MinA
        {2.0, 3.0, 10.0, 50.0, 3.0, 30.0, true},   // A at MaxA
        {2.0, 3.0, 10.0, 50.0, 2.5, 10.0, true},   // diameter at MinDiameter
        {2.0, 3.0, 10.0, 50.0, 2.5, 50.0, true},   // diameter at MaxDiameter
        {2.0, 3.0, 10.0, 50.0, 3.0000001, 30.0, false},
        {2.0, 3.0, 10.0, 50.0, 2.5, 9.999, false},
        {2.0, 3.0, 10.0, 50.0, nan, 30.0, false},
        {2.0, 3.0, 10.0, 50.0, 2.5, nan, false},
    };
    for (const Case& k : cases) {
        appl.MinA = k.minA;
        appl.MaxA = k.maxA;
        appl.MinDiameter = k.minD;
        appl.MaxDiameter = k.maxD;
        const QVAsteroid a(1, "x", 0, 0, 0, 0, 0, 0.1, k.a, k.diameter, 10, 0.15, 0);
        EXPECT_EQ(k.selected, Calc().IsAsteroidSelected(&a)) << k.a << " " << k.diameter;
    }
}

TEST_F(QVCalcSearchTest, DefaultBoundsSelectPositiveSizesOnly)
{
    const QVAsteroid sized(1, "x", 0, 0, 0, 0, 0, 0.1, 2.5, 30.0, 10, 0.15, 0);
    const QVAsteroid unsized(2, "y", 0, 0, 0, 0, 0, 0.1, 2.5, 0.0, 10, 0.15, 0);
    EXPECT_TRUE(Calc().IsAsteroidSelected(&sized));
    EXPECT_FALSE(Calc().IsAsteroidSelected(&unsized));
}

// ---- The event's star place ----------------------------------------------

// Alpha Centauri of the fixture catalogue (star 16, parallax 0.742"): the
// place stored with an event is its catalogue place moved by the proper
// motion to the event's middle in ET and shifted by the annual parallax,
// which ERFA gives for the catalogue place and the barycentric Earth of
// eraEpv00. In December the shift is +0.865" in right ascension (0.42" on
// the sky) and +0.315" in declination.
TEST_F(QVCalcSearchTest, EventStarPlaceTakesTheParallaxShiftInBothCoordinates)
{
    QVData catalogue;
    const std::string readLog = CaptureOutput([&] {
        QVTychoReader reader(appl.pQVTychoReadSubModule,
                             std::string(QUORVEL_TEST_DATA) + "/stars_sample.dat");
        ASSERT_EQ(0, reader.Read(&catalogue));
    });
    QVStar* star = catalogue.StarData->FindStarByNumber(16);
    ASSERT_NE(nullptr, star) << readLog;
    ASSERT_NEAR(0.742, star->Parallax / ktz::ktzmathlib::kRadPerArcsec, 0.001);

    QVCalc& c = CalcWithEphemeris();
    // Any path: the star place does not depend on it. 2023 is beyond the
    // ET-UT table, so the middle's ET is 69.184 s after 60290.055 UTC.
    const double cx[12] = {0.1}, cy[12] = {3.2}, cz[12] = {0.5};
    const double begin = 60290.05, end = 60290.06;
    const double tEt = 60290.055 + 69.184 / 86400;
    QVAsteroid asteroid(1, "x", 0, 0, 0, 0, 0, 0.1, 2.5, 30.0, 10, 0.15, 0);
    double starRA, starDec, v[7];
    ASSERT_EQ(0, c.CalculateParameters(&asteroid, star, 11, cx, cy, cz, 0.0, begin, end, starRA,
                                       starDec, v[0], v[1], v[2], v[3], v[4], v[5], v[6]));

    double pvh[2][3], pvb[2][3], pco[3], ra, dec;
    eraEpv00(2400000.5, tEt, pvh, pvb);
    eraPmpx(star->RA, star->Dec, 0.0, 0.0, star->Parallax / ktz::ktzmathlib::kRadPerArcsec, 0.0,
            0.0, pvb[0], pco);
    eraC2s(pco, &ra, &dec);
    const double years = (tEt - 51544.5) / 365.25;
    // The proper motion is added to the angles; the program's parallax shift,
    // of first order in the parallax, is within 1e-11 rad of ERFA's.
    EXPECT_NEAR(star->RA + star->pmRA * years + eraAnpm(ra - star->RA), starRA, 1e-10);
    EXPECT_NEAR(star->Dec + star->pmDec * years + (dec - star->Dec), starDec, 1e-10);
}

// ---- (319) Leona and Betelgeuse, 2023-12-12 -----------------------------

// The independent prediction, computed from first principles with the same
// DE405, the orbit file's elements as its columns hold them (JPL solution 61
// at MJD 59800, rounded) and the catalogue's star with its parallax and
// proper motion, and the exact light time. (From the unrounded published
// elements it gives 3145.8 km at 01:16:50.4: the file's rounding alone moves
// the event by 0.9 s.)
constexpr double kClosestMjd = 60290.0 + (3600 + 16 * 60 + 51.31) / 86400;  // 01:16:51.31
constexpr double kClosestKm = 3146.7;
constexpr double kShadowSpeedKmS = 10.661;
struct CentreLinePoint {
    double lonDeg, latDeg, mjd;
};
const CentreLinePoint kCentreLine[] = {
    {16.52, 39.941, 60290.0 + (3600 + 12 * 60 + 46.95) / 86400.0},  // 01:12:46.95
    {-3.79, 38.265, 60290.0 + (3600 + 15 * 60 + 17.86) / 86400.0},  // 01:15:17.86
};
// The program's own approximations (its heliocentric force model, the
// flattened Earth, the catalogue's star place in steps of 1e-7 degree) keep
// it within a kilometre and 0.15 s of the prediction; a star place without
// its parallax and a light time without the Sun's motion put it 5 km and
// 0.7 s off.
constexpr double kToleranceKm = 1.0;
constexpr double kToleranceDays = 0.15 / 86400;
// The speed is given to 1 m/s.
constexpr double kSpeedToleranceKmS = 0.0015;

class QVCalcLeonaTest : public SearchFixture {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(SamplePath("de405.bin")) ||
            !std::filesystem::exists(SamplePath("astorb.dat")) ||
            !std::filesystem::exists(SamplePath("Tycho2.dat"))) {
            GTEST_SKIP() << "sample data missing: run tools/make_sample.sh";
        }
        appl.JPLEphemFilePath = SamplePath("de405.bin");
        appl.StartYear = appl.EndYear = 2023;
        appl.StartMonth = appl.EndMonth = 12;
        appl.StartDay = 10;
        appl.EndDay = 14;
        appl.StartAsteroidNumber = appl.EndAsteroidNumber = 315;  // the line of (319) Leona
        appl.MaxMv = 6.0;
        data.GetUpdateData();
        data.GetEventData();
        const std::string readLog = CaptureOutput([&] {
            QVAstOrbReader orbits(appl.pQVAstOrbReadSubModule, SamplePath("astorb.dat"));
            ASSERT_EQ(0, orbits.Read(&data));
            QVTychoReader stars(appl.pQVTychoReadSubModule, SamplePath("Tycho2.dat"));
            ASSERT_EQ(0, stars.Read(&data));
        });
        ASSERT_EQ(1u, data.AstOrbData->Count) << readLog;
        ASSERT_EQ(319, data.AstOrbData->GetAsteroid(0)->ID);
    }

    std::string Search()
    {
        int result = -1;
        const std::string out = CaptureOutput([&] { result = Calc().Calculate(&data); });
        EXPECT_EQ(0, result) << out;
        return out;
    }

    QVData data;
};

// Great-circle distance (km) on a sphere of the Earth's mean radius.
double GroundKm(double lon1, double lat1, double lon2, double lat2)
{
    const double r = ktz::ktzmathlib::kRadPerDeg;
    const double c = std::sin(lat1 * r) * std::sin(lat2 * r) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::cos((lon1 - lon2) * r);
    return 6371.0 * std::acos(std::min(1.0, c));
}

TEST_F(QVCalcLeonaTest, FindsTheOccultationOfBetelgeuse)
{
    const std::string out = Search();
    ASSERT_EQ(1u, data.EventData->Count) << out;
    const QVEvent* e = data.EventData->GetEvent(0);
    EXPECT_EQ(319, e->AsteroidNumber);
    EXPECT_EQ(22, e->StarNumber);  // Betelgeuse, line 22 of the source catalogue
    EXPECT_EQ(45, e->StarMv);
    EXPECT_EQ(1, e->AxisOnEarth);
    EXPECT_EQ(69.184, e->EtMinusUt);
    EXPECT_LT(e->BeginOccTime, kCentreLine[0].mjd);
    EXPECT_GT(e->EndOccTime, kClosestMjd);
    // About 4.5 s along the centre line's middle; the greatest value lies at
    // the ends, where the ground moves less against the shadow.
    EXPECT_NEAR(4.6, e->MaxDuration, 0.2);
    EXPECT_NEAR(1.0, e->MoonPhase, 1.0);  // new Moon at 23:32 UTC
    EXPECT_NEAR(13.8, e->Drop, 0.1);

    QVCalc& c = CalcWithEphemeris(SamplePath("de405.bin"));
    const KTZCheb series(c.Module->ChebSubModule, e->ChebDegree, e->ChebX.data(), e->ChebY.data(),
                         e->ChebZ.data(), e->BeginOccTime, e->EndOccTime);
    // Closest approach of the axis to the centre, in the true (unflattened)
    // frame of the fundamental plane.
    const KTZVector star(KTZPolar{e->StarRA, e->StarDec, 1.0});
    auto axisPoint = [&](double t) {
        KTZVector a(0, 0, 0);
        EXPECT_EQ(0, series.Value1(a, t));
        const KTZVector p = a * c.AU;
        return p - star * QVCalc::Dot(star, p);
    };
    double closestKm = 1e99, closestMjd = 0;
    for (double t = e->BeginOccTime; t <= e->EndOccTime; t += 0.05 / 86400) {
        const double d = axisPoint(t).Length();
        if (d < closestKm) {
            closestKm = d;
            closestMjd = t;
        }
    }
    EXPECT_NEAR(kClosestKm, closestKm, kToleranceKm);
    EXPECT_NEAR(kClosestMjd, closestMjd, kToleranceDays);
    const double second = 1.0 / 86400;
    EXPECT_NEAR(kShadowSpeedKmS,
                (axisPoint(closestMjd + second) - axisPoint(closestMjd - second)).Length() / 2,
                kSpeedToleranceKmS);

    // The centre line of the print-out (mean sidereal time, matrix at the
    // begin) where it crosses the two meridians of the prediction.
    const KTZVector s = QVCalc::StarDirection(e->StarRA, e->StarDec);
    const KTZMatrix m = QVCalc::DateMatrix((e->BeginOccTime - 51544.5) / 36525);
    auto centre = [&](double t, double& lonDeg, double& latDeg) {
        KTZVector a(0, 0, 0);
        series.Value1(a, t);
        const KTZVector p = c.FlattenedKm(a);
        const double u = QVCalc::Dot(s, p);
        const KTZVector x =
            QVCalc::ShadowPoint(p, s, u, u * u + QVCalc::kEarthRadiusSq - QVCalc::Dot(p, p));
        QVCalc::EarthFixedLonLat(x, m, ktz::ktzastroalg::Gmst(t), lonDeg, latDeg);
        lonDeg *= kDegPerRad;
        latDeg *= kDegPerRad;
    };
    for (const CentreLinePoint& ref : kCentreLine) {
        // The path runs westward: bisect for the meridian's crossing.
        double lo = ref.mjd - 60 * second, hi = ref.mjd + 60 * second, lon, lat;
        for (int i = 0; i < 50; ++i) {
            const double mid = (lo + hi) / 2;
            centre(mid, lon, lat);
            (lon > ref.lonDeg ? lo : hi) = mid;
        }
        centre(lo, lon, lat);
        EXPECT_NEAR(ref.mjd, lo, kToleranceDays) << ref.lonDeg;
        EXPECT_LT(GroundKm(lon, lat, ref.lonDeg, ref.latDeg), kToleranceKm) << ref.lonDeg;
    }
}

TEST_F(QVCalcLeonaTest, CentreLineTablePrintsTheGroundTrack)
{
    std::istringstream out(Search());
    std::string line, table;
    int rows = 0;
    while (std::getline(out, line)) {
        if (line.rfind("2023/12/12 01:1", 0) != 0) continue;
        ++rows;
        if (table.empty()) table = line;
    }
    EXPECT_GE(rows, 10);  // one line per minute of night-side path
    // Each row: time, longitude (8.3) with its parts, latitude (7.3) with its
    // parts, star and Sun altitudes (7.1), duration (4.1).
    ASSERT_EQ(90u, table.size()) << table;
    EXPECT_EQ("2023/12/12 01:", table.substr(0, 14));
    EXPECT_EQ("\") ", table.substr(41, 3)) << table;
    EXPECT_EQ("\") ", table.substr(64, 3)) << table;
}

TEST_F(QVCalcLeonaTest, ShadowPathListsEdgesAroundTheCentre)
{
    appl.OutputType = 2;
    std::istringstream out(Search());
    std::string line;
    int paths = 0;
    bool header = false;
    while (std::getline(out, line)) {
        header = header || line == "Quorvel Shadow Path";
        if (line.rfind("2023/12/12 ", 0) != 0) continue;
        ++paths;
        std::istringstream fields(line.substr(20));
        double v[11];
        char comma;
        for (int i = 0; i < 10; ++i) fields >> v[i] >> comma;
        fields >> v[10];
        ASSERT_TRUE(fields) << line;
        // Order: outer, inner, centre, inner, outer as latitude, longitude.
        const double inner1 = GroundKm(v[3], v[2], v[5], v[4]);
        const double inner2 = GroundKm(v[7], v[6], v[5], v[4]);
        const double outer1 = GroundKm(v[1], v[0], v[5], v[4]);
        const double outer2 = GroundKm(v[9], v[8], v[5], v[4]);
        // 24.95 km on the fundamental plane, stretched on the ground by the
        // star's altitude; the outer pair adds the 88 km uncertainty.
        EXPECT_GT(inner1, 24.0) << line;
        EXPECT_LT(inner1, 90.0) << line;
        EXPECT_NEAR(inner1, inner2, 0.2 * inner1) << line;
        EXPECT_GT(outer1, 3 * inner1) << line;
        EXPECT_NEAR(outer1, outer2, 0.2 * outer1) << line;
        EXPECT_NEAR(4.6, v[10], 0.3) << line;
    }
    EXPECT_TRUE(header);
    EXPECT_GE(paths, 10);
}

TEST(QVCalcProgramTest, ScanStepBelowOneFailsTheRun)
{
    ScratchDir dir;
    const std::string data = std::string(QUORVEL_TEST_DATA) + "/";
    dir.Write("quorvel.config", "string JPLEphemFilePath " + data + "jpl_de405-2023.bin" +
                                    "\nstring AstOrbFilePath " + data + "astorb_sample.dat" +
                                    "\nstring StarCatalogFilePath " + data + "stars_sample.dat" +
                                    "\n");
    dir.Write("p.config",
              "int StartAsteroidNumber 1\nint EndAsteroidNumber 1\ndouble MaxMv 1.0\n"
              "int StartYear 2023\nint StartMonth 12\nint StartDay 12\nint ScanStep 0\n");
    const ProgramRun run = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string());
    EXPECT_EQ(2, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("ERROR: QVCalc ScanStep must be at least 1, configured: 0\n"))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Start calculation")) << run.output;
}

}  // namespace
