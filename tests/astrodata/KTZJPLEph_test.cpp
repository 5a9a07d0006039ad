// JPL ephemeris reader: JPL's own DE405 test points on the full file in both
// byte orders, header handling and refusal of damaged files on a small excerpt.
#include "KTZJPLEph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "EphemerisData.h"
#include "support/EphemerisBytes.h"
#include "support/SampleRun.h"

using ktz::ktzastrodata::EphemerisData;
using ktz::ktzastrodata::KTZJPLEph;
using ktz::ktzastrodata::KTZJPLERR;
using ktz::ktzmathlib::KTZVector;
using namespace ephemerisbytes;

namespace {

const std::string kFull = QUORVEL_SAMPLE_DIR "/de405.bin";
const std::string kFullBigEndian = QUORVEL_SAMPLE_DIR "/de405-be.bin";
// Records of MJD 59888 to 60304 (JD 2459888.5 to 2460304.5), little-endian, made by
// tools/make_jpl_ephem.py --start 59900 --end 60300 tests/data/jpl_de405-2023.bin
const std::string kExcerpt = QUORVEL_TEST_DATA "/jpl_de405-2023.bin";
constexpr double kExcerptStartMjd = 59888.0;
constexpr double kExcerptEndMjd = 60304.0;
constexpr double kMjdToJd = 2400000.5;

struct TestPoint {
    double jd;
    int target, centre, coordinate;
    double value;
};

std::vector<TestPoint> ReadTestPoints()
{
    std::ifstream in(QUORVEL_TEST_DATA "/jpl_de405-testpoints.txt");
    std::vector<TestPoint> points;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int denum;
        std::string date;
        TestPoint p;
        if (fields >> denum >> date >> p.jd >> p.target >> p.centre >> p.coordinate >> p.value)
            points.push_back(p);
    }
    return points;
}

// Value of one test point's coordinate (1-3 position, 4-6 rate).
double Coordinate(KTZJPLEph& eph, const TestPoint& p)
{
    KTZVector pos(0, 0, 0), vel(0, 0, 0);
    EXPECT_EQ(eph.GetState(p.target, p.centre, pos, vel, p.jd - kMjdToJd), 0);
    const double v[6] = {pos.x, pos.y, pos.z, vel.x, vel.y, vel.z};
    return v[p.coordinate - 1];
}

std::string WriteBytes(const std::string& name, const std::vector<char>& bytes)
{
    const std::string path = std::string(QUORVEL_BINARY_DIR) + "/jpl_" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    return path;
}

}  // namespace

TEST(KTZJPLEph, ReproducesEveryDe405TestPoint)
{
    QUORVEL_SKIP_WITHOUT_SAMPLE("de405.bin");
    KTZJPLEph eph;
    ASSERT_EQ(eph.Open(kFull), 0) << "missing " << kFull << " (run tools/make_sample.sh)";
    const std::vector<TestPoint> points = ReadTestPoints();
    ASSERT_EQ(points.size(), 1200u);
    double worstAbs = 0.0, worstRel = 0.0;
    for (const TestPoint& p : points) {
        const double got = Coordinate(eph, p);
        const double diff = std::fabs(got - p.value);
        const double tolerance = std::max(1e-13, 1e-15 * std::fabs(p.value));
        EXPECT_LE(diff, tolerance) << "JD " << p.jd << " target " << p.target << " centre "
                                   << p.centre << " coordinate " << p.coordinate;
        if (std::fabs(p.value) < 100.0)
            worstAbs = std::max(worstAbs, diff);
        else
            worstRel = std::max(worstRel, diff / std::fabs(p.value));
        if (p.coordinate <= 3 && p.target <= 13) {
            // Positions alone are the same sums as with rates.
            const KTZVector pos = eph.GetPosition(p.target, p.centre, p.jd - kMjdToJd);
            const double v[3] = {pos.x, pos.y, pos.z};
            EXPECT_EQ(v[p.coordinate - 1], got);
        }
    }
    std::cout << "largest difference " << worstAbs << ", relative for angles above 100 rad "
              << worstRel << "\n";
}

TEST(KTZJPLEph, BigEndianFileGivesIdenticalResults)
{
    QUORVEL_SKIP_WITHOUT_SAMPLE("de405.bin");
    QUORVEL_SKIP_WITHOUT_SAMPLE("de405-be.bin");
    KTZJPLEph little, big;
    ASSERT_EQ(little.Open(kFull), 0) << "missing " << kFull;
    ASSERT_EQ(big.Open(kFullBigEndian), 0) << "missing " << kFullBigEndian;
    EXPECT_EQ(big.GetAU(), little.GetAU());
    EXPECT_EQ(big.GetConstant("EMRAT"), little.GetConstant("EMRAT"));
    for (const TestPoint& p : ReadTestPoints())
        EXPECT_EQ(Coordinate(big, p), Coordinate(little, p)) << "JD " << p.jd;
}

TEST(KTZJPLEph, HeaderOfDe405)
{
    QUORVEL_SKIP_WITHOUT_SAMPLE("de405.bin");
    QUORVEL_SKIP_WITHOUT_SAMPLE("de405-be.bin");
    for (const std::string& path : {kFull, kFullBigEndian}) {
        char names[400 * 6];
        double values[400];
        EphemerisData* d = ktz::ktzastrodata::OpenEphemerisFile(path.c_str(), names, values);
        ASSERT_NE(d, nullptr) << "missing " << path;
        EXPECT_EQ(d->ncon, 156);
        EXPECT_EQ(d->recordSize, 8144);
        EXPECT_EQ(d->ncoeff, 1018);
        EXPECT_EQ(d->ephemerisNumber, 405);
        EXPECT_EQ(d->swap, path == kFullBigEndian ? 1 : 0);
        EXPECT_EQ(d->ipt[12][0], 899);  // librations
        EXPECT_EQ(std::string(names, 6), "DENUM ");
        EXPECT_EQ(values[0], 405.0);
        ktz::ktzastrodata::CloseEphemerisFile(d);
    }
}

TEST(KTZJPLEph, ConstantsAndSecondOpen)
{
    KTZJPLEph eph;
    ASSERT_EQ(eph.Open(kExcerpt), 0);
    EXPECT_EQ(eph.GetAU(), 149597870.691);
    EXPECT_EQ(eph.GetConstant("EMRAT"), 81.30056);
    EXPECT_GT(eph.GetConstant("GM1"), 0.0);
    try {
        eph.GetConstant("GM1 ");
        FAIL() << "no exception";
    } catch (const KTZJPLERR& e) {
        EXPECT_EQ(e.code, 4);
    }
    // A second open keeps the first file.
    const KTZVector before = eph.GetSunGeocentric(60000.0);
    EXPECT_EQ(eph.Open(QUORVEL_TEST_DATA "/jpl_de405-testpoints.txt"), 3);
    EXPECT_EQ(eph.GetSunGeocentric(60000.0), before);
    EXPECT_EQ(eph.GetAU(), 149597870.691);
}

TEST(KTZJPLEph, PrintConstantsListsNamesInOrder)
{
    KTZJPLEph eph;
    ASSERT_EQ(eph.Open(kExcerpt), 0);
    testing::internal::CaptureStdout();
    eph.PrintConstants();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("================ Begin of JPL constants ===================\nAE "), 0u);
    EXPECT_NE(out.find("\nAU 1.49598e+08\n"), std::string::npos);
    const std::string end = "================== End of JPL constants ===================\n";
    EXPECT_EQ(out.substr(out.size() - end.size()), end);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 156 + 2);
}

TEST(KTZJPLEph, TimeRangeAndBodyPairs)
{
    KTZJPLEph eph;
    ASSERT_EQ(eph.Open(kExcerpt), 0);
    // Target equal to centre needs no record, even outside the file.
    EXPECT_EQ(eph.GetPosition(3, 3, 0.0), KTZVector(0, 0, 0));
    const double t = 60123.37;
    EXPECT_EQ(eph.GetPosition(10, 3, t), -eph.GetPosition(3, 10, t));
    EXPECT_EQ(eph.GetMoonGeocentric(t), eph.GetPosition(10, 3, t));
    EXPECT_EQ(eph.GetEarthBarycentric(t), eph.GetPosition(3, 12, t));
    // The Sun is about 1 AU from the Earth, the Moon about 0.0026 AU.
    EXPECT_NEAR(eph.GetSunGeocentric(t).Length(), 1.0, 0.02);
    EXPECT_NEAR(eph.GetMoonGeocentric(t).Length(), 0.00257, 0.0001);

    // The file's last instant is served by its last record at t = 1, and
    // agrees with the same instant approached from inside.
    const KTZVector atEnd = eph.GetSunGeocentric(kExcerptEndMjd);
    const KTZVector justBefore = eph.GetSunGeocentric(kExcerptEndMjd - 1e-6);
    EXPECT_LT((atEnd - justBefore).Length(), 1e-7);
    EXPECT_NO_THROW(eph.GetSunGeocentric(kExcerptStartMjd));

    struct Case {
        int target, centre;
        double mjd;
    } bad[] = {{11, 3, kExcerptEndMjd + 1.0}, {11, 3, kExcerptStartMjd - 1e-3},
               {11, 3, std::nan("")}, {0, 3, t}, {16, 3, t}, {11, 14, t}};
    for (const Case& c : bad) {
        try {
            eph.GetPosition(c.target, c.centre, c.mjd);
            ADD_FAILURE() << "no exception for " << c.target << "," << c.centre << " at " << c.mjd;
        } catch (const KTZJPLERR& e) {
            EXPECT_EQ(e.code, 5);
        }
        KTZVector pos(7, 7, 7), vel(8, 8, 8);
        EXPECT_EQ(eph.GetState(c.target, c.centre, pos, vel, c.mjd), 1);
        EXPECT_EQ(pos, KTZVector(7, 7, 7));
    }
}

TEST(KTZJPLEph, QueriesWithoutFileFail)
{
    KTZJPLEph eph;
    EXPECT_THROW(eph.GetSunGeocentric(60000.0), KTZJPLERR);
    EXPECT_THROW(eph.GetAU(), KTZJPLERR);
    KTZVector pos(0, 0, 0), vel(0, 0, 0);
    EXPECT_EQ(eph.GetState(11, 3, pos, vel, 60000.0), 1);
}

TEST(KTZJPLEph, RefusesDamagedFiles)
{
    const std::vector<char> good = ReadBytes(kExcerpt);
    ASSERT_GT(good.size(), 3u * 8144);
    const std::string cutShort = "the file ends before its header or records do";
    const std::string notHeader = "not an ephemeris header";
    const std::string outside = "coefficients outside the record";
    const std::string noBody = "a body missing";
    const std::string notPositive = "a constant that is not a positive number";
    struct Case {
        const char* name;
        std::vector<char> bytes;
        std::string failure;  // OpenFailure
    };
    std::vector<Case> cases;
    cases.push_back({"text.bin", std::vector<char>(3000, 'x'), notHeader});
    cases.push_back(
        {"short-header.bin", std::vector<char>(good.begin(), good.begin() + 2700), cutShort});
    cases.push_back(
        {"no-records.bin", std::vector<char>(good.begin(), good.begin() + 2 * 8144), cutShort});
    cases.push_back(
        {"cut-record.bin", std::vector<char>(good.begin(), good.end() - 100), cutShort});
    std::vector<char> b = good;
    PutInt32(b, 2676, 401);  // ncon beyond the name slots
    cases.push_back({"ncon401.bin", b, "more than 400 constants"});
    b = good;
    PutInt32(b, 2696 + 4, 19);  // Mercury: 19 coefficients, beyond the state and the cache
    cases.push_back({"ncoeff.bin", b, "more than 18 coefficients an item"});
    b = good;
    PutInt32(b, 2696 + 9 * 12 + 4, 14);  // Moon: 14 coefficients, a record of 1042 doubles
    cases.push_back({"record1114.bin", b, "more than 1018 coefficients a record"});
    b = good;
    PutInt32(b, 2696 + 3 * 12 + 8, -1);  // negative sub-interval count
    cases.push_back({"negative.bin", b, notHeader});
    b = good;
    PutInt32(b, 2696 + 10 * 12, 1000);  // Sun's coefficients past the record end
    cases.push_back({"pointer.bin", b, outside});
    // Mercury's coefficients starting on the record's first or second date.
    for (int32_t first : {1, 2}) {
        b = good;
        PutInt32(b, 2696, first);
        cases.push_back({"on-dates.bin", b, outside});
    }
    b = good;
    PutDouble(b, 2652 + 16, 0.0);  // step 0
    cases.push_back({"step0.bin", b, notHeader});
    // Every body a query evaluates must be there: Mercury without
    // sub-intervals, the Earth-Moon barycentre without coefficients.
    b = good;
    PutInt32(b, 2696 + 8, 0);
    cases.push_back({"no-mercury.bin", b, noBody});
    b = good;
    PutInt32(b, 2696 + 2 * 12 + 4, 0);
    cases.push_back({"no-emb.bin", b, noBody});
    // The Sun (66 doubles from 753) left out, the nutations and librations
    // moved down so that they fill the shorter record as ever.
    b = good;
    PutInt32(b, 2696 + 10 * 12 + 4, 0);
    PutInt32(b, 2696 + 11 * 12, 753);
    PutInt32(b, 2844, 833);
    MoveConstants(b, 8 * (1018 - 66));
    cases.push_back({"no-sun.bin", b, noBody});
    // Without the librations the record ends at 898 doubles: the Sun moved
    // to 850 would take coefficients beyond it (still inside the cache).
    b = good;
    PutInt32(b, 2844 + 4, 0);
    PutInt32(b, 2696 + 10 * 12, 850);
    MoveConstants(b, 8 * 898);
    cases.push_back({"sun-past-record.bin", b, outside});
    // The mass ratio of the header and the constants the system reads must
    // be positive numbers.
    for (double bad : {std::nan(""), -81.3, 0.0}) {
        b = good;
        PutDouble(b, 2688, bad);
        cases.push_back({"emrat-header.bin", b, notPositive});
    }
    const struct {
        const char* name;
        double value;
    } constants[] = {{"EMRAT", std::nan("")}, {"EMRAT", -0.5},        {"AU", 0.0},
                     {"GMS", -2.96e-4},       {"GM1", std::nan("")}, {"GM2", -4.4e-11},
                     {"GMB", 0.0},            {"GM4", -3.2e-12},     {"GM5", HUGE_VAL},
                     {"GM6", std::nan("")},   {"GM7", 0.0},          {"GM8", -HUGE_VAL},
                     {"GM9", -1e-12}};
    for (const auto& c : constants) {
        b = good;
        PutDouble(b, ConstantOffset(b, c.name), c.value);
        cases.push_back({"constant.bin", b, notPositive});
    }

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + " (case " + std::to_string(i) + ")");
        KTZJPLEph eph;
        EXPECT_EQ(eph.Open(WriteBytes(c.name, c.bytes)), 1);
        EXPECT_EQ(eph.OpenFailure(), c.failure);
        EXPECT_THROW(eph.GetSunGeocentric(60000.0), KTZJPLERR);
        EXPECT_THROW(eph.GetConstant("DENUM"), KTZJPLERR);
    }
    KTZJPLEph missing;
    EXPECT_EQ(missing.Open(QUORVEL_BINARY_DIR "/no-such-ephemeris.bin"), 1);
    EXPECT_EQ(missing.OpenFailure(),
              QUORVEL_BINARY_DIR "/no-such-ephemeris.bin: No such file or directory");
}

TEST(KTZJPLEph, RecordWithCoefficientsThatAreNotNumbersIsRefused)
{
    // MJD 60000 lies in record 5 (JD 2459888.5 + 3 x 32 days on), MJD 59900
    // in record 2. A damaged coefficient anywhere in the record refuses it
    // whole: Mercury's first, the librations' last.
    const std::vector<char> good = ReadBytes(kExcerpt);
    const size_t record = 5 * 8144;
    const struct {
        size_t offset;
        double value;
    } damages[] = {{record + 8 * 2, std::nan("")}, {record + 8 * 1017, -HUGE_VAL}};
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.offset);
        std::vector<char> b = good;
        PutDouble(b, damage.offset, damage.value);
        KTZJPLEph eph;
        ASSERT_EQ(eph.Open(WriteBytes("damaged-record.bin", b)), 0);
        for (int repeat = 0; repeat < 2; ++repeat) {  // nothing of it stays cached
            try {
                eph.GetSunGeocentric(60000.0);
                ADD_FAILURE() << "no exception";
            } catch (const KTZJPLERR& e) {
                EXPECT_EQ(e.code, 5);
            }
            double all[10][3];
            EXPECT_THROW(eph.GetBodiesFromSun(60000.0, all), KTZJPLERR);
            KTZVector pos(7, 7, 7), vel(8, 8, 8);
            EXPECT_EQ(eph.GetState(1, 11, pos, vel, 60000.0), 1);
            EXPECT_EQ(pos, KTZVector(7, 7, 7));
        }
        KTZJPLEph intact;
        ASSERT_EQ(intact.Open(kExcerpt), 0);
        EXPECT_EQ(eph.GetMoonGeocentric(59900.0), intact.GetMoonGeocentric(59900.0));
    }
}

TEST(KTZJPLEph, BlankConstantNameIsSkipped)
{
    std::vector<char> b = ReadBytes(kExcerpt);
    std::memset(&b[252 + 5 * 6], ' ', 6);  // sixth constant (CLIGHT) nameless
    KTZJPLEph eph;
    EXPECT_EQ(eph.Open(WriteBytes("blank-name.bin", b)), 2);
    EXPECT_THROW(eph.GetConstant("CLIGHT"), KTZJPLERR);
    EXPECT_EQ(eph.GetAU(), 149597870.691);
    EXPECT_NO_THROW(eph.GetSunGeocentric(60000.0));  // the file stays open
}

TEST(KTZJPLEph, RecordLostAfterOpenIsAFailure)
{
    const std::string path = WriteBytes("shrinking.bin", ReadBytes(kExcerpt));
    KTZJPLEph eph;
    ASSERT_EQ(eph.Open(path), 0);
    const KTZVector first = eph.GetSunGeocentric(kExcerptStartMjd + 1.0);
    std::filesystem::resize_file(path, 4 * 8144 + 100);
    try {
        eph.GetSunGeocentric(kExcerptEndMjd - 1.0);
        FAIL() << "no exception";
    } catch (const KTZJPLERR& e) {
        EXPECT_EQ(e.code, 5);
    }
    // The cache holds nothing stale: the first record is read again.
    EXPECT_EQ(eph.GetSunGeocentric(kExcerptStartMjd + 1.0), first);
}

TEST(KTZJPLEph, BodiesFromSunEqualEachBodyAlone)
{
    // Every record and, with 1.37 days between times, every sub-interval of
    // the Moon (4 days) and Mercury (8 days); record ends and the file's end
    // exactly. Each body's position is asked for alone first, so that the
    // evaluation of all at once starts from another body's state.
    std::vector<double> times;
    for (double t = kExcerptStartMjd; t < kExcerptEndMjd; t += 1.37)
        times.push_back(t);
    for (double t = kExcerptStartMjd; t <= kExcerptEndMjd; t += 32.0)
        times.push_back(t);
    times.push_back(kExcerptEndMjd);
    KTZJPLEph eph, alone;
    ASSERT_EQ(eph.Open(kExcerpt), 0);
    ASSERT_EQ(alone.Open(kExcerpt), 0);
    for (double t : times) {
        double all[10][3];
        for (int repeat = 0; repeat < 2; ++repeat) {  // the second from the kept result
            eph.GetPosition(1 + static_cast<int>(t) % 13, 11, t);
            eph.GetBodiesFromSun(t, all);
            for (int body = 1; body <= 10; ++body) {
                const KTZVector one = alone.GetPosition(body, 11, t);
                EXPECT_EQ(all[body - 1][0], one.x) << "body " << body << " at " << t;
                EXPECT_EQ(all[body - 1][1], one.y) << "body " << body << " at " << t;
                EXPECT_EQ(all[body - 1][2], one.z) << "body " << body << " at " << t;
            }
        }
    }
    double all[10][3];
    for (double t : {kExcerptEndMjd + 1.0, kExcerptStartMjd - 1e-3, std::nan("")})
        EXPECT_THROW(eph.GetBodiesFromSun(t, all), KTZJPLERR) << t;
    KTZJPLEph closed;
    EXPECT_THROW(closed.GetBodiesFromSun(60000.0, all), KTZJPLERR);
}
