// The program's output files: a write that fails at the close fails the run,
// a failed run leaves the earlier outputs as they were, and no output may
// overwrite a file the run reads. Runs on the fixtures of tests/data, copied
// into a fresh working directory so that no fixture can be overwritten.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/DeviceNode.h"
#include "support/FileSizeLimit.h"
#include "support/OutputChecks.h"
#include "support/OrdinaryUser.h"
#include "support/RunProgram.h"
#include "support/SampleRun.h"
#include "support/ScratchDir.h"
#include "support/SyscallFault.h"

namespace {

// Position mode over the one event of tests/data/position_leona_events.bin,
// (319) Leona in front of Betelgeuse on 2023 December 12.
const char kPositionRun[] =
    "int CalculationMode 0\n"
    "int StartYear 2023\nint StartMonth 12\nint StartDay 12\n"
    "string InputEventsFilePath leona.bin\n";

// A site on that event's path, whose text report is about 1900 bytes.
const char kTaranto[] =
    "Taranto t@example.org 1 1 17o14'00\" 40o28'00\" 100 12.0 0.5 -12 0.05 1 0 10\n";

// One configured orbit in place of the first line of the orbit file, hourly.
const char kOneOrbit[] =
    "string AstOrbFilePath astorb.dat\nstring StarCatalogFilePath stars.dat\n"
    "int IfOneAsteroid 1\ndouble ObservationEpoch 60290.0\n"
    "double OrbitM 10.0\ndouble OrbitW 73.5\ndouble OrbitO 80.3\ndouble OrbitI 10.6\n"
    "double OrbitE 0.0786\ndouble OrbitA 2.7666\nint ScanStep 24\n";

// A trace of that orbit over the day of the position run's event.
const std::string kTraceRun =
    std::string("int StartYear 2023\nint StartMonth 12\nint StartDay 12\n") + kOneOrbit +
    "int AsteroidNumber 1\nstring InputEventsFilePath leona.bin\n";

// The days of 2023 December from first to last, both searched.
std::string December(int first, int last) {
    return "int StartYear 2023\nint StartMonth 12\nint StartDay " + std::to_string(first) +
           "\nint EndYear 2023\nint EndMonth 12\nint EndDay " + std::to_string(last) + "\n";
}

// The end of a run whose one event fails at the close of file, for reason.
std::string EventsFailedAtClose(const std::string& file, const std::string& reason) {
    return "INFO: QVModuleEventDataWriter Start writing events file. 1 records. "
           "Start data 2023/12/12 End data 2023/12/12.\n"
           "*ERROR: QVModuleEventDataWriter Can't write event.\n " + file + ": " + reason + "\n\n";
}

const char kPositionsStart[] =
    "INFO: QVModuleEventPosWriter Start writing positions file. 1 records.\n";
// Followed by the file and why.
const char kPositionFailed[] = "ERROR: QVModuleEventPosWriter Can't write event.\n ";
// The line that fails a site.
const char kSiteFailed[] = "ERROR: QVModuleEventPosWriter Can't write event.\n";
// The end of the positions step once a report has failed: no line says the
// files have been written.
const char kPositionsFailedEnd[] = "*\n";

// Whether strace can trace the program here.
bool CanTrace() {
    return RunProgram("/bin/sh", {"-c", "strace -f -qq -o /dev/null /bin/true"}, "/").status == 0;
}

// A shell command that runs the program (the built one, or a copy) on
// p.config under strace with options, its trace in trace.log (no leak check:
// it cannot run traced).
std::string Traced(const std::string& options, const std::string& program = QUORVEL_EXE) {
    return "env ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
           "strace -qq -o trace.log " +
           options + " '" + program + "' p.config";
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class OutputFilesTest : public testing::Test {
   protected:
    OutputFilesTest() {
        const std::filesystem::path data(QUORVEL_TEST_DATA);
        const std::pair<const char*, const char*> copies[] = {
            {"jpl_de405-2023.bin", "de405.bin"},
            {"position_leona_events.bin", "leona.bin"},
            {"astorb_sample.dat", "astorb.dat"},
            {"stars_sample.dat", "stars.dat"},
        };
        for (const auto& copy : copies) {
            std::filesystem::copy_file(data / copy.first, dir.File(copy.second));
        }
        dir.Write("quorvel.config", "string JPLEphemFilePath de405.bin\n");
    }

    ProgramRun RunProject(const std::string& project) {
        dir.Write("p.config", project);
        return RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string());
    }

    // Copies the program into the working directory and gives the directory
    // to the ordinary user, who may not reach the build tree (a clone under
    // /root); false when the user cannot run the copy ("quorvel") there.
    bool ReadyForOrdinaryUser() {
        const std::string program = dir.File("quorvel");
        std::filesystem::copy_file(QUORVEL_EXE, program);
        const auto canRun = [&] { return ::access(program.c_str(), X_OK) == 0 ? 0 : 1; };
        return GiveToOrdinaryUser(dir.Path().string()) && RunAsOrdinaryUser(canRun) == 0;
    }

    // Runs program with args in the working directory as the ordinary user.
    ProgramRun RunAsOrdinary(const std::string& program, const std::vector<std::string>& args) {
        return RunProgram(program, args, dir.Path().string(), nullptr, [] {
            if (!BecomeOrdinaryUser()) {
                ::_exit(126);
            }
        });
    }

    // Runs p.config with every rename failing (EIO), as on a failing disk;
    // status 100 when the kernel refuses the filter.
    ProgramRun RunWithRenamesFailing() {
        return RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string(), nullptr, [] {
            if (!FailRenames(EIO)) {
                ::_exit(100);
            }
        });
    }

    // Names in the working directory, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDir dir;
};

TEST_F(OutputFilesTest, OneEventThatFailsAtTheCloseFailsTheRun) {
    QUORVEL_MAKE_DEVICE_OR_SKIP(dir.File("full"), kFullDevice);
    const ProgramRun run =
        RunProject(std::string(kPositionRun) + "string OutputEventsFilePath full\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(EndsWith(run.output, EventsFailedAtClose("full", "No space left on device")))
        << run.output;
    // Written in place: the device stays.
    EXPECT_TRUE(std::filesystem::is_character_file(dir.File("full")));
}

// A file-size limit cuts each output (the events file is 529 bytes, the
// report about 1900): the earlier file at each path stays byte for byte, and
// no temporary file is left.
TEST_F(OutputFilesTest, EarlierOutputsSurviveARunThatFailsWhileWriting) {
    std::filesystem::copy_file(std::filesystem::path(QUORVEL_TEST_DATA) / "events_golden.bin",
                               dir.File("events.bin"));
    const std::string earlierEvents = dir.Read("events.bin");
    dir.Write("Taranto.txt", "earlier report\n");
    dir.Write("sites.txt", kTaranto);
    const std::vector<std::string> files = {"Taranto.txt",    "astorb.dat", "de405.bin",
                                             "events.bin",     "leona.bin",  "p.config",
                                             "quorvel.config", "sites.txt",  "stars.dat"};
    ProgramRun events;
    ProgramRun report;
    {
        const ScopedFileSizeLimit limit(400);
        events = RunProject(std::string(kPositionRun) + "string OutputEventsFilePath events.bin\n");
        report = RunProject(std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    }
    EXPECT_EQ(events.status, 2);
    EXPECT_TRUE(EndsWith(events.output, EventsFailedAtClose("events.bin", "File too large")))
        << events.output;
    EXPECT_EQ(dir.Read("events.bin"), earlierEvents);
    EXPECT_EQ(report.status, 2);
    EXPECT_TRUE(EndsWith(report.output, std::string(kPositionsStart) + kPositionFailed +
                                            "Taranto.txt: File too large\n" + kSiteFailed +
                                            kPositionsFailedEnd))
        << report.output;
    EXPECT_EQ(dir.Read("Taranto.txt"), "earlier report\n");
    EXPECT_EQ(Entries(), files);

    // Without the limit the same run replaces the earlier report.
    report = RunProject(std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    EXPECT_EQ(report.status, 0) << report.output;
    EXPECT_EQ(dir.Read("Taranto.txt").rfind("Observation point: Taranto EMail: ", 0), 0u);
    EXPECT_EQ(Entries(), files);
}

// A working directory where the kernel removes and renames no entry (an
// append-only one, as log folders are): the reports and the events file are
// written into, as a plain open writes them, and the run succeeds. No work
// file is made there, since none could be removed again.
TEST_F(OutputFilesTest, AnAppendOnlyDirectoryHasItsOutputsWrittenInto) {
    dir.Write("events.bin", "earlier events\n");
    dir.Write("Taranto.txt", "earlier report\n");
    dir.Write("sites.txt", kTaranto);
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n" +
                              "string OutputEventsFilePath events.bin\n");
    ProgramRun run;
    {
        const ScopedInodeFlag appendOnly(dir.Path().string(), FS_APPEND_FL);
        if (!appendOnly.Set()) {
            GTEST_SKIP() << "no append-only directories here";
        }
        run = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string());
    }
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dir.Read("Taranto.txt").rfind("Observation point: Taranto EMail: ", 0), 0u);
    EXPECT_NE(dir.Read("events.bin"), "earlier events\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Taranto.txt", "astorb.dat", "de405.bin",
                                                   "events.bin", "leona.bin", "p.config",
                                                   "quorvel.config", "sites.txt", "stars.dat"}));
}

// A report whose rename fails (here every rename fails with EIO, as on a
// failing disk) is named with the rename's own message, after the step's
// progress line, then its site is; the earlier report stays.
TEST_F(OutputFilesTest, AReportThatCannotBeRenamedSaysSo) {
    dir.Write("Taranto.txt", "earlier report\n");
    dir.Write("sites.txt", kTaranto);
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    const ProgramRun run = RunWithRenamesFailing();
    if (run.status == 100) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(EndsWith(run.output, std::string(kPositionsStart) + "*\n" +
                                         "ERROR: QVModuleEventPosWriter Can't rename the written "
                                         "position file into place: Taranto.txt: Input/output "
                                         "error\n" +
                                         kSiteFailed))
        << run.output;
    EXPECT_EQ(dir.Read("Taranto.txt"), "earlier report\n");
    EXPECT_EQ(Entries().size(), 8u);
}

// A site at Taranto's place of the name given, asking for the reports of
// types (1 text, 2 LaTeX, 4 HTML: 7 all three).
std::string SiteAtTaranto(const std::string& name, int types) {
    const std::string head = "Taranto t@example.org 1";
    return name + " s@example.org " + std::to_string(types) + (kTaranto + head.size());
}

// Two sites of all three reports each; the site last in the sites file is
// written first.
const std::string kTwoSitesOfThreeReports =
    SiteAtTaranto("Taranto", 7) + SiteAtTaranto("Lecce", 7);
const char* const kTwoSitesInOrderWritten[] = {"Lecce", "Taranto"};
const char* const kReportExtensions[] = {".txt", ".ltx", ".htm"};

// The work files (".quorvel-") among names.
std::vector<std::string> WorkFiles(const std::vector<std::string>& names) {
    std::vector<std::string> work;
    std::copy_if(names.begin(), names.end(), std::back_inserter(work),
                 [](const std::string& name) { return name.rfind(".quorvel-", 0) == 0; });
    return work;
}

// A failed flush of the file system, before any rename, keeps every output
// on it from its place: one line names the directory and why, then each
// site has its own line, and every earlier report stays byte for byte. The
// events file, a batch of one, likewise.
TEST_F(OutputFilesTest, OneFailedFlushIsOneLineAndKeepsEveryEarlierOutput) {
    if (!CanTrace()) {
        GTEST_SKIP() << "no strace that can trace here (tools/setup.sh installs it)";
    }
    std::vector<std::string> reports;
    for (const char* site : kTwoSitesInOrderWritten) {
        for (const char* extension : kReportExtensions) {
            reports.push_back(site + std::string(extension));
            dir.Write(reports.back(), "earlier " + reports.back() + "\n");
        }
    }
    dir.Write("sites.txt", kTwoSitesOfThreeReports);
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    // The first flush is the file system's, through a new unnamed file.
    const std::string failFirstFlush = Traced("-e trace=fsync -e inject=fsync:error=EIO:when=1");
    const std::string canonical = std::filesystem::canonical(dir.Path()).string();
    const ProgramRun run = RunProgram("/bin/sh", {"-c", failFirstFlush}, dir.Path().string());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(EndsWith(run.output,
                         "Start writing positions file. 2 records.\n**\n"
                         "ERROR: QVModuleEventPosWriter Can't flush the written position files to "
                         "the disk, so those on this directory's file system keep their earlier "
                         "content: " +
                             canonical + ": Input/output error\n" + kSiteFailed + kSiteFailed))
        << run.output;
    for (const std::string& report : reports) {
        EXPECT_EQ(dir.Read(report), "earlier " + report + "\n");
    }
    EXPECT_EQ(WorkFiles(Entries()), std::vector<std::string>{});

    dir.Write("events.bin", "earlier events\n");
    dir.Write("p.config", std::string(kPositionRun) + "string OutputEventsFilePath events.bin\n");
    const ProgramRun events = RunProgram("/bin/sh", {"-c", failFirstFlush}, dir.Path().string());
    EXPECT_EQ(events.status, 2);
    EXPECT_NE(events.output.find("ERROR: QVModuleEventDataWriter Can't flush the written events "
                                 "file to the disk, so it keeps its earlier content: " +
                                 canonical + ": Input/output error\n"),
              std::string::npos)
        << events.output;
    EXPECT_EQ(events.output.find("ERROR"), events.output.rfind("ERROR")) << events.output;
    EXPECT_EQ(dir.Read("events.bin"), "earlier events\n");
    EXPECT_EQ(WorkFiles(Entries()), std::vector<std::string>{});
}

// A working directory the run may write but not read (the ordinary user's
// own, of mode 0333) cannot be flushed itself: the renames reach the disk
// through a new unnamed file of it, flushed after the last rename, and the
// run succeeds. When that file cannot be flushed either, the directory's
// line says so and the run fails.
TEST_F(OutputFilesTest, ADirectoryThatCannotBeReadIsFlushedThroughAnUnnamedFile) {
    if (!CanTrace()) {
        GTEST_SKIP() << "no strace that can trace here (tools/setup.sh installs it)";
    }
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    // Taranto's text replaces the user's own, its other reports are new.
    ASSERT_TRUE(GiveToOrdinaryUser(dir.Write("Taranto.txt", "earlier report\n")));
    dir.Write("sites.txt", SiteAtTaranto("Taranto", 7));
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    if (!ReadyForOrdinaryUser()) {
        GTEST_SKIP() << "the ordinary user cannot run the program in " << dir.Path();
    }
    const std::string canonical = std::filesystem::canonical(dir.Path()).string();
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0333), 0);
    const ProgramRun run = RunAsOrdinary(
        "/bin/sh", {"-c", Traced("-y -e trace=fsync,rename,renameat,renameat2", "./quorvel")});
    const std::string trace = dir.Read("trace.log");
    // The third flush is the unnamed file's, after the file system's and the
    // directory's own.
    const ProgramRun refused = RunAsOrdinary(
        "/bin/sh", {"-c", Traced("-e trace=fsync -e inject=fsync:error=EIO:when=3", "./quorvel")});
    const ProgramRun readOnly = RunAsOrdinary(
        "/bin/sh", {"-c", Traced("-e trace=fsync -e inject=fsync:error=EROFS:when=3", "./quorvel")});
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0700), 0);

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dir.Read("Taranto.txt").rfind("Observation point: Taranto EMail: ", 0), 0u);
    for (const char* report : {"Taranto.ltx", "Taranto.htm"}) {
        EXPECT_NE(dir.Read(report).find("Taranto"), std::string::npos) << report;
    }
    std::istringstream lines(trace);
    std::vector<std::string> flushesAfterRenames;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("rename", 0) == 0) {
            flushesAfterRenames.clear();
        } else if (line.rfind("fsync(", 0) == 0) {
            flushesAfterRenames.push_back(line);
        }
    }
    // strace -y names an unnamed file "<directory>/#<inode> (deleted)".
    EXPECT_TRUE(std::any_of(flushesAfterRenames.begin(), flushesAfterRenames.end(),
                            [&](const std::string& line) {
                                return line.find("<" + canonical + "/") != std::string::npos &&
                                       EndsWith(line, "= 0");
                            }))
        << trace;

    // The directory flush's own reason, whichever it is.
    for (const auto& told : {std::make_pair(&refused, "Input/output error"),
                             std::make_pair(&readOnly, "Read-only file system")}) {
        EXPECT_EQ(told.first->status, 2);
        EXPECT_TRUE(EndsWith(told.first->output,
                             std::string(kPositionsStart) + "*\n" +
                                 "ERROR: QVModuleEventPosWriter The position files are in place, "
                                 "but their directory could not be flushed to the disk, so they "
                                 "may not survive a power loss: " +
                                 canonical + ": " + told.second + "\n"))
            << told.first->output;
    }
    EXPECT_EQ(WorkFiles(Entries()), std::vector<std::string>{});
}

// Taranto's text report in an append-only working directory, where the
// kernel renames no entry: it is written into its file at the commit.
class AppendOnlyDirectoryTest : public OutputFilesTest {
   protected:
    AppendOnlyDirectoryTest() {
        dir.Write("sites.txt", kTaranto);
        dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    }

    void SetUp() override {
        if (!appendOnly.Set()) {
            GTEST_SKIP() << "no append-only directories here";
        }
    }

    const ScopedInodeFlag appendOnly{dir.Path().string(), FS_APPEND_FL};
};

// An ending signal that comes while the report is written into its file
// takes effect once the file is complete: it holds its earlier content or
// the whole new report, never a part. The earlier content is longer, so that
// a report not yet cut to its length shows.
TEST_F(AppendOnlyDirectoryTest, ASignalWhileAReportIsWrittenIntoItsFileNeverLeavesItTorn) {
    if (!CanTrace()) {
        GTEST_SKIP() << "no strace that can trace here (tools/setup.sh installs it)";
    }
    ASSERT_EQ(RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string()).status, 0);
    const std::string report = dir.Read("Taranto.txt");
    const std::string earlier(10240, 'x');
    // SIGTERM on entry to the first such call on the report; strace -P
    // follows the descriptors of the path too.
    for (const char* call : {"ftruncate", "write"}) {
        dir.Write("Taranto.txt", earlier);
        const std::string signalled =
            Traced("-P Taranto.txt -e inject=" + std::string(call) + ":signal=SIGTERM:when=1");
        // The shell's word of the signal goes with the output, not to the
        // test's log; it exits as the traced run ended.
        const ProgramRun run =
            RunProgram("/bin/sh", {"-c", "{ " + signalled + "; } 2>&1; exit $?"},
                       dir.Path().string());
        EXPECT_EQ(run.status, 128 + SIGTERM) << call << "\n" << run.output;
        const std::string after = dir.Read("Taranto.txt");
        EXPECT_TRUE(after == earlier || after == report)
            << call << ": " << after.size() << " bytes, " << after.substr(0, 40) << "...";
        EXPECT_EQ(WorkFiles(Entries()), std::vector<std::string>{}) << call;
    }
}

// Two reports that are hard links of one file, written into it: the second
// is refused as an output of the run, whatever its name, and the file holds
// the first's report (the site last in the file is written first). In a
// plain directory each name would get its own content from its rename.
TEST_F(AppendOnlyDirectoryTest, TwoReportsThatAreOneFileAreOneOutput) {
    const std::string lecce = std::string("Lecce") + (kTaranto + std::strlen("Taranto"));
    dir.Write("sites.txt", kTaranto + lecce);
    dir.Write("Lecce.txt", "earlier report\n");
    ASSERT_EQ(::link(dir.File("Lecce.txt").c_str(), dir.File("Taranto.txt").c_str()), 0);
    const ProgramRun run = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("Start writing positions file. 2 records.\n"
                              "*ERROR: QVModuleEventPosWriter Can't write position file over an "
                              "output of this run: Taranto.txt\n" +
                              std::string(kSiteFailed)),
              std::string::npos)
        << run.output;
    EXPECT_EQ(dir.Read("Taranto.txt").rfind("Observation point: Lecce EMail: ", 0), 0u);
}

// A write into the file that fails at the commit (here every ftruncate
// fails with EIO) is told as a failed write of the report, not a rename,
// then its site is.
TEST_F(AppendOnlyDirectoryTest, AWriteIntoAFileThatFailsAtTheCommitIsToldAsAWrite) {
    const ProgramRun run = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string(), nullptr, [] {
        if (!FailSyscalls({SYS_ftruncate}, EIO)) {
            ::_exit(100);
        }
    });
    if (run.status == 100) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(EndsWith(run.output, std::string(kPositionsStart) + "*\n" + kPositionFailed +
                                         "Taranto.txt: Input/output error\n" + kSiteFailed))
        << run.output;
}

// Reports that fail at the commit (every rename fails) are told site by
// site: each report's line, then its site's, before the next site's.
TEST_F(OutputFilesTest, EachSiteIsToldAfterItsOwnReportsThatFailedAtTheCommit) {
    dir.Write("sites.txt", kTwoSitesOfThreeReports);
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    const ProgramRun run = RunWithRenamesFailing();
    if (run.status == 100) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    std::string told = "Start writing positions file. 2 records.\n**\n";
    for (const char* site : kTwoSitesInOrderWritten) {
        for (const char* extension : kReportExtensions) {
            told += std::string("ERROR: QVModuleEventPosWriter Can't rename the written position "
                                "file into place: ") +
                    site + extension + ": Input/output error\n";
        }
        told += kSiteFailed;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(EndsWith(run.output, told)) << run.output;
}

// An events file that does not go in place (every rename fails) is not
// named in a WARNING that the replaced file's owner could not be kept: the
// earlier file stays, owner and all.
TEST_F(OutputFilesTest, AnEventsFileThatFailedHasNoWarningOfItsOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make files of another user to replace";
    }
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    ASSERT_EQ(::chmod(dir.Write("events.bin", "earlier\n").c_str(), 0666), 0);
    dir.Write("p.config", std::string(kPositionRun) + "string OutputEventsFilePath events.bin\n");
    if (!ReadyForOrdinaryUser()) {
        GTEST_SKIP() << "the ordinary user cannot run the program in " << dir.Path();
    }
    const ProgramRun run =
        RunProgram(dir.File("quorvel"), {"p.config"}, dir.Path().string(), nullptr, [] {
            if (!BecomeOrdinaryUser()) {
                ::_exit(126);
            }
            if (!FailRenames(EIO)) {
                ::_exit(100);
            }
        });
    if (run.status == 100) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("ERROR: QVModuleEventDataWriter Can't rename the written events "
                              "file into place: events.bin: Input/output error\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("could not be kept"), std::string::npos) << run.output;
    EXPECT_EQ(dir.Read("events.bin"), "earlier\n");
}

// When the flush of the reports' directory fails, every report renamed is
// in place and new: one ERROR line names the directory and why, after the
// lines of the reports whose renames failed and of their sites, and the
// run fails. The directory's line is no site's: each site whose report
// failed is told, and none after the directory.
TEST_F(OutputFilesTest, ADirectoryThatCannotBeFlushedIsOneLine) {
    if (!CanTrace()) {
        GTEST_SKIP() << "no strace that can trace here (tools/setup.sh installs it)";
    }
    const std::string head = "Taranto t@example.org 1";
    dir.Write("sites.txt", std::string(kTaranto) + "Lecce l@example.org 7" +
                               (kTaranto + head.size()));
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    const std::string renameFailed =
        "ERROR: QVModuleEventPosWriter Can't rename the written position file into place: ";
    const struct {
        const char* renamesFailing;  // strace's "when" of the renames refused; "": none
        std::string told;            // the lines between the progress marks and the directory's
        std::vector<std::string> kept;  // the reports whose renames failed
    } cases[] = {
        {"", "", {}},
        // Lecce's three reports are renamed first, then Taranto's.
        {"1", renameFailed + "Lecce.txt: Input/output error\n" + kSiteFailed, {"Lecce.txt"}},
        {"4", renameFailed + "Taranto.txt: Input/output error\n" + kSiteFailed, {"Taranto.txt"}},
    };
    const std::string line =
        "ERROR: QVModuleEventPosWriter The position files are in place, but their directory "
        "could not be flushed to the disk, so they may not survive a power loss: " +
        std::filesystem::canonical(dir.Path()).string() + ": Input/output error\n";
    for (const auto& c : cases) {
        std::filesystem::remove(dir.File("Lecce.txt"));
        dir.Write("Taranto.txt", "earlier report\n");
        // The first flush is the journal's, through a report; the second the
        // directory's.
        std::string options = "-e trace=fsync,rename,renameat,renameat2 "
                              "-e inject=fsync:error=EIO:when=2";
        if (*c.renamesFailing != '\0') {
            options += std::string(" -e inject=rename,renameat,renameat2:error=EIO:when=") +
                       c.renamesFailing;
        }
        const ProgramRun run = RunProgram("/bin/sh", {"-c", Traced(options)}, dir.Path().string());
        EXPECT_EQ(run.status, 2) << c.renamesFailing;
        EXPECT_TRUE(EndsWith(run.output, "**\n" + c.told + line)) << run.output;
        // Nothing else is told.
        EXPECT_EQ(run.output.substr(std::min(run.output.find("ERROR"), run.output.size())),
                  c.told + line);
        const auto kept = [&c](const std::string& report) {
            return std::find(c.kept.begin(), c.kept.end(), report) != c.kept.end();
        };
        EXPECT_EQ(dir.Read("Taranto.txt").find("Taranto") != std::string::npos,
                  !kept("Taranto.txt"))
            << c.renamesFailing;
        for (const char* report : {"Lecce.txt", "Lecce.ltx", "Lecce.htm"}) {
            EXPECT_EQ(dir.Read(report).find("Lecce") != std::string::npos, !kept(report))
                << c.renamesFailing << " " << report;
        }
    }

    // The events file, a batch of one, likewise.
    dir.Write("p.config", std::string(kPositionRun) + "string OutputEventsFilePath events.bin\n");
    const ProgramRun events = RunProgram(
        "/bin/sh", {"-c", Traced("-e trace=fsync -e inject=fsync:error=EIO:when=2")},
        dir.Path().string());
    EXPECT_EQ(events.status, 2);
    EXPECT_NE(events.output.find(
                  "ERROR: QVModuleEventDataWriter The events file is in place, but its directory "
                  "could not be flushed to the disk, so it may not survive a power loss: " +
                  std::filesystem::canonical(dir.Path()).string() + ": Input/output error\n"),
              std::string::npos)
        << events.output;
    EXPECT_EQ(events.output.find("ERROR"), events.output.rfind("ERROR")) << events.output;
    EXPECT_EQ(dir.Read("events.bin"), dir.Read("leona.bin"));
}

// A directory of reports that cannot be opened again at the commit (no
// descriptor left at its first open) keeps every report on it from its
// place: one line names the directory and why, then each site has its own
// line, and every earlier report stays byte for byte. The work files are
// removed where they can be opened again after; where every later open
// fails too, the line names them, and they are what is left.
TEST_F(OutputFilesTest, ADirectoryNotReachedAgainIsOneLineNamingTheFilesLeft) {
    if (!CanTrace()) {
        GTEST_SKIP() << "no strace that can trace here (tools/setup.sh installs it)";
    }
    std::vector<std::string> reports;
    for (const char* site : kTwoSitesInOrderWritten) {
        for (const char* extension : kReportExtensions) {
            reports.push_back(site + std::string(extension));
        }
    }
    const auto putEarlierReports = [&] {
        for (const std::string& report : reports) {
            dir.Write(report, "earlier " + report + "\n");
        }
    };
    dir.Write("sites.txt", kTwoSitesOfThreeReports);
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    // The opens of the run, in order: the commit's first of the directory
    // is the first of "." after the last work file is made.
    const auto opens = [&] {
        std::istringstream trace(dir.Read("trace.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(trace, line);) {
            if (line.rfind("openat(", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    };
    const auto made = [](const std::string& line) {
        return line.find("\".quorvel-") != std::string::npos &&
               line.find("O_EXCL") != std::string::npos;
    };
    putEarlierReports();
    ASSERT_EQ(RunProgram("/bin/sh", {"-c", Traced("-e trace=openat")}, dir.Path().string()).status,
              0);
    const std::vector<std::string> counted = opens();
    std::size_t commit = counted.size();
    for (std::size_t i = 0; i < counted.size(); ++i) {
        if (made(counted[i])) {
            commit = counted.size();
        } else if (commit == counted.size() &&
                   counted[i].rfind("openat(AT_FDCWD, \".\", O_RDONLY", 0) == 0) {
            commit = i;
        }
    }
    ASSERT_LT(commit, counted.size()) << dir.Read("trace.log");
    const std::string canonical = std::filesystem::canonical(dir.Path()).string();
    const std::string line =
        "ERROR: QVModuleEventPosWriter Can't open the position files' directory again, so its "
        "position files keep their earlier content: " +
        canonical + ": Too many open files";
    for (const bool removable : {true, false}) {
        putEarlierReports();
        const std::string when = std::to_string(commit + 1) + (removable ? "" : "+");
        const ProgramRun run = RunProgram(
            "/bin/sh", {"-c", Traced("-e trace=openat -e inject=openat:error=EMFILE:when=" + when)},
            dir.Path().string());
        // The work files in the order made, which is the order named.
        std::string named;
        for (const std::string& open : opens()) {
            if (made(open)) {
                const std::size_t name = open.find(".quorvel-");
                named += " " + open.substr(name, open.find('"', name) - name);
            }
        }
        EXPECT_EQ(run.status, 2) << removable;
        EXPECT_TRUE(EndsWith(run.output,
                             "Start writing positions file. 2 records.\n**\n" + line +
                                 (removable ? "" : "; its temporary files left there:" + named) +
                                 "\n" + kSiteFailed + kSiteFailed))
            << run.output;
        for (const std::string& report : reports) {
            EXPECT_EQ(dir.Read(report), "earlier " + report + "\n") << removable;
        }
        std::vector<std::string> left;
        for (const std::string& name : WorkFiles(Entries())) {
            left.push_back(" " + name);
        }
        EXPECT_EQ(left.size(), removable ? 0u : reports.size());
        EXPECT_EQ(named.size(), reports.size() * std::string(" .quorvel-XXXXXX").size());
        for (const std::string& name : left) {
            EXPECT_NE(named.find(name), std::string::npos) << name;
            std::filesystem::remove(dir.File(name.substr(1)));
        }
    }
}

// As a container's first process, which ignores the default action of a
// signal, a SIGTERM ends the run before any output is begun (here while it
// waits on a full standard output), as that action would elsewhere.
TEST_F(OutputFilesTest, FirstProcessOfANamespaceEndsOnASignalBeforeAnyOutput) {
    // Fifty sites that ask for no report print more than the pipe holds.
    std::string sites;
    for (int i = 0; i < 50; ++i) {
        sites += "S" + std::to_string(i) + (kTaranto + std::string("Taranto").size());
        sites.replace(sites.rfind(" 1 1 "), 5, " 0 1 ");
    }
    dir.Write("sites.txt", sites);
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    ASSERT_GE(::fcntl(channel[1], F_SETPIPE_SZ, 4096), 0);
    const std::string workDir = dir.Path().string();
    const int status = RunInChild([] { return ::unshare(CLONE_NEWPID) == 0; }, [&] {
        const pid_t first = ::fork();
        if (first == 0) {
            ::dup2(channel[1], STDOUT_FILENO);
            if (::chdir(workDir.c_str()) == 0) {
                ::execl(QUORVEL_EXE, QUORVEL_EXE, "p.config", static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        ::close(channel[1]);
        int held = 0;
        for (int i = 0; i < 500 && held < 4096; ++i, ::usleep(10000)) {
            ::ioctl(channel[0], FIONREAD, &held);
        }
        ::kill(first, SIGTERM);
        int ended = 0;
        for (int i = 0; i < 500; ++i, ::usleep(10000)) {
            if (::waitpid(first, &ended, WNOHANG) == first) {
                return WIFEXITED(ended) ? WEXITSTATUS(ended) : 4;
            }
        }
        ::kill(first, SIGKILL);
        ::waitpid(first, nullptr, 0);
        return 5;
    });
    ::close(channel[0]);
    ::close(channel[1]);
    if (status == 100) {
        GTEST_SKIP() << "no PID namespace here";
    }
    EXPECT_EQ(status, 128 + SIGTERM);
}

// An ordinary user replacing root's outputs in its own directory cannot give
// them their owner: they are replaced all the same, each writer names the
// file in a WARNING, and the run succeeds.
TEST_F(OutputFilesTest, AnOwnerThatCannotBeKeptIsNamedInAWarning) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make files of another user to replace";
    }
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    dir.Write("sites.txt", kTaranto);
    for (const char* name : {"Taranto.txt", "events.bin"}) {
        ASSERT_EQ(::chmod(dir.Write(name, "earlier\n").c_str(), 0666), 0);
    }
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n" +
                              "string OutputEventsFilePath events.bin\n");
    if (!ReadyForOrdinaryUser()) {
        GTEST_SKIP() << "the ordinary user cannot run the program in " << dir.Path();
    }
    const ProgramRun run = RunAsOrdinary(dir.File("quorvel"), {"p.config"});
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string notKept = " The replaced file's owner, group or mode could not be kept: ";
    EXPECT_NE(run.output.find("WARNING: QVModuleEventPosWriter" + notKept + "Taranto.txt\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("WARNING: QVModuleEventDataWriter" + notKept + "events.bin\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(dir.Read("Taranto.txt").rfind("Observation point: Taranto EMail: ", 0), 0u);
    EXPECT_EQ(dir.Read("events.bin"), dir.Read("leona.bin"));
}

// An output that is one of the run's inputs, by its path or by its device
// and inode, is refused before anything is written; the events file before
// anything is read. The events file a trace reads is refused as well: the
// trace holds no events and would empty it.
TEST_F(OutputFilesTest, AnOutputThatIsAnInputOfTheRunIsRefused) {
    ASSERT_EQ(::link(dir.File("leona.bin").c_str(), dir.File("hard.bin").c_str()), 0);
    ASSERT_EQ(::symlink("leona.bin", dir.File("soft.bin").c_str()), 0);
    const std::string overInput = "over an input of this run: ";
    const std::string overTraceInput =
        "over the input events file of a trace, which finds no events: ";
    // The events file read that is also read as the sites file.
    const std::string sitesToo = std::string(kPositionRun) + "string SitesFilePath leona.bin\n";
    struct Case {
        std::string run;
        const char* output;
        const std::string& refusal;
    } cases[] = {
        {kTraceRun, "leona.bin", overTraceInput}, {kTraceRun, "./leona.bin", overTraceInput},
        {kTraceRun, "hard.bin", overTraceInput},  {kTraceRun, "soft.bin", overTraceInput},
        {kTraceRun, "astorb.dat", overInput},     {kTraceRun, "stars.dat", overInput},
        {kPositionRun, "de405.bin", overInput},   {kPositionRun, "quorvel.config", overInput},
        {kPositionRun, "p.config", overInput},    {sitesToo, "leona.bin", overInput},
    };
    for (const Case& c : cases) {
        const std::string project = c.run + "string OutputEventsFilePath " + c.output + "\n";
        dir.Write("p.config", project);
        const std::string input = dir.Read(c.output);
        const ProgramRun run = RunProject(project);
        EXPECT_EQ(run.status, 2) << c.output;
        EXPECT_TRUE(EndsWith(run.output, "ERROR: QVModuleEventDataWriter Can't write events file " +
                                             c.refusal + c.output + "\n"))
            << run.output;
        EXPECT_EQ(dir.Read(c.output), input) << c.output;
        // Refused from the configuration alone, before any input is read.
        EXPECT_EQ(run.output.find("Start reading"), std::string::npos) << run.output;
    }

    // A site named like the sites file's base name.
    dir.Write("Taranto.txt", kTaranto);
    const ProgramRun run =
        RunProject(std::string(kPositionRun) + "string SitesFilePath Taranto.txt\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(
        EndsWith(run.output, std::string(kPositionsStart) +
                                 "ERROR: QVModuleEventPosWriter Can't write position file over an "
                                 "input of this run: Taranto.txt\n" +
                                 kSiteFailed + kPositionsFailedEnd))
        << run.output;
    EXPECT_EQ(dir.Read("Taranto.txt"), kTaranto);
}

// The events file a run reads is its output too: a position run and a search
// (which finds nothing new here) write its records back, reversed. A window
// that leaves some of them out would lose them: the write is refused once
// the file is read, before anything else, and the file kept.
TEST_F(OutputFilesTest, TheEventsFileReadIsWrittenBackUnlessEventsWouldBeLost) {
    std::filesystem::copy_file(std::filesystem::path(QUORVEL_TEST_DATA) / "events_golden.bin",
                               dir.File("events.bin"));
    ASSERT_EQ(::symlink("leona.bin", dir.File("soft.bin").c_str()), 0);
    const std::string leona = dir.Read("leona.bin");
    // Two records, of December 15 and 16, behind a 34-byte header.
    const std::string golden = dir.Read("events.bin");
    const std::string reversed = golden.substr(0, 34) + golden.substr(515) + golden.substr(34, 481);
    const std::string position = "int CalculationMode 0\nstring InputEventsFilePath leona.bin\n";
    const std::string search =
        std::string(kOneOrbit) + "int EndAsteroidNumber 1\nstring InputEventsFilePath events.bin\n";
    struct Case {
        std::string run;
        const char* input;
        const char* output;
        const std::string* written;  // the input's content afterwards; null: refused
    } cases[] = {
        {position + December(12, 12), "leona.bin", "leona.bin", &leona},
        {position + December(12, 12), "leona.bin", "soft.bin", &leona},
        {position + December(13, 13), "leona.bin", "leona.bin", nullptr},
        {search + December(15, 16), "events.bin", "events.bin", &reversed},
        {search + December(16, 16), "events.bin", "./events.bin", nullptr},
    };
    for (const Case& c : cases) {
        const std::string before = dir.Read(c.input);
        const ProgramRun run = RunProject(c.run + "string OutputEventsFilePath " + c.output + "\n");
        if (c.written == nullptr) {
            EXPECT_EQ(run.status, 2) << c.run;
            // The line after the reader's last.
            EXPECT_TRUE(EndsWith(run.output,
                                 " records.\nERROR: QVModuleEventDataWriter Can't write events "
                                 "file over the input events file, whose events outside the "
                                 "date window would be lost: " +
                                     std::string(c.output) + "\n"))
                << run.output;
            EXPECT_EQ(dir.Read(c.input), before) << c.run;
        } else {
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
            EXPECT_EQ(dir.Read(c.input), *c.written) << c.run;
        }
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("soft.bin")));
}

// A search adds what it finds to the events file it reads: (319) Leona's
// passage in front of Betelgeuse on December 12 comes first, then the two
// events read, reversed.
TEST(EventsFileAddedTo, ASearchAddsItsEventsToTheFileItReads) {
    for (const char* name : {"de405.bin", "astorb.dat", "Tycho2.dat"}) {
        QUORVEL_SKIP_WITHOUT_SAMPLE(name);
    }
    ScratchDir dir;
    const std::filesystem::path data(QUORVEL_TEST_DATA);
    std::filesystem::copy_file(data / "events_golden.bin", dir.File("events.bin"));
    std::filesystem::copy_file(data / "position_leona_events.bin", dir.File("leona.bin"));
    const std::string golden = dir.Read("events.bin");
    const std::string leona = dir.Read("leona.bin");
    const std::string line = std::to_string(samplerun::kLeonaLine);
    std::string out;
    ASSERT_EQ(samplerun::RunQuorvel(dir, samplerun::SampleFile("Tycho2.dat"),
                                    December(10, 16) + "int StartAsteroidNumber " + line +
                                        "\nint EndAsteroidNumber " + line +
                                        "\nstring InputEventsFilePath events.bin\n"
                                        "string OutputEventsFilePath events.bin\n",
                                    out),
              0)
        << out;
    EXPECT_EQ(dir.Read("events.bin"), golden.substr(0, 30) + std::string("\3\0\0\0", 4) +
                                          leona.substr(34) + golden.substr(515) +
                                          golden.substr(34, 481));
}

// One run's outputs never replace each other: an events file or a report that
// is an earlier report of the run, by its path or through a link, is refused
// and the earlier report kept; a second site of a name is skipped.
TEST_F(OutputFilesTest, OutputsOfOneRunNeverReplaceEachOther) {
    const std::string report = "Observation point: Taranto EMail: t@example.org\n";
    dir.Write("sites.txt", kTaranto);
    ASSERT_EQ(::symlink("Taranto.txt", dir.File("report.link").c_str()), 0);
    for (const char* output : {"Taranto.txt", "./Taranto.txt", "report.link"}) {
        const ProgramRun run = RunProject(std::string(kPositionRun) +
                                          "string SitesFilePath sites.txt\n"
                                          "string OutputEventsFilePath " + output + "\n");
        EXPECT_EQ(run.status, 2) << output;
        EXPECT_TRUE(EndsWith(run.output, std::string("ERROR: QVModuleEventDataWriter Can't write "
                                                     "events file over an output of this run: ") +
                                             output + "\n"))
            << run.output;
        EXPECT_EQ(dir.Read("Taranto.txt").rfind(report, 0), 0u) << output;
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File("report.link")));
    }

    // Two sites whose reports are one file: the site last in the file is
    // written first and kept.
    std::filesystem::remove(dir.File("Taranto.txt"));
    ASSERT_EQ(::symlink("Lecce.txt", dir.File("Taranto.txt").c_str()), 0);
    const std::string lecce = std::string("Lecce") + (kTaranto + std::strlen("Taranto"));
    dir.Write("sites.txt", kTaranto + lecce);
    ProgramRun run = RunProject(std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(std::string("Start writing positions file. 2 records.\n") +
                              "*ERROR: QVModuleEventPosWriter Can't write position file over an "
                              "output of this run: Taranto.txt\n" +
                              kSiteFailed),
              std::string::npos)
        << run.output;
    EXPECT_EQ(dir.Read("Lecce.txt").rfind("Observation point: Lecce EMail: ", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("Taranto.txt")));

    // A second site of one name: a warning naming it and its line, the first
    // site's report.
    std::filesystem::remove(dir.File("Taranto.txt"));
    const std::string second = std::string(kTaranto).replace(8, 13, "second@example.org");
    dir.Write("sites.txt", std::string("# two of one name\n") + kTaranto + second);
    run = RunProject(std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("WARNING: QVModuleSitesDataReader Site skipped, its name is taken "
                              "by an earlier site: Taranto Line 3\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(dir.Read("Taranto.txt").rfind(report, 0), 0u);
}

// A report that failed put nothing in place, so the file at its place is no
// output of the run: a later report that a link leads there replaces it. The
// site last in the file, Lecce, is written first and fails at its work
// file's write-out (the run's first); Taranto.txt is a link to Lecce.txt.
TEST_F(OutputFilesTest, AFailedReportLeavesItsPlaceToALaterOutput) {
    if (!CanTrace()) {
        GTEST_SKIP() << "no strace that can trace here (tools/setup.sh installs it)";
    }
    dir.Write("Lecce.txt", "earlier report\n");
    ASSERT_EQ(::symlink("Lecce.txt", dir.File("Taranto.txt").c_str()), 0);
    const std::string lecce = std::string("Lecce") + (kTaranto + std::strlen("Taranto"));
    dir.Write("sites.txt", kTaranto + lecce);
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    const ProgramRun run = RunProgram(
        "/bin/sh",
        {"-c", Traced("-e trace=sync_file_range -e inject=sync_file_range:error=EIO:when=1")},
        dir.Path().string());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(std::string("Start writing positions file. 2 records.\n") +
                              kPositionFailed + "Lecce.txt: Input/output error\n" + kSiteFailed +
                              "**\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("over an output of this run"), std::string::npos) << run.output;
    EXPECT_EQ(dir.Read("Lecce.txt").rfind("Observation point: Taranto EMail: ", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("Taranto.txt")));
}

// Runs started together in one directory replace each other's reports, and
// none refuses a report for another run's (whose file may even reuse an
// inode of its own): a run refuses only the places it wrote itself.
TEST_F(OutputFilesTest, ConcurrentRunsNeverRefuseEachOther) {
    std::string sites;
    for (int i = 0; i < 10; ++i) {
        sites += std::string("Site") + std::to_string(i) + (kTaranto + std::strlen("Taranto"));
    }
    dir.Write("sites.txt", sites);
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    const std::string script =
        "for i in 1 2 3 4 5 6 7 8; do ('" QUORVEL_EXE "' p.config > out.$i 2>&1; "
        "echo $? > status.$i) & done; wait";
    ASSERT_EQ(RunProgram("/bin/sh", {"-c", script}, dir.Path().string()).status, 0);
    for (int i = 1; i <= 8; ++i) {
        const std::string run = std::to_string(i);
        EXPECT_EQ(dir.Read("status." + run), "0\n") << dir.Read("out." + run);
        EXPECT_EQ(dir.Read("out." + run).find("ERROR"), std::string::npos) << dir.Read("out." + run);
    }
    for (const std::string& name : Entries()) {
        EXPECT_NE(name[0], '.') << name;
    }
}

// An events file that can never be created is found before anything is
// read, not after a search of hours; the line names it and the reason.
TEST_F(OutputFilesTest, AnEventsFileThatCannotBeCreatedIsFoundAtOnce) {
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("loop.b", dir.File("loop.a").c_str()), 0);
    ASSERT_EQ(::symlink("loop.a", dir.File("loop.b").c_str()), 0);
    // A descriptor the run does not have open.
    ASSERT_EQ(::symlink("/proc/self/fd/987", dir.File("fd.987").c_str()), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {"missing/events.bin", "No such file or directory"},
        {"sub", "Is a directory"},
        {std::string(256, 'n'), "File name too long"},
        {"loop.a", "Too many levels of symbolic links"},
        {"fd.987", "Bad file descriptor"},
        // Named as directories, as a plain open that may create refuses them.
        {"leona.bin/", "Is a directory"},
        {"new.bin/", "Is a directory"},
    };
    for (const auto& c : cases) {
        const ProgramRun run =
            RunProject(std::string(kPositionRun) + "string OutputEventsFilePath " + c.path + "\n");
        EXPECT_EQ(run.status, 2) << c.path;
        EXPECT_TRUE(EndsWith(run.output, "ERROR: QVModuleEventDataWriter Can't create events file.\n " +
                                             c.path + ": " + c.reason + "\n"))
            << run.output;
        EXPECT_EQ(run.output.find("Start reading"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("sub")));
}

// An events file written to standard output goes through the run's own
// descriptor: a log opened for appending keeps its earlier lines, and the
// print-outs before the events stay before them. Standard output is named
// by a link of the scratch folder, as /dev/stdout is one; the run is the
// ordinary user's.
TEST_F(OutputFilesTest, EventsToStandardOutputKeepWhatTheLogHeld) {
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    const std::string earlier(8000, 'e');
    ASSERT_EQ(::chmod(dir.Write("run.log", earlier + "\n").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("/proc/self/fd/1", dir.File("stdout").c_str()), 0);
    dir.Write("p.config", std::string(kPositionRun) + "string OutputEventsFilePath stdout\n");
    if (!ReadyForOrdinaryUser()) {
        GTEST_SKIP() << "the ordinary user cannot run the program in " << dir.Path();
    }
    const ProgramRun run = RunAsOrdinary("/bin/sh", {"-c", "./quorvel p.config >> run.log"});
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string log = dir.Read("run.log");
    EXPECT_EQ(log.rfind(earlier + "\n", 0), 0u);
    const std::string events = dir.Read("leona.bin");
    const std::size_t at = log.find(events);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(log.find("Start writing events file."), std::string::npos);
    EXPECT_LT(log.find("Parameter OutputEventsFilePath"), at);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"astorb.dat", "de405.bin", "leona.bin",
                                                   "p.config", "quorvel", "quorvel.config",
                                                   "run.log", "stars.dat", "stdout"}));
}

// Every output reaches the disk before it is renamed into place, and the
// directory after, with a few flushes for all of a step's outputs: the
// reports together, then the events file. Each work file's write-out starts
// at its close and is waited for before one flush of the journal through a
// new unnamed file; nothing else is flushed (no syncfs, no sync). Work files
// are always made new and opened again by name only, never through a link
// put there, and a file replaced is opened without following a link put
// there or waiting on a pipe.
TEST_F(OutputFilesTest, OutputsAreFlushedToTheDiskAroundTheRenames) {
    if (!CanTrace()) {
        GTEST_SKIP() << "no strace that can trace here (tools/setup.sh installs it)";
    }
    // Four reports: Taranto's text, and all three of a second site's.
    const std::string head = "Taranto t@example.org 1";
    dir.Write("sites.txt", std::string(kTaranto) + "Lecce l@example.org 7" +
                               (kTaranto + head.size()));
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n" +
                              "string OutputEventsFilePath events.bin\n");
    const std::string command = Traced(
        "-y -e trace=fsync,fdatasync,syncfs,sync,sync_file_range,rename,renameat,renameat2,openat");
    const std::vector<std::string> outputs = {"events.bin", "Taranto.txt", "Lecce.txt",
                                              "Lecce.ltx", "Lecce.htm"};
    for (const bool replacing : {false, true}) {
        const ProgramRun run = RunProgram("/bin/sh", {"-c", command}, dir.Path().string());
        EXPECT_EQ(run.status, 0) << run.output;
        std::istringstream trace(dir.Read("trace.log"));
        std::vector<std::string> calls;
        for (std::string line; std::getline(trace, line);) {
            const std::string call = line.substr(0, line.find('('));
            // Named, or as a descriptor's path.
            const bool work = line.find("\".quorvel-") != std::string::npos ||
                              line.find("/.quorvel-") != std::string::npos;
            const bool unnamed = line.find("(deleted)") != std::string::npos;
            if (call == "sync_file_range") {
                // Started, or waited for.
                const bool wait = line.find("SYNC_FILE_RANGE_WAIT_AFTER") != std::string::npos;
                calls.push_back(std::string(wait ? "wait" : "start") + (work ? " work" : ""));
            } else if (call != "openat") {
                // Either rename call, as the C library chooses.
                calls.push_back((call.rfind("rename", 0) == 0 ? "rename" : call) +
                                (work ? " work" : unnamed ? " unnamed" : ""));
            } else if (line.find("O_TMPFILE") != std::string::npos) {
                EXPECT_NE(line.find(", \".\", "), std::string::npos) << line;
            } else if (work) {
                const bool made = line.find("O_CREAT|O_EXCL") != std::string::npos;
                EXPECT_TRUE(made || (line.find("O_CREAT") == std::string::npos &&
                                     line.find("O_NOFOLLOW") != std::string::npos))
                    << line;
            } else if (replacing && line.find("O_WRONLY") != std::string::npos) {
                const bool output = std::any_of(outputs.begin(), outputs.end(), [&](auto& name) {
                    return line.find("\"" + name + "\"") != std::string::npos;
                });
                EXPECT_TRUE(output) << line;
                EXPECT_NE(line.find("O_NOFOLLOW"), std::string::npos) << line;
                EXPECT_NE(line.find("O_NONBLOCK"), std::string::npos) << line;
            }
        }
        const std::vector<std::string> expected = {
            "start work", "start work",  "start work",  "start work",
            "wait work",  "wait work",   "wait work",   "wait work",   "fsync unnamed",
            "rename work", "rename work", "rename work", "rename work", "fsync",
            "start work", "wait work",   "fsync unnamed", "rename work", "fsync"};
        EXPECT_EQ(calls, expected) << dir.Read("trace.log");
    }
    // A device is opened as found, without following a link put there since.
    QUORVEL_MAKE_DEVICE_OR_SKIP(dir.File("null"), kNullDevice);
    dir.Write("p.config", std::string(kPositionRun) + "string OutputEventsFilePath null\n");
    EXPECT_EQ(RunProgram("/bin/sh", {"-c", command}, dir.Path().string()).status, 0);
    const std::string trace = dir.Read("trace.log");
    const std::size_t open = trace.find(", \".\", O_");
    const std::size_t device = trace.find("\"null\", O_WRONLY", open);
    ASSERT_NE(device, std::string::npos) << trace;
    const std::string line = trace.substr(device, trace.find('\n', device) - device);
    EXPECT_NE(line.find("O_NOFOLLOW"), std::string::npos) << line;
    EXPECT_NE(line.find("O_TRUNC"), std::string::npos) << line;
}

// Each work file, opened again at the commit, is waited for on the disk
// before its rename: with 100 sites of a report each, every report renamed
// into place was waited for first.
TEST_F(OutputFilesTest, EveryReportIsWaitedForBeforeItsRename) {
    if (!CanTrace()) {
        GTEST_SKIP() << "no strace that can trace here (tools/setup.sh installs it)";
    }
    std::string sites;
    for (int i = 0; i < 100; ++i) {
        sites += "S" + std::to_string(i) + (kTaranto + std::string("Taranto").size());
    }
    dir.Write("sites.txt", sites);
    dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n");
    const ProgramRun run = RunProgram(
        "/bin/sh", {"-c", Traced("-y -e trace=sync_file_range,rename,renameat,renameat2")},
        dir.Path().string());
    EXPECT_EQ(run.status, 0) << run.output;
    std::istringstream trace(dir.Read("trace.log"));
    std::set<std::string> waited;
    int renamed = 0;
    for (std::string line; std::getline(trace, line);) {
        const std::size_t work = line.find(".quorvel-");
        if (work == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(work, std::string(".quorvel-XXXXXX").size());
        if (line.rfind("sync_file_range", 0) == 0) {
            if (line.find("SYNC_FILE_RANGE_WAIT_AFTER") != std::string::npos) {
                waited.insert(name);
            }
        } else {
            ++renamed;
            EXPECT_EQ(waited.count(name), 1u) << line;
        }
    }
    EXPECT_EQ(renamed, 100);
}

// A run with print-outs that standard output refuses, over an earlier events
// file and an earlier report.
class PrintOutFailureTest : public OutputFilesTest {
   protected:
    PrintOutFailureTest() {
        std::filesystem::copy_file(std::filesystem::path(QUORVEL_TEST_DATA) / "events_golden.bin",
                                   dir.File("events.bin"));
        dir.Write("Taranto.txt", "earlier report\n");
        dir.Write("sites.txt", kTaranto);
        dir.Write("p.config", std::string(kPositionRun) + "string SitesFilePath sites.txt\n" +
                                  "string OutputEventsFilePath events.bin\n");
    }

    // Runs the program with standard output on the file of the working
    // directory named, inChild called before it starts. The run fails with
    // the print-outs' line alone and leaves every earlier file as it was; the
    // result: the names of the files in the directory the run opened.
    std::set<std::string> RunAndKeepEveryOutput(const char* printOuts, void (*inChild)() = nullptr) {
        const std::string events = dir.Read("events.bin");
        const std::vector<std::string> entries = Entries();
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(::inotify_add_watch(watch, dir.Path().c_str(), IN_OPEN), 0);
        const ProgramRun run = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string(),
                                          dir.File(printOuts).c_str(), inChild);
        std::set<std::string> opened;
        alignas(inotify_event) char buffer[4096];
        ssize_t size;
        while ((size = ::read(watch, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    opened.insert(event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);
        EXPECT_EQ(run.status, 2) << printOuts;
        EXPECT_EQ(run.output, "ERROR: Can't write the print-outs to standard output.\n");
        EXPECT_EQ(dir.Read("events.bin"), events) << printOuts;
        EXPECT_EQ(dir.Read("Taranto.txt"), "earlier report\n") << printOuts;
        EXPECT_EQ(Entries(), entries) << printOuts;
        return opened;
    }
};

// A standard output closed from the start, or a full device, refuses the
// first line: the run ends before it opens any input.
TEST_F(PrintOutFailureTest, RefusedFirstLineEndsTheRunBeforeAnyInputIsOpened) {
    dir.Write("closed.txt", "");
    EXPECT_EQ(RunAndKeepEveryOutput("closed.txt", [] { ::close(STDOUT_FILENO); }),
              std::set<std::string>{"closed.txt"});
    if (::mknod(dir.File("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "no full device node can be made here: " << std::strerror(errno);
    }
    EXPECT_EQ(RunAndKeepEveryOutput("full"), std::set<std::string>{"full"});
}

// A print-out lost among the sites leaves every report as it was, in an
// append-only directory too, where the reports are written into their files.
TEST_F(PrintOutFailureTest, PrintOutsLostAmongTheSitesLeaveEveryReportAsItWas) {
    std::string sites;
    for (int i = 0; i < 10; ++i) {
        sites += "S" + std::to_string(i) + (kTaranto + std::string("Taranto").size());
    }
    dir.Write("sites.txt", sites);
    // Lost at the sixth site's progress mark.
    const std::string events = dir.Read("events.bin");
    RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string(), dir.File("print-outs.txt").c_str());
    const std::string printed = dir.Read("print-outs.txt");
    const std::size_t start = printed.find("Start writing positions file.");
    ASSERT_NE(start, std::string::npos) << printed;
    const rlim_t limit = printed.find('\n', start) + 1 + 5;
    for (const bool appendOnly : {false, true}) {
        dir.Write("events.bin", events);
        for (int i = 0; i < 10; ++i) {
            dir.Write("S" + std::to_string(i) + ".txt", "earlier report\n");
        }
        const ScopedInodeFlag fixed(dir.Path().string(), appendOnly ? FS_APPEND_FL : 0);
        if (appendOnly && !fixed.Set()) {
            GTEST_SKIP() << "no append-only directories here";
        }
        const ScopedFileSizeLimit limited(limit);
        RunAndKeepEveryOutput("print-outs.txt");
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(dir.Read("S" + std::to_string(i) + ".txt"), "earlier report\n") << i;
        }
    }
}

// A disk that fills while the site is computed (a file-size limit below the
// print-outs, above either output) ends the run at that flush, before either
// writer puts its file in place.
TEST_F(PrintOutFailureTest, PrintOutsRefusedDuringTheRunEndItBeforeAnyOutput) {
    const rlim_t limit = 2000;
    dir.Write("print-outs.txt", "");
    std::set<std::string> opened;
    {
        const ScopedFileSizeLimit limited(limit);
        opened = RunAndKeepEveryOutput("print-outs.txt");
    }
    EXPECT_EQ(opened.count("sites.txt"), 1u);
    EXPECT_EQ(dir.Read("print-outs.txt").size(), limit);
}

// Standard output on a network file system may report a lost write only at
// its close, once every output is in place: the run fails all the same, with
// the print-outs' line. The outputs' own closes go as ever.
TEST_F(PrintOutFailureTest, AStandardOutputThatFailsAtItsCloseFailsTheRun) {
    const auto failClose = [] {
        if (!FailSyscallWhenArgument(SYS_close, 0, STDOUT_FILENO, EIO)) {
            ::_exit(100);
        }
    };
    const ProgramRun run = RunProgram(QUORVEL_EXE, {"p.config"}, dir.Path().string(),
                                      dir.File("print-outs.txt").c_str(), failClose);
    if (run.status == 100) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "ERROR: Can't write the print-outs to standard output.\n");
    // Every print-out reached the file: only the close failed.
    EXPECT_TRUE(EndsWith(dir.Read("print-outs.txt"),
                         "Events file has been written. 1 records.\n"))
        << dir.Read("print-outs.txt");
    EXPECT_EQ(dir.Read("events.bin"), dir.Read("leona.bin"));
    EXPECT_EQ(dir.Read("Taranto.txt").rfind("Observation point: Taranto EMail: ", 0), 0u);
}

}  // namespace
