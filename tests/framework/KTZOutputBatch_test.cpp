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
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KTZOBinFile.h"
#include "KTZWorkFile.h"
#include "support/DescriptorLimit.h"
#include "support/FileSizeLimit.h"
#include "support/OrdinaryUser.h"
#include "support/OutputChecks.h"
#include "support/ScratchDir.h"
#include "support/SyscallFault.h"
#include "support/TracedChild.h"

using ktz::ktzlib::KTZFileError;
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
    Expected(const std::string& failed, int systemError)
        : path(failed), error(SystemError(systemError)) {}
    Expected(const std::string& failed, KTZFileError::Kind own)
        : path(failed), error(KTZFileError::Of(own)) {}

    std::string path;
    KTZFileError error;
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

// As CommitBatch, the failures expected by their text (Failure::Text), in order.
int CommitBatchTelling(const std::vector<Output>& outputs, const std::vector<std::string>& expected) {
    KTZOutputBatch batch;
    if (!WriteIntoBatch(batch, outputs)) return 1;
    std::vector<std::string> told;
    for (const KTZOutputBatch::Failure& failure : batch.Commit()) {
        told.push_back(failure.Text());
    }
    if (told != expected) {
        for (const std::string& text : told) {
            std::fprintf(stderr, "commit failed: %s\n", text.c_str());
        }
        std::fprintf(stderr, "%zu failures, %zu expected\n", told.size(), expected.size());
    }
    return told == expected ? 0 : 2;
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
// made again, eight times in all, then the write goes on unreserved. Only a
// lack of room or quota, a file too large or a failing disk, at once or
// after an interruption, fails the output, and stops the later writes into
// files of its file system: the second output, whose reservation would be
// made, fails for the same reason, and both keep exactly their earlier
// content.
TEST_F(WrittenIntoTest, ASpaceReservationFailsOnlyForWantOfRoomOrAFailingDisk) {
    struct Case {
        int error;                // of the first output's reservations (a filter); 0: none
        const char* interrupted;  // strace's "when" of EINTR, "" every time; null: none
        bool written;
        int reservations;  // of both outputs, counted where not 0
    };
    const std::string a = dir.File("a.bin");
    const std::string b = dir.File("b.bin");
    const std::vector<Output> outputs{{a, longer}, {b, shorter}};
    const std::string log = std::filesystem::canonical(dir.Path()).string() + ".trace";
    for (const Case& c :
         {Case{ENOSYS, nullptr, true, 0}, Case{EPERM, nullptr, true, 0},
          Case{EINVAL, nullptr, true, 0}, Case{EOPNOTSUPP, nullptr, true, 0},
          Case{ENOSPC, nullptr, false, 0}, Case{EDQUOT, nullptr, false, 0},
          Case{EFBIG, nullptr, false, 0}, Case{EIO, nullptr, false, 0},
          Case{0, "1", true, 0}, Case{0, "", true, 2 * 8}, Case{ENOSPC, "1", false, 0}}) {
        const std::string what = std::string(c.error != 0 ? std::strerror(c.error) : "none") +
                                 (c.interrupted != nullptr
                                      ? std::string(", interrupted at ") + c.interrupted
                                      : "");
        dir.Write("a.bin", earlier);
        dir.Write("b.bin", earlier);
        const std::vector<Expected> expected =
            c.written ? std::vector<Expected>{} : std::vector<Expected>{{a, c.error}, {b, c.error}};
        // Only the first output's reservations, of its length, fail.
        const auto filter = [&c, this] {
            return c.error == 0 ||
                   FailSyscallWhenArgument(SYS_fallocate, 3, longer.size(), c.error);
        };
        int status = 0;
        if (c.interrupted != nullptr) {
            if (!CanTrace()) {
                GTEST_SKIP() << kNoStrace;
            }
            const std::string when =
                *c.interrupted != '\0' ? std::string(":when=") + c.interrupted : "";
            status = ExitCode(RunTraced(
                {"-e", "trace=fallocate", "-e", "inject=fallocate:error=EINTR" + when}, filter,
                [&] { return CommitBatch(outputs, expected); }, log));
        } else {
            status = RunInChild(filter, [&] { return CommitBatch(outputs, expected); });
        }
        if (Refused(status)) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(status, 0) << what;
        EXPECT_TRUE(dir.Read("a.bin") == (c.written ? longer : earlier)) << what;
        EXPECT_TRUE(dir.Read("b.bin") == (c.written ? shorter : earlier)) << what;
        EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"a.bin", "b.bin"})) << what;
        if (c.reservations != 0) {
            std::ifstream trace(log);
            int reservations = 0;
            for (std::string line; std::getline(trace, line);) {
                reservations += line.rfind("fallocate(", 0) == 0 ? 1 : 0;
            }
            EXPECT_EQ(reservations, c.reservations) << what;
        }
        std::remove(log.c_str());
    }
}

// Under a file-size limit below an output's new size (a batch scheduler's),
// with SIGXFSZ ignored or as it is by default: the output keeps exactly its
// earlier content and fails "File too large", no signal ends the process,
// and a later output that fits the limit is written. Outputs of the limit's
// size and one byte less are written, one byte more is refused before its
// first byte changes.
TEST_F(WrittenIntoTest, AFileSizeLimitLeavesAWriteIntoAFileUnbegun) {
    const std::size_t kLimit = 25000;
    const std::string big = dir.File("big.bin");
    const std::string fits = dir.File("fits.bin");
    const std::string alone = dir.File("alone.bin");
    const std::string over = dir.File("over.bin");
    const std::string at = dir.File("at.bin");
    const std::string under = dir.File("under.bin");
    const std::vector<Output> edges{{over, Content(kLimit + 1, 'o')},
                                    {at, Content(kLimit, 'a')},
                                    {under, Content(kLimit - 1, 'u')}};
    for (const bool ignored : {true, false}) {
        for (const std::string& path : {big, fits, alone, over, at, under}) {
            std::ofstream(path, std::ios::binary) << earlier;
        }
        const int status = RunInChild(
            [] { return true; },
            [&] {
                const ScopedFileSizeLimit limit(kLimit);
                if (!ignored) {
                    std::signal(SIGXFSZ, SIG_DFL);
                }
                // As the program does at start-up.
                KTZWorkFile::InstallSignalHandlers();
                int committed = CommitBatch({{big, longer}, {fits, shorter}}, {{big, EFBIG}});
                if (committed != 0) return committed;
                committed = CommitBatch(edges, {{over, EFBIG}});
                if (committed != 0) return 10 + committed;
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
        EXPECT_TRUE(ReadFile(over) == earlier) << ReadFile(over).size() << " bytes";
        EXPECT_TRUE(ReadFile(at) == edges[1].content) << ReadFile(at).size() << " bytes";
        EXPECT_TRUE(ReadFile(under) == edges[2].content) << ReadFile(under).size() << " bytes";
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

// A file to be written into is known at the commit by the device and inode
// found when its output was opened, as a regular file: one removed since
// fails the output ("replaced or removed since the run opened it") and is
// not made anew; one replaced by another file or a link fails it too, and
// the other file, the link and the file it leads to stay as they are. A new
// output is made at the commit, but not through a pipe put at its name,
// whose reader gets nothing, nor through a link put there, which is not
// followed.
TEST_F(WrittenIntoTest, AFileReplacedOrRemovedSinceItsOutputOpenedIsNotWritten) {
    enum class Change { kNone, kRemoved, kReplaced, kLink, kPipe };
    struct Case {
        const char* what;
        bool found;  // a file there when the output opened
        Change change;
        const char* reason;  // of the output's failure; null: written
    };
    const char* const kChanged = "replaced or removed since the run opened it";
    const Case cases[] = {
        {"removed", true, Change::kRemoved, kChanged},
        {"replaced by another file", true, Change::kReplaced, kChanged},
        {"replaced by a link", true, Change::kLink, kChanged},
        {"new", false, Change::kNone, nullptr},
        {"new, a pipe with a reader put there", false, Change::kPipe, kChanged},
        {"new, a link put there", false, Change::kLink, "Too many levels of symbolic links"},
    };
    const ScratchDir other;
    const std::string elsewhere = other.Write("elsewhere.bin", earlier);
    const std::string stranger = Content(7000, 'x');
    for (const Case& c : cases) {
        const std::string name = std::string(c.what).substr(0, std::string(c.what).find(' '));
        const std::string path = dir.File(name + std::to_string(&c - cases) + ".bin");
        if (c.found) {
            std::ofstream(path, std::ios::binary) << earlier;
        }
        KTZOutputBatch batch;
        ASSERT_TRUE(WriteIntoBatch(batch, path, longer)) << c.what;
        // Another program changes the directory, which it may while not append-only.
        ASSERT_TRUE(SetInodeFlag(dir.Path().string(), FS_APPEND_FL, false));
        int reader = -1;
        switch (c.change) {
        case Change::kRemoved:
            ASSERT_EQ(::unlink(path.c_str()), 0);
            break;
        case Change::kReplaced:
            std::ofstream(path + ".other", std::ios::binary) << stranger;
            ASSERT_EQ(::rename((path + ".other").c_str(), path.c_str()), 0);
            break;
        case Change::kLink:
            if (c.found) {
                ASSERT_EQ(::unlink(path.c_str()), 0);
            }
            ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0);
            break;
        case Change::kPipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
            break;
        case Change::kNone:
            break;
        }
        ASSERT_TRUE(SetInodeFlag(dir.Path().string(), FS_APPEND_FL, true));
        const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
        const bool written = c.reason == nullptr;
        ASSERT_EQ(failures.size(), written ? 0u : 1u) << c.what;
        if (!written) {
            EXPECT_EQ(failures[0].kind, KTZOutputBatch::kNotWritten) << c.what;
            EXPECT_EQ(failures[0].Text(), path + ": " + c.reason) << c.what;
        }
        struct stat entry = {};
        const bool there = ::lstat(path.c_str(), &entry) == 0;
        EXPECT_EQ(there, c.change != Change::kRemoved) << c.what;
        switch (c.change) {
        case Change::kNone:
            EXPECT_TRUE(ReadFile(path) == longer) << c.what;
            break;
        case Change::kReplaced:
            EXPECT_TRUE(ReadFile(path) == stranger) << c.what;
            break;
        case Change::kLink:
            EXPECT_TRUE(S_ISLNK(entry.st_mode)) << c.what;
            EXPECT_TRUE(ReadFile(elsewhere) == earlier) << c.what;
            break;
        case Change::kPipe: {
            char byte;
            EXPECT_LE(::read(reader, &byte, 1), 0) << c.what;
            ::close(reader);
            break;
        }
        case Change::kRemoved:
            break;
        }
    }
    EXPECT_EQ(WorkFiles(dir.Path()), std::vector<std::string>{});
}

// Two runs that write one file: a write into a file holds its lock (flock)
// from before its first byte to after its cut. Another writer holding the
// lock keeps the commit from beginning; one that takes it while the commit
// goes on finds the earlier content or the new, whole.
TEST_F(WrittenIntoTest, AWriteIntoAFileHoldsItsLockFromFirstByteToCut) {
    const std::string path = dir.File("locked.bin");
    const std::string before = Content(4 << 20, 'e');
    const std::string after = Content(1 << 20, 'n');
    std::ofstream(path, std::ios::binary) << before;
    const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(CommitBatch({{path, after}}, {}));
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the commit did not wait for the lock";
    EXPECT_TRUE(ReadFile(path) == before);
    ASSERT_EQ(::flock(held, LOCK_UN), 0);
    int looks = 0;
    int torn = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && ::flock(held, LOCK_EX) == 0) {
        const std::string now = ReadFile(path);
        ::flock(held, LOCK_UN);
        ++looks;
        torn += now == before || now == after ? 0 : 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(held);
    EXPECT_EQ(ended, child);
    EXPECT_EQ(torn, 0) << looks << " looks";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(ReadFile(path) == after);
}

// Another program's lock on files written into is waited for 10 seconds in
// all over a commit, not for each: one released after 2 seconds, then one
// held for ever; or two held for ever, where the second's wait is what is
// left of the first's. Past that each locked file keeps its earlier content,
// its failure saying why, and the others go in place. The commit's child
// ends by an alarm where it would wait on. A file system without locks
// (ENOLCK) has its files written all the same.
TEST_F(WrittenIntoTest, AnotherProgramsLockIsWaitedForTenSecondsInAll) {
    // How long another program holds each output's lock: 0 not at all, -1 for ever.
    struct Case {
        const char* what;
        std::vector<int> seconds;
    };
    const Case cases[] = {
        {"one released after 2 seconds, then one held for ever", {2, -1, 0}},
        {"two held for ever", {-1, -1, 0}},
    };
    std::string held;
    for (const Case& c : cases) {
        std::vector<Output> outputs;
        std::vector<std::string> told;
        std::vector<int> locks;  // held for ever
        std::vector<int> every;  // of each output; -1 where none
        for (std::size_t i = 0; i < c.seconds.size(); ++i) {
            const int seconds = c.seconds[i];
            outputs.push_back({dir.Write("o" + std::to_string(i) + ".bin", earlier),
                               seconds != 0 ? longer : shorter});
            const int lock =
                seconds != 0 ? ::open(outputs.back().path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
            every.push_back(lock);
            if (seconds == 0) {
                continue;
            }
            ASSERT_EQ(::flock(lock, LOCK_EX), 0) << c.what;
            if (seconds < 0) {
                held = outputs.back().path;
                told.push_back(held + ": another process holds a lock on it");
                locks.push_back(lock);
            }
        }
        // Started once every lock is taken, so that none is left running.
        std::vector<std::thread> releases;
        for (std::size_t i = 0; i < c.seconds.size(); ++i) {
            if (c.seconds[i] > 0) {
                releases.emplace_back([fd = every[i], seconds = c.seconds[i]] {
                    std::this_thread::sleep_for(std::chrono::seconds(seconds));
                    ::close(fd);
                });
            }
        }
        const auto start = std::chrono::steady_clock::now();
        // The child's copies of the locks' descriptors would hold them too.
        const int status = RunInChild(
            [&] {
                ::alarm(30);
                for (const int lock : every) {
                    if (lock >= 0) ::close(lock);
                }
                // Flushes answered at once, so that a loaded disk's do not
                // count in the time (where the filter is refused they do).
                FailSyscalls({SYS_fsync, SYS_fdatasync}, 0);
                return true;
            },
            [&] { return CommitBatchTelling(outputs, told); });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (std::thread& release : releases) {
            release.join();
        }
        for (const int lock : locks) {
            ::close(lock);
        }
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_GE(seconds, 9.9) << c.what;
        // A wait of its own for each held file would take 20 seconds.
        EXPECT_LT(seconds, 15.0) << c.what;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            EXPECT_TRUE(ReadFile(outputs[i].path) ==
                        (c.seconds[i] < 0 ? earlier : outputs[i].content))
                << c.what << " " << i;
        }
    }

    const int unlocked = RunInChild([] { return FailSyscalls({SYS_flock}, ENOLCK); },
                                    [&] { return CommitBatch({{held, shorter}}, {}); });
    if (Refused(unlocked)) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(unlocked, 0);
    EXPECT_TRUE(ReadFile(held) == shorter);
}

// A failed flush of a file system's journal (for a failing disk), made
// through a new unnamed file of the directory or, where the file system
// makes none, through a file made and removed at once, keeps the work files
// from their places, the directory named, and stops the later writes into
// files of that file system: the file written into keeps its earlier
// content, failing for the same reason.
TEST_F(WrittenIntoTest, AFailedFlushOfAFileSystemStopsTheWritesIntoItsFiles) {
    if (!CanTrace()) {
        GTEST_SKIP() << kNoStrace;
    }
    const ScratchDir renamedDir;
    struct stat one = {};
    struct stat two = {};
    ASSERT_EQ(::stat(renamedDir.Path().c_str(), &one), 0);
    ASSERT_EQ(::stat(dir.Path().c_str(), &two), 0);
    if (one.st_dev != two.st_dev) {
        GTEST_SKIP() << "the scratch directories are on two file systems";
    }
    const std::string renamed = renamedDir.File("renamed.bin");
    const std::string into = dir.File("into.bin");
    const std::string shown = std::filesystem::canonical(renamedDir.Path()).string();
    for (const bool unnamed : {true, false}) {
        renamedDir.Write("renamed.bin", earlier);
        dir.Write("into.bin", earlier);
        // The commit's first fsync is the file system's flush.
        const TracedRun run = RunTraced(
            {"-e", "trace=fsync", "-e", "inject=fsync:error=EIO:when=1"},
            [unnamed] {
                return unnamed || FailSyscallWhenArgumentHas(SYS_openat, 2,
                                                             O_TMPFILE & ~O_DIRECTORY, EOPNOTSUPP);
            },
            [&] {
                return CommitBatch({{renamed, longer}, {into, shorter}},
                                   {{shown, EIO}, {into, EIO}});
            });
        if (Refused(ExitCode(run))) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(ExitCode(run), 0) << (unnamed ? "unnamed file" : "work file");
        EXPECT_TRUE(ReadFile(renamed) == earlier) << unnamed;
        EXPECT_TRUE(ReadFile(into) == earlier) << unnamed;
        EXPECT_EQ(WorkFiles(renamedDir.Path()), std::vector<std::string>{}) << unnamed;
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

namespace {

// Pages of the file at path that the page cache holds dirty or under
// write-out (cachestat, Linux 6.5: one number on every architecture); -1
// where the kernel cannot tell.
long long PagesNotOnDisk(const std::string& path) {
    struct Range {
        std::uint64_t offset;
        std::uint64_t length;  // 0: to the end
    } range = {0, 0};
    struct Pages {
        std::uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
    } pages = {};
    const long kCachestat = 451;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool told = fd >= 0 && ::syscall(kCachestat, fd, &range, &pages, 0) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return told ? static_cast<long long>(pages.dirty + pages.writeback) : -1;
}

}  // namespace

// The commit's wait for a work file starts its write-out too, not only waits
// for one begun: where the start at the close did nothing (answered, not
// made), a new output is all on the disk once in place, no page of it left
// dirty. (ext4 itself starts the write-out of a file renamed over another,
// so the output is a new one.)
TEST(KTZOutputBatchTest, TheCommitsWaitForAWorkFileStartsItsWriteOut) {
    ScratchDir dir;
    // Where nothing tells a file's dirty pages, or a write-out leaves them
    // (tmpfs), nothing shows.
    const std::string probe = dir.Write("probe.bin", Content(1 << 16, 'p'));
    const long long written = PagesNotOnDisk(probe);
    const int flushed = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = flushed >= 0 && ::fsync(flushed) == 0;
    if (flushed >= 0) {
        ::close(flushed);
    }
    if (written <= 0 || !synced || PagesNotOnDisk(probe) != 0) {
        GTEST_SKIP() << "no dirty pages of a file that a write-out clears are told here "
                        "(cachestat)";
    }
    const std::string path = dir.File("new.bin");
    const std::string content = Content(1 << 20, 'n');
    const int status = RunInChild(
        [] {
            return FailSyscallWhenArgument(SYS_sync_file_range, 3, SYNC_FILE_RANGE_WRITE, 0);
        },
        [&] { return CommitBatch({{path, content}}, {}); });
    if (Refused(status)) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(PagesNotOnDisk(path), 0);
    EXPECT_TRUE(ReadFile(path) == content);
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

// The ending signals' list of work files after some left it: five outputs
// open at once, the middle one failed at its close (its work file removed
// while newer and older ones are listed), the fourth's work file replaced
// by another program's file, then SIGTERM at the commit's flush, at its
// second rename (the oldest renamed) or at its third. The handler removes
// every work file still there and nothing else: the other program's file
// stays, each output holds its earlier content or its new.
TEST(KTZOutputBatchTest, AnEndingSignalRemovesTheWorkFilesLeftAndNothingElse) {
    if (!CanTrace()) {
        GTEST_SKIP() << kNoStrace;
    }
    struct Case {
        const char* calls;
        int when;
        int renamed;  // the oldest outputs renamed before the signal
    };
    const int kOutputs = 5;
    const int kFailed = 2;
    const int kReplaced = 3;
    for (const Case& c : {Case{"fsync", 1, 0}, Case{"/^rename", 2, 1}, Case{"/^rename", 3, 2}}) {
        const std::string what = std::string(c.calls) + " " + std::to_string(c.when);
        ScratchDir dir;
        std::vector<std::string> paths;
        for (int i = 0; i < kOutputs; ++i) {
            paths.push_back(dir.Write("o" + std::to_string(i) + ".bin", "earlier\n"));
        }
        const TracedRun run = RunTraced(
            {"-e", std::string("trace=") + c.calls, "-e",
             std::string("inject=") + c.calls + ":signal=SIGTERM:when=" + std::to_string(c.when)},
            [] {
                std::signal(SIGTERM, SIG_DFL);
                KTZWorkFile::InstallSignalHandlers();
                return true;
            },
            [&] {
                KTZOutputBatch batch;
                std::vector<std::unique_ptr<KTZOBinFile>> outs;
                std::vector<std::string> work;
                for (const std::string& path : paths) {
                    const std::vector<std::string> before = WorkFiles(dir.Path());
                    outs.emplace_back(new KTZOBinFile(path));
                    outs.back()->JoinBatch(batch);
                    if (!outs.back()->Open() || !outs.back()->Write("new\n", 4)) return 1;
                    for (const std::string& name : WorkFiles(dir.Path())) {
                        if (std::find(before.begin(), before.end(), name) == before.end()) {
                            work.push_back(dir.File(name));
                        }
                    }
                }
                // A seek before the start fails the middle output's stream.
                if (work.size() != paths.size() || outs[kFailed]->Seek(-10, std::ios_base::beg))
                    return 2;
                for (int i = 0; i < kOutputs; ++i) {
                    if (outs[i]->Close() != (i != kFailed)) return 3;
                }
                const std::string stranger = dir.Write("stranger", "stranger\n");
                if (::rename(stranger.c_str(), work[kReplaced].c_str()) != 0) return 4;
                batch.Commit();
                return 5;
            });
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM)
            << what << ": status " << run.status;
        const std::vector<std::string> left = WorkFiles(dir.Path());
        ASSERT_EQ(left.size(), 1u) << what;
        EXPECT_EQ(dir.Read(left[0]), "stranger\n") << what;
        EXPECT_EQ(Entries(dir.Path()).size(), paths.size() + 1) << what;
        for (int i = 0; i < kOutputs; ++i) {
            const std::string now = ReadFile(paths[i]);
            EXPECT_TRUE(now == "earlier\n" || (now == "new\n" && i != kFailed && i != kReplaced))
                << what << " " << paths[i];
            EXPECT_TRUE(i >= c.renamed || now == "new\n") << what << " " << paths[i];
        }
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
// file the link leads to keeps its content, the link stays, and the output
// fails, its file replaced since the run opened it.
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
        return failures.size() == 1 && failures[0].path == path &&
                       failures[0].kind == KTZOutputBatch::kNotWritten &&
                       failures[0].error == KTZFileError::Of(KTZFileError::kFileChanged)
                   ? 0
                   : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("elsewhere.bin"), "elsewhere\n");
    struct stat entry = {};
    ASSERT_EQ(::lstat(path.c_str(), &entry), 0);
    EXPECT_TRUE(S_ISLNK(entry.st_mode)) << std::oct << entry.st_mode;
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

// A file system that flushes no file (fsync gives EINVAL, as some special
// and network file systems answer) is no failure either: not at its flush
// through a new file, nor at a directory's, nor at the flush of a file
// written into (root's run, in an append-only directory). Every output is
// in place and the commit says nothing.
TEST(KTZOutputBatchTest, AFileSystemThatFlushesNoFileIsNoFailure) {
    ScratchDir dir;
    ScratchDir fixedDir;
    const ScopedInodeFlag appendOnly(fixedDir.Path().string(), FS_APPEND_FL);
    std::vector<const ScratchDir*> directories{&dir};
    if (::geteuid() == 0 && appendOnly.Set()) {
        directories.push_back(&fixedDir);
    }
    for (const ScratchDir* at : directories) {
        at->Write("a.bin", "earlier\n");
        const std::vector<Output> outputs{{at->File("a.bin"), "new a\n"},
                                          {at->File("b.bin"), "new b\n"}};
        const int status =
            RunInChild([] { return FailSyscalls({SYS_fsync, SYS_fdatasync}, EINVAL); },
                       [&] { return CommitBatch(outputs, {}); });
        if (Refused(status)) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(status, 0) << at->Path();
        EXPECT_EQ(at->Read("a.bin"), "new a\n") << at->Path();
        EXPECT_EQ(at->Read("b.bin"), "new b\n") << at->Path();
        EXPECT_EQ(Entries(at->Path()), (std::vector<std::string>{"a.bin", "b.bin"}));
    }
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

namespace {

// How a directory of outputs is made unreachable between their close and
// the commit.
enum class Unreached { kMovedAndReplaced, kMoved, kRemoved, kUnsearchable, kNoDescriptors, kHidden };

// A tmpfs at path (of options), in a mount namespace of the process's own;
// false when refused.
bool MountTmpfsAlone(const std::string& path, const char* options = nullptr) {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", path.c_str(), "tmpfs", 0, options) == 0;
}

// Names of the work files, of a failure's list of those left (" name" each).
std::vector<std::string> NamesLeft(const std::string& left) {
    std::vector<std::string> names;
    std::istringstream words(left);
    for (std::string name; words >> name;) {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A file system made read-only before the commit (remounted, as ext4 does
// on errors) keeps every output from its place, and the work files that
// cannot be removed are named on the failure's line, which is told once for
// the file system: nothing the run made is left unnamed.
TEST(KTZOutputBatchTest, WorkFilesThatCannotBeRemovedAreNamed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can mount";
    }
    const ScratchDir dir;
    const std::string mounted = std::filesystem::canonical(dir.Path()).string();
    const int status = RunInChild(
        [&] { return MountTmpfsAlone(mounted); },
        [&] {
            const std::string old = mounted + "/old.bin";
            std::ofstream(old) << "earlier\n";
            KTZOutputBatch batch;
            const std::vector<Output> outputs{{old, "new\n"}, {mounted + "/new.bin", "new\n"}};
            if (!WriteIntoBatch(batch, outputs)) return 1;
            if (::mount("none", mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
                return 2;
            }
            const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
            for (const KTZOutputBatch::Failure& failure : failures) {
                std::fprintf(stderr, "kind %d: %s\n", static_cast<int>(failure.kind),
                             failure.Text().c_str());
            }
            // Named once each.
            const std::vector<std::string> names =
                NamesLeft(failures.empty() ? "" : failures[0].filesLeft);
            return failures.size() == 2 && failures[0].kind == KTZOutputBatch::kNotFlushed &&
                           failures[1].kind == KTZOutputBatch::kNotFlushed &&
                           failures[0].Text().rfind(mounted + ": Read-only file system; its "
                                                              "temporary files left there: ",
                                                    0) == 0 &&
                           names.size() == 2 && names == WorkFiles(mounted) &&
                           failures[1].filesLeft.empty() && ReadFile(old) == "earlier\n"
                       ? 0
                       : 3;
        });
    if (Refused(status)) {
        GTEST_SKIP() << "no mount namespace here";
    }
    EXPECT_EQ(status, 0);
}

// A directory that cannot be opened again at the commit (moved, with or
// without another made at its path, removed, made unsearchable, no
// descriptor left) fails its outputs as not reached, each named by the
// directory's path and why; the first names the work files that could not
// be removed, which stay there, and those reachable again are removed at
// once. Its earlier files stay, nothing is made in a directory put at its
// path, the outputs of another directory go in place, and no descriptor is
// left open. Named absolutely, a directory is known by the kernel's path
// of it.
TEST(KTZOutputBatchTest, ADirectoryNotReachedAgainFailsItsOutputsAndNamesTheFilesLeft) {
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    struct Case {
        const char* what;
        Unreached how;
        KTZFileError error;
        const char* reason;
        bool left;   // its work files left there
        bool every;  // the other directory's outputs fail too
    };
    const char* const kMissing = "No such file or directory";
    const Case cases[] = {
        {"moved, another put there", Unreached::kMovedAndReplaced,
         KTZFileError::Of(KTZFileError::kDirectoryChanged), "moved or replaced during the run", true,
         false},
        {"moved", Unreached::kMoved, SystemError(ENOENT), kMissing, true, false},
        {"removed", Unreached::kRemoved, SystemError(ENOENT), kMissing, true, false},
        {"unsearchable", Unreached::kUnsearchable, SystemError(EACCES), "Permission denied", true,
         false},
        {"no descriptor left", Unreached::kNoDescriptors, SystemError(EMFILE),
         "Too many open files", true, true},
        {"hidden at its first open only", Unreached::kHidden, SystemError(ENOENT), kMissing, false,
         false},
    };
    for (const Case& c : cases) {
        // The sanitizers' checks of memory fail without descriptors of their own.
        if (c.how == Unreached::kNoDescriptors && kSanitizerDescriptors != 0) {
            continue;
        }
        ScratchDir base;
        const std::string root = std::filesystem::canonical(base.Path()).string();
        const std::string parent = root + "/parent";
        const std::string directory = parent + "/d";
        const std::string moved = parent + "/moved";
        const std::string other = root + "/e";
        for (const std::string& made : {parent, directory, other}) {
            ASSERT_EQ(::mkdir(made.c_str(), 0700), 0);
        }
        for (const std::string& made :
             {root, parent, directory, other, base.Write("parent/d/x0", "earlier x0\n"),
              base.Write("parent/d/x2", "earlier x2\n"), base.Write("e/y", "earlier y\n")}) {
            ASSERT_TRUE(GiveToOrdinaryUser(made));
        }
        const std::vector<Output> outputs{{directory + "/x0", "new x0\n"},
                                          {directory + "/x1", "new x1\n"},
                                          {directory + "/x2", "new x2\n"},
                                          {other + "/y", "new y\n"}};
        const int status = RunAsOrdinaryUser([&] {
            std::atomic<bool> committing(false);
            std::atomic<int> opens(0);
            // Hidden at the commit's first open of it, back at the next.
            if (c.how == Unreached::kHidden && !BeforeEachOpen([&](const char* path) {
                    if (committing && path == directory) {
                        const int open = ++opens;
                        if (open <= 2) {
                            const std::string hidden = parent + "/hidden";
                            ::rename((open == 1 ? directory : hidden).c_str(),
                                     (open == 1 ? hidden : directory).c_str());
                        }
                    }
                })) {
                return 100;
            }
            const int lowest = LowestFreeDescriptor();
            {
                KTZOutputBatch batch;
                if (!WriteIntoBatch(batch, outputs)) return 1;
                const std::vector<std::string> work = WorkFiles(directory);
                const std::vector<std::string> workThere = WorkFiles(other);
                bool changed = true;
                switch (c.how) {
                case Unreached::kMovedAndReplaced:
                    changed = ::rename(directory.c_str(), moved.c_str()) == 0 &&
                              ::mkdir(directory.c_str(), 0700) == 0;
                    break;
                case Unreached::kMoved:
                    changed = ::rename(directory.c_str(), moved.c_str()) == 0;
                    break;
                case Unreached::kRemoved:
                    changed = std::filesystem::remove_all(directory) == 6;
                    break;
                case Unreached::kUnsearchable:
                    changed = ::chmod(parent.c_str(), 0) == 0;
                    break;
                case Unreached::kNoDescriptors:
                    changed = LimitOpenFiles(0);
                    break;
                case Unreached::kHidden:
                    break;
                }
                if (work.size() != 3 || !changed) return 2;
                committing = true;
                const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
                const bool restored = ::chmod(parent.c_str(), 0700) == 0 && UnlimitOpenFiles();
                bool told = failures.size() == (c.every ? 4u : 3u);
                for (std::size_t i = 0; told && i < failures.size(); ++i) {
                    told = failures[i].kind == KTZOutputBatch::kNotReached &&
                           failures[i].error == c.error &&
                           failures[i].path == (i < 3 ? directory : other) &&
                           failures[i].Text().rfind(failures[i].path + ": " + c.reason, 0) == 0;
                }
                for (const KTZOutputBatch::Failure& failure : failures) {
                    if (!told) {
                        std::fprintf(stderr, "kind %d: %s\n", static_cast<int>(failure.kind),
                                     failure.Text().c_str());
                    }
                }
                if (!told || !restored) return 3;
                if (NamesLeft(failures[0].filesLeft) != (c.left ? work : std::vector<std::string>{}) ||
                    (c.left && failures[0].filesLeft[0] != ' ') ||
                    (c.every && NamesLeft(failures[3].filesLeft) != workThere)) {
                    std::fprintf(stderr, "left:%s\n", failures[0].filesLeft.c_str());
                    return 4;
                }
                // Those reachable again are gone at the commit.
                if (c.how == Unreached::kHidden && !WorkFiles(directory).empty()) return 5;
            }
            return LowestFreeDescriptor() == lowest ? 0 : 6;
        });
        if (Refused(status)) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(status, 0) << c.what;
        const bool wasMoved =
            c.how == Unreached::kMovedAndReplaced || c.how == Unreached::kMoved;
        const std::string now = wasMoved ? moved : directory;
        if (c.how != Unreached::kRemoved) {
            EXPECT_EQ(base.Read(now.substr(root.size() + 1) + "/x0"), "earlier x0\n") << c.what;
            EXPECT_EQ(base.Read(now.substr(root.size() + 1) + "/x2"), "earlier x2\n") << c.what;
            EXPECT_FALSE(std::filesystem::exists(now + "/x1")) << c.what;
            EXPECT_EQ(WorkFiles(now).size(), c.left ? 3u : 0u) << c.what;
        }
        if (c.how == Unreached::kMovedAndReplaced) {
            EXPECT_EQ(Entries(directory), std::vector<std::string>{}) << c.what;
        }
        EXPECT_EQ(base.Read("e/y"), c.every ? "earlier y\n" : "new y\n") << c.what;
        EXPECT_EQ(WorkFiles(other).size(), c.every ? 1u : 0u) << c.what;
    }
}

// A directory is opened again at the commit as a plain open of the output's
// path would find it then: one named relatively, from the working
// directory, which a move takes along (a new directory at its old path gets
// nothing); one named absolutely, by the kernel's path of it. Outputs
// through absolute and relative links, to files and through directories,
// land where a plain open would, also where no /proc tells the kernel's
// path (a chroot).
TEST(KTZOutputBatchTest, OutputsLandWhereAPlainOpenWouldOnceTheWorkingDirectoryMoved) {
    for (const bool proc : {true, false}) {
        ScratchDir base;
        const std::string outside = base.Path().string();
        // The root as the run sees it.
        const std::string root = proc ? outside : "";
        ASSERT_EQ(::mkdir(base.File("real").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(base.File("work").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(base.File("work/sub").c_str(), 0755), 0);
        base.Write("real/abs.bin", "earlier\n");
        base.Write("work/a.bin", "earlier\n");
        ASSERT_EQ(::symlink((root + "/real/abs.bin").c_str(), base.File("work/abs.lnk").c_str()), 0);
        ASSERT_EQ(::symlink("../real/rel.bin", base.File("work/rel.lnk").c_str()), 0);
        ASSERT_EQ(::symlink("real", base.File("dirlink").c_str()), 0);
        const std::vector<std::string> named{"a.bin",   "sub/b.bin", "abs.lnk",
                                             "rel.lnk", root + "/dirlink/through.bin",
                                             "../dirlink/up.bin"};
        const int status = RunInChild(
            [&] {
                if (proc) {
                    return ::chdir((outside + "/work").c_str()) == 0;
                }
                // Root in a user namespace of the process's own ids where not root.
                const std::string uid = std::to_string(::geteuid());
                const std::string gid = std::to_string(::getegid());
                return (::geteuid() == 0 ||
                        (::unshare(CLONE_NEWUSER) == 0 &&
                         WriteProcFile("/proc/self/setgroups", "deny") &&
                         WriteProcFile("/proc/self/uid_map", "0 " + uid + " 1") &&
                         WriteProcFile("/proc/self/gid_map", "0 " + gid + " 1"))) &&
                       ::chroot(outside.c_str()) == 0 && ::chdir("/work") == 0;
            },
            [&] {
                if ((::access("/proc/self/fd", F_OK) == 0) != proc) return 50;
                KTZOutputBatch batch;
                for (const std::string& path : named) {
                    if (!WriteIntoBatch(batch, path, path + "\n")) return 1;
                }
                if (::rename((root + "/work").c_str(), (root + "/moved").c_str()) != 0 ||
                    ::mkdir((root + "/work").c_str(), 0755) != 0)
                    return 2;
                const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
                for (const KTZOutputBatch::Failure& failure : failures) {
                    std::fprintf(stderr, "kind %d: %s\n", static_cast<int>(failure.kind),
                                 failure.Text().c_str());
                }
                return failures.empty() ? 0 : 3;
            });
        if (Refused(status)) {
            GTEST_SKIP() << "no chroot or user namespace here";
        }
        const std::string what = proc ? "with /proc" : "without /proc";
        EXPECT_EQ(status, 0) << what;
        EXPECT_EQ(base.Read("moved/a.bin"), "a.bin\n") << what;
        EXPECT_EQ(base.Read("moved/sub/b.bin"), "sub/b.bin\n") << what;
        EXPECT_EQ(base.Read("real/abs.bin"), "abs.lnk\n") << what;
        EXPECT_EQ(base.Read("real/rel.bin"), "rel.lnk\n") << what;
        EXPECT_EQ(base.Read("real/through.bin"), named[4] + "\n") << what;
        EXPECT_EQ(base.Read("real/up.bin"), named[5] + "\n") << what;
        EXPECT_TRUE(std::filesystem::is_symlink(base.File("moved/abs.lnk"))) << what;
        EXPECT_TRUE(std::filesystem::is_symlink(base.File("moved/rel.lnk"))) << what;
        EXPECT_EQ(Entries(base.File("work")), std::vector<std::string>{}) << what;
        for (const char* directory : {"real", "moved", "moved/sub"}) {
            EXPECT_EQ(WorkFiles(base.File(directory)), std::vector<std::string>{})
                << what << " " << directory;
        }
    }
}

// A file system's flush goes through the directory of its last output;
// where that directory cannot be reached again (moved away right before the
// flush opens it), each failed output of that file system names its own
// directory, and its work files left are listed under the directory that
// holds them. Outputs on another file system go in place.
TEST(KTZOutputBatchTest, AFlushThatCannotReachItsDirectoryNamesEachOutputsOwn) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can mount";
    }
    const ScratchDir base;
    const std::string root = std::filesystem::canonical(base.Path()).string();
    const std::string first = root + "/b";
    const std::string last = root + "/a";
    const std::string mounted = root + "/t";
    for (const std::string& made : {first, last, mounted}) {
        ASSERT_EQ(::mkdir(made.c_str(), 0700), 0);
    }
    const int status = RunInChild(
        [&] { return MountTmpfsAlone(mounted); },
        [&] {
            std::atomic<bool> committing(false);
            std::atomic<int> opens(0);
            // The commit opens the last directory at its seal, then at the flush.
            if (!BeforeEachOpen([&](const char* path) {
                    if (committing && path == last && ++opens == 2) {
                        ::rename(last.c_str(), (last + "-moved").c_str());
                    }
                })) {
                return 100;
            }
            KTZOutputBatch batch;
            const std::vector<Output> outputs{
                {first + "/z", "z\n"}, {last + "/x", "x\n"}, {mounted + "/y", "y\n"}};
            if (!WriteIntoBatch(batch, outputs)) return 1;
            const std::vector<std::string> left = WorkFiles(last);
            committing = true;
            const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
            for (const KTZOutputBatch::Failure& failure : failures) {
                std::fprintf(stderr, "kind %d: %s\n", static_cast<int>(failure.kind),
                             failure.Text().c_str());
            }
            const bool told = failures.size() == 2 &&
                              failures[0].kind == KTZOutputBatch::kNotReached &&
                              failures[1].kind == KTZOutputBatch::kNotReached &&
                              failures[0].path == first && failures[0].filesLeft.empty() &&
                              failures[1].path == last && NamesLeft(failures[1].filesLeft) == left;
            if (!told) return 2;
            if (ReadFile(mounted + "/y") != "y\n") return 3;
            return WorkFiles(first).empty() && left.size() == 1 ? 0 : 4;
        });
    if (Refused(status)) {
        GTEST_SKIP() << "no mount namespace or system call filter here";
    }
    EXPECT_EQ(status, 0);
}

// A file system with no inode to spare once the work files are made (a
// tmpfs of few inodes, as many free as outputs) is flushed through a
// descriptor already on it, never through a file of its own: its outputs,
// new or replacing, go in place; in a directory its user may write but not
// read (which opens as a path only), through the last work file opened
// again. Where that flush fails, the outputs keep their earlier files.
TEST(KTZOutputBatchTest, AFileSystemShortOfInodesTakesWhatFits) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can mount";
    }
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    struct Case {
        const char* what;
        bool replacing;
        bool writeOnly;  // by the ordinary user
        bool flushFails;
    };
    for (const Case& c :
         {Case{"replacing", true, false, false}, Case{"new", false, false, false},
          Case{"replacing, write-only", true, true, false},
          Case{"replacing, its flush failing", true, false, true}}) {
        const ScratchDir dir;
        const std::string mounted = std::filesystem::canonical(dir.Path()).string();
        const std::string outputs = mounted + "/out";
        const int status = RunInChild(
            [&] {
                if (!MountTmpfsAlone(mounted, "nr_inodes=64") || ::mkdir(outputs.c_str(), 0700)) {
                    return false;
                }
                return !c.writeOnly ||
                       (::chown(outputs.c_str(), kNobody, kNogroup) == 0 &&
                        ::chmod(outputs.c_str(), 0300) == 0 &&
                        BecomeUserKeepingRoot(kNobody, kNogroup));
            },
            [&] {
                std::vector<Output> written;
                for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
                    written.push_back({outputs + "/" + name, std::string("new ") + name});
                    if (c.replacing) std::ofstream(written.back().path) << "earlier\n";
                }
                if (!c.replacing) written.resize(1);
                // What is left beyond the outputs' work files is taken.
                for (int filler = 0;; ++filler) {
                    struct statvfs system;
                    if (::statvfs(mounted.c_str(), &system) != 0) return 1;
                    if (system.f_ffree <= written.size()) break;
                    std::ofstream(outputs + "/filler" + std::to_string(filler)) << "x";
                }
                std::vector<Expected> failed;
                if (c.flushFails) {
                    if (!FailSyscalls({SYS_fsync, SYS_fdatasync}, EIO)) return 100;
                    failed.assign(written.size(), Expected(outputs, EIO));
                }
                const int committed = CommitBatch(written, failed);
                if (committed != 0) return 10 + committed;
                for (const Output& output : written) {
                    if (ReadFile(output.path) != (c.flushFails ? "earlier\n" : output.content)) {
                        return 3;
                    }
                }
                if (c.writeOnly && ::seteuid(0) != 0) return 4;
                return WorkFiles(outputs).empty() ? 0 : 5;
            });
        if (Refused(status)) {
            GTEST_SKIP() << "no mount namespace here";
        }
        EXPECT_EQ(status, 0) << c.what;
    }
}

// A directory whose status cannot be read at the commit (fstat fails, as on
// a failing disk) is told by that reason, not as one moved or replaced; its
// outputs keep their earlier files.
TEST(KTZOutputBatchTest, ADirectoryWhoseStatusCannotBeReadIsToldByItsReason) {
    ScratchDir dir;
    const std::string path = dir.Write("out.bin", "earlier\n");
    const std::string canonical = std::filesystem::canonical(dir.Path()).string();
    const int status = RunInChild([] { return true; }, [&] {
        KTZOutputBatch batch;
        if (!WriteIntoBatch(batch, path, "new\n")) return 1;
        if (!FailSyscalls({SYS_fstat}, EIO) ||
            !FailSyscallWhenArgumentHas(SYS_newfstatat, 3, AT_EMPTY_PATH, EIO)) {
            return 100;
        }
        const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
        const bool told = failures.size() == 1 && failures[0].kind == KTZOutputBatch::kNotReached &&
                          failures[0].Text().rfind(canonical + ": Input/output error", 0) == 0;
        for (const KTZOutputBatch::Failure& failure : failures) {
            if (!told) std::fprintf(stderr, "%s\n", failure.Text().c_str());
        }
        return told ? 0 : 2;
    });
    if (Refused(status)) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("out.bin"), "earlier\n");
}

// A directory made unreachable after its outputs were renamed into it and
// before its flush (moved away, or moved and another made at its path): its
// outputs are in place, in the directory moved, and the commit tells that
// directory not flushed, by its path and why; the other directory's outputs
// are in place and flushed.
TEST(KTZOutputBatchTest, ADirectoryUnreachableAtItsFlushIsNamedAndItsOutputsStayInPlace) {
    struct Case {
        const char* what;
        bool replaced;  // another directory made at its path
        const char* reason;
    };
    const Case cases[] = {
        {"moved", false, "No such file or directory"},
        {"moved, another put there", true, "moved or replaced during the run"},
    };
    for (const Case& c : cases) {
        const ScratchDir base;
        const std::string root = std::filesystem::canonical(base.Path()).string();
        const std::string first = root + "/a";
        const std::string second = root + "/b";
        const std::string moved = root + "/moved";
        for (const std::string& made : {first, second}) {
            ASSERT_EQ(::mkdir(made.c_str(), 0755), 0);
        }
        base.Write("a/x", "earlier x\n");
        const int status = RunInChild([] { return true; }, [&] {
            std::atomic<bool> committing(false);
            std::atomic<bool> changed(false);
            // Its first open once its output is renamed in is the flush's.
            if (!BeforeEachOpen([&](const char* path) {
                    if (committing && path == first && ReadFile(first + "/x") == "new x\n" &&
                        !changed.exchange(true)) {
                        ::rename(first.c_str(), moved.c_str());
                        if (c.replaced) {
                            ::mkdir(first.c_str(), 0755);
                        }
                    }
                })) {
                return 100;
            }
            KTZOutputBatch batch;
            const std::vector<Output> outputs{{first + "/x", "new x\n"}, {second + "/y", "new y\n"}};
            if (!WriteIntoBatch(batch, outputs)) return 1;
            committing = true;
            const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
            for (const KTZOutputBatch::Failure& failure : failures) {
                std::fprintf(stderr, "kind %d: %s\n", static_cast<int>(failure.kind),
                             failure.Text().c_str());
            }
            if (!changed) return 2;
            return failures.size() == 1 && failures[0].kind == KTZOutputBatch::kDirectory &&
                           failures[0].Text() == first + ": " + c.reason
                       ? 0
                       : 3;
        });
        if (Refused(status)) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(Entries(moved), std::vector<std::string>{"x"}) << c.what;
        EXPECT_EQ(ReadFile(moved + "/x"), "new x\n") << c.what;
        EXPECT_EQ(Entries(second), std::vector<std::string>{"y"}) << c.what;
        EXPECT_EQ(ReadFile(second + "/y"), "new y\n") << c.what;
        EXPECT_EQ(std::filesystem::exists(first), c.replaced) << c.what;
        if (c.replaced) {
            EXPECT_EQ(Entries(first), std::vector<std::string>{}) << c.what;
        }
    }
}

// An output that failed at its seal keeps its own reason when its file
// system's flush fails after it: the flush's failure is told for the
// others.
TEST(KTZOutputBatchTest, AnOutputFailedBeforeAFailedFlushKeepsItsOwnReason) {
    ScratchDir dir;
    const std::string first = dir.Write("a.bin", "earlier\n");
    const std::string second = dir.Write("b.bin", "earlier\n");
    const std::string canonical = std::filesystem::canonical(dir.Path()).string();
    const int status = RunInChild([] { return true; }, [&] {
        KTZOutputBatch batch;
        if (!WriteIntoBatch(batch, first, "new\n")) return 1;
        const std::vector<std::string> work = WorkFiles(dir.Path());
        if (work.size() != 1 || ::unlink(dir.File(work[0]).c_str()) != 0) return 2;
        if (!WriteIntoBatch(batch, second, "new\n")) return 3;
        if (!FailSyscalls({SYS_fsync, SYS_fdatasync}, EIO)) return 100;
        const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
        const bool told =
            failures.size() == 2 && failures[0].kind == KTZOutputBatch::kNotWritten &&
            failures[0].Text() ==
                first + ": its temporary file changed before it was put in place" &&
            failures[1].kind == KTZOutputBatch::kNotFlushed &&
            failures[1].Text() == canonical + ": Input/output error";
        for (const KTZOutputBatch::Failure& failure : failures) {
            if (!told) std::fprintf(stderr, "%s\n", failure.Text().c_str());
        }
        return told ? 0 : 4;
    });
    if (Refused(status)) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(first), "earlier\n");
    EXPECT_EQ(ReadFile(second), "earlier\n");
}

// A work file that cannot be looked at when it is to be removed (statx of
// its name fails, as on a failing disk) may still be the run's own: it is
// left and named, never counted as removed.
TEST(KTZOutputBatchTest, AWorkFileThatCannotBeLookedAtIsLeftNamed) {
    ScratchDir dir;
    const std::string path = dir.Write("out.bin", "earlier\n");
    const std::string canonical = std::filesystem::canonical(dir.Path()).string();
    const int status = RunInChild([] { return FailRenames(EPERM); }, [&] {
        KTZOutputBatch batch;
        if (!WriteIntoBatch(batch, path, "new\n")) return 1;
        const std::vector<std::string> work = WorkFiles(dir.Path());
        if (work.size() != 1) return 2;
        if (!FailSyscallWhenArgumentHas(SYS_statx, 2, AT_SYMLINK_NOFOLLOW, EIO)) return 100;
        const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
        const bool told = failures.size() == 1 &&
                          failures[0].Text() == path + ": Operation not permitted; its temporary " +
                                                    "files left there: " + canonical + "/" +
                                                    work[0];
        for (const KTZOutputBatch::Failure& failure : failures) {
            if (!told) std::fprintf(stderr, "%s\n", failure.Text().c_str());
        }
        return told && WorkFiles(dir.Path()) == work ? 0 : 3;
    });
    if (Refused(status)) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(path), "earlier\n");
}
