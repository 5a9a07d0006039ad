#include "KTZWorkFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <vector>

#include "KTZOutputBatch.h"
#include "KTZOutputTarget.h"

namespace ktz {
namespace ktzlib {

namespace {

// Work file names: the prefix and this many random characters.
const char kNamePrefix[] = ".quorvel-";
const int kRandomChars = 6;
const int kCreateAttempts = 100;

const mode_t kPermissionBits = 0777;
const mode_t kGroupBits = 0070;
const mode_t kModeBits = 07777;
// What a plain open asks for a new file, before the umask or a default
// access control list; and the work file's while it is written.
const mode_t kNewFilePermissions = 0666;
const mode_t kWorkFilePermissions = 0600;
// A file capability is the old content's: a plain write drops it too.
const char kCapabilityAttribute[] = "security.capability";
// Inode flags its owner sets with chattr, kept on a replaced file; a plain
// open refuses the others (append-only, immutable), or the file system
// keeps them itself.
const int kKeptFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                       FS_NOATIME_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL |
                       FS_NOCOMP_FL | FS_DAX_FL;

// The work files on disk not put in place, newest first, where the ending
// signals' handler finds them: each linked in and out by one store it sees.
KTZWorkFile* volatile gWorkFiles = nullptr;

// Whether signal's default action ends the process, and it can be caught.
bool EndsTheProcess(int signal) {
    for (const int kept : {SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU, SIGURG,
                           SIGWINCH}) {
        if (signal == kept) {
            return false;
        }
    }
    return true;
}

// The signals that end the process (sigaddset refuses the C library's own).
void SignalSet(sigset_t& set) {
    sigemptyset(&set);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (EndsTheProcess(signal)) {
            sigaddset(&set, signal);
        }
    }
}

// Holds the ending signals off while it lives; one that comes takes effect after.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t signals;
        SignalSet(signals);
        ::sigprocmask(SIG_BLOCK, &signals, &saved);
    }
    ~SignalsHeld() {
        const int failure = errno;
        ::sigprocmask(SIG_SETMASK, &saved, nullptr);
        errno = failure;
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved;
};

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
        // Made unwritable by some umasks: the descriptor writes all the same.
        const int descriptor = ::openat(directory, name.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

// Finds the permission bits a plain open gives a new file in directory (the
// umask, or its default access control list), once: a file made there and
// removed at once. False (errno) when they cannot be found.
bool FindNewFileMode(KTZOutputDirectory& directory, int at) {
    if (directory.newFileModeKnown) {
        return true;
    }
    std::string name;
    const KTZDescriptor probe(CreateUnique(at, kNewFilePermissions, name));
    if (!probe.IsOpen()) {
        return false;
    }
    struct stat status = {};
    directory.newFileModeKnown = ::fstat(probe.Get(), &status) == 0;
    const int failure = errno;
    ::unlinkat(at, name.c_str(), 0);
    errno = failure;
    directory.newFileMode = status.st_mode & kModeBits;
    return directory.newFileModeKnown;
}

// The extended attributes' names of the file open as descriptor; false when
// they cannot be listed.
bool AttributeNames(int descriptor, std::vector<std::string>& names) {
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(descriptor, nullptr, 0);
        if (size <= 0) {
            return size == 0 || errno == ENOTSUP;
        }
        list.resize(static_cast<std::size_t>(size));
        const ssize_t listed = ::flistxattr(descriptor, list.data(), list.size());
        if (listed >= 0) {
            // One after the other, each ending in a NUL.
            for (const char* at = list.data(); at < list.data() + listed;
                 at += std::strlen(at) + 1) {
                names.push_back(at);
            }
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
}

// A lack of space, quota or file size, or a failing disk: no later write
// into a file of that file system is begun, lest it stop part way.
bool StopsWrites(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
}

// Whether a file of size bytes is within the process's size limit, past
// which a write would end the process with SIGXFSZ, part way; else EFBIG.
bool WithinSizeLimit(std::size_t size) {
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    return true;
}

// Writes memory into the file open as out, to the disk: its space reserved
// first where the file system can (one that refuses, as a filter may, is no
// failure; one without room is), then overwritten from the start and cut to
// its length.
bool WriteInto(int out, const KTZMemoryBuffer& memory) {
    const off_t size = static_cast<off_t>(memory.Size());
    while (size > 0 && ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
        if (errno != EINTR) {
            if (StopsWrites(errno)) {
                return false;
            }
            break;
        }
    }
    return memory.WriteTo(out) && ::ftruncate(out, size) == 0 &&
           (::fsync(out) == 0 || errno == EINVAL);
}

}  // namespace

// Removes every work file not put in place, then ends the process by the signal's
// default action, or where that returns (a PID namespace's first process),
// as it would. Async-signal-safe calls only.
void KTZWorkFile::RemoveAllAndEnd(int signal) {
    const int saved = errno;
    for (const KTZWorkFile* file = gWorkFiles; file != nullptr; file = file->next) {
        const int at = file->directory.Open();
        ::unlinkat(at, file->name.c_str(), 0);
        ::close(at);
    }
    errno = saved;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, signal);
    ::sigprocmask(SIG_UNBLOCK, &self, nullptr);
    ::_exit(128 + signal);
}

// On each ending signal with its default action still: one ignored or
// handled, by this handler too, is left alone.
void KTZWorkFile::InstallSignalHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemoveAllAndEnd;
    SignalSet(action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current;
        if (EndsTheProcess(signal) && ::sigaction(signal, nullptr, &current) == 0 &&
            (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

std::unique_ptr<KTZWorkFile> KTZWorkFile::Create(KTZOutputTarget& target,
                                                 KTZOutputBatch& batch) {
    const int at = target.directory.Get();
    KTZOutputDirectory& directory =
        batch.Directory(at, target.directoryPath, target.directoryStatus);
    if (target.inPlace) {
        // Kept in memory; a new file is made at the commit, if a plain open
        // could make it now.
        if (target.kind == KTZOutputTarget::kNew &&
            ::faccessat(at, ".", W_OK | X_OK, AT_EACCESS) != 0) {
            return nullptr;
        }
        return std::unique_ptr<KTZWorkFile>(new KTZWorkFile(target, directory, -1, ""));
    }
    // No signal between creating a file and registering or removing it.
    const SignalsHeld held;
    std::string name;
    const bool known = target.kind == KTZOutputTarget::kRegular || FindNewFileMode(directory, at);
    const int descriptor = known ? CreateUnique(at, kWorkFilePermissions, name) : -1;
    if (descriptor < 0) {
        return nullptr;
    }
    return std::unique_ptr<KTZWorkFile>(new KTZWorkFile(target, directory, descriptor, name));
}

KTZWorkFile::KTZWorkFile(KTZOutputTarget& target, KTZOutputDirectory& directory, int descriptor,
                         const std::string& name)
    : directory(directory),
      name(name),
      target(target.name),
      replaced(std::move(target.file)),
      replacedStatus(target.status),
      disk(descriptor >= 0 ? new KTZFdBuffer(descriptor) : nullptr),
      inode(0),
      committed(false),
      flushed(false),
      keptOwnerAndMode(true) {
    // Whole before the handler may see it.
    if (OnDisk()) {
        next = gWorkFiles;
        if (next != nullptr) {
            next->previous = this;
        }
        std::atomic_signal_fence(std::memory_order_seq_cst);
        gWorkFiles = this;
    }
}

void KTZWorkFile::Unlink() {
    (previous != nullptr ? previous->next : gWorkFiles) = next;
    if (next != nullptr) {
        next->previous = previous;
    }
}

KTZWorkFile::~KTZWorkFile() {
    if (!committed && OnDisk()) {
        disk.reset();
        const KTZDescriptor at(directory.Open());
        ::unlinkat(at.Get(), name.c_str(), 0);
        Unlink();
    }
}

std::streambuf* KTZWorkFile::Buffer() {
    return disk ? static_cast<std::streambuf*>(disk.get()) : &memory;
}

bool KTZWorkFile::Finish(bool writesOk) {
    if (!disk) {
        // Opened again at the commit: a batch holds no descriptor for each.
        replaced.Reset();
        return writesOk;
    }
    // The final mode after the last write, which would clear the special bits
    // again; the write-out starts at once, so that the commit waits little.
    // The commit opens the file again by its name, unless its final mode
    // denies the process that: it is brought to the disk now.
    struct stat status;
    bool done = writesOk && disk->pubsync() == 0 && SetOwnerAndMode(status);
    if (done) {
        inode = status.st_ino;
        flushed = (status.st_mode & (S_IRUSR | S_IWUSR)) == 0 && ::geteuid() != 0;
        done = flushed ? ::fsync(disk->Descriptor()) == 0
                       : ::sync_file_range(disk->Descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
    }
    int failure = errno;
    if (!disk->Close() && done) {
        done = false;
        failure = errno;
    }
    disk.reset();
    replaced.Reset();
    errno = failure;
    return done;
}

void KTZWorkFile::Stop(std::map<dev_t, int>& stopped, dev_t device, int error) {
    if (StopsWrites(error)) {
        stopped.emplace(device, error);
    }
}

bool KTZWorkFile::Sync(int at, bool flushing) const {
    // Read, else written: the final mode grants the process one of them.
    const char* const file = committed ? target.c_str() : name.c_str();
    const int access = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    KTZDescriptor again(::openat(at, file, O_RDONLY | access));
    if (!again.IsOpen() && errno == EACCES) {
        again.Reset(::openat(at, file, O_WRONLY | access));
    }
    struct stat status;
    if (!again.IsOpen() || ::fstat(again.Get(), &status) != 0) {
        return false;
    }
    if (status.st_ino != inode) {
        errno = ENOENT;
        return false;
    }
    return flushing ? ::fsync(again.Get()) == 0
                    : ::sync_file_range(again.Get(), 0, 0,
                                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                            SYNC_FILE_RANGE_WAIT_AFTER) == 0;
}

bool KTZWorkFile::PutInPlace(int at, std::map<dev_t, int>& stopped) {
    if (OnDisk()) {
        if (::renameat(at, name.c_str(), at, target.c_str()) != 0) {
            return false;
        }
        committed = true;
        Unlink();
        return true;
    }
    // Into the file as a plain open writes it, made again if it went, and to
    // the disk before the run says it is written.
    const SignalsHeld held;
    const KTZDescriptor out(::openat(
        at, target.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
        kNewFilePermissions));
    struct stat status;
    if (!out.IsOpen() || ::fstat(out.Get(), &status) != 0) {
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (stopped.count(status.st_dev) != 0) {
        errno = stopped[status.st_dev];
        return false;
    }
    // Checked before the first byte changes; a smaller output may still fit.
    if (!WithinSizeLimit(memory.Size())) {
        return false;
    }
    if (!WriteInto(out.Get(), memory)) {
        Stop(stopped, status.st_dev, errno);
        return false;
    }
    return true;
}

bool KTZWorkFile::SetOwnerAndMode(struct stat& status) {
    const int fd = disk->Descriptor();
    if (!S_ISREG(replacedStatus.st_mode)) {
        return ::fchmod(fd, directory.newFileMode) == 0 && ::fstat(fd, &status) == 0;
    }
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
    bool attributes = true;
    if (!MatchAttributes(attributes)) {
        return false;
    }
    const bool flags = MatchFlags();
    // Without the old owner or group, the special bits and the group's
    // permissions would go to the process's own.
    const mode_t wanted = replacedStatus.st_mode & kModeBits;
    mode_t mode = owner && group ? wanted : wanted & kPermissionBits;
    if (!group) {
        mode &= ~kGroupBits;
    }
    const bool modeSet = ::fchmod(fd, mode) == 0;
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    // A set-group-ID bit the process may not set is dropped without an error.
    keptOwnerAndMode = owner && group && attributes && flags && modeSet &&
                       status.st_uid == replacedStatus.st_uid &&
                       status.st_gid == replacedStatus.st_gid &&
                       (status.st_mode & kModeBits) == wanted;
    return true;
}

bool KTZWorkFile::MatchFlags() {
    const int fd = disk->Descriptor();
    int old = 0;
    int current = 0;
    // A file system without inode flags has none to keep.
    if (::ioctl(replaced.Get(), FS_IOC_GETFLAGS, &old) != 0) {
        return true;
    }
    if (::ioctl(fd, FS_IOC_GETFLAGS, &current) != 0) {
        return (old & kKeptFlags) == 0;
    }
    int wanted = (current & ~kKeptFlags) | (old & kKeptFlags);
    return wanted == current ||
           (::ioctl(fd, FS_IOC_SETFLAGS, &wanted) == 0 &&
            ::ioctl(fd, FS_IOC_GETFLAGS, &current) == 0 &&
            (current & kKeptFlags) == (old & kKeptFlags));
}

bool KTZWorkFile::MatchAttributes(bool& copied) {
    const int fd = disk->Descriptor();
    std::vector<std::string> old;
    std::vector<std::string> inherited;
    copied = AttributeNames(replaced.Get(), old);
    // What it took from its directory (a default access control list) may
    // grant what the replaced file did not.
    if (!AttributeNames(fd, inherited)) {
        return false;
    }
    for (const std::string& key : inherited) {
        if (std::find(old.begin(), old.end(), key) == old.end() &&
            ::fremovexattr(fd, key.c_str()) != 0) {
            return false;
        }
    }
    std::vector<char> value;
    for (const std::string& key : old) {
        if (key == kCapabilityAttribute) {
            continue;
        }
        const ssize_t size = ::fgetxattr(replaced.Get(), key.c_str(), nullptr, 0);
        value.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        copied = copied && size >= 0 &&
                 ::fgetxattr(replaced.Get(), key.c_str(), value.data(), value.size()) == size &&
                 ::fsetxattr(fd, key.c_str(), value.data(), value.size(), 0) == 0;
    }
    return true;
}

}  // namespace ktzlib
}  // namespace ktz
