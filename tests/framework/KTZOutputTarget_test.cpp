// Whether root may rename over another user's file in a sticky directory, as
// the kernel decides it: with CAP_FOWNER, for a file whose owner and group
// its user namespace maps. Where it may, the output is renamed in (a new
// inode); where it may not, written into the file (the same inode).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "KTZOBinFile.h"
#include "support/OrdinaryUser.h"
#include "support/OutputChecks.h"
#include "support/ScratchDir.h"

using ktz::ktzlib::KTZOBinFile;

namespace {

// A file of a sticky directory: its owner and group, and whether the output
// is to be renamed over it.
struct Theirs {
    const char* name;
    uid_t uid;
    gid_t gid;
    bool renamed;
};

struct stat StatusOf(const std::string& path) {
    struct stat status = {};
    ::stat(path.c_str(), &status);
    return status;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the id map at path (/proc/self/uid_map) maps every id to itself.
bool MapsEveryId(const std::string& path) {
    std::ifstream map(path);
    unsigned long inside = 1, outside = 1, count = 0;
    map >> inside >> outside >> count;
    return inside == 0 && outside == 0 && count == 4294967295ul;
}

// Makes the files (earlier content, mode 0666) in a new sticky directory
// "sticky" of dir, of that owner and group, which may write it (mode 01770:
// in a world-writable one, another user's file is not followed at all); its
// path, empty when that failed.
std::string StickyDirectoryOf(const ScratchDir& dir, uid_t owner, gid_t group,
                              const std::vector<Theirs>& files) {
    const std::string sticky = dir.File("sticky");
    if (::chmod(dir.Path().c_str(), 0755) != 0 || ::mkdir(sticky.c_str(), 0755) != 0 ||
        ::chown(sticky.c_str(), owner, group) != 0 || ::chmod(sticky.c_str(), 01770) != 0) {
        return "";
    }
    for (const Theirs& file : files) {
        const std::string path = dir.Write(std::string("sticky/") + file.name, "earlier\n");
        if (::chown(path.c_str(), file.uid, file.gid) != 0 || ::chmod(path.c_str(), 0666) != 0) {
            return "";
        }
    }
    return sticky;
}

// Writes each file anew; 0, or 1 + the index of the first that failed (told on stderr).
int WriteEach(const std::string& sticky, const std::vector<Theirs>& files) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        KTZOBinFile out(sticky + "/" + files[i].name);
        if (!out.Open() || !out.Write("new\n", 4) || !out.Close()) {
            std::fprintf(stderr, "%s\n", out.FailureText().c_str());
            return static_cast<int>(1 + i);
        }
    }
    return 0;
}

// Each file holds the new content, with its owner and group, renamed over
// (a new inode) or written into as it says.
void ExpectWrittenAsTheKernelAllows(const std::string& sticky, const std::vector<Theirs>& files,
                                    const std::vector<ino_t>& inodes) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string path = sticky + "/" + files[i].name;
        const struct stat status = StatusOf(path);
        EXPECT_EQ(ReadAll(path), "new\n") << files[i].name;
        EXPECT_EQ(status.st_ino != inodes[i], files[i].renamed) << files[i].name;
        EXPECT_EQ(status.st_uid, files[i].uid) << files[i].name;
        EXPECT_EQ(status.st_gid, files[i].gid) << files[i].name;
        names.push_back(files[i].name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Entries(sticky), names);
}

std::vector<ino_t> InodesOf(const std::string& sticky, const std::vector<Theirs>& files) {
    std::vector<ino_t> inodes;
    for (const Theirs& file : files) {
        inodes.push_back(StatusOf(sticky + "/" + file.name).st_ino);
    }
    return inodes;
}

// Runs body in a forked child as user outside of a new user namespace
// whose user and group maps (the same) the parent writes, as a container's
// runtime does; the child's exit status (RunInChild's), 100 when the
// namespace or its maps are refused.
int RunInUserNamespace(uid_t outside, const std::string& map, const std::function<int()>& body) {
    int unshared[2];
    int mapped[2];
    if (::pipe(unshared) != 0 || ::pipe(mapped) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(unshared[0]);
        ::close(mapped[1]);
        const bool in =
            ::setgroups(0, nullptr) == 0 && ::setresgid(outside, outside, outside) == 0 &&
            ::setresuid(outside, outside, outside) == 0 && ::unshare(CLONE_NEWUSER) == 0;
        char go = 0;
        if (::write(unshared[1], in ? "u" : "n", 1) != 1 || !in || ::read(mapped[0], &go, 1) != 1 ||
            go != 'm') {
            ::_exit(100);
        }
        ::_exit(body());
    }
    ::close(unshared[1]);
    ::close(mapped[0]);
    char in = 0;
    const std::string proc = "/proc/" + std::to_string(pid);
    const bool maps = pid > 0 && ::read(unshared[0], &in, 1) == 1 && in == 'u' &&
                      WriteProcFile(proc + "/uid_map", map) &&
                      WriteProcFile(proc + "/gid_map", map);
    const bool told = ::write(mapped[1], maps ? "m" : "n", 1) == 1;
    ::close(unshared[0]);
    ::close(mapped[1]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !told || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Root of the initial namespace, whose map covers every id, renames over
// files of the overflow user and group (nobody, nogroup, 65534) as over any
// other's, in a sticky directory of nobody's: 65534 is a mapped id here.
TEST(KTZOutputTargetTest, RootRenamesOverTheOverflowUsersFilesInAStickyDirectory) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give files to other users";
    }
    if (!MapsEveryId("/proc/self/uid_map") || !MapsEveryId("/proc/self/gid_map")) {
        GTEST_SKIP() << "not in a user namespace that maps every id";
    }
    QUORVEL_SKIP_WITHOUT_IDS({kNobody, 4321}, {kNogroup});
    const std::vector<Theirs> files = {{"nobody.bin", kNobody, kNogroup, true},
                                       {"nobody-root.bin", kNobody, 0, true},
                                       {"nogroup.bin", 4321, kNogroup, true}};
    ScratchDir dir;
    const std::string sticky = StickyDirectoryOf(dir, kNobody, kNogroup, files);
    ASSERT_FALSE(sticky.empty());
    const std::vector<ino_t> inodes = InodesOf(sticky, files);
    EXPECT_EQ(WriteEach(sticky, files), 0);
    ExpectWrittenAsTheKernelAllows(sticky, files, inodes);
}

// A rootless container's map: its root has CAP_FOWNER only over files
// whose owner and group it maps. With the common map (0 100000 65536) an
// unmapped owner shows as the overflow id 65534, which lies inside the
// mapped range, and is not mapped all the same; a file with only one of its
// ids mapped is not either. With a map of several lines, an id is mapped by
// any of them: the second's range counts as the first's. Those files are
// written into; a file of mapped ids is renamed over.
TEST(KTZOutputTargetTest, ARootlessContainerWritesIntoFilesWhoseIdsItDoesNotMap) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can write a namespace's map of many ids";
    }
    const uid_t base = 100000;
    const uid_t mappedId = base + 1234;
    const uid_t second = 200000;
    const uid_t secondId = second + 7;
    const uid_t unmapped = 4321;
    QUORVEL_SKIP_WITHOUT_IDS({base, mappedId, secondId, unmapped},
                             {base, mappedId, secondId, unmapped});
    struct Case {
        const char* map;
        std::vector<Theirs> files;
    };
    const Case cases[] = {
        {"0 100000 65536",
         {{"unmapped.bin", unmapped, unmapped, false},
          {"uid-mapped.bin", mappedId, unmapped, false},
          {"gid-mapped.bin", unmapped, mappedId, false},
          {"mapped.bin", mappedId, mappedId, true}}},
        {"0 100000 2000\n2000 200000 1000\n",
         {{"first.bin", mappedId, mappedId, true},
          {"second.bin", secondId, secondId, true},
          {"both.bin", mappedId, secondId, true},
          {"unmapped.bin", unmapped, secondId, false}}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        // Of an unmapped user, and of the group of the container's root.
        const std::string sticky = StickyDirectoryOf(dir, unmapped, base, c.files);
        ASSERT_FALSE(sticky.empty());
        const std::vector<ino_t> inodes = InodesOf(sticky, c.files);
        const int status = RunInUserNamespace(base, c.map, [&] {
            // The trap: the overflow id shown is inside the map's range.
            const struct stat status = StatusOf(sticky + "/unmapped.bin");
            if (::geteuid() != 0 || status.st_uid != 65534) return 50;
            return WriteEach(sticky, c.files);
        });
        if (status == 100) {
            GTEST_SKIP() << "no user namespace of a written map here";
        }
        EXPECT_EQ(status, 0) << c.map;
        ExpectWrittenAsTheKernelAllows(sticky, c.files, inodes);
    }
}

}  // namespace
