#include "KTZWorkFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/limits.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "KTZOutputBatch.h"
#include "KTZOutputTarget.h"

namespace ktz {
namespace ktzlib {

namespace {

// Work file names: the prefix and this many random characters, then a NUL.
const char kNamePrefix[] = ".quorvel-";
const std::size_t kRandomChars = 6;
const std::size_t kNameLength = sizeof kNamePrefix - 1 + kRandomChars;
using WorkFileName = char[kNameLength + 1];
const int kCreateAttempts = 100;
// A space reservation interrupted this often goes on unreserved.
const int kReserveAttempts = 8;
// Another program's lock on a file written into is looked at every 10 ms,
// 1000 times at most in a commit: 10 seconds in all.
const timespec kLockPoll = {0, 10000000};
const int kLockPolls = 1000;

const mode_t kPermissionBits = 0777;
const mode_t kGroupBits = 0070;
const mode_t kModeBits = 07777;
// What a plain open asks for a new file, before the umask or a default ACL;
// and the work file's until the commit, which opens it again.
const mode_t kNewFilePermissions = 0666;
const mode_t kWorkFilePermissions = 0600;
const int kOpenAgain = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// A file capability is the old content's: a plain write drops it too.
const char kCapabilityAttribute[] = "security.capability";
// Inode flags its owner sets with chattr, kept on a replaced file; a plain
// open refuses the others, or the file system keeps them itself.
const int kKeptFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                       FS_NOATIME_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL |
                       FS_NOCOMP_FL | FS_DAX_FL;

// The work files on disk not put in place, newest first, where the ending
// signals' handler finds them: each linked in and out by one store it sees.
KTZWorkFile* volatile gWorkFiles = nullptr;

// The signals whose default action ends the process and that can be caught
// (sigfillset leaves out the C library's own).
void SignalSet(sigset_t& set) {
    sigfillset(&set);
    for (const int kept : {SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU, SIGURG,
                           SIGWINCH}) {
        sigdelset(&set, kept);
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
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved;
};

// Creates a new file of a free work-file name in directory, asking for
// permissions; its descriptor and name, or -1 (errno) and an empty name.
int CreateUnique(int directory, mode_t permissions, WorkFileName& name) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::minstd_rand generator(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        static_cast<unsigned>(::getpid()));
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::memcpy(name, kNamePrefix, sizeof kNamePrefix - 1);
        for (std::size_t i = sizeof kNamePrefix - 1; i < kNameLength; ++i) {
            name[i] = kChars[generator() % (sizeof kChars - 1)];
        }
        name[kNameLength] = '\0';
        // Made unwritable by some umasks: the descriptor writes all the same.
        const int descriptor =
            ::openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        if (descriptor >= 0) {
            return descriptor;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    name[0] = '\0';
    return -1;
}

// A new file of directory at that no name holds: made by a free work-file
// name and removed at once, no ending signal between; -1 (errno) for none.
int CreateRemoved(int at, mode_t permissions) {
    const SignalsHeld held;
    WorkFileName name = {};
    const int made = CreateUnique(at, permissions, name);
    if (made >= 0) {
        ::unlinkat(at, name, 0);
    }
    return made;
}

// A new file of directory at to flush its file system through: unnamed
// where the file system makes one, else made and removed at once; -1
// (errno) for none.
int CreateForFlush(int at) {
    const int unnamed = ::openat(at, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kWorkFilePermissions);
    if (unnamed >= 0) {
        return unnamed;
    }
    return CreateRemoved(at, kWorkFilePermissions);
}

// Flushes descriptor's file to the disk; on ext4 and XFS that commits the
// journal and the disk's cache. Some file systems flush no such file (EINVAL).
bool Synced(int descriptor) {
    return ::fsync(descriptor) == 0 || errno == EINVAL;
}

// Finds the permission bits a plain open gives a new file in directory (the
// umask, or its default ACL), once, from a file made there; false (errno).
bool FindNewFileMode(KTZOutputDirectory& directory, int at) {
    if (directory.newFileModeKnown) {
        return true;
    }
    const KTZDescriptor probe(CreateRemoved(at, kNewFilePermissions));
    struct stat status = {};
    directory.newFileModeKnown = probe.IsOpen() && ::fstat(probe.Get(), &status) == 0;
    directory.newFileMode = status.st_mode & kModeBits;
    return directory.newFileModeKnown;
}

// The extended attributes' names of the file open as descriptor; false when
// they cannot be listed.
bool AttributeNames(int descriptor, std::vector<std::string>& names) {
    std::unique_ptr<char[]> list(new char[XATTR_LIST_MAX]);
    const ssize_t size = ::flistxattr(descriptor, list.get(), XATTR_LIST_MAX);
    if (size < 0) {
        return errno == ENOTSUP;
    }
    // One after the other, each ending in a NUL.
    for (const char* at = list.get(); at < list.get() + size; at += std::strlen(at) + 1) {
        names.push_back(at);
    }
    return true;
}

// Whether a file of size bytes is within the process's size limit, past which
// a write would end the process with SIGXFSZ, part way; else EFBIG.
bool WithinSizeLimit(std::size_t size) {
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    return true;
}

// Reserves size bytes for the file open as out where the file system can:
// one that refuses, as a filter may, is no failure, nor a reservation
// interrupted too often; one without room is (errno).
bool Reserve(int out, off_t size) {
    for (int attempt = 0; attempt < kReserveAttempts; ++attempt) {
        if (::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return !KTZOutputBatch::StopsWrites(errno);
        }
    }
    return true;
}

// Writes memory into the file open as out, to the disk: its space reserved
// first, then overwritten from the start and cut; false (errno).
bool WriteInto(int out, const KTZMemoryBuffer& memory) {
    const off_t size = static_cast<off_t>(memory.Size());
    if (size > 0 && !Reserve(out, size)) {
        return false;
    }
    if (!memory.WriteTo(out)) {
        return false;
    }
    if (::ftruncate(out, size) != 0) {
        return false;
    }
    return Synced(out);
}

// Locks the file open as out, so that two runs writing it leave it one run's
// whole content: another holder is waited for while polls, the commit's,
// last; kLocked past them. A file system without locks is written
// unlocked, as a plain open writes it.
KTZFileError Lock(int out, int& polls) {
    while (::flock(out, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            break;
        }
        ++polls;
        if (polls > kLockPolls) {
            return KTZFileError::Of(KTZFileError::kLocked);
        }
        // An ending signal meanwhile ends the run at once.
        ::nanosleep(&kLockPoll, nullptr);
    }
    return KTZFileError();
}

}  // namespace

bool KTZWorkFile::Look(int at, const char* entry, int flags, Status& status) {
    struct statx told;
    if (::statx(at, entry, flags, STATX_BASIC_STATS | STATX_BTIME, &told) == 0) {
        status.identity = {makedev(told.stx_dev_major, told.stx_dev_minor), told.stx_ino};
        status.mode = told.stx_mode;
        status.uid = told.stx_uid;
        status.gid = told.stx_gid;
        status.birth = (told.stx_mask & STATX_BTIME) != 0 ? told.stx_btime : statx_timestamp{};
        return true;
    }
    // A filter refusing statx tells no birth time; fstatat the rest.
    if (errno != ENOSYS && errno != EPERM) {
        return false;
    }
    struct stat plain;
    if (::fstatat(at, entry, &plain, flags) != 0) {
        return false;
    }
    status.identity = KTZFileIdentity::Of(plain);
    status.mode = plain.st_mode;
    status.uid = plain.st_uid;
    status.gid = plain.st_gid;
    status.birth = {};
    return true;
}

KTZFileError KTZWorkFile::CheckStillOwn(int at, const char* entry, int flags) const {
    Status now;
    if (!Look(at, entry, flags, now)) {
        return KTZFileError::FromErrno();
    }
    const bool own = now.identity == made.identity && S_ISREG(now.mode) &&
                     now.birth.tv_sec == made.birth.tv_sec &&
                     now.birth.tv_nsec == made.birth.tv_nsec;
    if (!own) {
        return KTZFileError::Of(KTZFileError::kWorkFileChanged);
    }
    return KTZFileError();
}

int KTZWorkFile::OpenAgain(int at, KTZFileError& error) const {
    // No link followed nor a pipe waited for; no one without privilege makes a device.
    KTZDescriptor again(::openat(at, name, kOpenAgain));
    if (!again.IsOpen()) {
        const bool otherOrNone = errno == ENOENT || errno == ELOOP || errno == ENXIO;
        error = otherOrNone ? KTZFileError::Of(KTZFileError::kWorkFileChanged)
                            : KTZFileError::FromErrno();
        return -1;
    }
    error = CheckStillOwn(again.Get(), "", AT_EMPTY_PATH);
    if (error.Failed()) {
        return -1;
    }
    return again.Release();
}

KTZFileError KTZWorkFile::Erase(const KTZWorkFile& file) {
    KTZFileError error;
    const KTZDescriptor at(file.directory.Open(error));
    if (!at.IsOpen()) {
        return error;
    }
    error = file.CheckStillOwn(at.Get(), file.name, AT_SYMLINK_NOFOLLOW);
    if (error.Failed()) {
        // Another program's file at its name, or none, is no work file left.
        const bool gone = error.kind == KTZFileError::kWorkFileChanged || error.number == ENOENT;
        return gone ? KTZFileError() : error;
    }
    if (::unlinkat(at.Get(), file.name, 0) != 0) {
        return KTZFileError::FromErrno();
    }
    return KTZFileError();
}

// Removes every work file not put in place, then ends the process by the
// signal's default action, or where that returns (a PID namespace's first
// process), as it would. Async-signal-safe calls only.
void KTZWorkFile::RemoveAllAndEnd(int signal) {
    for (const KTZWorkFile* file = gWorkFiles; file != nullptr; file = file->next) {
        Erase(*file);
    }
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
    struct sigaction action = {};
    action.sa_handler = RemoveAllAndEnd;
    SignalSet(action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&action.sa_mask, signal) != 1) {
            continue;
        }
        struct sigaction current;
        if (::sigaction(signal, nullptr, &current) != 0) {
            continue;
        }
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

std::unique_ptr<KTZWorkFile> KTZWorkFile::Create(KTZOutputTarget& target, KTZOutputBatch& batch,
                                                 KTZFileError& error, std::string& left) {
    const int at = target.directory.Get();
    KTZOutputDirectory& directory =
        batch.Directory(at, target.directoryPath, target.directoryStatus);
    // Whole before anything is made, so that a failed allocation leaves nothing.
    std::unique_ptr<KTZWorkFile> file(new KTZWorkFile(target, directory));
    if (target.inPlace) {
        // Kept in memory; a new file is made at the commit, if a plain open
        // could make it now.
        if (target.kind != KTZOutputTarget::kRegular &&
            ::faccessat(at, ".", W_OK | X_OK, AT_EACCESS) != 0) {
            error = KTZFileError::FromErrno();
            return nullptr;
        }
        return file;
    }
    // In the handler's list before it exists, no signal until it is known.
    const SignalsHeld held;
    if (target.kind != KTZOutputTarget::kRegular && !FindNewFileMode(directory, at)) {
        error = KTZFileError::FromErrno();
        return nullptr;
    }
    file->Enlist();
    KTZDescriptor made(CreateUnique(at, kWorkFilePermissions, file->name));
    if (!made.IsOpen()) {
        error = KTZFileError::FromErrno();
        return nullptr;
    }
    if (Look(made.Get(), "", AT_EMPTY_PATH, file->made)) {
        file->disk.reset(new KTZFdBuffer(made.Release()));
        return file;
    }
    // Not known, it would not be removed as the run's own: removed now by its name.
    error = KTZFileError::FromErrno();
    if (::unlinkat(at, file->name, 0) != 0) {
        left = directory.Left(file->name, "");
    }
    return nullptr;
}

KTZWorkFile::KTZWorkFile(KTZOutputTarget& target, KTZOutputDirectory& directory)
    : directory(directory),
      target(target.name),
      replaced(std::move(target.file)),
      replacedStatus(target.status) {}

void KTZWorkFile::Enlist() {
    next = gWorkFiles;
    if (next != nullptr) {
        next->previous = this;
    }
    listed = true;
    // Whole before the handler may see it.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gWorkFiles = this;
}

void KTZWorkFile::Delist() {
    if (!listed) {
        return;
    }
    if (previous != nullptr) {
        previous->next = next;
    } else {
        gWorkFiles = next;
    }
    if (next != nullptr) {
        next->previous = previous;
    }
    listed = false;
}

// Keeps errno: the cleanup of a failure leaves its reason.
KTZWorkFile::~KTZWorkFile() {
    const int failure = errno;
    disk.reset();
    Remove();
    Delist();
    errno = failure;
}

KTZFileError KTZWorkFile::Remove() {
    if (listed && OnDisk()) {
        const KTZFileError error = Erase(*this);
        if (error.Failed()) {
            return error;
        }
    }
    Delist();
    return KTZFileError();
}

std::streambuf* KTZWorkFile::Buffer() {
    if (disk) {
        return disk.get();
    }
    return &memory;
}

bool KTZWorkFile::Finish(bool writesOk) {
    if (!disk) {
        // Opened again at the commit: a batch holds no descriptor for each.
        replaced.Reset();
        return writesOk;
    }
    bool done = false;
    if (writesOk && disk->pubsync() == 0 && SetOwnerAndMode()) {
        // The write-out starts at once, so that the commit waits little.
        done = ::sync_file_range(disk->Descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
    }
    const bool closed = disk->Close();
    disk.reset();
    replaced.Reset();
    return done && closed;
}

KTZFileError KTZWorkFile::Seal(int at) const {
    KTZFileError error;
    const KTZDescriptor again(OpenAgain(at, error));
    if (!again.IsOpen()) {
        return error;
    }
    // Starts what is not written yet and waits for all of it.
    const unsigned written =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if (::sync_file_range(again.Get(), 0, 0, written) != 0) {
        return KTZFileError::FromErrno();
    }
    return KTZFileError();
}

bool KTZWorkFile::FlushThroughNewFile(int at) {
    const KTZDescriptor flushed(CreateForFlush(at));
    return flushed.IsOpen() && Synced(flushed.Get());
}

KTZFileError KTZWorkFile::FlushFileSystem(int at) const {
    KTZDescriptor made(CreateForFlush(at));
    if (made.IsOpen()) {
        return Synced(made.Get()) ? KTZFileError() : KTZFileError::FromErrno();
    }
    if (errno != ENOSPC && errno != EDQUOT) {
        return KTZFileError::FromErrno();
    }
    // No new file fits: through the directory, already on the file system.
    // One open as a path only (write-only) flushes nothing (EBADF); the
    // sealed file opened again does.
    if (Synced(at)) {
        return KTZFileError();
    }
    if (errno != EBADF) {
        return KTZFileError::FromErrno();
    }
    KTZFileError error;
    const KTZDescriptor again(OpenAgain(at, error));
    if (!again.IsOpen()) {
        return error;
    }
    return Synced(again.Get()) ? KTZFileError() : KTZFileError::FromErrno();
}

KTZFileError KTZWorkFile::RenameOverTarget(int at) {
    // The final mode last, so that no one else's change of it goes in
    // place; a swap between this check and the rename is not seen.
    KTZFileError error;
    const KTZDescriptor again(OpenAgain(at, error));
    if (!again.IsOpen()) {
        return error;
    }
    if (::fchmod(again.Get(), finalMode) != 0) {
        return KTZFileError::FromErrno();
    }
    if (::renameat(at, name, at, target.c_str()) != 0) {
        return KTZFileError::FromErrno();
    }
    Delist();
    return KTZFileError();
}

KTZFileError KTZWorkFile::WriteIntoTarget(int at, const std::map<dev_t, int>& stoppedFileSystems,
                                          int& lockPolls, dev_t& writtenDevice) {
    writtenDevice = 0;
    // Into the file found when the output was opened, as a plain open
    // writes it, or a new one where there was none.
    const bool found = S_ISREG(replacedStatus.st_mode);
    int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (!found) {
        flags |= O_CREAT;
    }
    const KTZDescriptor out(::openat(at, target.c_str(), flags, kNewFilePermissions));
    if (!out.IsOpen()) {
        const bool goneOrLink = errno == ENOENT || errno == ELOOP;
        if (found && goneOrLink) {
            return KTZFileError::Of(KTZFileError::kFileChanged);
        }
        return KTZFileError::FromErrno();
    }
    struct stat status;
    if (::fstat(out.Get(), &status) != 0) {
        return KTZFileError::FromErrno();
    }
    const bool another =
        found && KTZFileIdentity::Of(status) != KTZFileIdentity::Of(replacedStatus);
    if (!S_ISREG(status.st_mode) || another) {
        return KTZFileError::Of(KTZFileError::kFileChanged);
    }
    const auto stoppedHere = stoppedFileSystems.find(status.st_dev);
    if (stoppedHere != stoppedFileSystems.end()) {
        return KTZFileError::System(stoppedHere->second);
    }
    // Checked before the first byte changes; a smaller output may still fit.
    if (!WithinSizeLimit(memory.Size())) {
        return KTZFileError::FromErrno();
    }
    const KTZFileError locked = Lock(out.Get(), lockPolls);
    if (locked.Failed()) {
        return locked;
    }
    const SignalsHeld held;
    writtenDevice = status.st_dev;
    if (!WriteInto(out.Get(), memory)) {
        return KTZFileError::FromErrno();
    }
    return KTZFileError();
}

bool KTZWorkFile::SetOwnerAndMode() {
    const int fd = disk->Descriptor();
    if (!S_ISREG(replacedStatus.st_mode)) {
        finalMode = directory.newFileMode;
        // Where a umask took some of the owner's bits; a file system of fixed
        // modes keeps its own.
        if ((made.mode & kModeBits) != kWorkFilePermissions) {
            ::fchmod(fd, kWorkFilePermissions);
        }
        return true;
    }
    const uid_t uid = replacedStatus.st_uid;
    const gid_t gid = replacedStatus.st_gid;
    // Where the owner cannot be given, the group still can be by a member.
    const bool bothAnswered = made.uid != uid && ::fchown(fd, uid, gid) == 0;
    if (!bothAnswered && made.gid != gid) {
        ::fchown(fd, static_cast<uid_t>(-1), gid);
    }
    // What the kernel applied, not what it answered: a filter may answer a
    // chown it drops, and the special bits must not go to another owner.
    Status given;
    if (!Look(fd, "", AT_EMPTY_PATH, given)) {
        return false;
    }
    const bool owner = given.uid == uid;
    const bool group = given.gid == gid;
    // After the owner, whose change drops some attributes.
    bool attributes = true;
    if (!MatchAttributes(attributes)) {
        return false;
    }
    const bool flags = MatchFlags();
    // Without the old owner or group, the special bits and the group's
    // permissions would go to the process's own.
    const mode_t wanted = replacedStatus.st_mode & kModeBits;
    finalMode = owner && group ? wanted : wanted & kPermissionBits;
    if (!group) {
        finalMode &= ~kGroupBits;
    }
    // The special bits now, after the last write, which would clear them
    // again; the permissions at the commit.
    const mode_t special = finalMode & ~kPermissionBits;
    bool modeSet = true;
    if ((given.mode & kModeBits) != (special | kWorkFilePermissions)) {
        modeSet = ::fchmod(fd, special | kWorkFilePermissions) == 0;
    }
    // A set-group-ID bit the process may not set is dropped without an error.
    bool specialKept = true;
    if (special != 0) {
        Status now;
        if (!Look(fd, "", AT_EMPTY_PATH, now)) {
            return false;
        }
        specialKept = (now.mode & kModeBits & ~kPermissionBits) == special;
    }
    keptOwnerAndMode = owner && group && attributes && flags && modeSet && specialKept;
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
