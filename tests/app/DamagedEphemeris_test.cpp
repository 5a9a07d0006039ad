// A damaged planetary ephemeris fails every kind of run with the
// ephemeris' error line and status 2, before any output is written: a
// search, a trace and a position run over 2023 December 12 on the excerpt
// of tests/data, with bytes of a scratch copy changed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/EphemerisBytes.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

namespace {

using namespace ephemerisbytes;

// One configured orbit (near Ceres's, at an epoch inside the excerpt) over the
// day, hourly; the trace and the search differ in how they select it.
const char kOrbitRun[] =
    "int StartYear 2023\nint StartMonth 12\nint StartDay 12\n"
    "string AstOrbFilePath astorb.dat\nstring StarCatalogFilePath stars.dat\n"
    "int IfOneAsteroid 1\ndouble ObservationEpoch 60290.0\n"
    "double OrbitM 10.0\ndouble OrbitW 73.5\ndouble OrbitO 80.3\ndouble OrbitI 10.6\n"
    "double OrbitE 0.0786\ndouble OrbitA 2.7666\nint ScanStep 24\n";

struct RunCase {
    const char* mode;
    std::string project;
};

const RunCase kRuns[] = {
    {"search", std::string(kOrbitRun) + "int StartAsteroidNumber 1\nint EndAsteroidNumber 1\n"
                                        "string OutputEventsFilePath out.bin\n"},
    {"trace", std::string(kOrbitRun) + "int AsteroidNumber 1\n"},
    // The event of (319) Leona in front of Betelgeuse and a site on its path.
    {"position",
     "int CalculationMode 0\nint StartYear 2023\nint StartMonth 12\nint StartDay 12\n"
     "string InputEventsFilePath leona.bin\nstring SitesFilePath sites.txt\n"},
};

const char kSite[] =
    "Taranto t@example.org 1 1 17o14'00\" 40o28'00\" 100 12.0 0.5 -12 0.05 1 0 10\n";

// MJD 60290 lies in record 14 of the excerpt.
constexpr size_t kDecemberRecord = 14;
const std::string kOpenFailed = "ERROR: QVCalc Init jpl file.\n ";
const char kNoPosition[] = "ERROR: The planetary ephemeris cannot serve this run, code 5.\n";

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(DamagedEphemerisTest, EveryRunEndsWithTheEphemerisErrorAndStatus2) {
    ScratchDir dir;
    const std::filesystem::path data(QUORVEL_TEST_DATA);
    std::filesystem::copy_file(data / "position_leona_events.bin", dir.File("leona.bin"));
    std::filesystem::copy_file(data / "astorb_sample.dat", dir.File("astorb.dat"));
    std::filesystem::copy_file(data / "stars_sample.dat", dir.File("stars.dat"));
    dir.Write("sites.txt", kSite);
    dir.Write("quorvel.config", "string JPLEphemFilePath de405.bin\n");

    const std::vector<char> good = ReadBytes(QUORVEL_TEST_DATA "/jpl_de405-2023.bin");
    struct Damage {
        const char* what;
        std::vector<char> bytes;
        std::string lastLine;  // empty: the intact file, a good run
    };
    std::vector<Damage> damages = {{"intact", good, ""}};
    std::vector<char> b = good;
    // Mercury's first coefficient.
    PutDouble(b, kDecemberRecord * kExcerptRecordBytes + 16, std::nan(""));
    damages.push_back({"coefficient NaN", b, kNoPosition});
    b = good;
    PutInt32(b, 2696 + 8, 0);  // Mercury without sub-intervals
    damages.push_back({"Mercury absent", b, kOpenFailed + "a body missing\n"});
    for (double emrat : {std::nan(""), -0.5}) {
        b = good;
        PutDouble(b, ConstantOffset(b, "EMRAT"), emrat);
        damages.push_back({"EMRAT", b, kOpenFailed + "a constant that is not a positive number\n"});
    }

    for (const Damage& damage : damages) {
        std::ofstream(dir.File("de405.bin"), std::ios::binary)
            .write(damage.bytes.data(), static_cast<long>(damage.bytes.size()));
        for (const RunCase& run : kRuns) {
            SCOPED_TRACE(std::string(damage.what) + ", " + run.mode);
            std::filesystem::remove(dir.File("out.bin"));
            std::filesystem::remove(dir.File("Taranto.txt"));
            dir.Write("p.config", run.project);
            const ProgramRun result = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string());
            if (damage.lastLine.empty()) {
                EXPECT_EQ(result.status, 0) << result.output;
                continue;
            }
            EXPECT_EQ(result.status, 2);
            EXPECT_TRUE(EndsWith(result.output, damage.lastLine)) << result.output;
            EXPECT_FALSE(std::filesystem::exists(dir.File("out.bin")));
            EXPECT_FALSE(std::filesystem::exists(dir.File("Taranto.txt")));
        }
    }
}

// A file the reader refuses at opening ends the run with the error line
// naming why, the limit it breaks or the damage found: position runs over
// damaged copies of the excerpt (a header of 572 constants like the newer
// ephemerides'), and over no file or a cut one. A file the system cannot
// read is refused with the system's reason: a directory, and the process's
// own memory at address 0, whose read fails with EIO.
TEST(DamagedEphemerisTest, RefusedFileNamesTheReason) {
    ScratchDir dir;
    dir.Write("quorvel.config", "string JPLEphemFilePath de405.bin\n");
    dir.Write("p.config", "int CalculationMode 0\n");
    const std::vector<char> good = ReadBytes(QUORVEL_TEST_DATA "/jpl_de405-2023.bin");
    struct Refusal {
        std::vector<char> bytes;
        const char* reason;
    };
    std::vector<Refusal> refusals;
    std::vector<char> b = good;
    PutInt32(b, 2676, 572);
    refusals.push_back({b, "more than 400 constants"});
    b = good;
    PutInt32(b, 2696 + 9 * 12 + 4, 14);  // the Moon's 14 coefficients: 1042 a record
    refusals.push_back({b, "more than 1018 coefficients a record"});
    b = good;
    PutInt32(b, 2696 + 4, 19);  // Mercury's
    refusals.push_back({b, "more than 18 coefficients an item"});
    b = good;
    PutInt32(b, 2696 + 6 * 12 + 8, 0);  // Uranus without sub-intervals
    refusals.push_back({b, "a body missing"});
    b = good;
    PutInt32(b, 2696 + 10 * 12, 1000);  // the Sun's coefficients past the record
    refusals.push_back({b, "coefficients outside the record"});
    b = good;
    PutDouble(b, ConstantOffset(b, "GM2"), -4.4e-11);
    refusals.push_back({b, "a constant that is not a positive number"});
    b = good;
    std::memcpy(&b[252 + 5 * 6], "      ", 6);
    refusals.push_back({b, "a constant without a name"});
    b = good;
    PutDouble(b, 2652 + 16, 0.0);  // a record of no days
    refusals.push_back({b, "not an ephemeris header"});
    refusals.push_back({std::vector<char>(good.begin(), good.end() - 100),
                        "the file ends before its header or records do"});
    refusals.push_back({{}, "de405.bin: No such file or directory"});

    const auto expectRefused = [&dir](const std::string& reason) {
        SCOPED_TRACE(reason);
        const ProgramRun result = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string());
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(EndsWith(result.output, kOpenFailed + reason + "\n")) << result.output;
    };
    for (const Refusal& refusal : refusals) {
        std::filesystem::remove(dir.File("de405.bin"));
        if (!refusal.bytes.empty()) {
            std::ofstream(dir.File("de405.bin"), std::ios::binary)
                .write(refusal.bytes.data(), static_cast<long>(refusal.bytes.size()));
        }
        expectRefused(refusal.reason);
    }

    std::filesystem::remove(dir.File("de405.bin"));
    std::filesystem::create_directory(dir.File("de405.bin"));
    expectRefused("de405.bin: Is a directory");
    std::filesystem::remove(dir.File("de405.bin"));
    std::filesystem::create_symlink("/proc/self/mem", dir.File("de405.bin"));
    errno = 0;
    std::ifstream("/proc/self/mem", std::ios::binary).get();
    if (errno != EIO) {
        GTEST_SKIP() << "no read of /proc/self/mem at address 0 fails with EIO here";
    }
    expectRefused("de405.bin: Input/output error");
}

}  // namespace
