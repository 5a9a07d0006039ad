#include "KTZWorkFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>

namespace ktz {
namespace ktzlib {

namespace {

// The signals whose default action ends the process while a work file may be
// open: a terminal's interrupt or hang-up, a kill, a file-size limit.
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGXFSZ};

// Work file names: the prefix and this many random characters.
const char kNamePrefix[] = ".quorvel-";
const int kRandomChars = 6;
const std::size_t kNameSize = sizeof kNamePrefix + kRandomChars;  // with its NUL
const int kCreateAttempts = 100;

const mode_t kPermissionBits = 0777;
const mode_t kModeBits = 07777;
// Permissions a plain open gives a new file before the umask.
const mode_t kNewFilePermissions = 0666;

// The work files open in the process, where a signal handler can reach them:
// fixed storage, an entry published by its used flag. The process writes one
// output at a time; a file beyond the table still works but is not removed
// by a signal.
struct Entry {
    volatile std::sig_atomic_t used;
    int directory;
    char name[kNameSize];
};
Entry gEntries[16];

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

void SignalSet(sigset_t& set) {
    sigemptyset(&set);
    for (int signal : kSignals) {
        sigaddset(&set, signal);
    }
}

// Puts the handler on each signal that still has its default action: one the
// process ignores or handles itself does not end it and is left alone.
// Checked at every work file, since a disposition can change in between.
void InstallHandlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = RemoveWorkFilesAndRaise;
    SignalSet(action.sa_mask);
    for (int signal : kSignals) {
        struct sigaction current;
        if (::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
            current.sa_handler == SIG_DFL) {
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

// Permission bits a plain open would give a new file, the umask applied.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return kNewFilePermissions & ~mask;
}

}  // namespace

std::unique_ptr<KTZWorkFile> KTZWorkFile::Create(const std::string& directoryPath,
                                                 const std::string& target,
                                                 const struct stat* replaced,
                                                 std::ios_base::openmode mode) {
    if (target.empty()) {
        return nullptr;
    }
    const int directory = ::open(directoryPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return nullptr;
    }
    // No signal between creating the file and registering it.
    InstallHandlers();
    sigset_t signals;
    sigset_t saved;
    SignalSet(signals);
    ::sigprocmask(SIG_BLOCK, &signals, &saved);
    std::string name;
    int descriptor = -1;
    for (int attempt = 0; attempt < kCreateAttempts && descriptor < 0; ++attempt) {
        name = RandomName();
        // Created without write permission under some umasks: the descriptor
        // writes all the same, and the final mode comes at the commit.
        descriptor =
            ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    const int slot = descriptor < 0 ? -1 : Register(directory, name);
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (descriptor < 0) {
        ::close(directory);
        return nullptr;
    }
    std::unique_ptr<KTZWorkFile> file(
        new KTZWorkFile(directory, descriptor, name, slot, target, replaced, mode));
    if (!file->buffer.is_open()) {
        // The buffer did not take the descriptor; the destructor removes the file.
        ::close(descriptor);
        return nullptr;
    }
    return file;
}

KTZWorkFile::KTZWorkFile(int directory, int descriptor, const std::string& name, int slot,
                         const std::string& target, const struct stat* replaced,
                         std::ios_base::openmode mode)
    : directory(directory),
      name(name),
      target(target),
      replaces(replaced != nullptr),
      replacedStatus(),
      buffer(descriptor, mode),
      slot(slot),
      committed(false),
      keptOwnerAndMode(true) {
    if (replaced != nullptr) {
        replacedStatus = *replaced;
    }
}

KTZWorkFile::~KTZWorkFile() {
    if (!committed) {
        buffer.close();
        ::unlinkat(directory, name.c_str(), 0);
        Release(slot);
    }
    ::close(directory);
}

bool KTZWorkFile::Commit(bool writesOk) {
    // The final mode comes after the last write, which would clear the
    // set-user-ID and set-group-ID bits again.
    const bool written = writesOk && buffer.pubsync() == 0 && SetOwnerAndMode();
    const bool closed = buffer.close() != nullptr;
    if (written && closed && ::renameat(directory, name.c_str(), directory, target.c_str()) == 0) {
        committed = true;
        Release(slot);
    }
    return committed;
}

bool KTZWorkFile::SetOwnerAndMode() {
    if (!replaces) {
        return ::fchmod(buffer.fd(), NewFileMode()) == 0;
    }
    const mode_t wanted = replacedStatus.st_mode & kModeBits;
    struct stat status;
    bool owner = ::fstat(buffer.fd(), &status) == 0;
    if (owner &&
        (status.st_uid != replacedStatus.st_uid || status.st_gid != replacedStatus.st_gid)) {
        owner = ::fchown(buffer.fd(), replacedStatus.st_uid, replacedStatus.st_gid) == 0;
    }
    // Without the old owner the special bits would grant the process's rights.
    const bool modeSet = ::fchmod(buffer.fd(), owner ? wanted : wanted & kPermissionBits) == 0;
    // A set-group-ID bit the process may not set is dropped without an error.
    keptOwnerAndMode = owner && modeSet && ::fstat(buffer.fd(), &status) == 0 &&
                       (status.st_mode & kModeBits) == wanted;
    return true;
}

}  // namespace ktzlib
}  // namespace ktz
