#include "KTZWorkFile.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <vector>

#include "KTZOutputTarget.h"

namespace ktz {
namespace ktzlib {

namespace {

// Work file names: the prefix and this many random characters.
const char kNamePrefix[] = ".quorvel-";
const int kRandomChars = 6;
const std::size_t kNameSize = sizeof kNamePrefix + kRandomChars;  // with its NUL
const int kCreateAttempts = 100;

const mode_t kPermissionBits = 0777;
const mode_t kGroupBits = 0070;
const mode_t kModeBits = 07777;
// Permissions a plain open asks for a new file, before the umask or the
// directory's default access control list.
const mode_t kNewFilePermissions = 0666;
// The work file's while it is written.
const mode_t kWorkFilePermissions = 0600;

// The work files open in the process, where a signal handler can reach them:
// fixed storage, an entry published by its used flag. The process writes one
// output at a time and each entry is freed at its commit or removal; a file
// beyond the table still works but is not removed by a signal.
struct Entry {
    volatile std::sig_atomic_t used;
    int directory;
    char name[kNameSize];
};
Entry gEntries[16];

// Whether the default action of signal ends the process (and it can be
// caught): all but the ones that stop, continue or are ignored by default.
bool EndsTheProcess(int signal) {
    switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
        return false;
    default:
        return true;
    }
}

// Removes every registered work file, then ends the process by the signal's
// default action. Async-signal-safe calls only.
void RemoveWorkFilesAndRaise(int signal) {
    for (const Entry& entry : gEntries) {
        if (entry.used) {
            ::unlinkat(entry.directory, entry.name, 0);
        }
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The signals that end the process; numbers the C library keeps for itself
// are refused by sigaddset and sigaction and so left out.
void SignalSet(sigset_t& set) {
    sigemptyset(&set);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (EndsTheProcess(signal)) {
            sigaddset(&set, signal);
        }
    }
}

// Puts the handler on each of them that still has its default action: one
// the process ignores or handles itself does not end it and is left alone.
// Checked at every work file, since a disposition can change in between.
void InstallHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemoveWorkFilesAndRaise;
    SignalSet(action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current;
        if (EndsTheProcess(signal) && ::sigaction(signal, nullptr, &current) == 0 &&
            (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

// Registers a work file with the handler; its entry, or -1 when none is free.
int Register(int directory, const std::string& name) {
    for (int i = 0; i < static_cast<int>(sizeof gEntries / sizeof gEntries[0]); ++i) {
        Entry& entry = gEntries[i];
        if (!entry.used) {
            entry.directory = directory;
            std::memcpy(entry.name, name.c_str(), name.size() + 1);
            // The handler must see the name complete before the flag.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            entry.used = 1;
            return i;
        }
    }
    return -1;
}

void Release(int slot) {
    if (slot >= 0) {
        gEntries[slot].used = 0;
    }
}

std::string RandomName() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::minstd_rand generator(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        static_cast<unsigned>(::getpid()));
    std::string name = kNamePrefix;
    for (int i = 0; i < kRandomChars; ++i) {
        name += kChars[generator() % (sizeof kChars - 1)];
    }
    return name;
}

// Creates a new file of a free work-file name in directory, asking for
// permissions; its descriptor and name, or -1.
int CreateUnique(int directory, mode_t permissions, std::string& name) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        name = RandomName();
        // Created without write permission under some umasks: the descriptor
        // writes all the same.
        const int descriptor = ::openat(directory, name.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

// Permission bits a plain open gives a new file in directory, as the kernel
// gives them (the umask, or the directory's default access control list): a
// file made there and removed at once, before anything is written.
bool NewFileMode(int directory, mode_t& mode) {
    std::string name;
    const KTZDescriptor probe(CreateUnique(directory, kNewFilePermissions, name));
    if (!probe.IsOpen()) {
        return false;
    }
    struct stat status;
    const bool known = ::fstat(probe.Get(), &status) == 0;
    const int failure = errno;
    ::unlinkat(directory, name.c_str(), 0);
    errno = failure;
    if (known) {
        mode = status.st_mode & kModeBits;
    }
    return known;
}

}  // namespace

std::unique_ptr<KTZWorkFile> KTZWorkFile::Create(KTZOutputTarget& target,
                                                 std::ios_base::openmode mode) {
    const int directory = target.directory.Get();
    // No signal between creating a file and registering or removing it.
    InstallHandlers();
    sigset_t signals;
    sigset_t saved;
    SignalSet(signals);
    ::sigprocmask(SIG_BLOCK, &signals, &saved);
    mode_t newFileMode = 0;
    std::string name;
    const bool known = target.kind == KTZOutputTarget::kRegular || NewFileMode(directory, newFileMode);
    const int descriptor = known ? CreateUnique(directory, kWorkFilePermissions, name) : -1;
    const int slot = descriptor < 0 ? -1 : Register(directory, name);
    const int failure = errno;
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (descriptor < 0) {
        errno = failure;
        return nullptr;
    }
    std::unique_ptr<KTZWorkFile> file(
        new KTZWorkFile(target, descriptor, name, slot, newFileMode, mode));
    if (!file->buffer.is_open()) {
        // The buffer did not take the descriptor; the destructor removes the file.
        ::close(descriptor);
        errno = EBADF;
        return nullptr;
    }
    return file;
}

KTZWorkFile::KTZWorkFile(KTZOutputTarget& target, int descriptor, const std::string& name,
                         int slot, mode_t newFileMode, std::ios_base::openmode mode)
    : directory(std::move(target.directory)),
      name(name),
      target(target.name),
      replaced(std::move(target.file)),
      replacedStatus(target.status),
      newFileMode(newFileMode),
      buffer(descriptor, mode),
      slot(slot),
      committed(false),
      renameFailed(false),
      keptOwnerAndMode(true) {}

KTZWorkFile::~KTZWorkFile() {
    if (!committed) {
        buffer.close();
        ::unlinkat(directory.Get(), name.c_str(), 0);
        Release(slot);
    }
}

bool KTZWorkFile::Commit(bool writesOk) {
    // The final mode comes after the last write, which would clear the
    // set-user-ID and set-group-ID bits again; the data and the inode reach
    // the disk before the rename, so that a crash right after it cannot
    // leave an empty file in place of both versions.
    bool written = writesOk && buffer.pubsync() == 0 && SetOwnerAndMode() &&
                   (::fsync(buffer.fd()) == 0 || errno == EINVAL);
    int failure = errno;
    if (buffer.close() == nullptr && written) {
        written = false;
        failure = errno;
    }
    if (written) {
        if (::renameat(directory.Get(), name.c_str(), directory.Get(), target.c_str()) == 0) {
            committed = true;
            Release(slot);
            // Makes the rename itself durable; the new file is in place by
            // now whatever this gives (a directory open as a path only
            // cannot be flushed).
            ::fsync(directory.Get());
            return true;
        }
        renameFailed = true;
        failure = errno;
    }
    errno = failure;
    return false;
}

bool KTZWorkFile::SetOwnerAndMode() {
    const int fd = buffer.fd();
    if (!replaced.IsOpen()) {
        return ::fchmod(fd, newFileMode) == 0;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    // Where the owner cannot be given, the group still can be by a member.
    const bool owner = status.st_uid == replacedStatus.st_uid ||
                       ::fchown(fd, replacedStatus.st_uid, replacedStatus.st_gid) == 0;
    const bool group = (owner && status.st_uid != replacedStatus.st_uid) ||
                       status.st_gid == replacedStatus.st_gid ||
                       ::fchown(fd, static_cast<uid_t>(-1), replacedStatus.st_gid) == 0;
    // After the owner, whose change drops some attributes.
    const bool attributes = CopyAttributes();
    // Without the old owner or group, the special bits would grant the
    // process's own, and the group's permissions would go to its group.
    const mode_t wanted = replacedStatus.st_mode & kModeBits;
    mode_t mode = owner && group ? wanted : wanted & kPermissionBits;
    if (!group) {
        mode &= ~kGroupBits;
    }
    const bool modeSet = ::fchmod(fd, mode) == 0;
    // A set-group-ID bit the process may not set is dropped without an error.
    keptOwnerAndMode = owner && group && attributes && modeSet && ::fstat(fd, &status) == 0 &&
                       status.st_uid == replacedStatus.st_uid &&
                       status.st_gid == replacedStatus.st_gid &&
                       (status.st_mode & kModeBits) == wanted;
    return true;
}

bool KTZWorkFile::CopyAttributes() {
    const ssize_t listSize = ::flistxattr(replaced.Get(), nullptr, 0);
    if (listSize <= 0) {
        return listSize == 0 || errno == ENOTSUP;
    }
    std::vector<char> names(static_cast<std::size_t>(listSize));
    if (::flistxattr(replaced.Get(), names.data(), names.size()) != listSize) {
        return false;
    }
    bool copied = true;
    std::vector<char> value;
    for (const char* key = names.data(); key < names.data() + names.size();
         key += std::strlen(key) + 1) {
        const ssize_t size = ::fgetxattr(replaced.Get(), key, nullptr, 0);
        value.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        const bool one = size >= 0 &&
                         ::fgetxattr(replaced.Get(), key, value.data(), value.size()) == size &&
                         ::fsetxattr(buffer.fd(), key, value.data(), value.size(), 0) == 0;
        copied = copied && one;
    }
    return copied;
}

}  // namespace ktzlib
}  // namespace ktz
