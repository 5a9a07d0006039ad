// One-asteroid trace on real data: (319) Leona passing Betelgeuse on
// 2023 December 12, traced with each output form and compared with the
// search's event of the same passage.
#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/SampleRun.h"

namespace {

using samplerun::Block;
using samplerun::EventInterval;
using samplerun::TableLine;

constexpr double kDeg = 3.141592653589793 / 180.0;
constexpr double kEarthRadiusKm = 6378.137;
constexpr double kMinute = 1.0 / 1440.0;
constexpr double kLeonaDiameterKm = 49.9;
// The test star's parallax: 0.5 arcsecond in the catalogue's 0.0001 arcsecond.
constexpr int16_t kParallaxUnits = 5000;

const std::string kStartEvent =
    "------------------------ Start event -------------------------------";
const std::string kEndEvent =
    "--------------------------- End event ---------------------------------";
const std::string kStartExtra =
    "============================== Start extra event ===============================";
const std::string kEndExtra =
    "========================== End extra event ===============================";

// The date and the one asteroid line of every run; the trace takes the line
// given by AsteroidNumber, the search reads the same line as a range.
std::string Project(const std::string& more)
{
    return "int StartYear 2023\nint StartMonth 12\nint StartDay 12\n" + more;
}
const std::string kTraceLine = "int AsteroidNumber " + std::to_string(samplerun::kLeonaLine) + "\n";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

int Count(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

bool StartsWith(const std::string& line, const std::string& prefix)
{
    return line.compare(0, prefix.size(), prefix) == 0;
}

double GroundKm(double lon1, double lat1, double lon2, double lat2)
{
    return kEarthRadiusKm * eraSeps(lon1 * kDeg, lat1 * kDeg, lon2 * kDeg, lat2 * kDeg);
}

// Cubic interpolation of y at x through the four table points around x
// (x decreasing along the table, as the longitude of this westward path).
double Interpolate(const std::vector<double>& xs, const std::vector<double>& ys, double x)
{
    size_t i = 1;
    while (i + 1 < xs.size() && xs[i] > x) ++i;
    const size_t first = std::min(std::max<size_t>(i, 2) - 2, xs.size() - 4);
    double y = 0.0;
    for (size_t j = first; j < first + 4; ++j) {
        double w = 1.0;
        for (size_t k = first; k < first + 4; ++k) {
            if (k != j) w *= (x - xs[k]) / (xs[j] - xs[k]);
        }
        y += w * ys[j];
    }
    return y;
}

class QVCalcTraceTest : public ::testing::Test {
protected:
    struct Run {
        int status = -1;
        std::string out;
    };

    static bool SampleMissing()
    {
        for (const char* name : kSampleFiles) {
            if (!samplerun::MissingSample(name).empty()) return true;
        }
        return false;
    }

    static void SetUpTestSuite()
    {
        dir = new ScratchDir;
        if (SampleMissing()) return;  // every test skips
        // Betelgeuse given a parallax of 0.5 arcsecond, 66 times its own:
        // the trace corrects the star place of every step for it, the search
        // that of the event, and a place without it would move the path by
        // some 200 km.
        const std::string record = samplerun::SampleStarRecord(samplerun::kBetelgeuse);
        ASSERT_EQ(record.size(), 27u);
        const std::string star = samplerun::WithParallax(record, kParallaxUnits);
        const std::string catalogue = dir->Write("star.dat", star);
        const std::string twoStars =
            dir->Write("stars2.dat", star + samplerun::WithStarNumber(star, 99999));
        const std::string line = std::to_string(samplerun::kLeonaLine);

        auto run = [&](Run& r, const std::string& stars, const std::string& project) {
            r.status = samplerun::RunQuorvel(*dir, stars, Project(project), r.out);
        };
        run(search, catalogue,
            "int StartAsteroidNumber " + line + "\nint EndAsteroidNumber " + line +
                "\nstring OutputEventsFilePath search.bin\n");
        samplerun::ReadEventIntervals(dir->File("search.bin"), searchEvents);
        run(table, catalogue, kTraceLine + "string OutputEventsFilePath trace.bin\n");
        traceFileOk = samplerun::ReadEventIntervals(dir->File("trace.bin"), traceEvents);
        run(scene, catalogue, kTraceLine + "int OutputType 1\n");
        run(path, catalogue, kTraceLine + "int OutputType 2\n");
        run(twoStarTable, twoStars, kTraceLine);
        // An orbit update with the file's own elements and a 3 arcsecond
        // uncertainty widens the extra radius to some 3700 km off the Earth.
        dir->Write("updates.txt",
                   "319 59800 304.729596 227.506277 184.876971 10.565146 0.21601502 "
                   "3.41197225 3.0 3.0 0\n");
        run(extra, catalogue,
            kTraceLine +
                "int IfExtraRadius 1\ndouble ExtraRadius 3.0\n"
                "string UpdatesFilePath updates.txt\n");
    }

    void SetUp() override
    {
        for (const char* name : kSampleFiles) QUORVEL_SKIP_WITHOUT_SAMPLE(name);
    }

    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    // The table lines of the trace's event of Betelgeuse.
    static std::vector<TableLine> TraceTable()
    {
        return samplerun::TableLines(Block(table.out, "Star: UNKNOWN 22 Mv=", kEndEvent));
    }

    // What the runs read: the ephemeris, Leona's orbit and Betelgeuse.
    static constexpr const char* kSampleFiles[] = {"de405.bin", "astorb.dat", "Tycho2.dat"};
    static ScratchDir* dir;
    static Run search, table, scene, path, twoStarTable, extra;
    static std::vector<EventInterval> searchEvents, traceEvents;
    static bool traceFileOk;
};

ScratchDir* QVCalcTraceTest::dir = nullptr;
QVCalcTraceTest::Run QVCalcTraceTest::search, QVCalcTraceTest::table, QVCalcTraceTest::scene,
    QVCalcTraceTest::path, QVCalcTraceTest::twoStarTable, QVCalcTraceTest::extra;
std::vector<EventInterval> QVCalcTraceTest::searchEvents, QVCalcTraceTest::traceEvents;
bool QVCalcTraceTest::traceFileOk = false;

TEST_F(QVCalcTraceTest, TableFollowsTheSearchedEventAndCreatesNoEvent)
{
    ASSERT_EQ(search.status, 0) << search.out;
    ASSERT_EQ(table.status, 0) << table.out;
    ASSERT_EQ(searchEvents.size(), 1u);
    const EventInterval& event = searchEvents[0];
    EXPECT_EQ(event.asteroid, 319);
    EXPECT_EQ(event.star, samplerun::kBetelgeuse);

    // The trace announces the asteroid, adds no event, and the events file
    // written after it holds none.
    EXPECT_NE(table.out.find("INFO: QVCalc Start processing asteroid\n 319 Leona"),
              std::string::npos);
    EXPECT_TRUE(traceFileOk);
    EXPECT_TRUE(traceEvents.empty());

    const std::vector<std::string> header = Block(table.out, kStartEvent, "Date/Time");
    ASSERT_GE(header.size(), 12u);
    EXPECT_EQ(header[1], "Asteroid: 319 Leona             ");
    EXPECT_EQ(header[2], "Star: UNKNOWN 22 Mv= 0.45");
    EXPECT_EQ(header[10], "2023/12/12");

    // The star place that the search stores with its event is the one the
    // trace takes at its first on-Earth step (printed to 1e-6 degree), some
    // minutes earlier: the parallax shift moves less than 0.1 mas in that
    // time. The shift itself is some 150 mas (in December the Earth stands
    // nearly between the Sun and Betelgeuse, which keeps it below 0.5").
    double raDeg = 0.0, decDeg = 0.0;
    const size_t second = header[3].find(" RA = ", 1);
    ASSERT_NE(second, std::string::npos) << header[3];
    ASSERT_EQ(std::sscanf(header[3].c_str() + second, " RA = %lf Dec =%lf", &raDeg, &decDeg), 2)
        << header[3];
    EXPECT_NEAR(event.starRA / kDeg, raDeg, 1e-6);
    EXPECT_NEAR(event.starDec / kDeg, decDeg, 1e-6);
    double parallaxMas = 0.0, alphaMas = 0.0, deltaMas = 0.0;
    ASSERT_EQ(std::sscanf(header[6].c_str(),
                          " Parallax = %lfmas ParallaxAlpha = %lfmas ParallaxDelta = %lfmas",
                          &parallaxMas, &alphaMas, &deltaMas),
              3)
        << header[6];
    EXPECT_EQ(parallaxMas, 500.0);
    EXPECT_GT(std::hypot(alphaMas * std::cos(decDeg * kDeg), deltaMas), 100.0);
    EXPECT_EQ(header[11], "");
    EXPECT_EQ(header.back(),
              "     Date/Time            Long                    Lat               Star alt Sun "
              "alt   Durat");

    // Every on-Earth step lies in the event's interval, one scan step apart.
    const std::vector<TableLine> trace = TraceTable();
    ASSERT_GE(trace.size(), 10u);
    for (size_t i = 0; i < trace.size(); ++i) {
        EXPECT_GE(trace[i].mjd, event.begin - 1e-9);
        EXPECT_LE(trace[i].mjd, event.end + 1e-9);
        if (i > 0) {
            EXPECT_NEAR(trace[i].mjd - trace[i - 1].mjd, kMinute, 1e-9);
        }
    }
    // The first on-Earth step has no previous neighbour and no duration.
    EXPECT_EQ(trace[0].duration, 0.0);

    // The search's centre line at its own times (begin + whole minutes)
    // against the trace's: the latitude where the trace crosses the same
    // longitude, and the time it gets there. Both print 0.001 degree; the
    // trace's apparent sidereal time moves it by the equation of the
    // equinoxes, about 0.0013 degree of longitude, 0.0001 degree of latitude
    // on this path and 0.01 s; interpolation between the trace's minutes
    // adds less than that where the star stands more than 20 degrees high.
    const std::vector<TableLine> searched =
        samplerun::TableLines(Block(search.out, "Star: UNKNOWN 22 Mv=", kEndEvent));
    ASSERT_GE(searched.size(), 10u);
    std::vector<double> lons, lats, times;
    for (const TableLine& t : trace) {
        lons.push_back(t.lon);
        lats.push_back(t.lat);
        times.push_back(t.mjd);
    }
    int compared = 0;
    for (const TableLine& s : searched) {
        if (s.starAlt < 20.0 || s.lon > lons[1] || s.lon < lons[lons.size() - 2]) continue;
        EXPECT_NEAR(Interpolate(lons, lats, s.lon), s.lat, 0.0015) << s.lon;
        EXPECT_NEAR((Interpolate(lons, times, s.lon) - s.mjd) * 86400.0, 0.0, 0.05) << s.lon;
        ++compared;
        // Durations of neighbouring steps agree to their print precision.
        EXPECT_NEAR(s.duration, trace[trace.size() / 2].duration, 0.15);
    }
    EXPECT_GE(compared, 8);
}

TEST_F(QVCalcTraceTest, SceneTextMarksTheCentreLineAndItsEdges)
{
    ASSERT_EQ(scene.status, 0) << scene.out;
    const size_t onEarth = TraceTable().size();  // every step was at night
    const std::vector<std::string> lines = Block(scene.out, kStartEvent, kEndEvent);
    // Camera 2000 units above the point that has Betelgeuse at the zenith:
    // the star's declination made geodetic, longitude RA - GMST.
    const auto camera = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return StartsWith(l, "location geocentricToCartesian(<");
    });
    ASSERT_NE(camera, lines.end());
    double lat, lon;
    ASSERT_EQ(std::sscanf(camera->c_str(),
                          "location geocentricToCartesian(<%lf, %lf, 2000.000000>)", &lat, &lon),
              2)
        << *camera;
    EXPECT_NEAR(lat, 7.407 + 0.1924 * std::sin(2 * 7.407 * kDeg), 0.06);
    const double gmst = eraGmst82(2400000.5, 60290.0 + 69.0 / 1440.0) / kDeg;
    EXPECT_NEAR(std::remainder(lon - (88.793 - gmst), 360.0), 0.0, 0.35);  // 1 minute of time

    int markers = 0;
    std::vector<std::vector<double>> spheres;
    for (const std::string& l : lines) {
        double a, b;
        if (std::sscanf(l.c_str(), " TextMarker(<%lf, %lf, 0>, T_White, 2.5,\"", &a, &b) == 2) {
            EXPECT_NE(l.find("\"2023/12/12 01:"), std::string::npos) << l;
            ++markers;
        }
        if (std::sscanf(l.c_str(),
                        "sphere {<0, 0, 0>, 5 texture { T_Gold_2E } putOnEarth(<%lf, %lf, 0>)}", &a,
                        &b) == 2) {
            spheres.push_back({a, b});
        }
    }
    // A marker on every tenth on-Earth call (the counter starts at 1).
    EXPECT_EQ(markers, static_cast<int>(onEarth / 10));
    // Four edges (inner pair, outer pair) per step after the first, while
    // all lie on the Earth; an inner pair is one shadow width apart or more
    // (the ground is slanted to the shadow), an outer pair wider still.
    ASSERT_GE(spheres.size(), 4u);
    EXPECT_LE(spheres.size(), 4 * (onEarth - 1));
    EXPECT_EQ(spheres.size() % 4, 0u);
    for (size_t i = 0; i + 3 < spheres.size(); i += 4) {
        const double inner =
            GroundKm(spheres[i][1], spheres[i][0], spheres[i + 1][1], spheres[i + 1][0]);
        const double outer =
            GroundKm(spheres[i + 2][1], spheres[i + 2][0], spheres[i + 3][1], spheres[i + 3][0]);
        EXPECT_GE(inner, kLeonaDiameterKm - 0.01) << i;
        EXPECT_LT(inner, 2.5 * kLeonaDiameterKm) << i;
        EXPECT_GT(outer, inner + 100.0) << i;  // the 88 km uncertainty on each side
    }
}

TEST_F(QVCalcTraceTest, ShadowPathDescribesThePreviousStep)
{
    ASSERT_EQ(path.status, 0) << path.out;
    const std::vector<TableLine> trace = TraceTable();
    const std::vector<std::string> lines = Block(path.out, kStartEvent, kEndEvent);
    ASSERT_NE(std::find(lines.begin(), lines.end(), "Quorvel Shadow Path"), lines.end());
    size_t written = 0;
    for (const std::string& l : lines) {
        int year, month, day, hour, minute, second, used = 0;
        if (std::sscanf(l.c_str(), "%d/%d/%d %d:%d:%d %n", &year, &month, &day, &hour, &minute,
                        &second, &used) != 6) {
            continue;
        }
        double v[11];
        const char* p = l.c_str() + used;
        for (double& x : v) {
            char* end;
            x = std::strtod(p, &end);
            ASSERT_NE(end, p) << l;
            p = *end == ',' ? end + 1 : end;
        }
        // The centre of the line is the trace's table point at that time.
        const double mjd = 60290.0 + (hour * 60 + minute + second / 60.0) / 1440.0;
        const auto same = std::find_if(trace.begin(), trace.end(), [&](const TableLine& t) {
            return std::fabs(t.mjd - mjd) < 1e-6;
        });
        ASSERT_NE(same, trace.end()) << l;
        ASSERT_NE(same + 1, trace.end()) << "a path line needs the next step: " << l;
        EXPECT_NEAR(v[4], same->lat, 0.0006) << l;
        EXPECT_NEAR(v[5], same->lon, 0.0006) << l;
        // The duration comes from the step after it.
        EXPECT_NEAR(v[10], (same + 1)->duration, 0.051) << l;
        // outer, inner, centre, inner, outer across the path.
        const double inner = GroundKm(v[3], v[2], v[7], v[6]);
        const double outer = GroundKm(v[1], v[0], v[9], v[8]);
        EXPECT_GE(inner, kLeonaDiameterKm - 0.01) << l;
        EXPECT_GT(outer, inner + 100.0) << l;
        EXPECT_NEAR(GroundKm(v[3], v[2], v[5], v[4]) + GroundKm(v[5], v[4], v[7], v[6]), inner, 0.5)
            << l;
        ++written;
    }
    EXPECT_GE(written, trace.size() / 2);
    EXPECT_LT(written, trace.size());  // never for the first on-Earth step
}

TEST_F(QVCalcTraceTest, SecondStarWarnsAndIsTracedAllTheSame)
{
    ASSERT_EQ(twoStarTable.status, 0) << twoStarTable.out;
    const std::vector<std::string> lines = Lines(twoStarTable.out);
    const size_t onEarth = TraceTable().size();
    EXPECT_EQ(Count(lines, kStartEvent), 1);
    EXPECT_EQ(Count(lines, kEndEvent), 1);  // closed for the open star only
    EXPECT_EQ(Count(lines, "WARNING: two stars event"), static_cast<int>(onEarth));
    EXPECT_EQ(samplerun::TableLines(lines).size(), 2 * onEarth);
}

TEST_F(QVCalcTraceTest, ExtraEventsOpenOffTheEarthOnly)
{
    ASSERT_EQ(extra.status, 0) << extra.out;
    const std::vector<std::string> lines = Lines(extra.out);
    EXPECT_EQ(Count(lines, kStartExtra), 1);
    EXPECT_EQ(Count(lines, kEndExtra), 1);
    EXPECT_EQ(Count(lines, kEndEvent), 0);
    const std::vector<std::string> event = Block(extra.out, kStartExtra, kEndExtra);
    ASSERT_GE(event.size(), 10u);
    EXPECT_EQ(event[1], kStartEvent);
    EXPECT_EQ(event[2], "Asteroid: 319 Leona             ");
    EXPECT_TRUE(StartsWith(event[3], "Star: 22 Mv= 0.45 RA = ")) << event[3];
    EXPECT_TRUE(StartsWith(event[7], "location geocentricToCartesian(<")) << event[7];

    // Passages off the Earth inside the widened radius (time, star, r0) come
    // before and after the on-Earth steps, whose table lines stay.
    const std::vector<TableLine> onEarth = samplerun::TableLines(event);
    ASSERT_EQ(onEarth.size(), TraceTable().size());
    int before = 0, after = 0;
    for (size_t i = 0; i + 2 < event.size(); ++i) {
        int year, month, day, hour, minute, second;
        char rest;
        if (std::sscanf(event[i].c_str(), "%d/%d/%d %d:%d:%d%c", &year, &month, &day, &hour,
                        &minute, &second, &rest) != 6) {
            continue;
        }
        const double mjd = 60290.0 + (hour * 60 + minute + second / 60.0) / 1440.0;
        EXPECT_TRUE(StartsWith(event[i + 1], "Star: 22 88.79")) << event[i + 1];
        double r0 = 0.0;
        ASSERT_EQ(std::sscanf(event[i + 2].c_str(), "r0 = %lf", &r0), 1) << event[i + 2];
        EXPECT_GT(r0, 1.5e8);  // km: the asteroid beyond 1 AU
        EXPECT_LT(r0, 4.5e8);
        if (mjd < onEarth.front().mjd) ++before;
        if (mjd > onEarth.back().mjd) ++after;
    }
    EXPECT_GE(before, 1);
    EXPECT_GE(after, 1);
    EXPECT_EQ(Block(extra.out, kEndExtra, kEndExtra).size(), 1u);
}

TEST_F(QVCalcTraceTest, EmptyOrbitTableFailsWithAMessage)
{
    // Leona's line with an unreadable semimajor axis: the reader drops it
    // and leaves nothing to trace.
    std::ifstream in(samplerun::SampleFile("astorb.dat"));
    std::string line;
    for (int i = 0; i < samplerun::kLeonaLine; ++i) std::getline(in, line);
    const size_t a = line.find("3.41197225");
    ASSERT_NE(a, std::string::npos);
    line.replace(a, 10, "  xxxxxxxx");
    dir->Write("bad.dat", line + "\n");
    Run r;
    r.status = samplerun::RunQuorvel(
        *dir, dir->File("star.dat"),
        Project("int AsteroidNumber 1\nstring AstOrbFilePath bad.dat\n"), r.out);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("ERROR: QVCalc No asteroid to trace: the orbit table is empty.\n"
                         "ERROR: QVCalc Process asteroid.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find(kStartEvent), std::string::npos);
}

}  // namespace
