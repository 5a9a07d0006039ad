#include "KTZFile.h"

#include <sys/stat.h>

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

}  // namespace

KTZFile::KTZFile(const std::string& path, int mode) : name(path), openMode(mode) {}

KTZFile::~KTZFile() { Close(); }

bool KTZFile::IsOpen() const { return stream.is_open(); }

bool KTZFile::Open() {
    if (stream.is_open()) {
        return false;
    }
    // A directory opens for reading on this platform but reads nothing, which
    // would pass for an empty file; refuse it like any unreadable path.
    struct stat status;
    if (::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        stream.setstate(std::ios_base::failbit);
        return false;
    }
    stream.open(name, static_cast<std::ios_base::openmode>(openMode));
    if (!stream.is_open()) {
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
    stream.close();
    return true;
}

bool KTZFile::StreamOk() const { return !stream.fail(); }

bool KTZFile::Exists() const {
    struct stat status;
    return ::stat(name.c_str(), &status) == 0;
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
