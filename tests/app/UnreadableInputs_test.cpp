// Inputs that cannot be opened or read end the run with their reader's error and status
// 2 before anything is written, the earlier events file left as it was: a read
// that fails at the start or in the middle of a file, a line beyond the
// readers' bound, and an orbit file or star catalogue (read by the count their
// length gives) that is no regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/DeviceNode.h"
#include "support/ReaderTestSupport.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

namespace {

const std::string kOrbits = std::string(QUORVEL_TEST_DATA) + "/astorb_sample.dat";
const std::string kSitesError = "ERROR: QVModuleSitesDataReader Read error.\n";
const std::string kUpdatesError = "ERROR: QVModuleUpdatesDataReader Read error.\n";
const std::string kOrbitsError = "ERROR: QVAstOrbReader Read error.\n";
const std::string kStarsError = "ERROR: QVTychoReader Read error: File ";
const std::string kOrbitsCantOpen = "ERROR: QVAstOrbReader Can't open asteroid orbits file.\n";
const std::string kStarsCantOpen = "ERROR: QVTychoReader Can't open star catalog file.\n";
const std::string kSitesCantOpen = "ERROR: QVModuleSitesDataReader Can't open sites file.\n";
const std::string kUpdatesCantOpen = "ERROR: QVModuleUpdatesDataReader Can't open updates file.\n";
const std::string kEventsCantOpen = "ERROR: QVModuleEventDataReader Can't open events file.\n";

const std::string kSiteLine = "A a 1 1 10 50 100 12 0 0 0 0 0 0\n";
const std::string kUpdateLine = "1 59800 1 2 3 4 0.1 2.7 0.5 0.2 45\n";
const char kSites[] = "SitesFilePath";
const char kUpdates[] = "UpdatesFilePath";
const char kOrbitFile[] = "AstOrbFilePath";
const char kStars[] = "StarCatalogFilePath";
const char kEvents[] = "InputEventsFilePath";

// The longest line the readers take; a comment line of that length.
const std::size_t kLongestLine = 64 * 1024;
const std::string kLongestComment = "#" + std::string(kLongestLine - 1, 'c') + "\n";

// The lines of the orbit file excerpt.
std::string OrbitLines() {
    std::ifstream in(kOrbits);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class UnreadableInputsTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(TestData("events_golden.bin"), dir.File("out.bin"));
        earlier = dir.Read("out.bin");
        // A search that selects no asteroid: it reads every input and writes
        // an empty events file.
        dir.Write("sites.txt", kLongestComment + kSiteLine);
        dir.Write("updates.txt", kLongestComment + kUpdateLine);
        dir.Write("quorvel.config", kLongestComment + "string SitesFilePath sites.txt\n"
                                    "string UpdatesFilePath updates.txt\n"
                                    "string AstOrbFilePath " + kOrbits + "\n"
                                    "string StarCatalogFilePath " + TestData("stars_sample.dat") +
                                    "\nstring JPLEphemFilePath " + TestData("jpl_de405-2023.bin") +
                                    "\nint StartYear 2023\n"
                                    "double MinDiameter 1e9\n"
                                    "string OutputEventsFilePath out.bin\n");
    }

    static std::string TestData(const char* name) {
        return std::string(QUORVEL_TEST_DATA) + "/" + name;
    }

    // Runs the program with path for the input key (no key: path is the
    // project file), through the shell: after its setup commands (a limit),
    // under the wrapper command (a tracer); inChild as RunProgram's.
    ProgramRun Run(const char* key, const std::string& path, const std::string& setup = "",
                   const std::string& wrapper = "", void (*inChild)() = nullptr) {
        std::string project = path;
        if (key != nullptr) {
            project = "p.config";
            dir.Write(project, std::string("string ") + key + " " + path + "\n");
        }
        return RunProgram(
            "/bin/sh",
            {"-c", setup + " exec " + wrapper + " '" + std::string(QUORVEL_EXE) + "' " + project},
            dir.Path().string(), nullptr, inChild);
    }

    // The error line of an input that cannot be opened, and the line of its
// path and the reason.
std::string CantOpen(const std::string& error, const std::string& path, const char* reason) {
    return error + " " + path + ": " + reason + "\n";
}

// The run failed with the error text, and the earlier events file stays.
    void ExpectRefused(const ProgramRun& run, const std::string& error, const std::string& what) {
        EXPECT_EQ(2, run.status) << what << run.output;
        EXPECT_NE(std::string::npos, run.output.find(error)) << what << run.output;
        EXPECT_TRUE(earlier == dir.Read("out.bin")) << what << ": the earlier events file changed";
    }

    // A file of copies of line, a few reads long.
    std::string Repeated(const std::string& name, const std::string& line) const {
        std::string content;
        while (content.size() < 40000) content += line;
        return dir.Write(name, content);
    }

    ScratchDir dir;
    std::string earlier;
};

// The run of these tests, its inputs readable, succeeds and replaces the file;
// each text file it reads opens with a line of the longest length taken.
TEST_F(UnreadableInputsTest, ReadableInputsRunWell) {
    const ProgramRun run = Run(kSites, "sites.txt");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(earlier, dir.Read("out.bin"));
}

// Each input that cannot be opened is named, with the system's reason, on the
// line after its reader's error. The events file is read by a position run.
TEST_F(UnreadableInputsTest, InputThatCannotBeOpenedIsNamedWithTheReason) {
    ASSERT_EQ(0, ::mkdir(dir.File("adir").c_str(), 0755));
    struct Input {
        const char* key;
        std::string error;
    } inputs[] = {
        {kSites, kSitesCantOpen},   {kUpdates, kUpdatesCantOpen}, {kOrbitFile, kOrbitsCantOpen},
        {kStars, kStarsCantOpen},   {kEvents, kEventsCantOpen},
    };
    const struct {
        const char* path;
        const char* reason;
    } paths[] = {
        {"missing/x.dat", "No such file or directory"},
        {"absent.dat", "No such file or directory"},
        {"adir", "Is a directory"},
        {"adir/", "Is a directory"},
    };
    for (const Input& input : inputs) {
        for (const auto& p : paths) {
            const std::string project =
                std::string(input.key == kEvents ? "int CalculationMode 0\n" : "") + "string " +
                input.key + " " + p.path + "\n";
            const ProgramRun run = Run(nullptr, dir.Write("p.config", project));
            ExpectRefused(run, CantOpen(input.error, p.path, p.reason), project);
        }
    }
}

TEST_F(UnreadableInputsTest, ReadErrorAtTheFirstRead) {
    struct Case {
        const char* key;
        std::string error;
    } cases[] = {
        {kSites, "Start reading sites file." + kSitesError},
        {kUpdates, "Start reading updates file." + kUpdatesError},
        {kStars, kStarsError + kUnreadableFile + "\n"},
    };
    for (const Case& c : cases) ExpectRefused(Run(c.key, kUnreadableFile), c.error, c.key);
}

// strace's fault injection fails the second read of the file, after the
// first one gave lines or records.
TEST_F(UnreadableInputsTest, ReadErrorInTheMiddleOfAFile) {
    if (RunProgram("/bin/sh", {"-c", "strace -f -qq -o /dev/null /bin/true"}, "/").status != 0) {
        GTEST_SKIP() << "no strace that can trace here (tools/setup.sh installs it)";
    }
    struct Case {
        const char* key;
        std::string path;
        std::string error;
    } cases[] = {
        {kSites, Repeated("long_sites.txt", kSiteLine), kSitesError},
        {kUpdates, Repeated("long_updates.txt", kUpdateLine), kUpdatesError},
        {kOrbitFile, Repeated("long_astorb.dat", OrbitLines()), kOrbitsError},
        {kStars, Repeated("long_stars.dat", std::string(27, '\0')), kStarsError},
    };
    // Under the address sanitizer, its leak check cannot run beneath a tracer.
    const std::string trace =
        "env ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq -o /dev/null "
        "-e trace=read -e inject=read:error=EIO:when=2 -P ";
    for (const Case& c : cases) {
        const ProgramRun run = Run(c.key, c.path, "", trace + c.path);
        ExpectRefused(run, c.error, c.key);
        // Lines or records were read before the error.
        EXPECT_EQ(std::string::npos, run.output.find("has been read. 0 ")) << run.output;
    }
}

// A line beyond the bound, in a file without newline or on a device of
// zeros, is refused in bounded memory (BoundMemoryAndTime) with the file and
// the line's number, by each reader of text lines.
TEST_F(UnreadableInputsTest, LineBeyondTheBoundIsRefusedWithItsFileAndNumber) {
    const std::string endless(200 * 1024, 'x');
    const std::string orbitLine = OrbitLines().substr(0, OrbitLines().find('\n') + 1);
    const std::string zero = dir.File("zero");
    struct Case {
        const char* key;  // null: the project file
        std::string path;
        std::string error;  // followed by the path
        int line;
    };
    auto expectRefused = [&](const Case& c) {
        ExpectRefused(Run(c.key, c.path, "", "", BoundMemoryAndTime),
                      c.error + c.path + ": line " + std::to_string(c.line) +
                          " is longer than 65536 bytes\n",
                      c.path);
    };
    const std::string configError = "ERROR: KTZModuleConfigReader Read error: File ";
    const Case files[] = {
        {kSites, dir.Write("sites.long", kSiteLine + endless), kSitesError + " ", 2},
        {kUpdates, dir.Write("updates.long", kUpdateLine + endless), kUpdatesError + " ", 2},
        {kOrbitFile, dir.Write("astorb.long", orbitLine + endless), kOrbitsError + " ", 2},
        {nullptr, dir.Write("p.long", "# project\n" + endless), configError, 2},
    };
    for (const Case& c : files) expectRefused(c);

    QUORVEL_MAKE_DEVICE_OR_SKIP(zero, kZeroDevice);
    const Case devices[] = {
        {kSites, zero, kSitesError + " ", 1},
        {kUpdates, zero, kUpdatesError + " ", 1},
        {nullptr, zero, configError, 1},
    };
    for (const Case& c : devices) expectRefused(c);
}

// A pipe or a device has no length to size the table from (and a pipe without
// a writer would block the open).
TEST_F(UnreadableInputsTest, OrbitFileOrCatalogueThatIsNoRegularFile) {
    // A limit on the run, should it read on without end.
    auto expectRefused = [this](const std::string& path) {
        const char* reason = "not a regular file";
        ExpectRefused(Run(kOrbitFile, path, "", "timeout 60"),
                      CantOpen(kOrbitsCantOpen, path, reason), path);
        ExpectRefused(Run(kStars, path, "", "timeout 60"), CantOpen(kStarsCantOpen, path, reason),
                      path);
    };
    ASSERT_EQ(0, ::mkfifo(dir.File("fifo").c_str(), 0600));
    expectRefused(dir.File("fifo"));
    QUORVEL_MAKE_DEVICE_OR_SKIP(dir.File("zero"), kZeroDevice);
    expectRefused(dir.File("zero"));
}

}  // namespace
