#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "KTZIBinFile.h"
#include "KTZIStrFile.h"
#include "KTZOBinFile.h"
#include "KTZOStrFile.h"
#include "support/FileSizeLimit.h"
#include "support/OrdinaryUser.h"
#include "support/ScratchDir.h"

using ktz::ktzlib::KTZIBinFile;
using ktz::ktzlib::KTZIStrFile;
using ktz::ktzlib::KTZOBinFile;
using ktz::ktzlib::KTZOStrFile;

namespace {

// Names of the entries of a directory, sorted.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::uint32_t Permissions(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

TEST(KTZFileTest, ReadLineKeepsCarriageReturnAndLastLineWithoutNewline) {
    struct Case {
        const char* content;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a b\r\n\nlast", {"a b\r", "", "last"}},
        {"one\ntwo\n", {"one", "two"}},
        {"", {}},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        KTZIStrFile file(dir.Write("lines.txt", c.content));
        ASSERT_TRUE(file.Open());
        std::string line;
        for (const std::string& expected : c.lines) {
            ASSERT_TRUE(file.ReadLine(line)) << c.content;
            EXPECT_EQ(line, expected);
        }
        EXPECT_FALSE(file.ReadLine(line)) << c.content;
        EXPECT_TRUE(file.Close());
    }
}

TEST(KTZFileTest, SecondOpenFailsAndKeepsPosition) {
    ScratchDir dir;
    KTZIStrFile file(dir.Write("two.txt", "first\nsecond\n"));
    ASSERT_TRUE(file.Open());
    std::string line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_FALSE(file.Open());
    EXPECT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "second");
    // Reopening after a close starts afresh, with the end-of-file state gone.
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_TRUE(file.Close());
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "first");
}

TEST(KTZFileTest, ClosedOrMissingFileRefusesEverything) {
    ScratchDir dir;
    const std::string missing = dir.File("missing.bin");
    KTZIStrFile text(missing);
    KTZIBinFile bin(missing);
    EXPECT_FALSE(text.Open());
    EXPECT_FALSE(text.IsOpen());
    EXPECT_FALSE(bin.Open());
    std::string line;
    char buffer[4];
    EXPECT_FALSE(text.ReadLine(line));
    EXPECT_FALSE(bin.Read(buffer, sizeof buffer));
    EXPECT_FALSE(text.Close());
    EXPECT_FALSE(text.Seek(0, std::ios_base::beg));

    KTZOStrFile outText(dir.File("never.txt"));
    KTZOBinFile outBin(dir.File("never.bin"));
    EXPECT_FALSE(outText.Write("x"));
    EXPECT_FALSE(outBin.Write("x", 1));
    EXPECT_FALSE(outBin.Seek(0, std::ios_base::beg));
    EXPECT_FALSE(outText.Exists());
    EXPECT_FALSE(outBin.Exists());
}

TEST(KTZFileTest, BinaryRoundTripSeekAndShortRead) {
    ScratchDir dir;
    const std::string path = dir.File("records.bin");
    std::string bytes(37, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    {
        KTZOBinFile out(path);
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        EXPECT_EQ(out.Tell(), std::streampos(37));
        EXPECT_TRUE(out.Close());
    }
    KTZIBinFile in(path);
    ASSERT_TRUE(in.Open());
    char record[27];
    ASSERT_TRUE(in.Seek(-2, std::ios_base::end));
    ASSERT_TRUE(in.Read(record, 2));
    EXPECT_EQ(record[0], 35);
    EXPECT_EQ(record[1], 36);
    ASSERT_TRUE(in.Seek(0, std::ios_base::beg));
    ASSERT_TRUE(in.Read(record, 27));
    EXPECT_EQ(std::string(record, 27), bytes.substr(0, 27));
    EXPECT_EQ(in.Tell(), std::streampos(27));
    EXPECT_FALSE(in.Read(record, 27));  // only 10 bytes were left
}

TEST(KTZFileTest, TextWriteTruncatesAndAppendExtends) {
    ScratchDir dir;
    const std::string path = dir.Write("report.txt", "old content that is long\n");
    KTZOStrFile out(path);
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(out.Write("line\r\n"));
    out.Close();
    EXPECT_EQ(dir.Read("report.txt"), "line\r\n");

    KTZOStrFile more(path, true);
    ASSERT_TRUE(more.Open());
    ASSERT_TRUE(more.Write("tail"));
    more.Close();
    KTZOBinFile moreBin(path, true);
    ASSERT_TRUE(moreBin.Open());
    ASSERT_TRUE(moreBin.Write("!", 1));
    moreBin.Close();
    EXPECT_EQ(dir.Read("report.txt"), "line\r\ntail!");
}

// A file written whole goes to a hidden work file beside it, which replaces
// the path when closed; until then, and when never closed, the earlier file
// stays.
TEST(KTZFileTest, WholeOutputReplacesThePathOnlyWhenClosed) {
    ScratchDir dir;
    const std::string path = dir.Write("out.txt", "earlier\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    {
        KTZOStrFile out(path);
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.Write("new\n"));
        EXPECT_EQ(dir.Read("out.txt"), "earlier\n");
        const std::vector<std::string> open = Entries(dir.Path());
        ASSERT_EQ(open.size(), 2u);
        EXPECT_EQ(open[0].substr(0, 9), ".quorvel-");
        EXPECT_EQ(open[0].size(), 15u);
        EXPECT_TRUE(out.Close());
        EXPECT_TRUE(out.KeptOwnerAndMode());
    }
    EXPECT_EQ(dir.Read("out.txt"), "new\n");
    EXPECT_EQ(Permissions(path), 0640u);
    {
        KTZOStrFile unfinished(path);
        ASSERT_TRUE(unfinished.Open());
        ASSERT_TRUE(unfinished.Write("lost\n"));
    }
    EXPECT_EQ(dir.Read("out.txt"), "new\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.txt"});

    // A new file gets the permissions a plain open would give it.
    const mode_t savedMask = ::umask(022);
    KTZOBinFile fresh(dir.File("fresh.bin"));
    ASSERT_TRUE(fresh.Open());
    EXPECT_TRUE(fresh.Close());
    ::umask(savedMask);
    EXPECT_EQ(Permissions(dir.File("fresh.bin")), 0644u);
}

// An output path that is a symbolic link (or a chain of them) names the file
// that is replaced; every link stays as it was. A link of /proc, such as
// /dev/fd/N leads to, names an open descriptor, whose file is written in
// place.
TEST(KTZFileTest, LinksAreFollowedAndStayAsTheyWere) {
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.File("store").c_str(), 0755), 0);
    const std::string held = dir.Write("held.bin", "earlier descriptor file\n");
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::string fdName = std::to_string(fd);
    struct Case {
        std::string link;
        std::string to;
        std::string written;  // the file that must hold the new content
    };
    const Case cases[] = {
        {"events.bin", "store/events-2024.bin", "store/events-2024.bin"},
        {"chain.bin", "events.bin", "store/events-2024.bin"},
        {"store/up.bin", "../store/./events-2024.bin", "store/events-2024.bin"},
        {"absolute.bin", dir.File("store/abs.bin"), "store/abs.bin"},
        {"dangling.bin", "store/new.bin", "store/new.bin"},
        {"fd.bin", "/dev/fd/" + fdName, "held.bin"},
        {"proc.bin", "/proc/self/fd/" + fdName, "held.bin"},
    };
    dir.Write("store/events-2024.bin", "earlier store\n");
    dir.Write("store/abs.bin", "earlier absolute\n");
    for (const Case& c : cases) {
        ASSERT_EQ(::symlink(c.to.c_str(), dir.File(c.link).c_str()), 0) << c.link;
    }
    for (const Case& c : cases) {
        const std::string content = "new through " + c.link + "\n";
        KTZOBinFile out(dir.File(c.link));
        ASSERT_TRUE(out.Open()) << c.link;
        ASSERT_TRUE(out.Write(content.data(), static_cast<std::uint32_t>(content.size())));
        EXPECT_TRUE(out.Close()) << c.link;
        EXPECT_EQ(dir.Read(c.written), content) << c.link;
    }
    ::close(fd);
    for (const Case& c : cases) {
        char target[4096];
        const ssize_t length = ::readlink(dir.File(c.link).c_str(), target, sizeof target);
        EXPECT_EQ(length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "", c.to)
            << c.link;
    }
    EXPECT_EQ(Entries(dir.Path()),
              (std::vector<std::string>{"absolute.bin", "chain.bin", "dangling.bin", "events.bin",
                                        "fd.bin", "held.bin", "proc.bin", "store"}));
    EXPECT_EQ(Entries(dir.File("store")),
              (std::vector<std::string>{"abs.bin", "events-2024.bin", "new.bin", "up.bin"}));
}

// Under a umask without owner write, an ordinary user's new file is written
// all the same and gets the mode a plain open gives it; a replaced file of
// its own keeps its mode, a read-only one included.
TEST(KTZFileTest, UmaskWithoutOwnerWriteStillWritesAsAnOrdinaryUser) {
    ScratchDir dir;
    ASSERT_TRUE(GiveToOrdinaryUser(dir.Path().string()));
    const int status = RunAsOrdinaryUser([&dir] {
        ::umask(0277);
        const std::string readOnly = dir.Write("read-only.bin", "earlier\n");
        if (::chmod(readOnly.c_str(), 0444) != 0) return 1;
        for (const char* name : {"new.bin", "read-only.bin"}) {
            KTZOBinFile out(dir.File(name));
            if (!out.Open()) return 2;
            if (!out.Write("new\n", 4) || !out.Close()) return 3;
            if (dir.Read(name) != "new\n") return 4;
        }
        if (Permissions(dir.File("new.bin")) != 0400) return 5;
        if (Permissions(readOnly) != 0444) return 6;
        return Entries(dir.Path()).size() == 2 ? 0 : 7;
    });
    EXPECT_EQ(status, 0);
}

// A replaced file keeps its owner, group and mode, the set-user-ID,
// set-group-ID and sticky bits included; where the process may not give
// them (an ordinary user replacing a file of root's), the file says so.
TEST(KTZFileTest, ReplacedFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make files of other users to replace";
    }
    struct Case {
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };
    const Case cases[] = {
        {kNobody, kNogroup, 0640}, {0, 0, 04755}, {0, kNogroup, 02775},
        {kNobody, 0, 01777},       {0, 0, 06711},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Write("kept.bin", "earlier\n");
        ASSERT_EQ(::chown(path.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        KTZOBinFile out(path);
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.Write("new\n", 4));
        EXPECT_TRUE(out.Close());
        EXPECT_TRUE(out.KeptOwnerAndMode());
        struct stat status;
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, c.uid) << std::oct << c.mode;
        EXPECT_EQ(status.st_gid, c.gid) << std::oct << c.mode;
        EXPECT_EQ(status.st_mode & 07777, c.mode) << std::oct << c.mode;
        EXPECT_EQ(dir.Read("kept.bin"), "new\n");
    }

    // A file of root's in the ordinary user's directory: replaced, but the
    // owner cannot be given, and without it no special bit is set.
    ASSERT_TRUE(GiveToOrdinaryUser(dir.Path().string()));
    const std::string roots = dir.Write("roots.bin", "earlier\n");
    ASSERT_EQ(::chmod(roots.c_str(), 04666), 0);
    const int status = RunAsOrdinaryUser([&] {
        KTZOBinFile out(roots);
        if (!out.Open() || !out.Write("new\n", 4) || !out.Close()) return 1;
        if (out.KeptOwnerAndMode()) return 2;
        return Permissions(roots) == 0666 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("roots.bin"), "new\n");
}

// Any valid final name works: a base name of 255 bytes, a path of 4095.
TEST(KTZFileTest, LongestValidNamesAreWritten) {
    ScratchDir dir;
    // Directories of about 200 bytes until "/" and a base name of 255 bytes
    // make the longest path.
    const std::size_t kDeep = 4095 - 256;
    std::string deep = dir.Path().string();
    while (deep.size() < kDeep) {
        const std::size_t left = kDeep - deep.size() - 1;
        deep += "/" + std::string(left <= 200 ? left : left == 201 ? 199 : 200, 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0) << deep.size();
    }
    ASSERT_EQ(deep.size(), kDeep);
    const std::string base(255, 'b');
    for (const std::string& path : {dir.File(base), deep + "/" + base, deep + "/c"}) {
        for (int pass = 0; pass < 2; ++pass) {  // new, then replaced
            KTZOStrFile out(path);
            ASSERT_TRUE(out.Open()) << path.size();
            ASSERT_TRUE(out.Write("new\n"));
            EXPECT_TRUE(out.Close()) << path.size();
            KTZIStrFile in(path);
            std::string line;
            ASSERT_TRUE(in.Open() && in.ReadLine(line));
            EXPECT_EQ(line, "new");
        }
    }
}

// Output is buffered: a device that takes no data, or a file-size limit,
// fails only at the flush of the close when little is written, and the
// close reports it; a failed output leaves the earlier file as it was.
TEST(KTZFileTest, CloseReportsAFailedFinalFlushAndKeepsTheEarlierFile) {
    ASSERT_EQ(access("/dev/full", W_OK), 0);
    KTZOBinFile full("/dev/full");
    ASSERT_TRUE(full.Open());
    ASSERT_TRUE(full.Write("0123456789", 10));
    EXPECT_FALSE(full.Close());
    KTZOBinFile null("/dev/null");
    ASSERT_TRUE(null.Open());
    ASSERT_TRUE(null.Write("0123456789", 10));
    EXPECT_TRUE(null.Close());

    ScratchDir dir;
    const std::string path = dir.Write("limited.bin", "earlier content\n");
    const std::string kilobyte(1000, 'k');
    {
        const ScopedFileSizeLimit limit(100);
        KTZOBinFile small(path);
        ASSERT_TRUE(small.Open());
        ASSERT_TRUE(small.Write(kilobyte.data(), 200));
        EXPECT_FALSE(small.Close());

        KTZOStrFile large(path);
        ASSERT_TRUE(large.Open());
        bool written = true;
        for (int i = 0; i < 100 && written; ++i) {
            written = large.Write(kilobyte);
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(large.Close());

        // One write larger than the stream's chunk goes straight to the file
        // and fails there, leaving nothing for the final flush, which then
        // succeeds: the close must still fail.
        const std::string single(2000, 's');
        KTZOStrFile once(path);
        ASSERT_TRUE(once.Open());
        EXPECT_FALSE(once.Write(single));
        EXPECT_FALSE(once.Close());
    }
    EXPECT_EQ(dir.Read("limited.bin"), "earlier content\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"limited.bin"});
}

// A signal that ends the process while an output is open removes its work
// file: the earlier file stays and nothing else is left. SIGXFSZ comes from
// a file-size limit; the others are sent to a child holding the file open.
TEST(KTZFileTest, EndingSignalsRemoveTheWorkFile) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) {
        ScratchDir dir;
        const std::string path = dir.Write("out.bin", "earlier\n");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const rlimit noCore = {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (signal == SIGXFSZ) {
                rlimit size;
                ::getrlimit(RLIMIT_FSIZE, &size);
                size.rlim_cur = 100;
                ::setrlimit(RLIMIT_FSIZE, &size);
            }
            // Beyond the stream's buffer, so that it reaches the file now.
            const std::string block(10000, 'x');
            KTZOBinFile out(path);
            if (!out.Open()) {
                ::_exit(1);
            }
            out.Write(block.data(), static_cast<std::uint32_t>(block.size()));
            if (::write(ready[1], "r", 1) != 1) {
                ::_exit(2);
            }
            ::alarm(10);  // never outlive a parent that failed
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char byte = 0;
        const ssize_t told = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        if (signal != SIGXFSZ) {
            EXPECT_EQ(told, 1) << signal;
            EXPECT_EQ(Entries(dir.Path()).size(), 2u) << signal;
            ::kill(pid, signal);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
        EXPECT_EQ(dir.Read("out.bin"), "earlier\n") << signal;
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.bin"}) << signal;
    }
}

TEST(KTZFileTest, SameFileByPathOrByDeviceAndInode) {
    ScratchDir dir;
    const std::string a = dir.Write("a", "1");
    const std::string b = dir.Write("b", "1");
    ASSERT_EQ(::link(a.c_str(), dir.File("hard").c_str()), 0);
    ASSERT_EQ(::symlink("a", dir.File("soft").c_str()), 0);
    KTZIStrFile file(a);
    EXPECT_TRUE(file.IsSameFile(a));
    EXPECT_TRUE(file.IsSameFile(dir.Path().string() + "/./a"));
    EXPECT_TRUE(file.IsSameFile(dir.File("hard")));
    EXPECT_TRUE(file.IsSameFile(dir.File("soft")));
    EXPECT_FALSE(file.IsSameFile(b));
    EXPECT_FALSE(file.IsSameFile(dir.File("missing")));
    KTZOBinFile missing(dir.File("missing"));
    EXPECT_TRUE(missing.IsSameFile(dir.File("missing")));
    EXPECT_FALSE(missing.IsSameFile(a));
}

TEST(KTZFileTest, StatusQueries) {
    ScratchDir dir;
    KTZIStrFile missing(dir.File("absent"));
    std::int64_t size = 77;
    std::uint32_t mode = 5;
    EXPECT_FALSE(missing.GetSize(size));
    EXPECT_EQ(size, 77);
    EXPECT_FALSE(missing.GetMode(mode));
    EXPECT_EQ(mode, 5u);

    KTZIStrFile empty(dir.Write("empty", ""));
    ASSERT_TRUE(empty.GetSize(size));
    EXPECT_EQ(size, 0);
    KTZIStrFile some(dir.Write("some", "12345"));
    ASSERT_TRUE(some.GetSize(size));
    EXPECT_EQ(size, 5);
    ASSERT_TRUE(some.GetMode(mode));
    EXPECT_TRUE(S_ISREG(mode));

    KTZIStrFile directory(dir.Path().string());
    EXPECT_TRUE(directory.Exists());
    ASSERT_TRUE(directory.GetMode(mode));
    EXPECT_TRUE(S_ISDIR(mode));
    // A directory would read as an empty file; it is refused instead.
    EXPECT_FALSE(directory.Open());
    EXPECT_FALSE(directory.IsOpen());

    struct stat expected;
    ASSERT_EQ(::stat(some.GetName().c_str(), &expected), 0);
    std::uint64_t ino = 0, nlink = 0;
    std::int64_t mtime = 0, blkSize = 0;
    std::uint32_t uid = 0;
    ASSERT_TRUE(some.GetIno(ino) && some.GetNLink(nlink) && some.GetMTime(mtime) &&
                some.GetBlkSize(blkSize) && some.GetUid(uid));
    EXPECT_EQ(ino, expected.st_ino);
    EXPECT_EQ(nlink, 1u);
    EXPECT_EQ(mtime, expected.st_mtime);
    EXPECT_EQ(blkSize, expected.st_blksize);
    EXPECT_EQ(uid, expected.st_uid);
}

}  // namespace
