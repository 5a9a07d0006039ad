// What an output written whole leaves where it goes: the access and
// attributes of the file it replaces, files the kernel will not rename over,
// outputs put in place together, and the work files an ending signal removes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KTZOBinFile.h"
#include "KTZOutputBatch.h"
#include "KTZWorkFile.h"
#include "support/OrdinaryUser.h"
#include "support/OutputChecks.h"
#include "support/ScratchDir.h"
#include "support/SyscallFault.h"

using ktz::ktzlib::KTZFileError;
using ktz::ktzlib::KTZOBinFile;
using ktz::ktzlib::KTZOutputBatch;
using ktz::ktzlib::KTZWorkFile;

namespace {

const char kAccessAcl[] = "system.posix_acl_access";
const char kDefaultAcl[] = "system.posix_acl_default";

// Status of the file at path; st_ino 0 when there is none.
struct stat StatusOf(const std::string& path) {
    struct stat status = {};
    ::stat(path.c_str(), &status);
    return status;
}

// Whether a child that ran body ended with status 100, its sign that what it
// needed first (a namespace, a filter) was refused.
bool Refused(int status) { return status == 100; }

// Writes content to path as a new output; true when the close succeeded.
bool WriteOutput(const std::string& path, const std::string& content) {
    KTZOBinFile out(path);
    return out.Open() && out.Write(content.data(), static_cast<std::uint32_t>(content.size())) &&
           out.Close();
}

}  // namespace

// A replaced file's access control list and attributes are exactly its own:
// what the work file inherited from the directory's default list is removed
// (user 1234 gains no access), and a file capability never goes to new
// content, as a plain write drops it. A new file gets what a plain open gives.
TEST(KTZWorkFileTest, ReplacedFileTakesNoAccessOrCapabilityItLacked) {
    QUORVEL_SKIP_WITHOUT_IDS({1234}, {});
    ScratchDir dir;
    const std::string path = dir.Write("kept.bin", "earlier\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string defaults =
        AccessControlList({{kAclUser, 7, kAclNoId}, {kAclNamedUser, 7, 1234},
                           {kAclGroup, 5, kAclNoId}, {kAclMask, 7, kAclNoId},
                           {kAclOther, 5, kAclNoId}});
    if (::setxattr(dir.Path().c_str(), kDefaultAcl, defaults.data(), defaults.size(), 0) != 0) {
        GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
    }
    ASSERT_EQ(Replace(path, true), 0);
    std::string value;
    EXPECT_FALSE(ReadAttribute(path, kAccessAcl, value)) << value.size();
    EXPECT_EQ(Permissions(path), 0640u);
    EXPECT_EQ(dir.Read("kept.bin"), "new\n");

    // A new output's list is the one a plain open makes.
    const int plain = ::open(dir.File("plain.bin").c_str(), O_WRONLY | O_CREAT, 0666);
    ASSERT_GE(plain, 0);
    ::close(plain);
    ASSERT_TRUE(WriteOutput(dir.File("new.bin"), "new\n"));
    std::string plainAcl;
    ASSERT_TRUE(ReadAttribute(dir.File("plain.bin"), kAccessAcl, plainAcl));
    ASSERT_TRUE(ReadAttribute(dir.File("new.bin"), kAccessAcl, value));
    EXPECT_EQ(value, plainAcl);
    EXPECT_EQ(Permissions(dir.File("new.bin")), Permissions(dir.File("plain.bin")));

    if (::geteuid() != 0) {
        return;
    }
    // cap_net_raw+ep on a 0755 program, beside an attribute that is kept.
    const std::string program = dir.Write("program", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    vfs_cap_data capability = {};
    capability.magic_etc = VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE;
    capability.data[0].permitted = 1u << CAP_NET_RAW;
    if (::setxattr(program.c_str(), "security.capability", &capability, sizeof capability, 0) != 0) {
        GTEST_SKIP() << "no file capabilities here: " << std::strerror(errno);
    }
    ASSERT_EQ(::setxattr(program.c_str(), "user.origin", "survey", 6, 0), 0);
    ASSERT_EQ(Replace(program, true), 0);
    EXPECT_FALSE(ReadAttribute(program, "security.capability", value));
    EXPECT_TRUE(ReadAttribute(program, "user.origin", value));
    EXPECT_EQ(value, "survey");
    EXPECT_EQ(Permissions(program), 0755u);
}

// A replaced file keeps the inode flags its owner may set (chattr +d +A),
// in an ordinary user's run too, and takes none of its directory's that it
// lacked; one the run may not set leaves the file replaced, and says so.
TEST(KTZWorkFileTest, ReplacedFileKeepsItsInodeFlags) {
    const int kept = FS_NODUMP_FL | FS_NOATIME_FL;
    ScratchDir dir;
    const std::string path = dir.Write("kept.bin", "earlier\n");
    const std::string plain = dir.Write("plain.bin", "earlier\n");
    if (!SetInodeFlag(path, FS_NODUMP_FL, true) || !SetInodeFlag(path, FS_NOATIME_FL, true) ||
        !SetInodeFlag(dir.Path().string(), FS_NODUMP_FL, true)) {
        GTEST_SKIP() << "no inode flags here: " << std::strerror(errno);
    }
    ASSERT_EQ(Replace(path, true), 0);
    EXPECT_EQ(InodeFlags(path) & kept, kept);
    ASSERT_EQ(Replace(plain, true), 0);
    EXPECT_EQ(InodeFlags(plain) & kept, 0);
    EXPECT_EQ(dir.Read("kept.bin"), "new\n");

    const int status = RunInChild([] { return FailIoctl(FS_IOC_SETFLAGS, EPERM); },
                                  [&] { return Replace(path, false); });
    if (Refused(status)) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("kept.bin"), "new\n");

    if (::geteuid() == 0 && UnusableIds({kNobody}, {kNogroup}).empty()) {
        ASSERT_TRUE(SetInodeFlag(path, FS_NODUMP_FL, true) && SetInodeFlag(path, FS_NOATIME_FL, true));
        ASSERT_TRUE(GiveToOrdinaryUser(dir.Path().string()));
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNogroup), 0);
        EXPECT_EQ(RunAsOrdinaryUser([&] { return Replace(path, true); }), 0);
        EXPECT_EQ(InodeFlags(path) & kept, kept);
    }
}

// Files a plain open writes but the kernel will not rename over are written
// into, once complete: the earlier content stays whole until then, the file
// keeps its inode, owner and mode, the close succeeds, and no work file is
// made (an append-only or immutable directory, another user's file in a
// sticky directory, a mount point).
TEST(KTZWorkFileTest, FilesTheKernelWillNotRenameOverAreWrittenInto) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make these directories";
    }
    // Writes path whole as the given user, first checking (CanCreate) and
    // that until the close the earlier content is there, and its directory
    // holds nothing new; 0 when all held.
    const auto write = [](const std::string& path) {
        const std::vector<std::string> before = Entries(std::filesystem::path(path).parent_path());
        KTZOBinFile out(path);
        if (!out.CanCreate() || !out.Open() || !out.Write("new\n", 4)) return 1;
        std::ifstream in(path);
        const std::string content((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        if (content != "earlier\n") return 2;
        if (Entries(std::filesystem::path(path).parent_path()) != before) return 3;
        return out.Close() ? 0 : 4;
    };
    for (const int flag : {FS_APPEND_FL, FS_IMMUTABLE_FL}) {
        ScratchDir dir;
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        const std::string path = dir.Write("old.bin", "earlier\n");
        const ino_t inode = StatusOf(path).st_ino;
        const ScopedInodeFlag fixed(dir.Path().string(), flag);
        if (!fixed.Set()) {
            GTEST_SKIP() << "no append-only or immutable directories here";
        }
        EXPECT_EQ(write(path), 0) << flag;
        EXPECT_EQ(dir.Read("old.bin"), "new\n") << flag;
        EXPECT_EQ(StatusOf(path).st_ino, inode);
        // A new file: made at the close in an append-only directory, and
        // refused in an immutable one, as by a plain open.
        const bool appendOnly = flag == FS_APPEND_FL;
        EXPECT_EQ(WriteOutput(dir.File("new.bin"), "new\n"), appendOnly) << flag;
        EXPECT_EQ(Entries(dir.Path()),
                  appendOnly ? (std::vector<std::string>{"new.bin", "old.bin"})
                             : std::vector<std::string>{"old.bin"});
        EXPECT_EQ(Permissions(dir.File("new.bin")), appendOnly ? 0644u : 0u);
        // A user who may not write the directory makes nothing in it.
        if (appendOnly && UnusableIds({kNobody}, {kNogroup}).empty()) {
            EXPECT_EQ(RunAsOrdinaryUser([&] {
                          KTZOBinFile theirs(dir.File("theirs.bin"));
                          return !theirs.Open() && errno == EACCES ? 0 : 1;
                      }),
                      0);
        }
    }
    {
        // A file mounted over another, as a single file is mounted into a
        // container: the one mounted is written.
        ScratchDir dir;
        const std::string source = dir.Write("source.bin", "earlier\n");
        const std::string mounted = dir.Write("mounted.bin", "hidden\n");
        const int status = RunInChild(
            [&] {
                return ::unshare(CLONE_NEWNS) == 0 &&
                       ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       ::mount(source.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) == 0;
            },
            [&] { return write(mounted); });
        if (Refused(status)) {
            GTEST_SKIP() << "no mount namespace here";
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(dir.Read("source.bin"), "new\n");
        EXPECT_EQ(dir.Read("mounted.bin"), "hidden\n");
        EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"mounted.bin", "source.bin"}));
    }
    {
        // User 1234 of group 5000 in a root:5000 1770 directory, over a
        // 4321:5000 0660 file.
        QUORVEL_SKIP_WITHOUT_IDS({1234, 4321}, {5000});
        ScratchDir dir;
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        const std::string shared = dir.File("shared");
        ASSERT_EQ(::mkdir(shared.c_str(), 0770), 0);
        const std::string path = dir.Write("shared/theirs.bin", "earlier\n");
        ASSERT_EQ(::chown(shared.c_str(), 0, 5000), 0);
        ASSERT_EQ(::chown(path.c_str(), 4321, 5000), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01770), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
        const ino_t inode = StatusOf(path).st_ino;
        EXPECT_EQ(RunAsUser(1234, 5000, {5000}, [&] { return write(path); }), 0);
        EXPECT_EQ(dir.Read("shared/theirs.bin"), "new\n");
        EXPECT_EQ(StatusOf(path).st_ino, inode);
        EXPECT_EQ(Describe(OwnershipOf(path)), "4321:5000 660");
        EXPECT_EQ(Entries(shared), std::vector<std::string>{"theirs.bin"});
        // The directory's owner may rename over it.
        ASSERT_EQ(::chown(shared.c_str(), 1234, 5000), 0);
        EXPECT_EQ(RunAsUser(1234, 5000, {5000}, [&] { return WriteOutput(path, "own\n") ? 0 : 1; }),
                  0);
        EXPECT_EQ(dir.Read("shared/theirs.bin"), "own\n");
        EXPECT_NE(StatusOf(path).st_ino, inode);
    }
}

// In a rootless container (a user namespace whose root is an ordinary user),
// another user's file in a sticky directory is written into: the namespace's
// CAP_FOWNER counts for no file whose owner it does not map, and the kernel
// refuses the rename.
TEST(KTZWorkFileTest, UnmappedUsersFileInAStickyDirectoryIsWrittenInto) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    QUORVEL_SKIP_WITHOUT_IDS({4321, kNobody}, {kNogroup});
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string sticky = dir.File("sticky");
    ASSERT_EQ(::mkdir(sticky.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    const std::string path = dir.Write("sticky/theirs.bin", "earlier\n");
    ASSERT_EQ(::chown(path.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const ino_t inode = StatusOf(path).st_ino;
    const int status = RunInChild(
        [] {
            // The id change made the process undumpable: its maps would be root's.
            if (!BecomeOrdinaryUser() || ::prctl(PR_SET_DUMPABLE, 1) != 0) return false;
            const std::string uid = std::to_string(::geteuid());
            const std::string gid = std::to_string(::getegid());
            return ::unshare(CLONE_NEWUSER) == 0 && WriteProcFile("/proc/self/setgroups", "deny") &&
                   WriteProcFile("/proc/self/uid_map", "0 " + uid + " 1") &&
                   WriteProcFile("/proc/self/gid_map", "0 " + gid + " 1");
        },
        [&] { return WriteOutput(path, "new\n") ? 0 : 1; });
    if (Refused(status)) {
        GTEST_SKIP() << "no user namespace here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("sticky/theirs.bin"), "new\n");
    EXPECT_EQ(StatusOf(path).st_ino, inode);
    EXPECT_EQ(Entries(sticky), std::vector<std::string>{"theirs.bin"});
}

// Where statx fails (a filter's ENOSYS or EPERM, an old kernel), a directory
// is known by its inode flags: an append-only one has its outputs written
// into, leaving no work file that no one could remove, a plain one has them
// renamed in, as where the file system has no flags (ENOTTY, EOPNOTSUPP,
// EINVAL). Where they cannot be read (EPERM), every output is written into.
TEST(KTZWorkFileTest, DirectoriesStatxCannotDescribeAreKnownByTheirFlags) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make append-only directories";
    }
    struct Case {
        int statxError;
        int flagsError;  // 0: read
        bool appendOnly;
    };
    const std::vector<std::string> outputs{"a.bin", "b.bin", "c.bin", "d.bin"};
    for (const Case& c : {Case{ENOSYS, 0, true}, Case{EPERM, 0, true}, Case{EPERM, EPERM, true},
                          Case{ENOSYS, 0, false}, Case{EPERM, ENOTTY, false},
                          Case{ENOSYS, EOPNOTSUPP, false}, Case{EPERM, EINVAL, false},
                          Case{ENOSYS, EPERM, false}}) {
        const std::string what = std::string(std::strerror(c.statxError)) + ", flags " +
                                 std::strerror(c.flagsError) +
                                 (c.appendOnly ? ", append-only" : "");
        ScratchDir dir;
        const ino_t inode = StatusOf(dir.Write("a.bin", "earlier\n")).st_ino;
        dir.Write("b.bin", "earlier\n");
        const ScopedInodeFlag fixed(dir.Path().string(), c.appendOnly ? FS_APPEND_FL : 0);
        if (c.appendOnly && !fixed.Set()) {
            GTEST_SKIP() << "no append-only directories here";
        }
        const int status = RunInChild(
            [c] {
                return FailSyscalls({SYS_statx}, c.statxError) &&
                       (c.flagsError == 0 || FailIoctl(FS_IOC_GETFLAGS, c.flagsError));
            },
            [&] {
                for (const std::string& name : outputs) {
                    if (!WriteOutput(dir.File(name), "new\n")) return 1;
                }
                return 0;
            });
        if (Refused(status)) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(status, 0) << what;
        for (const std::string& name : outputs) {
            EXPECT_EQ(dir.Read(name), "new\n") << what << " " << name;
        }
        EXPECT_EQ(Entries(dir.Path()), outputs) << what;
        EXPECT_EQ(StatusOf(dir.File("a.bin")).st_ino == inode,
                  c.appendOnly || c.flagsError == EPERM)
            << what;
    }
    // A file mounted from another file system is written into, as known by
    // its device.
    ScratchDir dir;
    const std::string other = dir.File("other");
    const std::string mounted = dir.Write("mounted.bin", "hidden\n");
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    const int status = RunInChild(
        [&] {
            return ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("none", other.c_str(), "tmpfs", 0, nullptr) == 0 &&
                   WriteOutput(other + "/source.bin", "earlier\n") &&
                   ::mount((other + "/source.bin").c_str(), mounted.c_str(), nullptr, MS_BIND,
                           nullptr) == 0 &&
                   FailSyscalls({SYS_statx}, EPERM);
        },
        [&] {
            if (!WriteOutput(mounted, "new\n")) return 1;
            std::ifstream in(other + "/source.bin");
            return std::string(std::istreambuf_iterator<char>(in), {}) == "new\n" ? 0 : 2;
        });
    if (Refused(status)) {
        GTEST_SKIP() << "no mount namespace here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"mounted.bin", "other"}));
}

// A work file whose status cannot be read once it is made (statx of its
// descriptor fails, as on a failing disk) could not be told from another
// file at its name later: it is removed at once, and its output fails with
// that reason, not with what its removal found there (nothing). So for a new
// output and one replacing a file, at CanCreate as at Open; the earlier file
// stays.
TEST(KTZWorkFileTest, AWorkFileThatCannotBeToldFailsItsOutputWithItsReason) {
    ScratchDir dir;
    dir.Write("old.bin", "earlier\n");
    const int status = RunInChild(
        [] { return FailSyscallWhenArgumentHas(SYS_statx, 2, AT_EMPTY_PATH, EIO); },
        [&dir] {
            for (const char* name : {"new.bin", "old.bin"}) {
                const std::string path = dir.File(name);
                const std::string told = path + ": Input/output error";
                KTZOBinFile out(path);
                if (out.CanCreate() || out.FailureText() != told) return 1;
                if (out.Open() || out.FailureText() != told) return 2;
            }
            return 0;
        });
    if (Refused(status)) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("old.bin"), "earlier\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"old.bin"});
}

// An output whose stream failed (a seek before its start) keeps the earlier
// file, also where it would be written into (an append-only directory).
TEST(KTZWorkFileTest, FailedStreamKeepsTheEarlierFile) {
    ScratchDir dir;
    const std::string path = dir.Write("old.bin", "earlier\n");
    for (const bool appendOnly : {false, true}) {
        const ScopedInodeFlag fixed(dir.Path().string(), appendOnly ? FS_APPEND_FL : 0);
        if (appendOnly && (::geteuid() != 0 || !fixed.Set())) {
            GTEST_SKIP() << "no append-only directories here";
        }
        KTZOBinFile failed(path);
        ASSERT_TRUE(failed.Open() && failed.Write("bad\n", 4));
        EXPECT_FALSE(failed.Seek(-10, std::ios_base::beg));
        EXPECT_FALSE(failed.Close());
        EXPECT_EQ(dir.Read("old.bin"), "earlier\n") << appendOnly;
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"old.bin"});
    }
}

// A file system that lists no attributes (ENOTSUP) has none to keep: the
// file is replaced as any other.
TEST(KTZWorkFileTest, AttributesThatCannotBeListedAreNoFailure) {
    ScratchDir dir;
    const std::string path = dir.Write("kept.bin", "earlier\n");
    const int status = RunInChild([] { return FailSyscalls({SYS_flistxattr}, ENOTSUP); },
                                  [&] { return Replace(path, true); });
    if (Refused(status)) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("kept.bin"), "new\n");
}

// A rename refused in a way not known in advance (a security module's, say)
// fails the output with the rename's reason: the earlier file stays whole
// and the work file goes.
TEST(KTZWorkFileTest, RenameRefusedUnforeseenKeepsTheEarlierFile) {
    for (const int error : {EPERM, EBUSY, EXDEV}) {
        ScratchDir dir;
        const std::string path = dir.Write("old.bin", "earlier\n");
        const int status = RunInChild([error] { return FailRenames(error); }, [&] {
            KTZOBinFile out(path);
            if (!out.Open() || !out.Write("new\n", 4)) return 1;
            if (out.Close()) return 2;
            return out.FailureText() == path + ": " + std::strerror(error) ? 0 : 3;
        });
        if (Refused(status)) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(status, 0) << error;
        EXPECT_EQ(dir.Read("old.bin"), "earlier\n") << error;
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"old.bin"}) << error;
    }
}

// Outputs of a batch are put in place together, by its Commit: until then
// every earlier file stays, those to be written into as well; a batch that
// goes without it leaves them all as they were, and nothing beside them.
TEST(KTZWorkFileTest, BatchPutsItsOutputsInPlaceTogether) {
    ScratchDir dir;
    ScratchDir fixedDir;
    std::vector<std::string> names;
    for (int i = 0; i < 70; ++i) {
        names.push_back(dir.File("r" + std::to_string(100 + i) + ".txt"));
    }
    dir.Write("r100.txt", "earlier\n");
    // Root's run also writes into an append-only directory's file and makes
    // a new one there.
    const ScopedInodeFlag fixed(fixedDir.Path().string(), FS_APPEND_FL);
    const std::string into = fixedDir.Write("into.txt", "earlier\n");
    const bool writesInto = ::geteuid() == 0 && fixed.Set();
    if (writesInto) {
        names.push_back(into);
        names.push_back(fixedDir.File("made.txt"));
    }
    for (const bool commit : {false, true}) {
        KTZOutputBatch batch;
        for (const std::string& name : names) {
            KTZOBinFile out(name);
            out.JoinBatch(batch);
            ASSERT_TRUE(out.Open() && out.Write(name.data(), name.size()) && out.Close()) << name;
        }
        EXPECT_EQ(dir.Read("r100.txt"), "earlier\n");
        EXPECT_EQ(Entries(dir.Path()).size(), 71u);  // r100.txt and the work files
        EXPECT_EQ(fixedDir.Read("into.txt"), "earlier\n");
        EXPECT_EQ(Entries(fixedDir.Path()), std::vector<std::string>{"into.txt"});
        if (commit) {
            EXPECT_TRUE(batch.Commit().empty());
        }
    }
    EXPECT_EQ(Entries(dir.Path()).size(), 70u);
    for (const std::string& name : names) {
        std::ifstream in(name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                  name);
    }
}

// Content kept in memory is written into its file as the file would hold it,
// whole after a seek back; the file it replaces removed before the commit
// (another user's, in a sticky directory) fails it, and none is made anew.
TEST(KTZWorkFileTest, ContentKeptInMemoryIsWrittenAsTheFileWouldHoldIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make these directories";
    }
    ScratchDir dir;
    {
        const std::string path = dir.Write("old.bin", "earlier\n");
        const ScopedInodeFlag fixed(dir.Path().string(), FS_APPEND_FL);
        if (!fixed.Set()) {
            GTEST_SKIP() << "no append-only directories here";
        }
        KTZOBinFile out(path);
        ASSERT_TRUE(out.Open() && out.Write("0123456789", 10));
        ASSERT_TRUE(out.Seek(2, std::ios_base::beg) && out.Write("ab", 2));
        EXPECT_TRUE(out.Close());
        EXPECT_EQ(dir.Read("old.bin"), "01ab456789");
    }
    // User 1234 of group 5000 writes it in a root:5000 1770 directory, and
    // root removes it before the commit.
    QUORVEL_SKIP_WITHOUT_IDS({1234, 4321}, {5000});
    ASSERT_EQ(::chown(dir.Path().c_str(), 0, 5000), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 01770), 0);
    const std::string path = dir.Write("theirs.bin", "earlier\n");
    ASSERT_EQ(::chown(path.c_str(), 4321, 5000), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    const int status = RunAsUserKeepingRoot(1234, 5000, [&] {
        KTZOutputBatch batch;
        if (!WriteIntoBatch(batch, path, "new\n")) return 1;
        if (::seteuid(0) != 0 || ::unlink(path.c_str()) != 0 || ::seteuid(1234) != 0) return 2;
        const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
        const KTZFileError changed = KTZFileError::Of(KTZFileError::kFileChanged);
        return failures.size() == 1 && failures[0].error == changed ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"old.bin"});
}

// A full file system where outputs are written into their files: each is
// written whole or not begun. The first that finds no room for its content
// keeps its earlier one, and so does every later output there, even one
// that would fit, each named with the reason.
TEST(KTZWorkFileTest, AFullFileSystemLeavesNoOutputPartWritten) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can mount a small file system";
    }
    ScratchDir dir;
    const std::string small = dir.File("small");
    const std::string earlier(20000, 'e');
    std::vector<std::string> names;
    std::vector<std::string> contents;
    for (int i = 0; i < 8; ++i) {
        names.push_back(small + "/r" + std::to_string(i));
        contents.push_back(i < 7 ? std::string(40000, 'n') : "n\n");
    }
    const int status = RunInChild(
        [&] {
            return ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mkdir(small.c_str(), 0755) == 0 &&
                   ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") == 0;
        },
        [&] {
            for (const std::string& name : names) {
                std::ofstream(name) << earlier;
            }
            const ScopedInodeFlag fixed(small, FS_APPEND_FL);
            if (!fixed.Set()) return 100;
            KTZOutputBatch batch;
            for (std::size_t i = 0; i < names.size(); ++i) {
                KTZOBinFile out(names[i]);
                out.JoinBatch(batch);
                if (!out.Open() || !out.Write(contents[i].data(), contents[i].size()) ||
                    !out.Close()) {
                    return 1;
                }
            }
            // Some written, then the rest named, each as it was.
            const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
            const std::size_t written = names.size() - failures.size();
            if (failures.empty() || written == 0) return 2;
            for (std::size_t i = 0; i < names.size(); ++i) {
                std::ifstream in(names[i]);
                const std::string now((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
                if (now != (i < written ? contents[i] : earlier)) return 3;
                if (i >= written &&
                    (failures[i - written].path != names[i] ||
                     failures[i - written].error != SystemError(ENOSPC))) {
                    return 4;
                }
            }
            return 0;
        });
    if (Refused(status)) {
        GTEST_SKIP() << "no small append-only file system can be mounted here";
    }
    EXPECT_EQ(status, 0);
}

// A signal while thousands of outputs wait for their batch's commit removes
// every one of their work files.
TEST(KTZWorkFileTest, EndingSignalRemovesEveryWorkFileOfABatch) {
    ScratchDir dir;
    bool ready = false;
    const pid_t pid = StartWaitingChild(
        [&](const std::function<void()>& waitToBeEnded) {
            std::signal(SIGTERM, SIG_DFL);
            KTZWorkFile::InstallSignalHandlers();
            KTZOutputBatch batch;
            for (int i = 0; i < 3000; ++i) {
                KTZOBinFile out(dir.File("report-" + std::to_string(i)));
                out.JoinBatch(batch);
                if (!out.Open() || !out.Write("r\n", 2) || !out.Close()) {
                    return;
                }
            }
            waitToBeEnded();
        },
        ready);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(ready);
    EXPECT_EQ(Entries(dir.Path()).size(), 3000u);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(Entries(dir.Path()).empty());
}

// The ending signals' list once work files left it out of the order they
// came in: an output whose stream failed (its work file removed at its
// close) or that was put in place at its close, between outputs still open,
// then its neighbour, with outputs opened in between (whose work files may
// take the memory of one gone), or after an output refused before its work
// file was made (none can be made in /proc). SIGTERM then removes the work
// file of every output still open and ends the process; each output holds
// its earlier content or, put in place, its new.
TEST(KTZWorkFileTest, EndingSignalRemovesTheWorkFilesOpenAfterOthersLeftTheList) {
    enum Action { kOpen, kFail, kPlace, kRefused };
    struct Step {
        Action action;
        int output;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the middle one failed, one opened, the oldest put in place",
         {{kOpen, 0}, {kOpen, 1}, {kOpen, 2}, {kFail, 1}, {kOpen, 3}, {kPlace, 0}}},
        {"the middle one failed, one opened, the oldest failed",
         {{kOpen, 0}, {kOpen, 1}, {kOpen, 2}, {kFail, 1}, {kOpen, 3}, {kFail, 0}}},
        {"the middle one put in place, then its older neighbour",
         {{kOpen, 0}, {kOpen, 1}, {kOpen, 2}, {kOpen, 3}, {kPlace, 2}, {kPlace, 1}}},
        {"the middle one failed, then its newer neighbour put in place",
         {{kOpen, 0}, {kOpen, 1}, {kOpen, 2}, {kOpen, 3}, {kFail, 1}, {kPlace, 2}}},
        {"another output refused before its work file was made",
         {{kOpen, 0}, {kOpen, 1}, {kRefused, 0}, {kOpen, 2}, {kOpen, 3}}},
    };
    const int kOutputs = 4;
    for (const Case& c : cases) {
        ScratchDir dir;
        std::vector<std::string> names;
        for (int i = 0; i < kOutputs; ++i) {
            names.push_back("o" + std::to_string(i) + ".bin");
            dir.Write(names.back(), "earlier\n");
        }
        bool ready = false;
        const pid_t pid = StartWaitingChild(
            [&](const std::function<void()>& waitToBeEnded) {
                std::signal(SIGTERM, SIG_DFL);
                KTZWorkFile::InstallSignalHandlers();
                std::vector<std::unique_ptr<KTZOBinFile>> outs;
                for (const std::string& name : names) {
                    outs.emplace_back(new KTZOBinFile(dir.File(name)));
                }
                for (const Step& step : c.steps) {
                    KTZOBinFile& out = *outs[step.output];
                    bool done = false;
                    switch (step.action) {
                    case kOpen:
                        done = out.Open() && out.Write("new\n", 4);
                        break;
                    case kPlace:
                        done = out.Close();
                        break;
                    case kFail:
                        // A seek before the start fails the stream.
                        done = !out.Seek(-10, std::ios_base::beg) && !out.Close();
                        break;
                    case kRefused:
                        done = !KTZOBinFile("/proc/self/quorvel-none.bin").Open();
                        break;
                    }
                    if (!done) return;
                }
                waitToBeEnded();
            },
            ready);
        ASSERT_GT(pid, 0) << c.what;
        EXPECT_TRUE(ready) << c.what;
        ::kill(pid, SIGTERM);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid) << c.what;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.what << ": " << status;
        EXPECT_EQ(Entries(dir.Path()), names) << c.what;
        for (int i = 0; i < kOutputs; ++i) {
            const bool placed = std::any_of(c.steps.begin(), c.steps.end(), [i](const Step& step) {
                return step.action == kPlace && step.output == i;
            });
            EXPECT_EQ(dir.Read(names[i]), placed ? "new\n" : "earlier\n") << c.what << " " << i;
        }
    }
}

// As the first process of a PID namespace (a container's), which ignores
// the default action of the signals it sends itself: a SIGTERM while an
// output is written removes its work file and ends the process all the
// same, with status 128 + 15, instead of going on without its file.
TEST(KTZWorkFileTest, FirstProcessOfANamespaceEndsOnTheSignal) {
    ScratchDir dir;
    const std::string path = dir.Write("out.bin", "earlier\n");
    const int status = RunInChild([] { return ::unshare(CLONE_NEWPID) == 0; }, [&] {
        const pid_t first = ::fork();
        if (first == 0) {
            std::signal(SIGTERM, SIG_DFL);
            KTZWorkFile::InstallSignalHandlers();
            KTZOBinFile out(path);
            if (::getpid() != 1 || !out.Open() || !out.Write("new\n", 4)) {
                ::_exit(1);
            }
            ::raise(SIGTERM);
            ::_exit(out.Close() ? 2 : 3);
        }
        int ended = 0;
        return first > 0 && ::waitpid(first, &ended, 0) == first && WIFEXITED(ended)
                   ? WEXITSTATUS(ended)
                   : 4;
    });
    if (Refused(status)) {
        GTEST_SKIP() << "no PID namespace here";
    }
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_EQ(dir.Read("out.bin"), "earlier\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.bin"});
}

// A pipe of the process's own whose descriptor is non-blocking (as a shell
// may leave it): every byte arrives, the writer waiting for a slow reader.
TEST(KTZWorkFileTest, NonBlockingDescriptorGetsEveryByte) {
    ScratchDir dir;
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    ASSERT_EQ(::fcntl(channel[1], F_SETFL, O_NONBLOCK), 0);
    const std::string link = dir.File("out");
    ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(channel[1])).c_str(), link.c_str()), 0);
    std::string content(198034, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>('a' + i % 26);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        ::_exit(WriteOutput(link, content) ? 0 : 1);
    }
    ::close(channel[1]);
    ::usleep(200000);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(received.size(), content.size());
    EXPECT_TRUE(received == content);
}

// An output whose content cannot be brought to the disk (a failing disk, at
// its write-out, at the flush of the journal, or at the close of its work
// file, where a network file system tells a lost write) fails, and the
// earlier file stays whole; one written into its own file fails at a
// failing flush too.
TEST(KTZWorkFileTest, OutputWhoseContentCannotBeFlushedFails) {
    ScratchDir dir;
    ScratchDir fixedDir;
    const ScopedInodeFlag fixed(fixedDir.Path().string(), FS_APPEND_FL);
    const std::string into = fixedDir.Write("into.bin", "earlier\n");
    const std::string path = dir.Write("out.bin", "earlier\n");
    struct Case {
        long call;
        const std::string* path;
    };
    std::vector<Case> cases = {
        {SYS_sync_file_range, &path}, {SYS_fsync, &path}, {SYS_close, &path}};
    if (::geteuid() == 0 && fixed.Set()) {
        cases.push_back({SYS_fsync, &into});
    }
    for (const Case& c : cases) {
        const int status = RunInChild([&c] { return FailSyscalls({c.call}, EIO); }, [&c] {
            KTZOBinFile out(*c.path);
            if (!out.Open() || !out.Write("new\n", 4)) return 1;
            if (out.Close()) return 2;
            return out.FailureText() == *c.path + ": Input/output error" ? 0 : 3;
        });
        if (Refused(status)) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(status, 0) << c.call << " " << *c.path;
    }
    EXPECT_EQ(dir.Read("out.bin"), "earlier\n");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.bin"});
    EXPECT_EQ(Entries(fixedDir.Path()), std::vector<std::string>{"into.bin"});
}

// A replaced file whose mode denies its owner both reading and writing
// (written by the others' bit) gives that mode to its work file, which the
// run's user then owns: the work file stays its owner's alone until the
// commit opens it again and gives it that mode, and it is put in place all
// the same, the run told that its owner could not be kept.
TEST(KTZWorkFileTest, WorkFileItsOwnerMayNotOpenIsPutInPlace) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the file to another user";
    }
    QUORVEL_SKIP_WITHOUT_IDS({kNobody, 4321}, {kNogroup, 5000});
    ScratchDir dir;
    ASSERT_TRUE(GiveToOrdinaryUser(dir.Path().string()));
    const std::string path = dir.Write("theirs.bin", "earlier\n");
    ASSERT_EQ(::chown(path.c_str(), 4321, 5000), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0002), 0);
    EXPECT_EQ(RunAsOrdinaryUser([&] {
                  KTZOBinFile out(path);
                  if (!out.Open() || !out.Write("new\n", 4) || !out.Close()) return 1;
                  return out.KeptOwnerAndMode() ? 2 : 0;
              }),
              0);
    EXPECT_EQ(dir.Read("theirs.bin"), "new\n");
    EXPECT_EQ(StatusOf(path).st_mode & 07777, 0002u);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"theirs.bin"});
}

namespace {

// What another program that may write the directory leaves at a work
// file's name before the commit.
// kLinkToIt: the work file moved to another name, and a link to it put at its own.
enum class Stranger { kMadeAnew, kRenamedOver, kLink, kLinkToIt, kPipe, kDirectory, kNothing };

// Puts stranger at path, the work file's (a link leads to elsewhere, or for
// kLinkToIt to moved); false when it could not.
bool PutStranger(Stranger stranger, const std::string& path, const std::string& elsewhere,
                 const std::string& moved = "") {
    if (stranger == Stranger::kLinkToIt) {
        return ::rename(path.c_str(), moved.c_str()) == 0 &&
               ::symlink(moved.c_str(), path.c_str()) == 0;
    }
    if (stranger == Stranger::kRenamedOver) {
        const std::string from = path + ".stranger";
        std::ofstream(from) << "stranger\n";
        return ::rename(from.c_str(), path.c_str()) == 0;
    }
    if (::unlink(path.c_str()) != 0) {
        return false;
    }
    switch (stranger) {
    case Stranger::kMadeAnew: {
        // The run's own content: only the inode's birth time tells it apart.
        std::ofstream out(path);
        out << "new\n";
        out.close();
        return !out.fail();
    }
    case Stranger::kLink:
        return ::symlink(elsewhere.c_str(), path.c_str()) == 0;
    case Stranger::kPipe:
        return ::mkfifo(path.c_str(), 0600) == 0;
    case Stranger::kDirectory:
        return ::mkdir(path.c_str(), 0700) == 0;
    default:
        return true;
    }
}

}  // namespace

// A work file changed at its name after its close (by another program that
// may write the directory), or right after the commit checked it and
// before its rename, is known by its device, inode, type and birth time:
// its output fails, the earlier file stays, and what took the name is
// neither renamed into place nor removed, not even once the batch goes: a
// link to the work file itself, moved to another name, stays, and so does
// the work file it leads to. ext4 gives a file made anew the inode number just freed, so that only its
// birth time tells it from the work file.
TEST(KTZWorkFileTest, AWorkFileChangedBeforeTheCommitFailsItsOutputAndStays) {
    struct Case {
        const char* what;
        Stranger stranger;
        bool late;           // after the commit's first check, at its flush
        mode_t type;         // of what is at the work file's name afterwards; 0: nothing
        const char* content;  // of a regular file there
    };
    const Case cases[] = {
        {"made anew", Stranger::kMadeAnew, false, S_IFREG, "new\n"},
        {"another file renamed over it", Stranger::kRenamedOver, false, S_IFREG, "stranger\n"},
        {"a link", Stranger::kLink, false, S_IFLNK, nullptr},
        {"a link to it, moved away", Stranger::kLinkToIt, false, S_IFLNK, nullptr},
        {"a pipe", Stranger::kPipe, false, S_IFIFO, nullptr},
        {"a directory", Stranger::kDirectory, false, S_IFDIR, nullptr},
        {"removed", Stranger::kNothing, false, 0, nullptr},
        {"made anew before the rename", Stranger::kMadeAnew, true, S_IFREG, "new\n"},
        {"another file renamed over it before the rename", Stranger::kRenamedOver, true, S_IFREG,
         "stranger\n"},
        {"a link before the rename", Stranger::kLink, true, S_IFLNK, nullptr},
        {"a link to it, moved away before the rename", Stranger::kLinkToIt, true, S_IFLNK,
         nullptr},
    };
    ScratchDir other;
    const std::string elsewhere = other.Write("elsewhere.bin", "elsewhere\n");
    const std::string moved = other.File("moved.bin");
    for (const Case& c : cases) {
        std::remove(moved.c_str());
        ScratchDir dir;
        const std::string path = dir.Write("out.bin", "earlier\n");
        const int status = RunInChild([] { return true; }, [&] {
            std::atomic<bool> committing(false);
            std::atomic<bool> changed(false);
            std::string work;
            // The commit's unnamed file for the flush comes after every work
            // file was checked, before the first rename.
            if (c.late && !BeforeEachOpen([&](const char* opened) {
                    if (committing && std::string(opened) == "." && !changed.exchange(true)) {
                        PutStranger(c.stranger, work, elsewhere, moved);
                    }
                })) {
                return 100;
            }
            KTZOutputBatch batch;
            if (!WriteIntoBatch(batch, path, "new\n")) return 1;
            for (const std::string& name : Entries(dir.Path())) {
                if (name != "out.bin") work = dir.File(name);
            }
            if (!c.late && !PutStranger(c.stranger, work, elsewhere, moved)) return 2;
            committing = true;
            const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
            // Found at the rename, the output is one not renamed.
            const bool told =
                failures.size() == 1 &&
                failures[0].error == KTZFileError::Of(KTZFileError::kWorkFileChanged) &&
                failures[0].Text() ==
                    path + ": its temporary file changed before it was put in place" &&
                (failures[0].kind == KTZOutputBatch::kNotWritten ||
                 (c.late && failures[0].kind == KTZOutputBatch::kNotRenamed));
            for (const KTZOutputBatch::Failure& failure : failures) {
                if (!told) {
                    std::fprintf(stderr, "kind %d: %s\n", static_cast<int>(failure.kind),
                                 failure.Text().c_str());
                }
            }
            return !told ? 3 : c.late && !changed ? 4 : 0;
        });
        if (Refused(status)) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(dir.Read("out.bin"), "earlier\n") << c.what;
        const std::vector<std::string> entries = Entries(dir.Path());
        ASSERT_EQ(entries.size(), c.type != 0 ? 2u : 1u) << c.what;
        if (c.type == 0) {
            continue;
        }
        const std::string work = entries[0] == "out.bin" ? entries[1] : entries[0];
        struct stat left = {};
        ASSERT_EQ(::lstat(dir.File(work).c_str(), &left), 0) << c.what;
        EXPECT_EQ(left.st_mode & S_IFMT, c.type) << c.what;
        if (c.content != nullptr) {
            EXPECT_EQ(dir.Read(work), c.content) << c.what;
        }
        EXPECT_EQ(other.Read("elsewhere.bin"), "elsewhere\n") << c.what;
        if (c.stranger == Stranger::kLinkToIt) {
            EXPECT_EQ(std::filesystem::read_symlink(dir.File(work)), moved) << c.what;
            EXPECT_EQ(other.Read("moved.bin"), "new\n") << c.what;
        }
    }
}

// What indexers, relabelling daemons and sync clients do to each file
// closed after writing leaves a work file the file the run made: an
// attribute, a mode, an owner or times set by another program, after its
// close or right before its rename, fail no output. It goes in place with
// its content and the final mode the run gives it (the replaced file's),
// not the other program's. Where it fails all the same (its rename
// refused) or an ending signal comes, its work file is removed.
TEST(KTZWorkFileTest, HarmlessChangesToAWorkFileFailNoOutput) {
    enum Outcome { kPlaced, kRenameRefused, kSignal };
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> change;
        bool late;
        Outcome outcome;
    };
    const auto attribute = [](const std::string& work) {
        return ::setxattr(work.c_str(), "user.tag", "1", 1, 0) == 0;
    };
    const auto mode = [](const std::string& work) { return ::chmod(work.c_str(), 0644) == 0; };
    const auto owner = [](const std::string& work) {
        return ::chown(work.c_str(), ::geteuid(), ::getegid()) == 0;
    };
    const auto times = [](const std::string& work) {
        return ::utimensat(AT_FDCWD, work.c_str(), nullptr, 0) == 0;
    };
    const Case cases[] = {
        {"an attribute", attribute, false, kPlaced},
        {"a mode", mode, false, kPlaced},
        {"an owner", owner, false, kPlaced},
        {"times", times, false, kPlaced},
        {"an attribute before the rename", attribute, true, kPlaced},
        {"a mode before the rename", mode, true, kPlaced},
        {"an attribute, the rename refused", attribute, false, kRenameRefused},
        {"a mode, the rename refused", mode, true, kRenameRefused},
        {"an attribute, then a signal", attribute, false, kSignal},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string path = dir.Write("out.bin", "earlier\n");
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        const int status = RunInChild(
            [&] { return c.outcome != kRenameRefused || FailRenames(EPERM); },
            [&] {
                std::atomic<bool> committing(false);
                std::atomic<bool> changed(false);
                std::string work;
                // The commit's unnamed file for the flush comes after every
                // work file was checked, before the first rename.
                if (c.late && !BeforeEachOpen([&](const char* opened) {
                        if (committing && std::string(opened) == "." && !changed.exchange(true)) {
                            c.change(work);
                        }
                    })) {
                    return 100;
                }
                std::signal(SIGTERM, SIG_DFL);
                KTZWorkFile::InstallSignalHandlers();
                KTZOutputBatch batch;
                if (!WriteIntoBatch(batch, path, "new\n")) return 1;
                for (const std::string& name : Entries(dir.Path())) {
                    if (name != "out.bin") work = dir.File(name);
                }
                if (!c.late && !c.change(work)) return errno == ENOTSUP ? 100 : 2;
                if (c.outcome == kSignal) ::raise(SIGTERM);
                committing = true;
                const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
                for (const KTZOutputBatch::Failure& failure : failures) {
                    std::fprintf(stderr, "kind %d: %s\n", static_cast<int>(failure.kind),
                                 failure.Text().c_str());
                }
                const bool placed = failures.empty() && (!c.late || changed);
                const bool refused = failures.size() == 1 &&
                                     failures[0].error == SystemError(EPERM) &&
                                     failures[0].filesLeft.empty();
                return c.outcome == kPlaced ? (placed ? 0 : 3) : (refused ? 0 : 4);
            });
        if (Refused(status)) {
            GTEST_SKIP() << "no user attributes or system call filters here";
        }
        EXPECT_EQ(status, c.outcome == kSignal ? -1 : 0) << c.what;
        EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.bin"}) << c.what;
        EXPECT_EQ(dir.Read("out.bin"), c.outcome == kPlaced ? "new\n" : "earlier\n") << c.what;
        EXPECT_EQ(StatusOf(path).st_mode & 07777, 0640u) << c.what;
    }
}

// Where outputs may go, beyond the common cases: another process's
// descriptor of a regular file (truncated and written, as a plain open does),
// the user's own directory that it may write but not read, a file right
// under the root (named from another working directory), and the end of a
// chain of 40 links (41 are a loop).
TEST(KTZWorkFileTest, OutputsReachEveryPlaceAPlainOpenReaches) {
    ScratchDir dir;
    const std::string held = dir.Write("held.bin", "a longer earlier content\n");
    const int fd = ::open(held.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    bool ready = false;
    const pid_t holder =
        StartWaitingChild([](const std::function<void()>& waitToBeEnded) { waitToBeEnded(); }, ready);
    ::close(fd);
    ASSERT_TRUE(ready);
    const std::string theirs = "/proc/" + std::to_string(holder) + "/fd/" + std::to_string(fd);
    EXPECT_TRUE(WriteOutput(theirs, "new\n"));
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(dir.Read("held.bin"), "new\n");

    if (::geteuid() == 0 && UnusableIds({kNobody}, {kNogroup}).empty()) {
        ASSERT_TRUE(GiveToOrdinaryUser(dir.Path().string()));
        const std::string own = dir.File("own");
        EXPECT_EQ(RunAsOrdinaryUser([&] {
                      if (::mkdir(own.c_str(), 0700) != 0 ||
                          !WriteOutput(own + "/old.bin", "earlier\n") ||
                          ::chmod(own.c_str(), 0300) != 0)
                          return 1;
                      return WriteOutput(own + "/old.bin", "new\n") &&
                                     WriteOutput(own + "/new.bin", "new\n")
                                 ? 0
                                 : 2;
                  }),
                  0);
        EXPECT_EQ(dir.Read("own/old.bin"), "new\n");
        EXPECT_EQ(dir.Read("own/new.bin"), "new\n");

        // Under the root, named from a working directory of its own, which
        // gets none of them.
        dir.Write("old.bin", "earlier\n");
        ASSERT_EQ(::mkdir(dir.File("work").c_str(), 0755), 0);
        const auto chrooted = [&] {
            return ::chroot(dir.Path().c_str()) == 0 && ::chdir("/work") == 0;
        };
        EXPECT_EQ(RunInChild(chrooted,
                             [] {
                                 return WriteOutput("/old.bin", "new\n") &&
                                                WriteOutput("/root.bin", "new\n")
                                            ? 0
                                            : 1;
                             }),
                  0);
        EXPECT_EQ(dir.Read("old.bin"), "new\n");
        EXPECT_EQ(dir.Read("root.bin"), "new\n");
        EXPECT_EQ(Entries(dir.File("work")), std::vector<std::string>{});
    }

    ASSERT_EQ(::mkdir(dir.File("links").c_str(), 0755), 0);
    dir.Write("links/end.bin", "earlier\n");
    for (int i = 1; i <= 41; ++i) {
        const std::string to = i == 1 ? "end.bin" : "l" + std::to_string(i - 1);
        ASSERT_EQ(::symlink(to.c_str(), dir.File("links/l" + std::to_string(i)).c_str()), 0);
    }
    EXPECT_TRUE(WriteOutput(dir.File("links/l40"), "new\n"));
    EXPECT_EQ(dir.Read("links/end.bin"), "new\n");
    KTZOBinFile loop(dir.File("links/l41"));
    EXPECT_FALSE(loop.Open());
    EXPECT_EQ(loop.FailureText(), dir.File("links/l41") + ": Too many levels of symbolic links");
    EXPECT_EQ(Entries(dir.File("links")).size(), 42u);
}

// Every work-file name the layer hands the kernel is whole: the work file's,
// the probe's that learns a new file's mode, and the flush's file where the
// file system makes no unnamed one (O_TMPFILE refused here), each the prefix
// and six characters. A name not ended where it is made shows in a build
// that fills the stack with a pattern (the sanitizers' build).
TEST(KTZWorkFileTest, EveryWorkFileNameHandedToTheKernelIsWhole) {
    ScratchDir dir;
    const std::string fresh = dir.File("new.bin");
    const std::string old = dir.Write("old.bin", "earlier\n");
    const int status = RunInChild(
        [] {
            return FailSyscallWhenArgumentHas(SYS_openat, 2, O_TMPFILE & ~O_DIRECTORY, EOPNOTSUPP);
        },
        [&] {
            std::mutex guard;
            std::vector<std::string> names;
            if (!BeforeEachOpen([&](const char* opened) {
                    const std::string name(opened);
                    if (name.find(".quorvel-") != std::string::npos) {
                        const std::lock_guard<std::mutex> hold(guard);
                        names.push_back(name);
                    }
                })) {
                return 100;
            }
            KTZOBinFile probe(fresh);
            if (!probe.CanCreate()) return 1;
            if (!WriteOutput(fresh, "new\n") || !WriteOutput(old, "new\n")) return 2;
            const std::lock_guard<std::mutex> hold(guard);
            for (const std::string& name : names) {
                const auto alphanumeric = [](unsigned char c) { return std::isalnum(c) != 0; };
                const bool whole = name.size() == 15 && name.rfind(".quorvel-", 0) == 0 &&
                                   std::all_of(name.begin() + 9, name.end(), alphanumeric);
                if (!whole) {
                    std::fprintf(stderr, "name of %zu bytes given: %s\n", name.size(),
                                 name.c_str());
                    return 3;
                }
            }
            // The probe, then two work files, each opened at its seal and
            // rename, and each commit's flush.
            return names.size() >= 10 ? 0 : 4;
        });
    if (Refused(status)) {
        GTEST_SKIP() << "the kernel refuses a system call filter here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.Read("new.bin"), "new\n");
    EXPECT_EQ(dir.Read("old.bin"), "new\n");
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"new.bin", "old.bin"}));
}

// Where a filter refuses statx (ENOSYS as on an old kernel, which the C
// library answers by emulating it, or EPERM), a work file is told by its
// device, inode and type: outputs new and replacing go in place, and another
// file renamed over a work file fails its output and stays.
TEST(KTZWorkFileTest, WorkFilesAreToldWhereAFilterRefusesStatx) {
    ScratchDir other;
    const std::string elsewhere = other.Write("elsewhere.bin", "elsewhere\n");
    for (const int refusal : {ENOSYS, EPERM}) {
        ScratchDir dir;
        const std::string old = dir.Write("old.bin", "earlier\n");
        const std::string kept = dir.Write("kept.bin", "earlier\n");
        const int status =
            RunInChild([refusal] { return FailSyscalls({SYS_statx}, refusal); }, [&] {
                if (!WriteOutput(dir.File("new.bin"), "new\n") || !WriteOutput(old, "new\n")) {
                    return 1;
                }
                KTZOutputBatch batch;
                if (!WriteIntoBatch(batch, kept, "new\n")) return 2;
                std::string work;
                for (const std::string& name : Entries(dir.Path())) {
                    if (name.rfind(".quorvel-", 0) == 0) work = dir.File(name);
                }
                if (!PutStranger(Stranger::kRenamedOver, work, elsewhere)) return 3;
                const std::vector<KTZOutputBatch::Failure> failures = batch.Commit();
                const bool told =
                    failures.size() == 1 &&
                    failures[0].Text() ==
                        kept + ": its temporary file changed before it was put in place";
                for (const KTZOutputBatch::Failure& failure : failures) {
                    if (!told) std::fprintf(stderr, "%s\n", failure.Text().c_str());
                }
                return told ? 0 : 4;
            });
        if (Refused(status)) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        const std::string what = std::strerror(refusal);
        EXPECT_EQ(status, 0) << what;
        EXPECT_EQ(dir.Read("new.bin"), "new\n") << what;
        EXPECT_EQ(dir.Read("old.bin"), "new\n") << what;
        EXPECT_EQ(dir.Read("kept.bin"), "earlier\n") << what;
        EXPECT_EQ(Entries(dir.Path()).size(), 4u) << what;
    }
}

// A work file the run cannot remove (every removal refused here) is named
// where its output fails, as "<directory>/<name>", with the failure's own
// reason: at CanCreate, whose work file is made only to be removed; at Open,
// where the work file made cannot be told (statx of it fails) and is removed
// by its name; and at a Close that cannot finish it (its write-out fails).
// A file that fails again names only its new work file. The earlier file
// stays.
TEST(KTZWorkFileTest, AWorkFileTheRunCannotRemoveIsNamedWhereItsOutputFails) {
    enum Step { kCanCreate, kOpen, kClose };
    struct Case {
        const char* what;
        Step step;
        const char* reason;
    };
    const Case cases[] = {
        {"at CanCreate", kCanCreate, "Operation not permitted"},
        {"at Open", kOpen, "Input/output error"},
        {"at Close", kClose, "Input/output error"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string path = dir.Write("old.bin", "earlier\n");
        const std::string canonical = std::filesystem::canonical(dir.Path()).string();
        const int status = RunInChild(
            [&c] {
                const bool failed =
                    c.step == kOpen ? FailSyscallWhenArgumentHas(SYS_statx, 2, AT_EMPTY_PATH, EIO)
                    : c.step == kClose ? FailSyscalls({SYS_sync_file_range}, EIO)
                                       : true;
                return failed && FailSyscalls({SYS_unlink, SYS_unlinkat}, EPERM);
            },
            [&] {
                std::vector<std::string> told;
                // Twice by one file: its second failure names its own work file alone.
                KTZOBinFile out(path);
                for (int attempt = 0; attempt < 2; ++attempt) {
                    bool failed = false;
                    if (c.step == kCanCreate) {
                        failed = !out.CanCreate();
                    } else if (c.step == kOpen) {
                        failed = !out.Open();
                    } else {
                        failed = out.Open() && out.Write("new\n", 4) && !out.Close();
                    }
                    if (!failed) return 1;
                    told.push_back(out.FailureText());
                }
                std::vector<std::string> expected;
                for (const std::string& name : Entries(dir.Path())) {
                    if (name.rfind(".quorvel-", 0) == 0) {
                        expected.push_back(path + ": " + c.reason +
                                           "; its temporary files left there: " + canonical +
                                           "/" + name);
                    }
                }
                std::sort(told.begin(), told.end());
                std::sort(expected.begin(), expected.end());
                if (told == expected) return 0;
                for (const std::string& text : told) {
                    std::fprintf(stderr, "%s\n", text.c_str());
                }
                return 2;
            });
        if (Refused(status)) {
            GTEST_SKIP() << "the kernel refuses a system call filter here";
        }
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(dir.Read("old.bin"), "earlier\n") << c.what;
    }
}
