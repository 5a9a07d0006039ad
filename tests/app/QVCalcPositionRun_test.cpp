// Position mode on real data: the events of a search of (319) Leona over
// 2023 December 10-14 (its passage in front of Betelgeuse on the 12th)
// against sites on, near and far from the shadow's centre line.
#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "QVCalc.h"
#include "QVData.h"
#include "QVEventDataReaderSubModule.h"
#include "QVModuleAppl.h"
#include "QVPointEventItem.h"
#include "QVReadEventData.h"
#include "support/ReaderTestSupport.h"
#include "support/SampleRun.h"

namespace {

using ktz::ktzquorvel::QVCalc;
using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVEvent;
using ktz::ktzquorvel::QVModuleAppl;
using ktz::ktzquorvel::QVPointEvent;
using ktz::ktzquorvel::QVPos;
using ktz::ktzquorvel::QVReadEventData;
using samplerun::TableLine;

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;
constexpr double kEarthRadiusKm = 6378.137;
const std::string kEventsFixture = QUORVEL_TEST_DATA "/position_leona_events.bin";
// MJD 59888 to 60304 (tools/make_jpl_ephem.py).
const std::string kEphemerisExcerpt = QUORVEL_TEST_DATA "/jpl_de405-2023.bin";

// A site of the test: position (degrees) and the limits that differ.
struct Site {
    const char* name;
    float lon, lat;
    double maxDistanceKm;
    double maxSunElevation;
    double minStarElevation;
};

// On the centre line over Calabria (39.941 N at 16.52 E in the independent
// prediction that the search's tests use), 40 km north of it, 2000 km north
// of it (southern Sweden) and in Tokyo, where the Sun is up at the time; the
// last two twice, once with the limit that rejects them and once without.
const Site kSites[] = {
    {"Centre", 16.52f, 39.941f, 100, -12, 10}, {"North40", 16.52f, 40.301f, 100, -12, 10},
    {"Far", 16.52f, 57.927f, 500, -12, 10},    {"FarWide", 16.52f, 57.927f, 3000, -12, 10},
    {"Day", 139.69f, 35.69f, 20000, -12, -90}, {"DayAllowed", 139.69f, 35.69f, 20000, 90, -90},
};

double GroundKm(double lon1, double lat1, double lon2, double lat2)
{
    return kEarthRadiusKm * eraSeps(lon1, lat1, lon2, lat2);
}

double ExactPhi(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

class QVCalcPositionRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The events file of that search (tools/make_position_events.sh).
        dir = new ScratchDir;
        std::filesystem::copy_file(kEventsFixture, dir->File("events.bin"));

        appl = new QVModuleAppl("unused.config", "Quorvel", 2, 2, 0, 2004, 2014, 1);
        appl->JPLEphemFilePath = kEphemerisExcerpt;
        appl->StartYear = 2023;
        appl->StartMonth = 12;
        appl->StartDay = 10;
        appl->EndYear = 2023;
        appl->EndMonth = 12;
        appl->EndDay = 14;
        // The print-out of an accepted event then lists the centre line at
        // every second, the scan step of position mode, day or night.
        appl->ScanStep = 86400;
        appl->SunElev = 90.0;
        appl->OutputType = 0;

        data = new QVData;
        data->GetPointEventData();
        QVReadEventData reader(appl->pQVEventDataReaderSubModule, dir->File("events.bin"));
        readStatus = reader.Read(data);
        for (const Site& s : kSites) {
            data->GetPosData()->AddPos(s.name, "", 1, 1, s.lon, s.lat, s.maxDistanceKm, 12.0f, 0.0,
                                       s.maxSunElevation, 0.0, 0.0, 0.0, s.minStarElevation);
        }
        QVCalc calc(appl->pQVCalcSubModule);
        std::stringstream captured;
        std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
        positionStatus = calc.ProcessAllPositions(data);
        std::cout.rdbuf(old);
        positionOut = captured.str();
    }

    static void TearDownTestSuite()
    {
        delete data;
        delete appl;
        delete dir;
    }

    // The site of the test of that name, as the run holds it.
    static QVPos* FindSite(const std::string& name)
    {
        for (uint32_t i = 0; i < data->PosData->Count; ++i) {
            if (data->PosData->GetPos(i)->Name == name) return data->PosData->GetPos(i);
        }
        return nullptr;
    }

    static const QVPointEvent* OnlyPointEvent(const std::string& name)
    {
        const QVPos* site = FindSite(name);
        if (site == nullptr || site->FirstPointEventItem() == nullptr) return nullptr;
        EXPECT_EQ(site->FirstPointEventItem()->Next, nullptr) << name;
        return site->FirstPointEventItem()->PointEvent;
    }

    static ScratchDir* dir;
    static QVModuleAppl* appl;
    static QVData* data;
    static int readStatus, positionStatus;
    static std::string positionOut;
};

ScratchDir* QVCalcPositionRunTest::dir = nullptr;
QVModuleAppl* QVCalcPositionRunTest::appl = nullptr;
QVData* QVCalcPositionRunTest::data = nullptr;
int QVCalcPositionRunTest::readStatus = -1;
int QVCalcPositionRunTest::positionStatus = -1;
std::string QVCalcPositionRunTest::positionOut;

TEST_F(QVCalcPositionRunTest, EverySiteAgainstTheEventWithItsProgressLines)
{
    ASSERT_EQ(readStatus, 0);
    ASSERT_EQ(positionStatus, 0);
    ASSERT_EQ(data->EventData->Count, 1u);
    // Sites in array order, the last one added first.
    std::string expected;
    for (int i = sizeof kSites / sizeof kSites[0] - 1; i >= 0; --i) {
        expected += std::string("Start processing position ") + kSites[i].name +
                    "\nProcessing 1 event records\n*\n";
    }
    EXPECT_EQ(positionOut.substr(0, expected.size()), expected);
    // The accepted event is printed once, after the sites.
    const std::vector<std::string> event =
        samplerun::Block(positionOut, "------------------------ Start event",
                         "--------------------------- End event");
    ASSERT_GE(event.size(), 3u);
    EXPECT_EQ(event[1], "Asteroid: 319 Leona             ");
    EXPECT_EQ(positionOut.find("Start event"), positionOut.rfind("Start event"));
}

TEST_F(QVCalcPositionRunTest, DistancesAndNearestPointsFollowTheCentreLine)
{
    ASSERT_EQ(positionStatus, 0);
    // The printed centre line, one point a second: the same steps as the
    // closest-approach scan, each printed to 0.0005 degree (55 m).
    const std::vector<TableLine> line = samplerun::TableLines(
        samplerun::Block(positionOut, "Star: UNKNOWN 22", "--------------------------- End event"));
    ASSERT_GT(line.size(), 600u);
    for (const char* name : {"Centre", "North40", "FarWide", "DayAllowed"}) {
        const QVPos* site = FindSite(name);
        const QVPointEvent* pe = OnlyPointEvent(name);
        ASSERT_NE(pe, nullptr) << name;
        const double siteLon = site->Longitude * kDeg, siteLat = site->Latitude * kDeg;
        double best = std::numeric_limits<double>::max();
        const TableLine* nearest = nullptr;
        for (const TableLine& t : line) {
            const double d = GroundKm(siteLon, siteLat, t.lon * kDeg, t.lat * kDeg);
            if (d < best) {
                best = d;
                nearest = &t;
            }
        }
        EXPECT_NEAR(pe->Distance, best, 0.1) << name;
        // The continuous line: 20 points a second between the printed ones.
        double continuous = std::numeric_limits<double>::max();
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            for (int k = 0; k < 20; ++k) {
                const double f = k / 20.0;
                const double lon = line[i].lon + f * (line[i + 1].lon - line[i].lon);
                const double lat = line[i].lat + f * (line[i + 1].lat - line[i].lat);
                continuous =
                    std::fmin(continuous, GroundKm(siteLon, siteLat, lon * kDeg, lat * kDeg));
            }
        }
        // The scan samples the line once a second, 13 km apart here: the
        // distance to the line itself is smaller by up to half of that
        // along it, and within a kilometre once the site is 40 km away.
        const double sampling = std::string(name) == "Centre" ? 6.6 : 1.0;
        EXPECT_LE(pe->Distance - continuous, sampling) << name;
        EXPECT_GE(pe->Distance - continuous, -0.1) << name;
        EXPECT_NEAR((pe->Time - nearest->mjd) * 86400.0, 0.0, 1.5) << name;
        // The nearest point is the printed centre at the scan step found.
        // (Far from the line the least distance is flat over seconds, so
        // the printed point nearest the site may be a step away from it.)
        const auto same = std::find_if(line.begin(), line.end(), [&](const TableLine& t) {
            return std::fabs(t.mjd - pe->Time) * 86400.0 < 0.5;
        });
        ASSERT_NE(same, line.end()) << name;
        EXPECT_NEAR(pe->Longitude / kDeg, same->lon, 0.001) << name;
        EXPECT_NEAR(pe->Latitude / kDeg, same->lat, 0.001) << name;
    }
    // 40 km north of a line that runs 3 degrees off east-west.
    EXPECT_NEAR(OnlyPointEvent("North40")->Distance, 40.0, 1.0);
    EXPECT_NEAR(OnlyPointEvent("FarWide")->Distance, 2000.0, 10.0);
}

TEST_F(QVCalcPositionRunTest, DistanceAndSunLimitsReject)
{
    // The same places are accepted without the limit that rejects them.
    EXPECT_EQ(FindSite("Far")->FirstPointEventItem(), nullptr);
    const QVPointEvent* far = OnlyPointEvent("FarWide");
    ASSERT_NE(far, nullptr);
    EXPECT_GT(far->Distance, 500.0 + 49.9 / 2);

    EXPECT_EQ(FindSite("Day")->FirstPointEventItem(), nullptr);
    const QVPointEvent* day = OnlyPointEvent("DayAllowed");
    ASSERT_NE(day, nullptr);
    EXPECT_GT(day->SunAltitude / kDeg, 0.0);  // the Sun is up in Tokyo at 10 h local time
}

TEST_F(QVCalcPositionRunTest, ProbabilitiesBearingAndStarAzimuth)
{
    const QVEvent* event = data->EventData->GetEvent(0);
    ASSERT_NE(event, nullptr);
    ASSERT_GT(event->Uncertainty, 10.0);
    for (const char* name : {"Centre", "North40", "FarWide", "DayAllowed"}) {
        const QVPos* site = FindSite(name);
        const QVPointEvent* pe = OnlyPointEvent(name);
        ASSERT_NE(pe, nullptr) << name;
        const double x = pe->Distance, d = event->Diameter, sigma = event->Uncertainty;
        EXPECT_EQ(pe->Probability, QVCalc::ShadowProbability(x, d, sigma)) << name;
        EXPECT_EQ(pe->CenterProbability, QVCalc::ShadowProbability(0.0, d, sigma)) << name;
        EXPECT_NEAR(pe->Probability,
                    100 * (ExactPhi((x + d / 2) / sigma) - ExactPhi((x - d / 2) / sigma)), 1.5e-5)
            << name;

        // Star azimuth from north through east at the site and time.
        const double siteLon = site->Longitude * kDeg, siteLat = site->Latitude * kDeg;
        const double ha = eraGmst82(2400000.5, pe->Time) + siteLon - event->StarRA;
        double az, el;
        eraHd2ae(ha, event->StarDec, siteLat, &az, &el);
        EXPECT_GE(pe->StarAzimuth, 0.0);
        EXPECT_LT(pe->StarAzimuth, 2 * kPi);
        EXPECT_NEAR(std::remainder(pe->StarAzimuth - az, 2 * kPi), 0.0, 1e-8) << name;
        // The altitude is taken from the geocentric, not the geodetic,
        // vertical: they differ by up to 0.19 degree.
        EXPECT_NEAR(pe->StarAltitude, el, 0.25 * kDeg) << name;
    }
    const QVPointEvent* north = OnlyPointEvent("North40");
    EXPECT_GT(north->Probability, 1.0);
    EXPECT_LT(north->Probability, north->CenterProbability);
    // From north of the line the nearest point lies to the south; the flat
    // bearing matches the great-circle one over 40 km.
    const QVPos* site = FindSite("North40");
    const double siteLon = site->Longitude * kDeg, siteLat = site->Latitude * kDeg;
    const double spherical = std::atan2(
        std::sin(north->Longitude - siteLon) * std::cos(north->Latitude),
        std::cos(siteLat) * std::sin(north->Latitude) -
            std::sin(siteLat) * std::cos(north->Latitude) * std::cos(north->Longitude - siteLon));
    EXPECT_NEAR(std::remainder(north->Bearing - spherical, 2 * kPi), 0.0, 0.02);
    EXPECT_NEAR(north->Bearing, kPi, 0.5);
}

TEST_F(QVCalcPositionRunTest, NoEventsAndNoEphemeris)
{
    auto run = [](const std::string& ephemeris, bool withSite, std::string& out) {
        const std::string saved = appl->JPLEphemFilePath;
        appl->JPLEphemFilePath = ephemeris;
        QVData empty;
        empty.GetPointEventData();
        if (withSite) {
            empty.GetPosData()->AddPos("Alone", "", 1, 1, 10.0f, 45.0f, 100, 12.0f, 0, -12, 0, 0, 0,
                                       10);
        }
        QVCalc calc(appl->pQVCalcSubModule);
        std::stringstream captured;
        std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
        const int result = calc.ProcessAllPositions(&empty);
        std::cout.rdbuf(old);
        appl->JPLEphemFilePath = saved;
        out = captured.str();
        return result;
    };
    std::string out;
    // No events: the site's two lines with the count 0 and an empty line.
    EXPECT_EQ(run(kEphemerisExcerpt, true, out), 0);
    EXPECT_EQ(out, "Start processing position Alone\nProcessing 0 event records\n\n");
    // No sites: nothing at all.
    EXPECT_EQ(run(kEphemerisExcerpt, false, out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(run(dir->File("missing.bin"), true, out), 11);
    EXPECT_EQ(out, "ERROR: QVCalc Init jpl file.\n " + dir->File("missing.bin") +
                       ": No such file or directory\n");
}

// One run of position mode over copies of the real event changed by
// "change" against the Centre site changed by "limit"; returns the point
// events made and leaves the standard output in out.
template <class EventChange, class SiteLimit>
int RunChanged(QVModuleAppl& appl, const QVEvent& e, int copies, EventChange change,
               SiteLimit limit, std::string& out)
{
    QVData run;
    run.GetPointEventData();
    for (int i = 0; i < copies; ++i) {
        QVEvent* c = run.GetEventData()->AddEvent(
            e.AsteroidNumber, e.AsteroidName, e.Catalogue, e.StarNumber, e.StarMv, e.Diameter,
            e.AngularUncertainty, e.ObservationEpoch, e.M, e.W, e.O, e.I, e.E, e.A, e.ChebDegree,
            e.ChebX.data(), e.ChebY.data(), e.ChebZ.data(), e.EtMinusUt, e.BeginOccTime,
            e.EndOccTime, e.AxisOnEarth, e.MaxDuration, e.StarRA, e.StarDec, e.MoonPhase,
            e.SunDistance, e.MoonDistance, e.AsteroidMagnitude, e.Drop, e.Uncertainty);
        change(*c);
    }
    QVPos* site = run.GetPosData()->AddPos("Centre", "", 1, 1, kSites[0].lon, kSites[0].lat, 100,
                                           12.0f, 0.0, -12.0, 0.0, 0.0, 0.0, 10.0);
    limit(*site);
    QVCalc calc(appl.pQVCalcSubModule);
    std::stringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    calc.ProcessAllPositions(&run);
    std::cout.rdbuf(old);
    out = captured.str();
    int made = 0;
    for (auto* item = run.PointEventData->List->Head; item; item = item->Next) ++made;
    return made;
}

TEST_F(QVCalcPositionRunTest, RecordFiltersAndLimitsOnTheirBounds)
{
    const QVEvent& real = *data->EventData->GetEvent(0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        void (*change)(QVEvent&);
        void (*limit)(QVPos&);
        bool accepted;
    };
    const Case cases[] = {
        {"Mv 12.00 at limit 12", [](QVEvent& e) { e.StarMv = 1200; },
         [](QVPos& p) { p.MaxStarMagnitude = 12.0f; }, true},
        {"Mv 12.01 at limit 12", [](QVEvent& e) { e.StarMv = 1201; },
         [](QVPos& p) { p.MaxStarMagnitude = 12.0f; }, false},
        {"drop -0.5 at 0.5", [](QVEvent& e) { e.Drop = -0.5; }, [](QVPos& p) { p.MinDrop = 0.5; },
         true},
        {"drop 0.49 at 0.5", [](QVEvent& e) { e.Drop = 0.49; }, [](QVPos& p) { p.MinDrop = 0.5; },
         false},
        {"duration above the event's", [](QVEvent& e) { e.MaxDuration = 4.0; },
         [](QVPos& p) { p.MinDuration = 4.5; }, false},
        {"no uncertainty, no least probability", [](QVEvent& e) { e.Uncertainty = 0; },
         [](QVPos&) {}, true},
        {"no uncertainty, a least probability", [](QVEvent& e) { e.Uncertainty = 0; },
         [](QVPos& p) { p.MinProbability = 1e-9; }, false},
        {"end before begin", [](QVEvent& e) { e.EndOccTime = e.BeginOccTime - 1e-6; },
         [](QVPos&) {}, false},
        {"star too low", [](QVEvent&) {}, [](QVPos& p) { p.MinStarElevation = 80; }, false},
        {"centre probability too low", [](QVEvent&) {},
         [](QVPos& p) { p.MinCenterProbability = 99; }, false},
    };
    std::string out;
    for (const Case& c : cases) {
        EXPECT_EQ(RunChanged(*appl, real, 1, c.change, c.limit, out), c.accepted ? 1 : 0) << c.what;
    }
    // A value that is not a number fails its test.
    EXPECT_EQ(RunChanged(
                  *appl, real, 1, [nan](QVEvent& e) { e.Drop = nan; }, [](QVPos&) {}, out),
              0);
    EXPECT_EQ(RunChanged(
                  *appl, real, 1, [](QVEvent&) {}, [nan](QVPos& p) { p.MaxDistance = nan; }, out),
              0);
    // A duration equal to the site's least one passes.
    EXPECT_EQ(RunChanged(
                  *appl, real, 1, [](QVEvent&) {},
                  [&real](QVPos& p) { p.MinDuration = real.MaxDuration; }, out),
              1);
    // 2500 events, none passing the magnitude filter: marks after 0, 1000, 2000.
    EXPECT_EQ(
        RunChanged(
            *appl, real, 2500, [](QVEvent&) {}, [](QVPos& p) { p.MaxStarMagnitude = -5.0f; }, out),
        0);
    EXPECT_EQ(out, "Start processing position Centre\nProcessing 2500 event records\n***\n");
}

TEST_F(QVCalcPositionRunTest, ProgramRunReadsTheEventsAndSitesFiles)
{
    // The same sites through the sites file: the program's position run.
    std::string sites;
    for (const Site& s : kSites) {
        std::ostringstream line;
        line << s.name << " none 1 1 " << s.lon << " " << s.lat << " " << s.maxDistanceKm
             << " 12 0 " << s.maxSunElevation << " 0 0 0 " << s.minStarElevation << "\n";
        sites += line.str();
    }
    dir->Write("sites.txt", sites);
    std::string out;
    const int status = samplerun::RunQuorvel(
        *dir, "unused.dat",
        "string JPLEphemFilePath " + kEphemerisExcerpt +
            "\nint CalculationMode 0\nint StartYear 2023\nint StartMonth 12\nint StartDay 10\n"
        "int EndYear 2023\nint EndMonth 12\nint EndDay 14\n"
        "string InputEventsFilePath events.bin\nstring SitesFilePath sites.txt\n",
        out);
    ASSERT_EQ(status, 0) << out;
    for (const Site& s : kSites) {
        EXPECT_NE(out.find(std::string("Start processing position ") + s.name +
                           "\nProcessing 1 event records\n*\n"),
                  std::string::npos)
            << s.name;
        const bool accepted = FindSite(s.name)->FirstPointEventItem() != nullptr;
        EXPECT_EQ(std::ifstream(dir->File(std::string(s.name) + ".txt")).good(), accepted)
            << s.name;
    }
    EXPECT_NE(out.find("------------------------ Start event"), std::string::npos);
    EXPECT_NE(out.find("Asteroid: 319 Leona"), std::string::npos);
}

// Events whose time span cannot be scanned second by second (damaged
// records) are skipped with a warning naming their record, and the others are
// still processed: the real event of (319) Leona and Betelgeuse on 2023-12-12
// (tools/make_position_events.sh) with three damaged copies after it.
TEST(QVCalcPositionTest, DamagedEventTimesAreSkippedWithAWarning)
{
    QVModuleAppl appl("unused.config", "Quorvel", 2, 2, 0, 2004, 2014, 1);
    appl.JPLEphemFilePath = kEphemerisExcerpt;
    appl.StartYear = 2023;
    appl.StartMonth = 12;
    appl.StartDay = 10;
    appl.EndYear = 2023;
    appl.EndMonth = 12;
    appl.EndDay = 14;
    QVData real;
    std::string readOut;
    ASSERT_EQ(0, ReadCapturingStdout<QVReadEventData>(
                     appl.pQVEventDataReaderSubModule, kEventsFixture, &real, &readOut));
    real.EventData->MakeArray();
    ASSERT_EQ(1u, real.EventData->Count);
    const QVEvent& e = *real.EventData->GetEvent(0);

    const double inf = std::numeric_limits<double>::infinity();
    struct Span {
        double begin, end;
    } spans[] = {{e.BeginOccTime, e.EndOccTime},
                 {e.BeginOccTime, inf},
                 {e.BeginOccTime, 1e300},
                 {-inf, e.EndOccTime},
                 {1e300, 1e300},
                 {e.EndOccTime, e.BeginOccTime},
                 {e.BeginOccTime, e.BeginOccTime + 1.001}};
    QVData run;
    run.GetPointEventData();
    for (const Span& span : spans) {
        run.GetEventData()->AddEvent(
            e.AsteroidNumber, e.AsteroidName, e.Catalogue, e.StarNumber, e.StarMv, e.Diameter,
            e.AngularUncertainty, e.ObservationEpoch, e.M, e.W, e.O, e.I, e.E, e.A, e.ChebDegree,
            e.ChebX.data(), e.ChebY.data(), e.ChebZ.data(), e.EtMinusUt, span.begin, span.end,
            e.AxisOnEarth, e.MaxDuration, e.StarRA, e.StarDec, e.MoonPhase, e.SunDistance,
            e.MoonDistance, e.AsteroidMagnitude, e.Drop, e.Uncertainty);
    }
    // On the centre line over Calabria.
    QVPos* site = run.GetPosData()->AddPos("Centre", "", 1, 1, 16.52f, 39.889f, 100, 12.0f, 0.0,
                                           -12.0, 0.0, 0.0, 0.0, 10.0);
    QVCalc calc(appl.pQVCalcSubModule);
    std::stringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    const int result = calc.ProcessAllPositions(&run);
    std::cout.rdbuf(old);
    EXPECT_EQ(0, result);
    std::string warnings;
    for (int record = 2; record <= 7; ++record) {
        warnings += "WARNING: QVCalc Event skipped, its time span cannot be scanned: record " +
                    std::to_string(record) + "\n";
    }
    const std::string expected =
        warnings + "Start processing position Centre\nProcessing 7 event records\n*\n";
    EXPECT_EQ(expected, captured.str().substr(0, expected.size()));
    // Only the real event is accepted.
    ASSERT_NE(nullptr, site->FirstPointEventItem());
    EXPECT_EQ(nullptr, site->FirstPointEventItem()->Next);
    EXPECT_EQ(e.BeginOccTime, site->FirstPointEventItem()->PointEvent->Event->BeginOccTime);
    EXPECT_EQ(e.EndOccTime, site->FirstPointEventItem()->PointEvent->Event->EndOccTime);
}

// Records whose other values position mode uses are damaged (not finite, or
// an ET-UT beyond a day) are skipped like damaged times, each with the
// warning that names the damage and the record, and the run goes on: the
// events file of the fixture with damaged copies of its record after it,
// through the program.
TEST_F(QVCalcPositionRunTest, DamagedEventValuesAreSkippedWithAWarning)
{
    const std::string file = dir->Read("events.bin");
    int32_t identityLength = 0;
    std::memcpy(&identityLength, &file[4], sizeof identityLength);
    const size_t first = 16 + static_cast<size_t>(identityLength);
    const std::string header = file.substr(0, first);
    const std::string record = file.substr(first);
    int32_t nameLength = 0;
    int16_t degree = 0;
    std::memcpy(&nameLength, &record[4], sizeof nameLength);
    std::memcpy(&degree, &record[87 + nameLength], sizeof degree);
    // Offsets in the record (the events-file layout): K the name length, P
    // the first byte after the three coefficient blocks.
    const size_t k = static_cast<size_t>(nameLength);
    const size_t p = 89 + k + 24 * static_cast<size_t>(degree + 1);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const size_t y0 = 89 + k + 8 * static_cast<size_t>(degree + 1);
    const char* const times = "its time span cannot be scanned";
    const char* const value = "one of its values is not a number";
    const struct {
        size_t offset;
        double value;
        const char* damage;
    } damages[] = {
        // EtMinusUt not finite or beyond a day: the span in ET is none.
        {p, nan, times}, {p, inf, times}, {p, 1e9, times}, {p, -86401.0, times},
        // ChebX[0], ChebY[0], ChebY[n], ChebZ[n], StarRA, StarDec.
        {89 + k, nan, value}, {y0, nan, value}, {y0 + 8 * degree, inf, value},
        {p - 8, -inf, value}, {p + 36, nan, value}, {p + 44, nan, value},
        // Diameter, Uncertainty, MaxDuration, Drop.
        {8 + k, nan, value}, {p + 92, inf, value}, {p + 28, nan, value}, {p + 84, nan, value},
        // AngularUncertainty, MoonPhase, SunDistance, MoonDistance and
        // AsteroidMagnitude, printed and reported.
        {16 + k, nan, value}, {p + 52, nan, value}, {p + 60, nan, value}, {p + 68, inf, value},
        {p + 76, inf, value},
    };
    const int32_t count = 1 + static_cast<int32_t>(sizeof damages / sizeof damages[0]);
    std::string damaged = header;
    std::memcpy(&damaged[first - 4], &count, sizeof count);
    damaged += record;
    std::string warnings;
    int recordNumber = 1;
    for (const auto& damage : damages) {
        std::string copy = record;
        std::memcpy(&copy[damage.offset], &damage.value, sizeof damage.value);
        damaged += copy;
        warnings += std::string("WARNING: QVCalc Event skipped, ") + damage.damage + ": record " +
                    std::to_string(++recordNumber) + "\n";
    }
    ScratchDir run;
    run.Write("events.bin", damaged);
    run.Write("sites.txt", "Centre none 1 1 16.52 39.941 100 12 0 -12 0 0 0 10\n");
    std::string out;
    const int status = samplerun::RunQuorvel(
        run, "unused.dat",
        "string JPLEphemFilePath " + kEphemerisExcerpt +
            "\nint CalculationMode 0\nint StartYear 2023\nint StartMonth 12\nint StartDay 12\n"
            "string InputEventsFilePath events.bin\nstring SitesFilePath sites.txt\n",
        out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(warnings + "Start processing position Centre\nProcessing " +
                       std::to_string(count) + " event records\n*\n"),
              std::string::npos)
        << out;
    // The intact record alone is accepted, printed and reported.
    EXPECT_NE(out.find("Asteroid: 319 Leona"), std::string::npos);
    EXPECT_EQ(out.find("Start event"), out.rfind("Start event"));
    EXPECT_EQ(run.Read("Centre.txt").rfind("Observation point: Centre", 0), 0u);
}

}  // namespace
