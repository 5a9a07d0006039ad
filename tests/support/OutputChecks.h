#ifndef OUTPUTCHECKS_H
#define OUTPUTCHECKS_H

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "KTZOBinFile.h"
#include "KTZFileError.h"
#include "KTZOutputBatch.h"


// A system error as a failure holds it.
inline ktz::ktzlib::KTZFileError SystemError(int number) {
    return ktz::ktzlib::KTZFileError::System(number);
}
// What the tests of outputs do and look at: outputs written into a batch, a
// directory's entries, a file's mode, owner and access control list, and one
// replacement of a file.

// Names of the entries of a directory, sorted.
inline std::vector<std::string> Entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::uint32_t Permissions(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Entries of an access control list as the kernel stores it in an extended
// attribute: tag, permissions (r 4, w 2, x 1) and id (of a named entry).
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};
const std::uint16_t kAclUser = 0x01;
const std::uint16_t kAclNamedUser = 0x02;
const std::uint16_t kAclGroup = 0x04;
const std::uint16_t kAclMask = 0x10;
const std::uint16_t kAclOther = 0x20;
const std::uint32_t kAclNoId = 0xFFFFFFFFu;

// The attribute's value: version 2, then the entries.
inline std::string AccessControlList(const std::vector<AclEntry>& entries) {
    std::string value(4, '\0');
    value[0] = 2;
    for (const AclEntry& entry : entries) {
        value.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    return value;
}

// The value of path's extended attribute name; false when it has none.
inline bool ReadAttribute(const std::string& path, const char* name, std::string& value) {
    char buffer[1024];
    const ssize_t size = ::getxattr(path.c_str(), name, buffer, sizeof buffer);
    value.assign(buffer, size > 0 ? static_cast<std::size_t>(size) : 0);
    return size >= 0;
}

// Replaces path (new content "new\n") as the process's user; 0 when the
// close succeeded and KeptOwnerAndMode is kept, else a code saying where it
// went otherwise.
inline int Replace(const std::string& path, bool kept) {
    ktz::ktzlib::KTZOBinFile out(path);
    if (!out.Open() || !out.Write("new\n", 4) || !out.Close()) return 1;
    return out.KeptOwnerAndMode() == kept ? 0 : 2;
}

// Writes content to path as an output of batch; false, the failure told on
// standard error for the test's log, when it could not be closed.
inline bool WriteIntoBatch(ktz::ktzlib::KTZOutputBatch& batch, const std::string& path,
                           const std::string& content) {
    ktz::ktzlib::KTZOBinFile out(path);
    out.JoinBatch(batch);
    if (!out.Open() || !out.Write(content.data(), static_cast<std::uint32_t>(content.size())) ||
        !out.Close()) {
        std::fprintf(stderr, "close failed: %s\n", out.FailureText().c_str());
        return false;
    }
    return true;
}

// Writes each output (its members path and content) into batch, in order;
// false at the first that could not be closed.
template <typename Outputs>
bool WriteIntoBatch(ktz::ktzlib::KTZOutputBatch& batch, const Outputs& outputs) {
    for (const auto& output : outputs) {
        if (!WriteIntoBatch(batch, output.path, output.content)) {
            return false;
        }
    }
    return true;
}

struct Ownership {
    uid_t uid;
    gid_t gid;
    mode_t mode;  // all twelve bits
};

inline Ownership OwnershipOf(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return {0, 0, 0};
    return {status.st_uid, status.st_gid, status.st_mode & 07777};
}

inline std::string Describe(const Ownership& o) {
    std::ostringstream out;
    out << o.uid << ":" << o.gid << " " << std::oct << o.mode;
    return out.str();
}

// Sets or clears an inode flag (FS_APPEND_FL, FS_IMMUTABLE_FL) of a
// directory; false when the file system or the process may not.
inline bool SetInodeFlag(const std::string& path, int flag, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    int flags = 0;
    const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags = on ? flags | flag : flags & ~flag,
                      ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0) {
        ::close(fd);
    }
    return set;
}

// The inode flags of the file at path; -1 when they cannot be read.
inline int InodeFlags(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    int flags = -1;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        flags = -1;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return flags;
}

// A directory flag set for the life of the object, so that the scratch
// directory can be removed whatever the test found.
class ScopedInodeFlag {
   public:
    ScopedInodeFlag(const std::string& path, int flag)
        : path(path), flag(flag), set(SetInodeFlag(path, flag, true)) {}
    ~ScopedInodeFlag() {
        if (set) {
            SetInodeFlag(path, flag, false);
        }
    }
    ScopedInodeFlag(const ScopedInodeFlag&) = delete;
    ScopedInodeFlag& operator=(const ScopedInodeFlag&) = delete;

    bool Set() const { return set; }

   private:
    const std::string path;
    const int flag;
    const bool set;
};

#endif
