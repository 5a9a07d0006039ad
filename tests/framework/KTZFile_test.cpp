#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "KTZIBinFile.h"
#include "KTZIStrFile.h"
#include "KTZOBinFile.h"
#include "KTZOStrFile.h"
#include "KTZWorkFile.h"
#include "support/DeviceNode.h"
#include "support/FileSizeLimit.h"
#include "support/OutputChecks.h"
#include "support/OrdinaryUser.h"
#include "support/ScratchDir.h"
#include "support/SyscallFault.h"

using ktz::ktzlib::KTZFile;
using ktz::ktzlib::KTZIBinFile;
using ktz::ktzlib::KTZIStrFile;
using ktz::ktzlib::KTZOBinFile;
using ktz::ktzlib::KTZOStrFile;
using ktz::ktzlib::KTZWorkFile;

namespace {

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

    // A new file appears only at the close, with the permissions a plain
    // open would give it; its work file is its owner's alone until then.
    const mode_t savedMask = ::umask(022);
    KTZOBinFile fresh(dir.File("fresh.bin"));
    ASSERT_TRUE(fresh.Open());
    ASSERT_TRUE(fresh.Write("secret\n", 7));
    EXPECT_FALSE(std::filesystem::exists(dir.File("fresh.bin")));
    const std::vector<std::string> writing = Entries(dir.Path());
    ASSERT_EQ(writing.size(), 2u);
    EXPECT_EQ(Permissions(dir.File(writing[0])), 0600u);
    EXPECT_TRUE(fresh.Close());
    ::umask(savedMask);
    EXPECT_EQ(Permissions(dir.File("fresh.bin")), 0644u);
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"fresh.bin", "out.txt"}));
}

// An output path that is a symbolic link (or a chain of them) names the file
// that is replaced, and only at the close; every link stays as it was.
TEST(KTZFileTest, LinksAreFollowedAndStayAsTheyWere) {
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.File("store").c_str(), 0755), 0);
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
    };
    dir.Write("store/events-2024.bin", "earlier store\n");
    dir.Write("store/abs.bin", "earlier absolute\n");
    for (const Case& c : cases) {
        ASSERT_EQ(::symlink(c.to.c_str(), dir.File(c.link).c_str()), 0) << c.link;
    }
    for (const Case& c : cases) {
        const bool existed = std::filesystem::exists(dir.File(c.written));
        const std::string earlier = dir.Read(c.written);
        const std::string content = "new through " + c.link + "\n";
        KTZOBinFile out(dir.File(c.link));
        ASSERT_TRUE(out.Open()) << c.link;
        ASSERT_TRUE(out.Write(content.data(), static_cast<std::uint32_t>(content.size())));
        EXPECT_EQ(std::filesystem::exists(dir.File(c.written)), existed) << c.link;
        EXPECT_EQ(dir.Read(c.written), earlier) << c.link;
        EXPECT_TRUE(out.Close()) << c.link;
        EXPECT_EQ(dir.Read(c.written), content) << c.link;
    }
    for (const Case& c : cases) {
        char target[4096];
        const ssize_t length = ::readlink(dir.File(c.link).c_str(), target, sizeof target);
        EXPECT_EQ(length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "", c.to)
            << c.link;
    }
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"absolute.bin", "chain.bin",
                                                             "dangling.bin", "events.bin",
                                                             "store"}));
    EXPECT_EQ(Entries(dir.File("store")),
              (std::vector<std::string>{"abs.bin", "events-2024.bin", "new.bin", "up.bin"}));
}

// A link is followed from the directory it lives in, so a target that would
// make the joined path longer than the system allows still names the file,
// which is replaced at the close like any other, never truncated at the open.
TEST(KTZFileTest, LinkBeyondThePathLimitIsReplacedAtTheClose) {
    ScratchDir dir;
    std::string deep = dir.Path().string();
    while (deep.size() < 3900) {
        deep += "/" + std::string(200, 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    }
    const std::string file = deep + "/f.bin";
    std::ofstream(file) << "earlier\n";
    std::string target;
    while (target.size() < 400) {
        target += "./";
    }
    target += "f.bin";
    ASSERT_EQ(::symlink(target.c_str(), (deep + "/l").c_str()), 0);
    KTZOStrFile out(deep + "/l");
    ASSERT_TRUE(out.Open()) << out.FailureText();
    ASSERT_TRUE(out.Write("new\n"));
    KTZIStrFile before(file);
    std::string line;
    ASSERT_TRUE(before.Open() && before.ReadLine(line));
    EXPECT_EQ(line, "earlier");
    ASSERT_TRUE(out.Close());
    KTZIStrFile after(file);
    ASSERT_TRUE(after.Open() && after.ReadLine(line));
    EXPECT_EQ(line, "new");
    EXPECT_TRUE(std::filesystem::is_symlink(deep + "/l"));
}

// An entry that is a regular file when looked at and a symbolic link by its
// open (another program swapped them in between) is resolved again: the
// output goes through the link, as a plain open would write it, and the link
// stays. The swap is made as the open of the entry begins, once.
TEST(KTZFileTest, EntrySwappedForALinkBeforeItsOpenIsWrittenThroughIt) {
    ScratchDir dir;
    const std::string path = dir.Write("out.bin", "earlier\n");
    dir.Write("store.bin", "earlier store\n");
    const std::string link = dir.File("swap.link");
    ASSERT_EQ(::symlink("store.bin", link.c_str()), 0);
    const int status = RunInChild(
        [&] {
            return BeforeEachOpen([&, swapped = false](const char* name) mutable {
                if (!swapped && std::strcmp(name, "out.bin") == 0) {
                    swapped = ::rename(link.c_str(), path.c_str()) == 0;
                }
            });
        },
        [&] {
            KTZOBinFile out(path);
            if (!out.Open() || !out.Write("new\n", 4)) return 1;
            return out.Close() ? 0 : 2;
        });
    if (status == 100) {  // RunInChild's sign that the filter was refused
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("store.bin"), "new\n");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"out.bin", "store.bin"}));
}

// A path naming one of the process's own descriptors (as /dev/fd/N,
// /proc/self/fd/N or a link to them lead to) is written through that
// descriptor, at its position and with its flags: a file opened for
// appending keeps what it held, one opened plainly keeps what was written
// before. A descriptor that is closed or not open for writing is refused.
TEST(KTZFileTest, DescriptorPathsAreWrittenThroughTheDescriptor) {
    ScratchDir dir;
    const std::string log = dir.Write("run.log", "earlier lines\n");
    const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(appending, 0);
    // The folder of descriptors reached through a link, as /dev/fd is.
    ASSERT_EQ(::symlink("/proc/self/fd", dir.File("fd").c_str()), 0);
    const std::string fd = std::to_string(appending);
    ASSERT_EQ(::symlink(dir.File("fd/" + fd).c_str(), dir.File("report.txt").c_str()), 0);
    struct stat before;
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    std::string expected = "earlier lines\n";
    for (const std::string& path :
         {dir.File("fd/" + fd), "/proc/self/fd/" + fd, dir.File("report.txt")}) {
        KTZOStrFile out(path);
        ASSERT_TRUE(out.Open()) << path;
        ASSERT_TRUE(out.Write("through " + path + "\n"));
        EXPECT_TRUE(out.Close()) << path;
        expected += "through " + path + "\n";
        EXPECT_EQ(dir.Read("run.log"), expected) << path;
    }
    ::close(appending);
    struct stat after;
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("report.txt")));

    // A redirect without append: what was written first stays.
    const int plain = ::open(dir.File("p").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(plain, 0);
    ASSERT_EQ(::write(plain, "banner\n", 7), 7);
    ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(plain)).c_str(),
                        dir.File("plain.out").c_str()),
              0);
    KTZOBinFile events(dir.File("plain.out"));
    ASSERT_TRUE(events.Open());
    ASSERT_TRUE(events.Write("events", 6));
    EXPECT_TRUE(events.Close());
    ::close(plain);
    EXPECT_EQ(dir.Read("p"), "banner\nevents");

    const int readOnly = ::open(log.c_str(), O_RDONLY);
    ASSERT_GE(readOnly, 0);
    const int closed = ::dup(readOnly);
    ASSERT_EQ(::close(closed), 0);
    for (int refused : {readOnly, closed}) {
        const std::string path = dir.File("fd" + std::to_string(refused));
        ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(refused)).c_str(), path.c_str()), 0);
        KTZOBinFile out(path);
        EXPECT_FALSE(out.CanCreate()) << path;
        EXPECT_FALSE(out.Open()) << path;
        EXPECT_EQ(out.FailureText(), path + ": Bad file descriptor");
    }
    ::close(readOnly);
    EXPECT_EQ(dir.Read("run.log"), expected);
}

// An input that cannot be opened tells why, for its reader's error line:
// the open's reason, or for a file that must be regular, its stat's or
// "not a regular file" (a pipe without a writer is not waited for).
TEST(KTZFileTest, InputsThatCannotBeOpenedTellTheReason) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
        bool plainOpenTried;  // false where a plain open would block
    } cases[] = {
        {dir.File("missing.txt"), "No such file or directory", true},
        {dir.File("missing/x.txt"), "No such file or directory", true},
        {dir.Write("file", "") + "/x.txt", "Not a directory", true},
        {dir.Path().string(), "Is a directory", true},
        {dir.File("fifo"), "not a regular file", false},
    };
    for (const auto& c : cases) {
        KTZIStrFile regular(c.path);
        EXPECT_FALSE(regular.OpenRegularFile()) << c.path;
        EXPECT_FALSE(regular.IsOpen()) << c.path;
        EXPECT_EQ(regular.FailureText(), c.path + ": " + c.reason);
        if (c.plainOpenTried) {
            KTZIBinFile plain(c.path);
            EXPECT_FALSE(plain.Open()) << c.path;
            EXPECT_EQ(plain.FailureText(), c.path + ": " + c.reason);
        }
    }
    KTZIStrFile regular(dir.Write("lines.txt", "line\n"));
    EXPECT_TRUE(regular.OpenRegularFile()) << regular.FailureText();

    // What root may read, the ordinary user may not: the file's mode, and a
    // directory on its path that it may not search. Run as that user, the
    // test would own both, and so read them.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root has files that the ordinary user may not read";
    }
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    const std::string unreadable = dir.Write("unreadable.txt", "secret\n");
    ASSERT_EQ(::chmod(unreadable.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.File("closed").c_str(), 0700), 0);
    const std::string hidden = dir.Write("closed/hidden.txt", "secret\n");
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    EXPECT_EQ(RunAsOrdinaryUser([&] {
                  KTZIStrFile plain(unreadable);
                  KTZIStrFile regular(unreadable);
                  KTZIStrFile beyond(hidden);
                  const std::string denied = ": Permission denied";
                  if (plain.Open() || plain.FailureText() != unreadable + denied) return 1;
                  if (regular.OpenRegularFile() || regular.FailureText() != unreadable + denied)
                      return 2;
                  if (beyond.OpenRegularFile() || beyond.FailureText() != hidden + denied) return 3;
                  return 0;
              }),
              0);

    QUORVEL_MAKE_DEVICE_OR_SKIP(dir.File("zero"), kZeroDevice);
    KTZIBinFile device(dir.File("zero"));
    EXPECT_FALSE(device.OpenRegularFile());
    EXPECT_EQ(device.FailureText(), dir.File("zero") + ": not a regular file");
    EXPECT_TRUE(device.Open());
}

// An output replaces a file only where a plain open for writing would write
// it, and a new one gets what a plain open gives a new file. As an ordinary
// user under a umask without owner write, or without owner read: a new file
// is written all the same, whole, and ends 0400, or 0200; a read-only file
// of its own, or a file of root's in its own directory, is refused and stays
// as it was. Root's open writes a read-only file, which then keeps its mode.
TEST(KTZFileTest, PermissionsAreThoseOfAPlainOpen) {
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    ScratchDir dir;
    ASSERT_TRUE(GiveToOrdinaryUser(dir.Path().string()));
    const std::string roots = dir.Write("roots.bin", "earlier root\n");
    const bool asRoot = ::geteuid() == 0;
    const int status = RunAsOrdinaryUser([&dir, asRoot] {
        const struct {
            mode_t mask;
            const char* name;
            mode_t mode;
        } fresh[] = {{0277, "new.bin", 0400}, {0477, "write-only.bin", 0200}};
        for (const auto& f : fresh) {
            ::umask(f.mask);
            const std::string path = dir.File(f.name);
            KTZOBinFile out(path);
            if (!out.Open() || !out.Write("new\n", 4) || !out.Close()) return 1;
            // Made readable to its owner to read it back.
            if (Permissions(path) != f.mode || ::chmod(path.c_str(), f.mode | 0400) != 0 ||
                dir.Read(f.name) != "new\n")
                return 2;
        }
        const std::string readOnly = dir.Write("read-only.bin", "earlier\n");
        if (::chmod(readOnly.c_str(), 0444) != 0) return 3;
        for (const std::string& path : {readOnly, asRoot ? dir.File("roots.bin") : readOnly}) {
            KTZOBinFile out(path);
            if (out.CanCreate() || out.Open()) return 4;
            if (out.FailureText() != path + ": Permission denied") return 5;
        }
        return dir.Read("read-only.bin") == "earlier\n" ? 0 : 6;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("roots.bin"), "earlier root\n");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"new.bin", "read-only.bin",
                                                             "roots.bin", "write-only.bin"}));
    if (asRoot) {
        KTZOBinFile out(dir.File("read-only.bin"));
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.Write("root's\n", 7));
        EXPECT_TRUE(out.Close());
        EXPECT_EQ(dir.Read("read-only.bin"), "root's\n");
        EXPECT_EQ(Permissions(dir.File("read-only.bin")), 0444u);
    }
}

// Under a directory's default access control list a new output gets what a
// plain open gives (here 0660 where the umask alone would give 0644), and its
// work file is its owner's alone while it is written.
TEST(KTZFileTest, NewFileUnderADefaultAccessControlListGetsWhatAPlainOpenGets) {
    ScratchDir dir;
    const std::string acl = AccessControlList(
        {{kAclUser, 6, kAclNoId}, {kAclGroup, 6, kAclNoId}, {kAclOther, 0, kAclNoId}});
    if (::setxattr(dir.Path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) !=
        0) {
        GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
    }
    const mode_t savedMask = ::umask(022);
    const int plain = ::open(dir.File("plain.bin").c_str(), O_WRONLY | O_CREAT, 0666);
    ASSERT_GE(plain, 0);
    ::close(plain);
    KTZOBinFile out(dir.File("new.bin"));
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(out.Write("new\n", 4));
    std::string work;
    for (const std::string& name : Entries(dir.Path())) {
        if (name.rfind(".quorvel-", 0) == 0) work = name;
    }
    EXPECT_EQ(Permissions(dir.File(work)), 0600u);
    EXPECT_TRUE(out.Close());
    ::umask(savedMask);
    EXPECT_EQ(Permissions(dir.File("plain.bin")), 0660u);
    EXPECT_EQ(Permissions(dir.File("new.bin")), 0660u);
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"new.bin", "plain.bin"}));
}

// A replaced file keeps its owner, group and mode, the set-user-ID,
// set-group-ID and sticky bits included, the mode set after the last write
// (which would clear them). Where the process may not give the owner, the
// group is still kept by a member of it; where neither may be kept, the
// group's permissions and the special bits are cleared rather than granted
// to the process's own, and the file says so. So it does where the kernel
// answers a chown without making it (a filter's 0, as some file systems of
// fixed owners do): the file is told by the owner it has, not by the answer.
TEST(KTZFileTest, ReplacedFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make files of other users to replace";
    }
    QUORVEL_SKIP_WITHOUT_IDS({kNobody, 1234, 4321}, {kNogroup, 5000});
    struct Case {
        uid_t runUid;  // 0: as root
        gid_t runGid;
        std::vector<gid_t> runGroups;
        Ownership before;
        Ownership after;
        bool kept;
        bool chownIgnored = false;  // every chown answered 0 and not made
    };
    const Case cases[] = {
        {0, 0, {}, {kNobody, kNogroup, 0640}, {kNobody, kNogroup, 0640}, true},
        {0, 0, {}, {0, 0, 04755}, {0, 0, 04755}, true},
        {0, 0, {}, {0, kNogroup, 02775}, {0, kNogroup, 02775}, true},
        {0, 0, {}, {kNobody, 0, 01777}, {kNobody, 0, 01777}, true},
        {0, 0, {}, {0, 0, 06711}, {0, 0, 06711}, true},
        // The ordinary user's own set-user-ID file.
        {kNobody, kNogroup, {}, {kNobody, kNogroup, 04755}, {kNobody, kNogroup, 04755}, true},
        // Root's file: neither owner nor group can be given.
        {kNobody, kNogroup, {}, {0, 0, 04666}, {kNobody, kNogroup, 0606}, false},
        // Another user's file in a group the user is a member of.
        {1234, 1234, {5000}, {4321, 5000, 0660}, {1234, 5000, 0660}, false},
        // A chown answered but not made: the file stays the run's, its
        // special bits and the group's permissions not handed to it.
        {0, 0, {}, {kNobody, kNogroup, 0604}, {0, 0, 0604}, false, true},
        {0, 0, {}, {kNobody, kNogroup, 06775}, {0, 0, 0705}, false, true},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        ASSERT_EQ(::chown(dir.Path().c_str(), c.runUid, c.runGid), 0);
        const std::string path = dir.Write("kept.bin", "earlier\n");
        ASSERT_EQ(::chown(path.c_str(), c.before.uid, c.before.gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.before.mode), 0);
        const auto replace = [&] { return Replace(path, c.kept); };
        const int status =
            c.chownIgnored
                ? RunInChild([] { return FailSyscalls({SYS_fchown, SYS_fchownat}, 0); }, replace)
            : c.runUid == 0 ? replace()
                            : RunAsUser(c.runUid, c.runGid, c.runGroups, replace);
        if (c.chownIgnored && status == 100) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(status, 0) << Describe(c.before);
        EXPECT_EQ(Describe(OwnershipOf(path)), Describe(c.after)) << Describe(c.before);
        EXPECT_EQ(dir.Read("kept.bin"), "new\n");
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"kept.bin"});
    }
}

// Root without the capability to keep a set-group-ID bit of a group it is
// not in: the kernel drops the bit without an error, and the file says so.
TEST(KTZFileTest, SetGroupIdBitDroppedSilentlyIsReported) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file a group it is not in";
    }
    QUORVEL_SKIP_WITHOUT_IDS({}, {kNogroup});
    ScratchDir dir;
    const std::string path = dir.Write("kept.bin", "earlier\n");
    ASSERT_EQ(::chown(path.c_str(), 0, kNogroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 02755), 0);
    const int status = RunInChild(
        [] {
            __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2] = {};
            if (::syscall(SYS_capget, &header, data) != 0) return false;
            data[CAP_FSETID / 32].effective &= ~(1u << (CAP_FSETID % 32));
            return ::setgroups(0, nullptr) == 0 && ::syscall(SYS_capset, &header, data) == 0;
        },
        [&] { return Replace(path, false); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Describe(OwnershipOf(path)), Describe({0, kNogroup, 0755}));
}

// Extended attributes of a replaced file, its access control list among
// them, go to the new file; one the process cannot read is named.
TEST(KTZFileTest, ReplacedFileKeepsItsExtendedAttributes) {
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    ScratchDir dir;
    const std::string path = dir.Write("kept.bin", "earlier\n");
    // A named entry for nobody, and a mask.
    const std::string acl =
        AccessControlList({{kAclUser, 6, kAclNoId}, {kAclNamedUser, 4, kNobody},
                           {kAclGroup, 4, kAclNoId}, {kAclMask, 4, kAclNoId},
                           {kAclOther, 0, kAclNoId}});
    if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        ::setxattr(path.c_str(), "user.origin", "survey", 6, 0) != 0) {
        GTEST_SKIP() << "no extended attributes here: " << std::strerror(errno);
    }
    ASSERT_EQ(Replace(path, true), 0);
    char value[256];
    const ssize_t aclSize = ::getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
    EXPECT_EQ(std::string(value, aclSize > 0 ? static_cast<std::size_t>(aclSize) : 0), acl);
    const ssize_t size = ::getxattr(path.c_str(), "user.origin", value, sizeof value);
    EXPECT_EQ(std::string(value, size > 0 ? static_cast<std::size_t>(size) : 0), "survey");
    EXPECT_EQ(Permissions(path), 0640u);

    // The ordinary user's own file that it may write but not read: its
    // attribute cannot be read, so not kept.
    if (::geteuid() == 0) {
        ASSERT_EQ(::removexattr(path.c_str(), "system.posix_acl_access"), 0);
        ASSERT_EQ(::chown(dir.Path().c_str(), kNobody, kNogroup), 0);
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNogroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0222), 0);
        EXPECT_EQ(RunAsOrdinaryUser([&] { return Replace(path, false); }), 0);
        EXPECT_EQ(Permissions(path), 0222u);
    }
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

        // One write larger than the stream's buffer fails at its own flush,
        // leaving nothing for the final flush, which then succeeds: the close
        // must still fail.
        const std::string single(20000, 's');
        KTZOStrFile once(path);
        ASSERT_TRUE(once.Open());
        EXPECT_FALSE(once.Write(single));
        EXPECT_FALSE(once.Close());
    }
    EXPECT_EQ(dir.Read("limited.bin"), "earlier content\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"limited.bin"});

    // Devices made here, which a failed output must leave devices.
    const std::string fullPath = dir.File("full");
    const std::string nullPath = dir.File("null");
    QUORVEL_MAKE_DEVICE_OR_SKIP(fullPath, kFullDevice);
    QUORVEL_MAKE_DEVICE_OR_SKIP(nullPath, kNullDevice);
    KTZOBinFile full(fullPath);
    ASSERT_TRUE(full.Open());
    ASSERT_TRUE(full.Write("0123456789", 10));
    EXPECT_FALSE(full.Close());
    // Beyond the stream's buffer the device refuses the writes themselves.
    const std::string large(100000, 'l');
    KTZOBinFile fullLarge(fullPath);
    ASSERT_TRUE(fullLarge.Open());
    fullLarge.Write(large.data(), static_cast<std::uint32_t>(large.size()));
    EXPECT_FALSE(fullLarge.Close());
    EXPECT_EQ(fullLarge.FailureText(), fullPath + ": No space left on device");
    KTZOBinFile null(nullPath);
    ASSERT_TRUE(null.Open());
    ASSERT_TRUE(null.Write("0123456789", 10));
    EXPECT_TRUE(null.Close());
    struct stat status;
    for (const std::string& node : {fullPath, nullPath}) {
        ASSERT_EQ(::lstat(node.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << node;
    }
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"full", "limited.bin", "null"}));
}

// Every signal whose default action ends the process removes the work file
// of the output open at the time, also after many earlier outputs: the
// earlier file stays and nothing else is left. SIGXFSZ comes from a
// file-size limit; the others are sent to a child holding the file open,
// which first gives each signal its default action (a test run under nohup
// or in the background starts with some ignored) and then, as the program
// at start-up, the handler.
TEST(KTZFileTest, EndingSignalsRemoveTheWorkFile) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                       SIGXCPU, SIGVTALRM, SIGPROF, SIGRTMIN, SIGRTMAX, SIGXFSZ}) {
        ScratchDir dir;
        const std::string path = dir.Write("out.bin", "earlier\n");
        bool ready = false;
        const pid_t pid = StartWaitingChild(
            [&](const std::function<void()>& waitToBeEnded) {
                std::signal(signal, SIG_DFL);
                // As the program does at start-up.
                KTZWorkFile::InstallSignalHandlers();
                const rlimit noCore = {0, 0};
                ::setrlimit(RLIMIT_CORE, &noCore);
                for (int i = 0; i < 20; ++i) {
                    KTZOBinFile earlier(dir.File("earlier-" + std::to_string(i)));
                    if (!earlier.Open() || !earlier.Close()) {
                        return;
                    }
                }
                if (signal == SIGXFSZ) {
                    rlimit size;
                    ::getrlimit(RLIMIT_FSIZE, &size);
                    size.rlim_cur = 100;
                    ::setrlimit(RLIMIT_FSIZE, &size);
                }
                // Beyond the stream's buffer, so that it reaches the file now.
                const std::string block(10000, 'x');
                KTZOBinFile out(path);
                if (out.Open()) {
                    out.Write(block.data(), static_cast<std::uint32_t>(block.size()));
                    waitToBeEnded();
                }
            },
            ready);
        ASSERT_GT(pid, 0);
        if (signal != SIGXFSZ) {
            EXPECT_TRUE(ready) << signal;
            EXPECT_EQ(Entries(dir.Path()).size(), 22u) << signal;
            ::kill(pid, signal);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
        EXPECT_EQ(dir.Read("out.bin"), "earlier\n") << signal;
        const std::vector<std::string> left = Entries(dir.Path());
        EXPECT_EQ(std::count_if(left.begin(), left.end(),
                                [](const std::string& name) { return name[0] == '.'; }),
                  0)
            << signal;
        EXPECT_EQ(left.size(), 21u) << signal;
    }
}

// A path that cannot be resolved or created is refused with the system's
// reason, by CanCreate as by Open, and nothing is created anywhere.
TEST(KTZFileTest, PathsThatCannotBeWrittenAreRefusedWithTheirReason) {
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("loop.b", dir.File("loop.a").c_str()), 0);
    ASSERT_EQ(::symlink("loop.a", dir.File("loop.b").c_str()), 0);
    dir.Write("file", "earlier\n");
    const int closed = ::dup(0);
    ASSERT_EQ(::close(closed), 0);
    ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(closed)).c_str(),
                        dir.File("closed.fd").c_str()),
              0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {"", "No such file or directory"},
        {dir.File("missing/out.bin"), "No such file or directory"},
        {dir.File("sub"), "Is a directory"},
        {dir.File("sub/"), "Is a directory"},
        // Named as directories, as a plain open that may create refuses them.
        {dir.File("file/"), "Is a directory"},
        {dir.File("new/"), "Is a directory"},
        {dir.File("missing/new/"), "No such file or directory"},
        {dir.File(std::string(256, 'n')), "File name too long"},
        {dir.File("loop.a"), "Too many levels of symbolic links"},
        {dir.File("closed.fd"), "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        KTZOBinFile out(c.path);
        EXPECT_FALSE(out.CanCreate()) << c.path;
        EXPECT_EQ(out.FailureText(), c.path + ": " + c.reason);
        EXPECT_FALSE(out.Open()) << c.path;
        EXPECT_EQ(out.FailureText(), c.path + ": " + c.reason);
    }
    EXPECT_EQ(Entries(dir.Path()),
              (std::vector<std::string>{"closed.fd", "file", "loop.a", "loop.b", "sub"}));
    EXPECT_TRUE(Entries(dir.File("sub")).empty());
    EXPECT_EQ(dir.Read("file"), "earlier\n");

    // A directory the user may not write, where no work file can be made
    // beside a new file nor beside the user's own; one it may: checked,
    // nothing made.
    ASSERT_TRUE(GiveToOrdinaryUser(dir.Path().string()));
    const std::string own = dir.Write("own.bin", "earlier\n");
    ASSERT_TRUE(GiveToOrdinaryUser(own));
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    const int status = RunAsOrdinaryUser([&dir, &own] {
        for (const std::string& path : {dir.File("new.bin"), own}) {
            KTZOBinFile out(path);
            if (out.CanCreate()) return 1;
            if (out.FailureText() != path + ": Permission denied") return 2;
            if (out.Open()) return 3;
            if (out.FailureText() != path + ": Permission denied") return 4;
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("own.bin"), "earlier\n");
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    dir.Write("sub/old.bin", "earlier\n");
    for (const char* name : {"sub/new.bin", "sub/old.bin"}) {
        KTZOBinFile out(dir.File(name));
        EXPECT_TRUE(out.CanCreate()) << name;
    }
    EXPECT_EQ(Entries(dir.File("sub")), std::vector<std::string>{"old.bin"});
    EXPECT_EQ(dir.Read("sub/old.bin"), "earlier\n");
}

// In a sticky, world-writable directory (such as /tmp) a link or a file
// that another user planted there is neither followed nor replaced, whatever
// the machine's own protections: a link to a file only root may read, or a
// file the planter can read, would take root's output. Entries of the
// directory's owner or the process's own user are written as anywhere.
TEST(KTZFileTest, SharedStickyDirectoryRefusesEntriesOfOtherUsers) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can plant another user's files to test";
    }
    QUORVEL_SKIP_WITHOUT_IDS({kNobody}, {kNogroup});
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("shared").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir.File("shared").c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(dir.File("secret").c_str(), 0700), 0);
    const std::string key = dir.Write("secret/key", "root only\n");
    ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
    ASSERT_EQ(RunAsOrdinaryUser([&] {
                  if (::symlink(key.c_str(), dir.File("shared/ev.bin").c_str()) != 0) return 1;
                  const int planted =
                      ::open(dir.File("shared/planted.bin").c_str(), O_WRONLY | O_CREAT, 0666);
                  if (planted < 0 || ::write(planted, "planted\n", 8) != 8) return 2;
                  ::close(planted);
                  return 0;
              }),
              0);
    for (const char* name : {"shared/ev.bin", "shared/planted.bin"}) {
        KTZOBinFile out(dir.File(name));
        EXPECT_FALSE(out.CanCreate()) << name;
        EXPECT_FALSE(out.Open()) << name;
        EXPECT_EQ(out.FailureText(), dir.File(name) + ": Permission denied");
    }
    EXPECT_EQ(dir.Read("secret/key"), "root only\n");
    EXPECT_EQ(dir.Read("shared/planted.bin"), "planted\n");
    // The planter writes its own file; root writes through its own link.
    EXPECT_EQ(RunAsOrdinaryUser([&] { return Replace(dir.File("shared/planted.bin"), true); }), 0);
    ASSERT_EQ(::symlink(key.c_str(), dir.File("shared/own.bin").c_str()), 0);
    EXPECT_EQ(Replace(dir.File("shared/own.bin"), true), 0);
    EXPECT_EQ(dir.Read("secret/key"), "new\n");

    // A file of the directory's owner that the user may write: the sticky
    // directory lets only its owner rename over it, so it is written into,
    // as a plain open writes it.
    const std::string roots = dir.Write("shared/roots.bin", "earlier\n");
    ASSERT_EQ(::chmod(roots.c_str(), 0666), 0);
    EXPECT_EQ(RunAsOrdinaryUser([&] { return Replace(roots, true); }), 0);
    EXPECT_EQ(dir.Read("shared/roots.bin"), "new\n");
    EXPECT_EQ(OwnershipOf(roots).uid, 0u);
    EXPECT_EQ(Entries(dir.File("shared")),
              (std::vector<std::string>{"ev.bin", "own.bin", "planted.bin", "roots.bin"}));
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


// One status query of a file, its output taken from and given back to out
// (so that an output left untouched shows), and the stat field it answers.
template <class T, bool (KTZFile::*Get)(T&) const>
bool Query(const KTZFile& file, std::int64_t& out) {
    T value = static_cast<T>(out);
    const bool got = (file.*Get)(value);
    out = static_cast<std::int64_t>(value);
    return got;
}

// Each query answers its own field of the path's stat, links followed, a
// time in whole seconds (never rounded up); where stat fails (a missing
// path, one through a file, a dangling link) each returns false and leaves
// its output as it was. Owner, group, access and change times differ from
// each other, so that a query answering another's field shows; /dev/null
// has a device number.
TEST(KTZFileTest, EachStatusQueryAnswersItsOwnStatField) {
    using Status = struct stat;
    const struct {
        const char* name;
        bool (*query)(const KTZFile&, std::int64_t&);
        std::int64_t (*field)(const Status&);
    } queries[] = {
        {"GetDev", Query<std::uint64_t, &KTZFile::GetDev>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_dev); }},
        {"GetIno", Query<std::uint64_t, &KTZFile::GetIno>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_ino); }},
        {"GetMode", Query<std::uint32_t, &KTZFile::GetMode>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_mode); }},
        {"GetNLink", Query<std::uint64_t, &KTZFile::GetNLink>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_nlink); }},
        {"GetUid", Query<std::uint32_t, &KTZFile::GetUid>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_uid); }},
        {"GetGid", Query<std::uint32_t, &KTZFile::GetGid>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_gid); }},
        {"GetRDev", Query<std::uint64_t, &KTZFile::GetRDev>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_rdev); }},
        {"GetSize", Query<std::int64_t, &KTZFile::GetSize>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_size); }},
        {"GetATime", Query<std::int64_t, &KTZFile::GetATime>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_atim.tv_sec); }},
        {"GetMTime", Query<std::int64_t, &KTZFile::GetMTime>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_mtim.tv_sec); }},
        {"GetCTime", Query<std::int64_t, &KTZFile::GetCTime>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_ctim.tv_sec); }},
        {"GetBlkSize", Query<std::int64_t, &KTZFile::GetBlkSize>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_blksize); }},
        {"GetBlocks", Query<std::int64_t, &KTZFile::GetBlocks>,
         [](const Status& s) { return static_cast<std::int64_t>(s.st_blocks); }},
    };
    ScratchDir dir;
    const std::string path = dir.Write("status", std::string(5000, 's'));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(::link(path.c_str(), dir.File("hard").c_str()), 0);
    ASSERT_EQ(::symlink("status", dir.File("link").c_str()), 0);
    ASSERT_EQ(::symlink("gone", dir.File("dangling").c_str()), 0);
    const uid_t kOwner = 12345;
    const gid_t kGroup = 23456;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), kOwner, kGroup), 0);
    }
    // Nanoseconds that round up, or half way, to the next second.
    const timespec times[2] = {{1000000007, 999999999}, {1200000013, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    Status made;
    ASSERT_EQ(::stat(path.c_str(), &made), 0);
    ASSERT_EQ(made.st_atim.tv_sec, times[0].tv_sec);
    ASSERT_EQ(made.st_mtim.tv_sec, times[1].tv_sec);
    ASSERT_EQ(made.st_nlink, 2u);
    if (root) {
        ASSERT_EQ(made.st_uid, kOwner);
        ASSERT_EQ(made.st_gid, kGroup);
    }

    const std::int64_t kUntouched = 0x5a5a5a5a;
    for (const std::string& name : {path, dir.File("link"), std::string("/dev/null")}) {
        Status expected;
        ASSERT_EQ(::stat(name.c_str(), &expected), 0) << name;
        const KTZIStrFile file(name);
        for (const auto& q : queries) {
            std::int64_t value = kUntouched;
            EXPECT_TRUE(q.query(file, value)) << q.name << " " << name;
            EXPECT_EQ(value, q.field(expected)) << q.name << " " << name;
        }
    }
    for (const std::string& name : {dir.File("absent"), dir.File("status/under"),
                                    dir.File("dangling")}) {
        const KTZIStrFile file(name);
        for (const auto& q : queries) {
            std::int64_t value = kUntouched;
            EXPECT_FALSE(q.query(file, value)) << q.name << " " << name;
            EXPECT_EQ(value, kUntouched) << q.name << " " << name;
        }
    }
}

}  // namespace

// One file object opened again and again starts afresh each time: a failure
// tells its own reason, not an earlier one; a failed open has no place; a
// device's output closes, so that it can be opened again.
TEST(KTZFileTest, AFileOpenedAgainStartsAfresh) {
    ScratchDir dir;
    const std::string path = dir.File("out.bin");
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    KTZOBinFile out(path);
    ktz::ktzlib::KTZFilePlace place;
    EXPECT_FALSE(out.Open());
    EXPECT_EQ(out.FailureText(), path + ": Is a directory");

    ASSERT_EQ(::rmdir(path.c_str()), 0);
    ASSERT_TRUE(out.Open());
    ASSERT_TRUE(out.Write("new\n", 4));
    ASSERT_TRUE(out.Close());
    EXPECT_TRUE(out.GetPlace(place));

    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    EXPECT_FALSE(out.Open());
    EXPECT_FALSE(out.GetPlace(place));

    ASSERT_EQ(::rmdir(path.c_str()), 0);
    ASSERT_EQ(::symlink("/dev/full", path.c_str()), 0);
    for (int time = 0; time < 2; ++time) {
        ASSERT_TRUE(out.Open()) << time;
        EXPECT_TRUE(out.Write("new\n", 4));
        EXPECT_FALSE(out.Close()) << time;
        EXPECT_FALSE(out.IsOpen()) << time;
        EXPECT_EQ(out.FailureText(), path + ": No space left on device") << time;
    }
}

// The place of an output written whole is its directory and name: two
// outputs of one name in two directories are two places, and two names in
// one directory too.
TEST(KTZFileTest, OutputsOfOneNameInTwoDirectoriesAreTwoPlaces) {
    ScratchDir one;
    ScratchDir two;
    std::vector<ktz::ktzlib::KTZFilePlace> places;
    for (const std::string& path : {one.File("out.bin"), two.File("out.bin"), one.File("b.bin")}) {
        KTZOBinFile out(path);
        ktz::ktzlib::KTZFilePlace place;
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.Close());
        ASSERT_TRUE(out.GetPlace(place));
        places.push_back(place);
    }
    const auto same = [](const ktz::ktzlib::KTZFilePlace& a, const ktz::ktzlib::KTZFilePlace& b) {
        return !(a < b) && !(b < a);
    };
    EXPECT_FALSE(same(places[0], places[1]));
    EXPECT_FALSE(same(places[0], places[2]));
    EXPECT_TRUE(same(places[0], places[0]));
}

// An input needs nothing made to tell that it can be created: no work file
// is tried where none could be made (/proc).
TEST(KTZFileTest, CanCreateMakesNothingForAnInput) {
    EXPECT_TRUE(KTZIBinFile("/proc/self/status").CanCreate());
}
