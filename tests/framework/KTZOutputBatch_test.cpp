// A batch's commit where it can fail: outputs written into their files (an
// append-only directory's, another user's in a sticky one, a mount point)
// whose space cannot be reserved, that a file-size limit, a full file system
// or a failing disk refuses, or whose file was swapped for a link; work
// files whose write-out or flush fails; and signals that come meanwhile.
#include "KTZOutputBatch.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KTZOBinFile.h"
#include "KTZWorkFile.h"
#include "support/FileSizeLimit.h"
#include "support/OrdinaryUser.h"
#include "support/OutputChecks.h"
#include "support/ScratchDir.h"
#include "support/SyscallFault.h"
#include "support/TracedChild.h"

using ktz::ktzlib::KTZOBinFile;
using ktz::ktzlib::KTZOutputBatch;
using ktz::ktzlib::KTZWorkFile;

namespace {

// Whether a child ended with status 100, its sign that what it needed first
// (a filter, a namespace) was refused.
bool Refused(int status) { return status == 100; }

// Bytes that repeat only every 251, starting at first, so that a piece out
// of place or of another content shows.
std::string Content(std::size_t size, char first) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        content[i] = static_cast<char>(first + i % 251);
    }
    return content;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsWorkFile(const std::string& name) { return name.rfind(".quorvel-", 0) == 0; }

std::vector<std::string> WorkFiles(const std::filesystem::path& dir) {
    std::vector<std::string> found;
    for (const std::string& name : Entries(dir)) {
        if (IsWorkFile(name)) {
            found.push_back(name);
        }
    }
    return found;
}

struct Output {
    std::string path;
    std::string content;
};

// A failure Commit is to give: the output's path and the reason.
struct Expected {
    std::string path;
    int error;
};

// Writes outputs in one batch and commits it: 0 when each was closed and the
// commit failed exactly as expected, in order; else 1 (a close failed) or 2
// (other failures), told on standard error for the test's log.
int CommitBatch(const std::vector<Output>& outputs, const std::vector<Expected>& expected) {
    KTZOutputBatch batch;
    if (!WriteIntoBatch(batch, outputs)) return 1;
    const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
    bool same = failures.size() == expected.size();
    for (std::size_t i = 0; same && i < failures.size(); ++i) {
        same = failures[i].path == expected[i].path && failures[i].error == expected[i].error;
    }
    if (!same) {
        for (const KTZOutputBatch::Failure& failure : failures) {
            std::fprintf(stderr, "commit failed: %s\n",
                         KTZOBinFile::FailureText(failure.path, failure.error).c_str());
        }
        std::fprintf(stderr, "%zu failures, %zu expected\n", failures.size(), expected.size());
    }
    return same ? 0 : 2;
}

// Whether strace can attach to a child of this process here.
bool CanTrace() {
    static const bool can = [] {
        const TracedRun run = RunTraced(
            {}, [] { return true; }, [] { return 0; });
        return run.traced && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
    }();
    return can;
}

const char kNoStrace[] = "no strace that can attach here (tools/setup.sh installs it)";

// The exit code of a traced child, -1 when it did not exit.
int ExitCode(const TracedRun& run) { return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1; }

// A directory whose files are written into: an append-only one, which only
// root can make.
class WrittenIntoTest : public testing::Test {
   protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "only root can make append-only directories";
        }
        if (!appendOnly.Set()) {
            GTEST_SKIP() << "no append-only directories here";
        }
    }

    const ScratchDir dir;
    const ScopedInodeFlag appendOnly{dir.Path().string(), FS_APPEND_FL};
    // New contents longer and shorter than the earlier: a reservation that
    // grew the file, or a cut before the write, shows in the one, a cut
    // left out in the other.
    const std::string earlier = Content(20000, 'e');
    const std::string longer = Content(30000, 'n');
    const std::string shorter = Content(5000, 's');
};

}  // namespace

// A space reservation the system cannot make (a filter's ENOSYS or EPERM, a
// file system's EINVAL or EOPNOTSUPP) is no failure: the output is written
// into its file all the same, cut to its length; one interrupted (EINTR) is
// made again. Only a lack of room or quota, a file too large or a failing
// disk fails the outputs, which keep exactly their earlier content.
TEST_F(WrittenIntoTest, ASpaceReservationFailsOnlyForWantOfRoomOrAFailingDisk) {
    struct Case {
        int error;
        bool once;  // EINTR at the first reservation only (strace), else every one fails
        bool written;
    };
    const std::string a = dir.File("a.bin");
    const std::string b = dir.File("b.bin");
    const std::vector<Output> outputs{{a, longer}, {b, shorter}};
    for (const Case& c :
         {Case{ENOSYS, false, true}, Case{EPERM, false, true}, Case{EINVAL, false, true},
          Case{EOPNOTSUPP, false, true}, Case{ENOSPC, false, false}, Case{EDQUOT, false, false},
          Case{EFBIG, false, false}, Case{EIO, false, false}, Case{EINTR, true, true}}) {
        const std::string what = std::strerror(c.error);
        dir.Write("a.bin", earlier);
        dir.Write("b.bin", earlier);
        const std::vector<Expected> expected =
            c.written ? std::vector<Expected>{} : std::vector<Expected>{{a, c.error}, {b, c.error}};
        int status = 0;
        if (c.once) {
            if (!CanTrace()) {
                GTEST_SKIP() << kNoStrace;
            }
            status = ExitCode(RunTraced(
                {"-e", "trace=fallocate", "-e", "inject=fallocate:error=EINTR:when=1"},
                [] { return true; }, [&] { return CommitBatch(outputs, expected); }));
        } else {
            status = RunInChild([&c] { return FailSyscalls({SYS_fallocate}, c.error); },
                                [&] { return CommitBatch(outputs, expected); });
            if (Refused(status)) {
                GTEST_SKIP() << "the kernel refuses a system call filter here";
            }
        }
        EXPECT_EQ(status, 0) << what;
        EXPECT_TRUE(dir.Read("a.bin") == (c.written ? longer : earlier)) << what;
        EXPECT_TRUE(dir.Read("b.bin") == (c.written ? shorter : earlier)) << what;
        EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"a.bin", "b.bin"})) << what;
    }
}

// Under a file-size limit below an output's new size (a batch scheduler's),
// with SIGXFSZ ignored or as it is by default: the output keeps exactly its
// earlier content and fails "File too large", no signal ends the process,
// and a later output that fits the limit is written.
TEST_F(WrittenIntoTest, AFileSizeLimitLeavesAWriteIntoAFileUnbegun) {
    const std::string big = dir.File("big.bin");
    const std::string fits = dir.File("fits.bin");
    const std::string alone = dir.File("alone.bin");
    for (const bool ignored : {true, false}) {
        for (const std::string& path : {big, fits, alone}) {
            std::ofstream(path, std::ios::binary) << earlier;
        }
        const int status = RunInChild(
            [] { return true; },
            [&] {
                const ScopedFileSizeLimit limit(25000);
                if (!ignored) {
                    std::signal(SIGXFSZ, SIG_DFL);
                }
                // As the program does at start-up.
                KTZWorkFile::InstallSignalHandlers();
                const int committed = CommitBatch({{big, longer}, {fits, shorter}}, {{big, EFBIG}});
                if (committed != 0) return committed;
                // An output of its own batch tells it at its close.
                KTZOBinFile out(alone);
                if (!out.Open() ||
                    !out.Write(longer.data(), static_cast<std::uint32_t>(longer.size())))
                    return 3;
                if (out.Close()) return 4;
                return out.FailureText() == alone + ": File too large" ? 0 : 5;
            });
        EXPECT_EQ(status, 0) << (ignored ? "SIGXFSZ ignored" : "SIGXFSZ by default");
        EXPECT_TRUE(ReadFile(big) == earlier)
            << ReadFile(big).size() << " bytes, ignored " << ignored;
        EXPECT_TRUE(ReadFile(fits) == shorter) << ignored;
        EXPECT_TRUE(ReadFile(alone) == earlier) << ignored;
    }
}

// A full file system stops the writes into files on it alone, known by the
// written file's own device: the first output is a file mounted from a full
// tmpfs (as a file is bound into a container) and fails, the two after it,
// in the same append-only directory of another file system, are written.
TEST_F(WrittenIntoTest, AFullFileSystemStopsTheWritesIntoItsOwnFilesOnly) {
    const ScratchDir mounts;
    const std::string small = mounts.File("small");
    const std::string mounted = dir.Write("mounted.bin", "hidden\n");
    const std::string b = dir.Write("b.bin", earlier);
    const std::string c = dir.Write("c.bin", earlier);
    const std::string kept = Content(8000, 'k');
    const int status = RunInChild(
        [&] {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mkdir(small.c_str(), 0755) != 0 ||
                ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
                return false;
            }
            const std::string source = small + "/source.bin";
            std::ofstream(source, std::ios::binary) << kept;
            // Filled up to its last block.
            const int fill = ::open((small + "/fill").c_str(), O_WRONLY | O_CREAT, 0644);
            const std::string block(4096, 'f');
            while (fill >= 0 && ::write(fill, block.data(), block.size()) > 0) {
            }
            if (fill >= 0) {
                ::close(fill);
            }
            return ::mount(source.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) == 0;
        },
        [&] {
            const int committed =
                CommitBatch({{mounted, longer}, {b, shorter}, {c, longer}}, {{mounted, ENOSPC}});
            if (committed != 0) return committed;
            return ReadFile(small + "/source.bin") == kept ? 0 : 3;
        });
    if (Refused(status)) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("mounted.bin"), "hidden\n");
    EXPECT_TRUE(dir.Read("b.bin") == shorter);
    EXPECT_TRUE(dir.Read("c.bin") == longer);
}

// A failing disk (EIO) or an exhausted quota (EDQUOT) at the first write
// into a file leaves it exactly as it was, bytes and size, and no later
// write into a file starts on that file system: the second output keeps
// its earlier content too, failing for the same reason; so does a failed
// flush of a file written into.
TEST_F(WrittenIntoTest, AFailingDiskStopsTheLaterWritesIntoFilesThere) {
    if (!CanTrace()) {
        GTEST_SKIP() << kNoStrace;
    }
    struct Case {
        const char* calls;
        const char* error;
        int number;
        bool untouched;  // the first file: whether no byte of it changed
    };
    const std::string a = dir.File("a.bin");
    const std::string b = dir.File("b.bin");
    const std::string traced = std::filesystem::canonical(dir.Path()).string() + "/a.bin";
    for (const Case& c : {Case{"write,pwrite64,writev,pwritev", "EIO", EIO, true},
                          Case{"write,pwrite64,writev,pwritev", "EDQUOT", EDQUOT, true},
                          Case{"fsync,fdatasync", "EIO", EIO, false}}) {
        const std::string what = std::string(c.calls) + " " + c.error;
        dir.Write("a.bin", earlier);
        dir.Write("b.bin", earlier);
        const TracedRun run = RunTraced(
            {"-P", traced, "-e", std::string("trace=") + c.calls, "-e",
             std::string("inject=") + c.calls + ":error=" + c.error + ":when=1"},
            [] { return true; },
            [&] {
                return CommitBatch({{a, longer}, {b, longer}}, {{a, c.number}, {b, c.number}});
            });
        EXPECT_EQ(ExitCode(run), 0) << what;
        if (c.untouched) {
            EXPECT_TRUE(dir.Read("a.bin") == earlier) << what << ": " << dir.Read("a.bin").size();
        }
        EXPECT_TRUE(dir.Read("b.bin") == earlier) << what;
    }
}

// A work file whose write-out fails when the commit waits for it (the
// second sync_file_range: the first started it at the close) fails its
// output, and the earlier file stays, alone.
TEST(KTZOutputBatchTest, AWriteOutThatFailsAtTheCommitsWaitFailsItsOutput) {
    if (!CanTrace()) {
        GTEST_SKIP() << kNoStrace;
    }
    ScratchDir dir;
    const std::string path = dir.Write("out.bin", "earlier\n");
    const TracedRun run = RunTraced(
        {"-e", "trace=sync_file_range", "-e", "inject=sync_file_range:error=EIO:when=2"},
        [] { return true; },
        [&] {
            return CommitBatch({{path, "new\n"}}, {{path, EIO}});
        });
    EXPECT_EQ(ExitCode(run), 0);
    EXPECT_EQ(dir.Read("out.bin"), "earlier\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.bin"});
}

// Outputs put in place by renames, one replacing a file and two new, and
// in root's run two written into their files as well.
class CommitUnderSignalTest : public testing::Test {
   protected:
    CommitUnderSignalTest() {
        for (int i = 0; i < 3; ++i) {
            outputs.push_back({dir.File("r" + std::to_string(i) + ".bin"), Content(3000 + i, 'r')});
            earlier.push_back(i == 0 ? "earlier\n" : "");
        }
        if (::geteuid() == 0 && appendOnly.Set()) {
            for (int i = 0; i < 2; ++i) {
                outputs.push_back(
                    {fixedDir.File("w" + std::to_string(i) + ".bin"), Content(3000 + i, 'w')});
                earlier.push_back("earlier\n");
            }
        }
    }

    // Each output's file as before the commit.
    void PutEarlierFiles() {
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (earlier[i].empty()) {
                std::remove(outputs[i].path.c_str());
            } else {
                std::ofstream(outputs[i].path, std::ios::binary) << earlier[i];
            }
        }
    }

    // Whether each output holds its earlier content (a new one: none) or its new.
    testing::AssertionResult EachEarlierOrNew() const {
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const std::string now = ReadFile(outputs[i].path);
            if (now != outputs[i].content && now != earlier[i]) {
                return testing::AssertionFailure()
                       << outputs[i].path << ": " << now.size() << " bytes";
            }
        }
        return testing::AssertionSuccess();
    }

    ScratchDir dir;
    ScratchDir fixedDir;
    const ScopedInodeFlag appendOnly{fixedDir.Path().string(), FS_APPEND_FL};
    std::vector<Output> outputs;
    std::vector<std::string> earlier;
};

// A signal whose default action ends no process (a terminal's resize, a
// child's end, urgent data) during the commit, at every rename and every
// cut of a file written into, leaves the commit to finish: every output in
// place, no work file left.
TEST_F(CommitUnderSignalTest, SignalsThatEndNoProcessLeaveItToFinish) {
    if (!CanTrace()) {
        GTEST_SKIP() << kNoStrace;
    }
    for (const char* signal : {"SIGWINCH", "SIGCHLD", "SIGURG"}) {
        PutEarlierFiles();
        const TracedRun run = RunTraced(
            {"-e", "trace=/^(rename|ftruncate)", "-e",
             std::string("inject=/^(rename|ftruncate):signal=") + signal},
            [] {
                // As the program does at start-up.
                KTZWorkFile::InstallSignalHandlers();
                return true;
            },
            [&] { return CommitBatch(outputs, {}); });
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
            << signal << ": status " << run.status;
        for (const Output& output : outputs) {
            EXPECT_TRUE(ReadFile(output.path) == output.content) << signal << " " << output.path;
        }
        EXPECT_EQ(WorkFiles(dir.Path()), std::vector<std::string>{}) << signal;
        EXPECT_EQ(WorkFiles(fixedDir.Path()), std::vector<std::string>{}) << signal;
    }
}

// An ending signal during the commit (a processor-time limit's SIGXCPU, a
// real-time signal), at its first rename, ends the process by that signal
// and leaves no work file: each output holds its earlier content or its new.
TEST_F(CommitUnderSignalTest, EndingSignalsEndItLeavingNoWorkFile) {
    if (!CanTrace()) {
        GTEST_SKIP() << kNoStrace;
    }
    for (const int signal : {SIGXCPU, SIGRTMIN + 1}) {
        PutEarlierFiles();
        const TracedRun run = RunTraced(
            {"-e", "trace=/^rename", "-e",
             "inject=/^rename:signal=" + std::to_string(signal) + ":when=1"},
            [] {
                const rlimit noCore = {0, 0};
                ::setrlimit(RLIMIT_CORE, &noCore);
                KTZWorkFile::InstallSignalHandlers();
                return true;
            },
            [&] { return CommitBatch(outputs, {}); });
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal)
            << signal << ": status " << run.status;
        EXPECT_EQ(WorkFiles(dir.Path()), std::vector<std::string>{}) << signal;
        EXPECT_EQ(WorkFiles(fixedDir.Path()), std::vector<std::string>{}) << signal;
        EXPECT_TRUE(EachEarlierOrNew()) << signal;
    }
}

// SIGTERM that comes as a work file is made (at its open with O_EXCL) ends
// the process leaving no work file, for a replaced file and a new one: the
// file is made and registered for removal before the signal is taken.
TEST(KTZOutputBatchTest, ASignalAsAWorkFileIsMadeLeavesNone) {
    if (!CanTrace()) {
        GTEST_SKIP() << kNoStrace;
    }
    ScratchDir logs;
    for (const char* name : {"out.bin", "new.bin"}) {
        ScratchDir dir;
        dir.Write("out.bin", "earlier\n");
        const std::string path = dir.File(name);
        const auto prepare = [] {
            std::signal(SIGTERM, SIG_DFL);
            KTZWorkFile::InstallSignalHandlers();
            return true;
        };
        const auto body = [&path] { return CommitBatch({{path, "new\n"}}, {}); };
        // Which open makes the work file, found in a trace of the same run.
        const std::string log = logs.File("opens.log");
        ASSERT_EQ(ExitCode(RunTraced({"-e", "trace=openat"}, prepare, body, log)), 0);
        std::ifstream trace(log);
        int opens = 0;
        int making = 0;
        for (std::string line; making == 0 && std::getline(trace, line);) {
            if (line.rfind("openat(", 0) != 0) {
                continue;
            }
            ++opens;
            if (line.find("\".quorvel-") != std::string::npos &&
                line.find("O_EXCL") != std::string::npos) {
                making = opens;
            }
        }
        ASSERT_GT(making, 0) << name;
        dir.Write("out.bin", "earlier\n");
        std::remove(dir.File("new.bin").c_str());
        const TracedRun run =
            RunTraced({"-e", "trace=openat", "-e",
                       "inject=openat:signal=SIGTERM:when=" + std::to_string(making)},
                      prepare, body);
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM)
            << name << ": status " << run.status;
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.bin"}) << name;
        EXPECT_EQ(dir.Read("out.bin"), "earlier\n") << name;
    }
}

// An empty output written into a file empties it, and one written into a
// new file makes it empty.
TEST_F(WrittenIntoTest, AnEmptyOutputWrittenIntoAFileEmptiesIt) {
    const std::string path = dir.Write("old.bin", earlier);
    for (const std::string& output : {path, dir.File("new.bin")}) {
        KTZOBinFile out(output);
        ASSERT_TRUE(out.Open()) << output;
        EXPECT_TRUE(out.Close()) << out.FailureText();
    }
    EXPECT_EQ(dir.Read("old.bin"), "");
    EXPECT_EQ(dir.Read("new.bin"), "");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"new.bin", "old.bin"}));
}

// A link put in the place of a file to be written into (another user's, in
// a sticky directory) after its close is not followed at the commit: the
// file the link leads to keeps its content, and the output fails or goes to
// a regular file of its own.
TEST(KTZOutputBatchTest, ALinkPutInTheFilesPlaceBeforeTheWriteIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make files of other users";
    }
    QUORVEL_SKIP_WITHOUT_IDS({1234, 4321}, {5000});
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string elsewhere = dir.Write("elsewhere.bin", "elsewhere\n");
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0666), 0);
    // User 1234 of group 5000 in a root:5000 1770 directory, over a
    // 4321:5000 0660 file.
    const std::string shared = dir.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0770), 0);
    const std::string path = dir.Write("shared/theirs.bin", "earlier\n");
    ASSERT_EQ(::chown(shared.c_str(), 0, 5000), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01770), 0);
    ASSERT_EQ(::chown(path.c_str(), 4321, 5000), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    const int status = RunAsUserKeepingRoot(1234, 5000, [&] {
        KTZOutputBatch batch;
        if (!WriteIntoBatch(batch, path, "new\n")) return 1;
        // Root swaps it for a link that a plain open would follow.
        if (::seteuid(0) != 0 || ::unlink(path.c_str()) != 0 ||
            ::symlink(elsewhere.c_str(), path.c_str()) != 0 || ::seteuid(1234) != 0)
            return 2;
        const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
        if (failures.empty()) return 0;
        return failures.size() == 1 && failures[0].path == path ? 10 : 3;
    });
    ASSERT_TRUE(status == 0 || status == 10) << status;
    EXPECT_EQ(dir.Read("elsewhere.bin"), "elsewhere\n");
    struct stat entry = {};
    ASSERT_EQ(::lstat(path.c_str(), &entry), 0);
    if (status == 0) {
        EXPECT_TRUE(S_ISREG(entry.st_mode)) << std::oct << entry.st_mode;
        EXPECT_EQ(dir.Read("shared/theirs.bin"), "new\n");
    }
}

// A directory whose file system flushes no directory (fsync gives EINVAL)
// is no failure: its outputs are in place and the commit says nothing.
TEST(KTZOutputBatchTest, ADirectoryItsFileSystemCannotFlushIsNoFailure) {
    if (!CanTrace()) {
        GTEST_SKIP() << kNoStrace;
    }
    ScratchDir dir;
    dir.Write("a.bin", "earlier\n");
    const std::vector<Output> outputs{{dir.File("a.bin"), "new a\n"},
                                      {dir.File("b.bin"), "new b\n"}};
    const TracedRun run = RunTraced(
        {"-P", std::filesystem::canonical(dir.Path()).string(), "-e", "trace=fsync,fdatasync", "-e",
         "inject=fsync,fdatasync:error=EINVAL"},
        [] { return true; }, [&] { return CommitBatch(outputs, {}); });
    EXPECT_EQ(ExitCode(run), 0);
    EXPECT_EQ(dir.Read("a.bin"), "new a\n");
    EXPECT_EQ(dir.Read("b.bin"), "new b\n");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"a.bin", "b.bin"}));
}

// A file system whose flush (through a work file) fails for want of room
// keeps the earlier file, and the output's failure names that reason.
TEST(KTZOutputBatchTest, AFailedFlushNamesItsReason) {
    if (!CanTrace()) {
        GTEST_SKIP() << kNoStrace;
    }
    ScratchDir dir;
    const std::string path = dir.Write("out.bin", "earlier\n");
    const TracedRun run = RunTraced(
        {"-e", "trace=fsync,fdatasync", "-e", "inject=fsync,fdatasync:error=ENOSPC:when=1"},
        [] { return true; },
        [&] {
            KTZOBinFile out(path);
            if (!out.Open() || !out.Write("new\n", 4)) return 1;
            if (out.Close()) return 2;
            if (out.FailureText() != path + ": No space left on device") {
                std::fprintf(stderr, "%s\n", out.FailureText().c_str());
                return 3;
            }
            return 0;
        });
    EXPECT_EQ(ExitCode(run), 0);
    EXPECT_EQ(dir.Read("out.bin"), "earlier\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.bin"});
}
