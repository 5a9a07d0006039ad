#include "KTZFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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

// Permission bits of a file, and those a plain open gives a new file before
// the umask.
const mode_t kPermissionBits = 0777;
const mode_t kNewFilePermissions = 0666;

// Whether mode writes a file whole: out without append, not also in.
bool WritesWhole(int mode) {
    const std::ios_base::openmode flags = static_cast<std::ios_base::openmode>(mode);
    return (flags & std::ios_base::out) && !(flags & (std::ios_base::app | std::ios_base::in));
}

// Permission bits a plain open would give a new file, the umask applied.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return kNewFilePermissions & ~mask;
}

// Creates an empty file "<path>.XXXXXX" with the given permission bits (the
// placeholder replaced by a unique text); its name, or "" when it cannot be
// created.
std::string CreateTemporaryBeside(const std::string& path, mode_t permissions) {
    std::string pattern = path + ".XXXXXX";
    const int fd = ::mkstemp(&pattern[0]);
    if (fd < 0) {
        return std::string();
    }
    // mkstemp creates the file readable by its owner alone.
    const bool ok = ::fchmod(fd, permissions) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(pattern.c_str());
        return std::string();
    }
    return pattern;
}

}  // namespace

KTZFile::KTZFile(const std::string& path, int mode) : name(path), openMode(mode) {}

KTZFile::~KTZFile() {
    // An output not closed is unfinished (its writer was left early, by an
    // exception for instance): the earlier file at the path is kept.
    if (!workPath.empty()) {
        stream.close();
        DropWorkFile();
        return;
    }
    Close();
}

bool KTZFile::IsOpen() const { return stream.is_open(); }

bool KTZFile::Open() {
    if (stream.is_open()) {
        return false;
    }
    // A directory opens for reading on this platform but reads nothing, which
    // would pass for an empty file; refuse it like any unreadable path.
    struct stat status;
    const bool exists = ::stat(name.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        stream.setstate(std::ios_base::failbit);
        return false;
    }
    // Truncating the path at once would lose its earlier content to a run
    // that fails while writing; a device or a pipe cannot be replaced.
    if (WritesWhole(openMode) && (!exists || S_ISREG(status.st_mode))) {
        const mode_t permissions = exists ? status.st_mode & kPermissionBits : NewFileMode();
        workPath = CreateTemporaryBeside(name, permissions);
        if (workPath.empty()) {
            stream.setstate(std::ios_base::failbit);
            return false;
        }
    }
    stream.open(workPath.empty() ? name : workPath, static_cast<std::ios_base::openmode>(openMode));
    if (!stream.is_open()) {
        DropWorkFile();
        stream.setstate(std::ios_base::failbit);
        return false;
    }
    stream.clear();
    return true;
}

bool KTZFile::Close() {
    if (!stream.is_open()) {
        return false;
    }
    // Output is buffered: a full disk or a size limit may first show in the
    // flush of the close. An output is complete only when no write failed.
    const bool writesOk =
        !(static_cast<std::ios_base::openmode>(openMode) & std::ios_base::out) || StreamOk();
    const bool closed = stream.rdbuf()->close() != nullptr;
    if (!closed) {
        stream.setstate(std::ios_base::failbit);
    }
    bool ok = closed && writesOk;
    if (!workPath.empty()) {
        ok = ok && std::rename(workPath.c_str(), name.c_str()) == 0;
        if (ok) {
            workPath.clear();
        }
        DropWorkFile();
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
    if (!workPath.empty()) {
        ::unlink(workPath.c_str());
        workPath.clear();
    }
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
