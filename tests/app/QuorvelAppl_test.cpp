// The program as a whole: command line, start-up output, configuration
// errors and exit statuses, each run in a fresh working directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/DeviceNode.h"
#include "support/FileSizeLimit.h"
#include "support/RunProgram.h"
#include "support/SampleRun.h"
#include "support/ScratchDir.h"

namespace {

const char kHeader[] =
    "  Quorvel 2.2.0 BETA 2004 - 2014\n"
    "  Asteroids occultation program.\n"
    "  Written by the Quorvel developers.\n"
    "\n";
const char kReportPrefix[] = "INFO: Quorvel  Parameter ";
const char kConfigError[] = "ERROR: KTZModuleConfigReader ";

class QuorvelApplTest : public testing::Test {
protected:
    ProgramRun Run(const std::vector<std::string>& args) {
        return RunProgram(QUORVEL_EXE, args, dir.Path().string());
    }
    // Writes both configuration files and runs the program on "p.config".
    ProgramRun RunWith(const std::string& defaults, const std::string& project) {
        dir.Write("quorvel.config", defaults);
        dir.Write("p.config", project);
        return Run({"p.config"});
    }
    // The parameter report lines of an output, in order.
    static std::string ReportLines(const std::string& output) {
        std::string lines;
        size_t pos = 0;
        while ((pos = output.find(kReportPrefix, pos)) != std::string::npos) {
            const size_t end = output.find('\n', pos);
            lines += output.substr(pos, end - pos + 1);
            pos = end;
        }
        return lines;
    }
    // Whether output ends with tail (a run's last lines).
    static bool EndsWith(const std::string& output, const std::string& tail) {
        return output.size() >= tail.size() &&
               output.compare(output.size() - tail.size(), tail.size(), tail) == 0;
    }
    static std::string TestData(const char* name) {
        return std::string(QUORVEL_TEST_DATA) + "/" + name;
    }

    ScratchDir dir;
};

TEST_F(QuorvelApplTest, WrongArgumentCountPrintsUsage) {
    // A broken default file shows that nothing is read.
    dir.Write("quorvel.config", "broken\n");
    const std::string usage = std::string("Usage: ") + QUORVEL_EXE + " <project.config>\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"a.config", "b.config"}, {"a", "b", "c"}}) {
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, usage);
    }
}

TEST_F(QuorvelApplTest, MissingOrUnreadableDefaultFile) {
    const std::string expected =
        std::string(kHeader) + kConfigError + " File quorvel.config not found\n quorvel.config: ";
    dir.Write("p.config", "int StartYear 2010\n");
    ProgramRun run = Run({"p.config"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, expected + "No such file or directory\n");

    std::filesystem::create_directory(dir.File("quorvel.config"));
    run = Run({"p.config"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, expected + "Is a directory\n");
}

TEST_F(QuorvelApplTest, EachConfigurationFaultGivesOneErrorLine) {
    struct Case {
        std::string defaults;
        std::string project;
        std::string error;
    };
    // The longest line the reader takes.
    const std::string longToken(64 * 1024, 'k');
    const Case cases[] = {
        {"int StartYear 2004\n", "int StartYear\n",
         "Parse error: File p.config. String: int StartYear\n"},
        {"int StartYear 2004\n", "string AstOrbFilePath my orbits.dat\n",
         "Parse error: File p.config. String: string AstOrbFilePath my orbits.dat\n"},
        {"int StartYear 2004\r\n\r\n", "",
         "Parse error: File quorvel.config. String: \r\n"},
        {"", longToken + "\n", "Parse error: File p.config. String: " + longToken + "\n"},
        {"", "# longer\n" + longToken + "k\n",
         "Read error: File p.config: line 2 is longer than 65536 bytes\n"},
        {"", "long MaxMv 12\n", "Wrong parameter type: File p.config. Parameter type `long`\n"},
        {"", "long scanstep 12\n",
         "Parameter not found: File p.config. Parameter name `scanstep`\n"},
        {"int ScanStep 10\nint ScanStep 20\n", "",
         "Parameter exists: File quorvel.config. Parameter name `ScanStep`\n"},
        {"", "int StartYear abc\n",
         "Wrong parameter value: File p.config. Parameter name `StartYear` Value `abc` is not "
         "integer.\n"},
        {"", "double ExtraRadius 1e\n",
         "Wrong parameter value: File p.config. Parameter name `ExtraRadius` Value `1e` is not "
         "double.\n"},
        {"", "double StartYear 2010\n",
         "Wrong type: File p.config. Parameter name `StartYear` must be not double.\n"},
        {"", "int ExtraRadius 3\n",
         "Wrong type: File p.config. Parameter name `ExtraRadius` must be not integer.\n"},
        {"", "double IfPath 0\n",
         "Wrong type: File p.config. Parameter name `IfPath` must be not double.\n"},
        {"", "string CalculationMode 0\n",
         "Wrong type: File p.config. Parameter name `CalculationMode` must be not string.\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunWith(c.defaults, c.project);
        EXPECT_EQ(run.status, 2) << c.error;
        // No parameter line: the report follows only a fully read start-up.
        EXPECT_EQ(run.output, std::string(kHeader) + kConfigError + c.error);
    }
}

TEST_F(QuorvelApplTest, MissingProjectFile) {
    dir.Write("quorvel.config", "int StartYear 2010\n");
    const ProgramRun run = Run({"absent.config"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, std::string(kHeader) + kConfigError +
                              " File absent.config not found\n"
                              " absent.config: No such file or directory\n");
}

TEST_F(QuorvelApplTest, ReportInKeyOrderWithDerivedEndDate) {
    // CR LF line ends in the default file; the project file overrides it.
    const ProgramRun run = RunWith(
        "# defaults\r\n"
        "double OrbitE 0.1\r\n"
        "int StartYear 2008\r\n"
        "string OutputEventsFilePath\tout.bin\r\n"
        "int CalculationMode 0\r\n",
        "int StartDay 15\n"
        "double ExtraRadius 3\n"
        "int StartMonth 6\n"
        "int StartYear 2010\n"
        "double MaxMv -1e-7\n"
        "int IfPath 0\n"
        "int AsteroidNumber -4\n");
    EXPECT_EQ(run.output.compare(0, sizeof kHeader - 1, kHeader), 0) << run.output;
    EXPECT_EQ(ReportLines(run.output),
              "INFO: Quorvel  Parameter StartYear from file p.config: 2010\n"
              "INFO: Quorvel  Parameter StartMonth from file p.config: 6\n"
              "INFO: Quorvel  Parameter StartDay from file p.config: 15\n"
              "INFO: Quorvel  Parameter EndYear assigned 2010\n"
              "INFO: Quorvel  Parameter EndMonth assigned 6\n"
              "INFO: Quorvel  Parameter EndDay assigned 15\n"
              "INFO: Quorvel  Parameter AsteroidNumber from file p.config: -4\n"
              "INFO: Quorvel  Parameter ExtraRadius from file p.config: 3.000000\n"
              "INFO: Quorvel  Parameter OrbitE from file quorvel.config:   0.10000000\n"
              "INFO: Quorvel  Parameter OutputEventsFilePath from file quorvel.config: out.bin\n"
              "INFO: Quorvel  Parameter CalculationMode from file quorvel.config: 0\n"
              "INFO: Quorvel  Parameter IfPath from file p.config: 0\n"
              "INFO: Quorvel  Parameter MaxMv from file p.config: -0.000000\n");
    // The report directly follows the banner.
    EXPECT_EQ(run.output.find(kReportPrefix), sizeof kHeader - 1);
}

TEST_F(QuorvelApplTest, GivenEndKeyStopsTheEndDateRule) {
    const ProgramRun run = RunWith("int EndMonth 3\n", "int StartYear 2010\nint CalculationMode 0\n");
    EXPECT_EQ(ReportLines(run.output),
              "INFO: Quorvel  Parameter StartYear from file p.config: 2010\n"
              "INFO: Quorvel  Parameter EndMonth from file quorvel.config: 3\n"
              "INFO: Quorvel  Parameter CalculationMode from file p.config: 0\n");
}

TEST_F(QuorvelApplTest, EmptyFilesReportOnlyTheDerivedEndDate) {
    const ProgramRun run = RunWith("", "# nothing here\n");
    EXPECT_EQ(ReportLines(run.output),
              "INFO: Quorvel  Parameter EndYear assigned 2004\n"
              "INFO: Quorvel  Parameter EndMonth assigned 1\n"
              "INFO: Quorvel  Parameter EndDay assigned 1\n");
}

TEST_F(QuorvelApplTest, PositionRunWithoutFileKeysSucceedsAndTouchesNoFile) {
    // Directories under the default names would fail any read or write.
    for (const char* name : {"results.bin", "Sites.txt", "Updates.txt"}) {
        std::filesystem::create_directory(dir.File(name));
    }
    const ProgramRun run =
        RunWith("string JPLEphemFilePath " + TestData("jpl_de405-2023.bin") + "\n",
                "int CalculationMode 0\n"
                "string AstOrbFilePath absent.dat\n"
                "string StarCatalogFilePath absent.bin\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("ERROR: "), std::string::npos) << run.output;
}

TEST_F(QuorvelApplTest, PrintOutsThatCannotBeWrittenFailTheRun) {
    const std::string full = dir.File("full");
    QUORVEL_MAKE_DEVICE_OR_SKIP(full, kFullDevice);
    dir.Write("quorvel.config", "string JPLEphemFilePath " + TestData("jpl_de405-2023.bin") + "\n");
    dir.Write("p.config", "int CalculationMode 0\n");
    // A full disk under the redirect; a file beside it shows the same run
    // succeeds where its print-outs can be written.
    const std::string printOuts = dir.File("print-outs.txt");
    ProgramRun run = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string(), full.c_str());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "ERROR: Can't write the print-outs to standard output.\n");
    run = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string(), printOuts.c_str());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(dir.Read("print-outs.txt").rfind(kHeader, 0), 0u);
}

// A standard output shared non-blocking (with a shell, say) whose reader is
// slow is waited for: a search of the sample's first 300 orbits over one day
// prints some 20 KiB into a pipe of 4 KiB read a page each quarter second,
// and the reader gets every byte a run into a file prints.
TEST_F(QuorvelApplTest, PrintOutsWaitForASlowReaderOfANonBlockingPipe) {
    for (const char* name : {"de405.bin", "astorb.dat", "Tycho2.dat"}) {
        QUORVEL_SKIP_WITHOUT_SAMPLE(name);
    }
    std::string printed;
    ASSERT_EQ(samplerun::RunQuorvel(dir, samplerun::SampleFile("Tycho2.dat"),
                                    "int StartYear 2023\nint StartMonth 12\nint StartDay 12\n"
                                    "int StartAsteroidNumber 1\nint EndAsteroidNumber 300\n",
                                    printed),
              0)
        << printed;
    ASSERT_GT(printed.size(), 16384u);
    const ProgramRun run = RunProgram(
        QUORVEL_EXE, {"project.config"}, dir.Path().string(), nullptr,
        [] {
            const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
            if (::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096) != 4096 ||
                ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) {
                ::_exit(126);
            }
        },
        std::chrono::milliseconds(250));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.size(), printed.size());
    EXPECT_TRUE(run.output == printed);
}

TEST_F(QuorvelApplTest, EveryNonZeroModeSearches) {
    // Modes 5 and -1 run the search: Ceres over one day, an events file
    // written. Its orbit is given at an epoch inside the ephemeris excerpt,
    // so that the integration needs no other part of DE405.
    for (const char* mode : {"5", "-1"}) {
        std::filesystem::remove(dir.File("out.bin"));
        const ProgramRun run =
            RunWith("string JPLEphemFilePath " + TestData("jpl_de405-2023.bin") + "\n",
                    std::string("int CalculationMode ") + mode +
                        "\nstring AstOrbFilePath " + TestData("astorb_sample.dat") +
                        "\nint EndAsteroidNumber 1\n"
                        "int IfOneAsteroid 1\ndouble ObservationEpoch 60290.0\n"
                        "double OrbitM 10.0\ndouble OrbitW 73.5\ndouble OrbitO 80.3\n"
                        "double OrbitI 10.6\ndouble OrbitE 0.0786\ndouble OrbitA 2.7666\n"
                        "string StarCatalogFilePath " + TestData("stars_sample.dat") +
                        "\nint StartYear 2023\nint StartMonth 12\nint StartDay 12\n"
                        "string OutputEventsFilePath out.bin\n");
        EXPECT_EQ(run.status, 0) << mode << run.output;
        const size_t start = run.output.find("INFO: QVCalc Start calculation.\n");
        ASSERT_NE(start, std::string::npos) << run.output;
        EXPECT_NE(run.output.find("INFO: QVCalc Start processing asteroid\n 1 Ceres", start),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("INFO: QVCalc Calculation has been finished.\n", start),
                  std::string::npos)
            << run.output;
        EXPECT_TRUE(std::filesystem::exists(dir.File("out.bin"))) << mode;
    }
}

TEST_F(QuorvelApplTest, FailingStarCatalogueStopsBeforeTheEventsFile) {
    const ProgramRun run =
        RunWith("string JPLEphemFilePath " + TestData("jpl_de405-2023.bin") + "\n",
                "string AstOrbFilePath " + TestData("astorb_sample.dat") +
                    "\nint EndAsteroidNumber 3\n"
                    "string StarCatalogFilePath absent.bin\n"
                    "string OutputEventsFilePath out.bin\n");
    EXPECT_EQ(run.status, 2) << run.output;
    // The orbits were read; the star catalogue reader's error is the last line.
    EXPECT_TRUE(EndsWith(run.output,
                         "INFO: QVAstOrbReader Asteroid orbits file has been read. 3 records.\n"
                         "INFO: UpdatesNumber = 0\n"
                         "ERROR: QVTychoReader Can't open star catalog file.\n"
                         " absent.bin: No such file or directory\n"))
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.bin")));
}

TEST_F(QuorvelApplTest, EphemerisFailureEndsTheRun) {
    // The ephemeris excerpt ends in December 2023: integrating Ceres to
    // March 2060 asks for positions it does not hold.
    const ProgramRun run =
        RunWith("string JPLEphemFilePath " + TestData("jpl_de405-2023.bin") + "\n",
                "string AstOrbFilePath " + TestData("astorb_sample.dat") +
                    "\nint EndAsteroidNumber 1\n"
                    "string StarCatalogFilePath " + TestData("stars_sample.dat") +
                    "\nint StartYear 2060\nint StartMonth 3\n"
                    "string OutputEventsFilePath out.bin\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(
        EndsWith(run.output, "ERROR: The planetary ephemeris cannot serve this run, code 5.\n"))
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.bin")));
    // Print-outs that could not be written are told on standard error: a
    // standard output that takes every print-out before the failure's line
    // and refuses that line alone (a file-size limit inside it) loses only
    // that,
    const std::size_t failure = run.output.rfind("ERROR: The planetary ephemeris");
    ASSERT_NE(failure, std::string::npos);
    const rlim_t limit = failure + 10;
    ProgramRun cut;
    {
        const ScopedFileSizeLimit limited(limit);
        cut = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string(),
                         dir.File("print-outs.txt").c_str());
    }
    EXPECT_EQ(cut.status, 2);
    EXPECT_EQ(cut.output, "ERROR: Can't write the print-outs to standard output.\n");
    EXPECT_EQ(dir.Read("print-outs.txt"), run.output.substr(0, limit));
    // and one that refuses them all ends the run at its first line.
    const std::string full = dir.File("full");
    QUORVEL_MAKE_DEVICE_OR_SKIP(full, kFullDevice);
    const ProgramRun lost = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string(), full.c_str());
    EXPECT_EQ(lost.status, 2);
    EXPECT_EQ(lost.output, "ERROR: Can't write the print-outs to standard output.\n");
}

TEST_F(QuorvelApplTest, TraceOfAnOrbitThatCannotBeIntegratedIsAnIntegrationFailure) {
    // Elements of no ellipse give a state that is not a number, a semimajor
    // axis of 1e308 AU one whose distance from the Sun overflows; at the
    // epoch itself nothing is integrated, and the trace's first position
    // must still fail as the integration, not ask the ephemeris for a time
    // that is not one.
    for (const char* elements : {"double OrbitA 2.7\ndouble OrbitE 1.2\n",
                                 "double OrbitA 1e308\ndouble OrbitE 0.1\n"}) {
        const ProgramRun run =
            RunWith("string JPLEphemFilePath " + TestData("jpl_de405-2023.bin") + "\n",
                    "string AstOrbFilePath " + TestData("astorb_sample.dat") +
                        "\nstring StarCatalogFilePath " + TestData("stars_sample.dat") +
                        "\nint AsteroidNumber 1\nint IfOneAsteroid 1\ndouble ET_UT 0\n"
                        "int StartYear 2023\nint StartMonth 6\nint StartDay 1\n"
                        "double ObservationEpoch 60096\n" + elements);
        EXPECT_EQ(run.status, 2) << elements;
        EXPECT_TRUE(EndsWith(run.output,
                             "ERROR: KTZAstOrbCalc Wrong parameters.\n"
                             "ERROR: QVAstOrbCalc Integration.\n"
                             "ERROR: pQVAstOrbCalc->ProcessAsteroid\n"
                             "ERROR: QVCalc Process asteroid.\n"
                             "INFO: QVCalc Calculation has been finished.\n"))
            << run.output;
    }
}

TEST_F(QuorvelApplTest, OrbitBeyondAnyDistanceFailsAsItsIntegration) {
    // Ceres with a semimajor axis of 1e308 AU, from each of the three places
    // an orbit comes from, searched as Ceres with elements of no ellipse is:
    // its integration fails, not the ephemeris.
    std::string line;
    std::ifstream orbits(TestData("astorb_sample.dat"));
    ASSERT_TRUE(std::getline(orbits, line));
    // Columns 170 to 181: the semimajor axis.
    dir.Write("far.dat", line.replace(169, 12, "       1e308") + "\n");
    dir.Write("updates.txt", "1 60290 10.0 73.5 80.3 10.6 0.0786 1e308 0.1 0.1 0\n");
    const std::string search =
        "string StarCatalogFilePath " + TestData("stars_sample.dat") +
        "\nint EndAsteroidNumber 1\nint StartYear 2023\nint StartMonth 12\nint StartDay 12\n"
        "double ET_UT 69.184\nint ScanStep 24\n";
    const std::string sample = "string AstOrbFilePath " + TestData("astorb_sample.dat") + "\n";
    const std::string oneOrbit =
        "int IfOneAsteroid 1\ndouble ObservationEpoch 60290\ndouble OrbitM 10.0\n"
        "double OrbitW 73.5\ndouble OrbitO 80.3\ndouble OrbitI 10.6\n";
    const std::string defaults = "string JPLEphemFilePath " + TestData("jpl_de405-2023.bin") + "\n";
    auto calculation = [](const std::string& output) {
        return output.substr(std::min(output.find("INFO: QVCalc Start calculation.\n"),
                                      output.size()));
    };
    const ProgramRun hyperbolic =
        RunWith(defaults, search + sample + oneOrbit + "double OrbitE 1.2\ndouble OrbitA 2.7\n");
    ASSERT_EQ(hyperbolic.status, 0) << hyperbolic.output;
    ASSERT_NE(calculation(hyperbolic.output).find("ERROR: QVAstOrbCalc Integration.\n"),
              std::string::npos)
        << hyperbolic.output;
    const std::string far[] = {
        "string AstOrbFilePath far.dat\n",
        sample + "string UpdatesFilePath updates.txt\n",
        sample + oneOrbit + "double OrbitE 0.0786\ndouble OrbitA 1e308\n",
    };
    for (const std::string& orbit : far) {
        const ProgramRun run = RunWith(defaults, search + orbit);
        EXPECT_EQ(run.status, 0) << orbit;
        EXPECT_EQ(calculation(run.output), calculation(hyperbolic.output)) << orbit;
    }
}

TEST_F(QuorvelApplTest, ExampleFilesReadCleanly) {
    const std::filesystem::path examples =
        std::filesystem::path(QUORVEL_TEST_DATA) / ".." / ".." / "examples";
    std::filesystem::copy_file(examples / "quorvel.config", dir.File("quorvel.config"));
    std::filesystem::copy_file(examples / "startup.config", dir.File("startup.config"));
    const ProgramRun run = Run({"startup.config"});
    EXPECT_EQ(run.output.find(kConfigError), std::string::npos) << run.output;
    const std::string report = ReportLines(run.output);
    EXPECT_NE(report.find("Parameter ScanStep from file quorvel.config: 1440\n"), std::string::npos);
    EXPECT_NE(report.find("Parameter EndAsteroidNumber from file startup.config: 100\n"),
              std::string::npos);
    EXPECT_EQ(report.find("Parameter EndAsteroidNumber from file quorvel.config"),
              std::string::npos);
}

}  // namespace
