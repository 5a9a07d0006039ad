#include "KTZFile.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "KTZWorkFile.h"

namespace ktz {
namespace ktzlib {

namespace {

// Stores field(stat of path) in out; false, out untouched, when stat fails.
template <class T, class Field>
bool StatField(const std::string& path, T& out, Field field) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    out = static_cast<T>(field(status));
    return true;
}

// Whether mode writes a file whole: out without append, not also in.
bool WritesWhole(int mode) {
    const std::ios_base::openmode flags = static_cast<std::ios_base::openmode>(mode);
    return (flags & std::ios_base::out) && !(flags & (std::ios_base::app | std::ios_base::in));
}

// Links followed at the end of an output path before it counts as a loop.
const int kMaxLinks = 40;

// The part of path up to and with its last "/", "" when it has none.
std::string DirectoryPrefix(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where an output written whole goes: its path with the symbolic links at its
// end followed. exists with status when a file is there, inPlace when the
// output is written through its path as given instead of being replaced.
struct OutputTarget {
    std::string path;
    bool exists = false;
    struct stat status;
    bool inPlace = false;
};

OutputTarget ResolveOutput(const std::string& name) {
    OutputTarget target;
    target.path = name;
    for (int links = 0; links <= kMaxLinks; ++links) {
        if (::lstat(target.path.c_str(), &target.status) != 0) {
            // Nothing yet: a new file, or the one a dangling link names.
            target.inPlace = errno != ENOENT;
            return target;
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.exists = true;
            target.inPlace = !S_ISREG(target.status.st_mode);
            return target;
        }
        // A link of /proc names an open descriptor (or the like): a file of
        // /proc cannot be made, and the descriptor's file is the output.
        const std::string prefix = DirectoryPrefix(target.path);
        struct statfs directory;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.path.c_str(), link, sizeof link);
        if (::statfs(prefix.empty() ? "." : prefix.c_str(), &directory) != 0 ||
            directory.f_type == PROC_SUPER_MAGIC || length <= 0 ||
            length == static_cast<ssize_t>(sizeof link)) {
            target.inPlace = true;
            return target;
        }
        const std::string next(link, static_cast<std::size_t>(length));
        target.path = next[0] == '/' ? next : prefix + next;
    }
    // A loop of links: the plain open reports it.
    target.inPlace = true;
    return target;
}

}  // namespace

KTZFile::KTZFile(const std::string& path, int mode)
    : stream(nullptr), name(path), openMode(mode), keptOwnerAndMode(true) {
    // Attaching the buffer clears the bad state of a stream made without one.
    stream.rdbuf(&plainBuffer);
}

KTZFile::~KTZFile() {
    // An output not closed is unfinished (its writer was left early, by an
    // exception for instance): the earlier file at the path is kept.
    if (work) {
        DropWorkFile();
        return;
    }
    Close();
}

bool KTZFile::IsOpen() const { return work || plainBuffer.is_open(); }

bool KTZFile::Open() {
    if (IsOpen()) {
        return false;
    }
    // A directory opens for reading on this platform but reads nothing, which
    // would pass for an empty file; refuse it like any unreadable path.
    struct stat status;
    if (::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        stream.setstate(std::ios_base::failbit);
        return false;
    }
    const std::ios_base::openmode mode = static_cast<std::ios_base::openmode>(openMode);
    // Truncating the path at once would lose its earlier content to a run
    // that fails while writing.
    if (WritesWhole(openMode)) {
        const OutputTarget target = ResolveOutput(name);
        if (!target.inPlace) {
            const std::string prefix = DirectoryPrefix(target.path);
            work = KTZWorkFile::Create(prefix.empty() ? "." : prefix,
                                       target.path.substr(prefix.size()),
                                       target.exists ? &target.status : nullptr, mode);
            if (!work) {
                stream.setstate(std::ios_base::failbit);
                return false;
            }
            stream.rdbuf(work->Buffer());
            return true;
        }
    }
    if (plainBuffer.open(name, mode) == nullptr) {
        stream.setstate(std::ios_base::failbit);
        return false;
    }
    stream.clear();
    return true;
}

bool KTZFile::Close() {
    if (!IsOpen()) {
        return false;
    }
    // Output is buffered: a full disk or a size limit may first show in the
    // flush of the close. An output is complete only when no write failed.
    const bool writesOk =
        !(static_cast<std::ios_base::openmode>(openMode) & std::ios_base::out) || StreamOk();
    bool ok = false;
    if (work) {
        ok = work->Commit(writesOk);
        keptOwnerAndMode = !ok || work->KeptOwnerAndMode();
        DropWorkFile();
    } else {
        ok = plainBuffer.close() != nullptr && writesOk;
        keptOwnerAndMode = true;
    }
    if (!ok) {
        stream.setstate(std::ios_base::failbit);
    }
    return ok;
}

bool KTZFile::IsSameFile(const std::string& path) const {
    if (path == name) {
        return true;
    }
    struct stat mine;
    struct stat theirs;
    return ::stat(name.c_str(), &mine) == 0 && ::stat(path.c_str(), &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

void KTZFile::DropWorkFile() {
    stream.rdbuf(&plainBuffer);
    work.reset();
}

bool KTZFile::StreamOk() const { return !stream.fail(); }

bool KTZFile::Exists() const {
    struct stat status;
    return ::stat(name.c_str(), &status) == 0;
}

bool KTZFile::IsRegularFile() const {
    std::uint32_t mode = 0;
    return GetMode(mode) && S_ISREG(mode);
}

bool KTZFile::GetDev(std::uint64_t& dev) const {
    return StatField(name, dev, [](const struct stat& s) { return s.st_dev; });
}

bool KTZFile::GetIno(std::uint64_t& ino) const {
    return StatField(name, ino, [](const struct stat& s) { return s.st_ino; });
}

bool KTZFile::GetMode(std::uint32_t& mode) const {
    return StatField(name, mode, [](const struct stat& s) { return s.st_mode; });
}

bool KTZFile::GetNLink(std::uint64_t& nlink) const {
    return StatField(name, nlink, [](const struct stat& s) { return s.st_nlink; });
}

bool KTZFile::GetUid(std::uint32_t& uid) const {
    return StatField(name, uid, [](const struct stat& s) { return s.st_uid; });
}

bool KTZFile::GetGid(std::uint32_t& gid) const {
    return StatField(name, gid, [](const struct stat& s) { return s.st_gid; });
}

bool KTZFile::GetRDev(std::uint64_t& rdev) const {
    return StatField(name, rdev, [](const struct stat& s) { return s.st_rdev; });
}

bool KTZFile::GetSize(std::int64_t& sizeBytes) const {
    return StatField(name, sizeBytes, [](const struct stat& s) { return s.st_size; });
}

bool KTZFile::GetATime(std::int64_t& seconds) const {
    return StatField(name, seconds, [](const struct stat& s) { return s.st_atime; });
}

bool KTZFile::GetMTime(std::int64_t& seconds) const {
    return StatField(name, seconds, [](const struct stat& s) { return s.st_mtime; });
}

bool KTZFile::GetCTime(std::int64_t& seconds) const {
    return StatField(name, seconds, [](const struct stat& s) { return s.st_ctime; });
}

bool KTZFile::GetBlkSize(std::int64_t& blkSize) const {
    return StatField(name, blkSize, [](const struct stat& s) { return s.st_blksize; });
}

bool KTZFile::GetBlocks(std::int64_t& blocks) const {
    return StatField(name, blocks, [](const struct stat& s) { return s.st_blocks; });
}

}  // namespace ktzlib
}  // namespace ktz
