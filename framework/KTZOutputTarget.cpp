#include "KTZOutputTarget.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "KTZFileIdentity.h"

namespace ktz {
namespace ktzlib {

namespace {

// Links followed at the end of a path before it is a loop, as the kernel counts.
const int kMaxLinks = 40;

// Splits path into its directory part ("." when it has none) and base name.
// A path ending in slashes names a directory: its last component is the base.
void Split(const std::string& path, std::string& directory, std::string& base) {
    const std::string named = path.substr(0, std::max<std::size_t>(path.find_last_not_of('/') + 1, 1));
    const std::string::size_type slash = named.rfind('/');
    directory = slash == std::string::npos ? "." : slash == 0 ? "/" : named.substr(0, slash);
    base = slash == std::string::npos ? named : named.substr(slash + 1);
}

bool MayFollow(const struct stat& directory, const struct stat& entry) {
    const bool shared = (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
    return !shared || entry.st_uid == ::geteuid() || entry.st_uid == directory.st_uid;
}

// Whether id, as stat shows it, lies in a range of map ("inside outside count"
// lines), none when it cannot be read. The overflow id an unmapped one shows
// as is mapped only by a map of every id (the initial namespace's).
bool Mapped(std::uint64_t id, const char* map, const char* overflow) {
    const std::uint64_t kEveryId = 4294967295;
    std::uint64_t overflowId, inside, outside, count;
    if (!(std::ifstream(overflow) >> overflowId)) {
        overflowId = 65534;
    }
    std::ifstream lines(map);
    bool inRange = false;
    bool every = false;
    while (lines >> inside >> outside >> count) {
        inRange = inRange || (id >= inside && id - inside < count);
        every = every || count == kEveryId;
    }
    return inRange && (every || id != overflowId);
}

// Whether the process may rename over file in a sticky directory of owner:
// its own or owner's, or with CAP_FOWNER for one whose ids its namespace maps.
bool MayRenameOverInSticky(const struct stat& file, uid_t owner) {
    const uid_t user = ::geteuid();
    if (file.st_uid == user || owner == user) {
        return true;
    }
    struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    struct __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capget, &header, data) == 0 &&
           (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0 &&
           Mapped(file.st_uid, "/proc/self/uid_map", "/proc/sys/kernel/overflowuid") &&
           Mapped(file.st_gid, "/proc/self/gid_map", "/proc/sys/kernel/overflowgid");
}

// Whether the kernel may refuse to rename a work file of directory over name
// (status: its lstat, mode 0 for a new file): it is then written in place.
bool RenameRefused(int directory, const struct stat& directoryStatus, const std::string& name,
                   const struct stat& status) {
    // The directory's flags, read where statx does not tell them (it fails, or
    // is emulated); unknown, they make no work file that none might remove.
    const std::uint64_t told = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    struct statx directoryX = {};
    int flags = 0;
    if (::statx(directory, "", AT_EMPTY_PATH, STATX_MNT_ID, &directoryX) == 0 &&
        (directoryX.stx_attributes_mask & told) == told) {
        flags = (directoryX.stx_attributes & STATX_ATTR_APPEND ? FS_APPEND_FL : 0) |
                (directoryX.stx_attributes & STATX_ATTR_IMMUTABLE ? FS_IMMUTABLE_FL : 0);
    } else if (::ioctl(directory, FS_IOC_GETFLAGS, &flags) != 0 && errno != ENOTTY &&
               errno != EOPNOTSUPP && errno != EINVAL) {
        return true;
    }
    // New entries may be made in an append-only directory, none removed or
    // renamed; an immutable one takes no new entry, as a plain open finds.
    if (flags & FS_APPEND_FL) {
        return true;
    }
    if (!S_ISREG(status.st_mode)) {
        return false;
    }
    if (flags & FS_IMMUTABLE_FL) {
        return true;
    }
    if ((directoryStatus.st_mode & S_ISVTX) &&
        !MayRenameOverInSticky(status, directoryStatus.st_uid)) {
        return true;
    }
    // A mount point; where statx cannot tell, a file of another file system.
    struct statx fileX;
    if (::statx(directory, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &fileX) != 0 ||
        !(fileX.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) {
        return status.st_dev != directoryStatus.st_dev;
    }
    return (fileX.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// Whether directory is the process's own descriptor directory, which
// /dev/stdout, /dev/fd/N and /proc/self/fd/N lead to.
bool IsOwnDescriptorDirectory(const struct stat& directory) {
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat status;
        if (::stat(own, &status) == 0 &&
            KTZFileIdentity::Of(status) == KTZFileIdentity::Of(directory)) {
            return true;
        }
    }
    return false;
}

// A duplicate of descriptor name of this process when it is open for
// writing, else -1 with errno EBADF.
int DuplicateForWriting(const std::string& name) {
    char* end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    const int flags = name.empty() || *end != '\0' || number < 0 || number > INT_MAX
                          ? -1
                          : ::fcntl(static_cast<int>(number), F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return ::fcntl(static_cast<int>(number), F_DUPFD_CLOEXEC, 0);
}

// What one look at the target's name found: the target, a path to follow
// again (a link, or an entry swapped meanwhile), or a failure (errno).
enum class Look { kFound, kAgain, kFailed };

// The /proc step: a link of /proc names an open file. For one of the
// process's own descriptors the output goes through it, at its position and
// with its flags; any other is opened as the link leads.
Look FollowProcLink(KTZOutputTarget& target) {
    if (!IsOwnDescriptorDirectory(target.directoryStatus)) {
        target.kind = KTZOutputTarget::kProcLink;
        return Look::kFound;
    }
    target.file.Reset(DuplicateForWriting(target.name));
    target.kind = KTZOutputTarget::kDescriptor;
    return target.file.IsOpen() ? Look::kFound : Look::kFailed;
}

// The link step: the directory and name the link leads to, relative to its
// own directory, as the kernel resolves it.
Look FollowLink(KTZOutputTarget& target) {
    char next[PATH_MAX];
    const ssize_t length =
        ::readlinkat(target.directory.Get(), target.name.c_str(), next, sizeof next);
    if (length < 0) {
        return Look::kFailed;
    }
    if (length == static_cast<ssize_t>(sizeof next)) {
        errno = ENAMETOOLONG;
        return Look::kFailed;
    }
    const std::string to(next, static_cast<std::size_t>(length));
    std::string linkDirectory;
    Split(to, linkDirectory, target.name);
    target.directory.Reset(
        KTZOutputTarget::OpenDirectory(to[0] == '/' ? AT_FDCWD : target.directory.Get(),
                                       linkDirectory));
    if (to[0] == '/') {
        target.directoryPath = linkDirectory;
    } else if (linkDirectory != ".") {
        target.directoryPath += "/" + linkDirectory;
    }
    return Look::kAgain;
}

// A regular file a plain open may write, as the kernel checks; an entry
// swapped meanwhile for a link or a pipe is never followed or waited for.
Look OpenRegular(KTZOutputTarget& target) {
    target.file.Reset(::openat(target.directory.Get(), target.name.c_str(),
                               O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!target.file.IsOpen()) {
        return errno == ELOOP ? Look::kAgain : Look::kFailed;
    }
    if (::fstat(target.file.Get(), &target.status) != 0) {
        return Look::kFailed;
    }
    if (!S_ISREG(target.status.st_mode)) {
        target.file.Reset();
        return Look::kAgain;
    }
    target.inPlace = RenameRefused(target.directory.Get(), target.directoryStatus, target.name,
                                   target.status);
    target.kind = KTZOutputTarget::kRegular;
    return Look::kFound;
}

// One look at the entry of the target's name in its directory, the links' count so far.
Look LookAt(KTZOutputTarget& target, int links) {
    struct stat& directory = target.directoryStatus;
    struct statfs system;
    if (::fstat(target.directory.Get(), &directory) != 0 ||
        ::fstatfs(target.directory.Get(), &system) != 0) {
        return Look::kFailed;
    }
    const bool proc = system.f_type == PROC_SUPER_MAGIC;
    if (::fstatat(target.directory.Get(), target.name.c_str(), &target.status,
                  AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            return Look::kFailed;
        }
        // A descriptor the process does not have open.
        if (proc && IsOwnDescriptorDirectory(directory)) {
            errno = EBADF;
            return Look::kFailed;
        }
        target.status = {};
        target.inPlace =
            RenameRefused(target.directory.Get(), directory, target.name, target.status);
        target.kind = KTZOutputTarget::kNew;
        return Look::kFound;
    }
    if (!MayFollow(directory, target.status)) {
        errno = EACCES;
        return Look::kFailed;
    }
    if (S_ISLNK(target.status.st_mode)) {
        if (proc) {
            return FollowProcLink(target);
        }
        if (links == kMaxLinks) {
            errno = ELOOP;
            return Look::kFailed;
        }
        return FollowLink(target);
    }
    if (S_ISDIR(target.status.st_mode)) {
        errno = EISDIR;
        return Look::kFailed;
    }
    if (!S_ISREG(target.status.st_mode)) {
        target.kind = KTZOutputTarget::kSpecial;
        return Look::kFound;
    }
    return OpenRegular(target);
}

}  // namespace

int KTZOutputTarget::OpenDirectory(int at, const std::string& path) {
    const int directory = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0 || errno != EACCES) {
        return directory;
    }
    return ::openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

KTZOutputTarget KTZOutputTarget::Resolve(const std::string& path) {
    KTZOutputTarget target;
    if (path.empty()) {
        target.error = ENOENT;
        return target;
    }
    Split(path, target.directoryPath, target.name);
    target.directory.Reset(OpenDirectory(AT_FDCWD, target.directoryPath));
    // As a plain open that may create the file, a path ending in a slash is
    // refused once its directories are found.
    const bool directoryNamed = path.back() == '/';
    for (int links = 0; target.directory.IsOpen(); ++links) {
        if (directoryNamed || target.name.empty() || target.name == "." || target.name == "..") {
            errno = EISDIR;
            break;
        }
        const Look look = LookAt(target, links);
        if (look == Look::kFound) {
            return target;
        }
        if (look == Look::kFailed) {
            break;
        }
    }
    target.error = errno;
    target.kind = kFailed;
    target.file.Reset();
    return target;
}

}  // namespace ktzlib
}  // namespace ktz
