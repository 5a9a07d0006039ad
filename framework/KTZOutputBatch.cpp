#include "KTZOutputBatch.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "KTZDescriptor.h"
#include "KTZFile.h"
#include "KTZOutputTarget.h"
#include "KTZWorkFile.h"

namespace ktz {
namespace ktzlib {

// The directory of the output at hand, open while the next outputs are of it.
class DirectoryAtHand {
public:
    // The directory's descriptor; -1 (errno) when it cannot be opened again.
    int Of(const KTZOutputDirectory& directory) {
        if (&directory != record) {
            descriptor.Reset();
            record = &directory;
            descriptor.Reset(directory.Open());
            error = errno;
        }
        errno = error;
        return descriptor.Get();
    }

private:
    const KTZOutputDirectory* record = nullptr;
    KTZDescriptor descriptor;
    int error = 0;
};

namespace {

// Flushes the directory open as at, holding renames; one opened as a path
// only (write-only) through its file system. Some flush no directory (EINVAL).
bool FlushDirectory(int at) {
    return ::fsync(at) == 0 || errno == EINVAL ||
           (errno == EBADF && KTZWorkFile::FlushFileSystem(at));
}

}  // namespace

int KTZOutputDirectory::Open() const {
    const int at = KTZOutputTarget::OpenDirectory(AT_FDCWD, path);
    struct stat status;
    if (at < 0 || (::fstat(at, &status) == 0 && status.st_dev == device &&
                   status.st_ino == inode)) {
        return at;
    }
    ::close(at);
    errno = KTZOutputBatch::kDirectoryChanged;
    return -1;
}

std::string KTZOutputBatch::Failure::Text() const {
    return KTZFile::FailureText(path, error, left);
}

KTZOutputBatch::KTZOutputBatch() = default;

KTZOutputBatch::~KTZOutputBatch() = default;

bool KTZOutputBatch::StopsWrites(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
}

KTZOutputDirectory& KTZOutputBatch::Directory(int at, const std::string& path,
                                              const struct stat& status) {
    for (const std::unique_ptr<KTZOutputDirectory>& known : directories) {
        if (known->device == status.st_dev && known->inode == status.st_ino) {
            return *known;
        }
    }
    char kernels[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(at);
    const ssize_t length = ::readlink(link.c_str(), kernels, sizeof kernels);
    const std::string kernel = length > 0 && length < static_cast<ssize_t>(sizeof kernels)
                                   ? std::string(kernels, static_cast<std::size_t>(length))
                                   : path;
    // A relative path is opened again from the working directory, wherever it
    // has moved, as a plain open of the name would; any other by the
    // kernel's path, absolute and within the limit of a path, or where there
    // is none (no /proc), the one resolved.
    std::unique_ptr<KTZOutputDirectory> record(new KTZOutputDirectory{
        path[0] != '/' && path.size() < PATH_MAX ? path : kernel, kernel, status.st_dev,
        status.st_ino});
    directories.push_back(std::move(record));
    return *directories.back();
}

void KTZOutputBatch::Add(std::unique_ptr<KTZWorkFile> file, const std::string& path, int tag) {
    pending.push_back(Pending{std::move(file), Failure{kNotWritten, path, tag, 0, ""}});
}

void KTZOutputBatch::Fail(Pending& output, FailureKind kind, int error,
                          const KTZOutputDirectory& flushed) {
    output.failure.kind = kind;
    output.failure.error = error;
    if (kind == kNotReached || kind == kNotFlushed) {
        output.failure.path = (kind == kNotReached ? output.file->Directory() : flushed).shown;
    }
}

std::map<dev_t, const KTZOutputDirectory*> KTZOutputBatch::Seal(DirectoryAtHand& hand) {
    std::map<dev_t, const KTZOutputDirectory*> last;
    for (Pending& output : pending) {
        KTZWorkFile& file = *output.file;
        const int at = file.OnDisk() ? hand.Of(file.Directory()) : 0;
        if (at < 0) {
            Fail(output, kNotReached, errno, file.Directory());
        } else if (file.OnDisk() && !file.Seal(at)) {
            Fail(output, kNotWritten, errno, file.Directory());
        } else if (file.OnDisk()) {
            last[file.Directory().device] = &file.Directory();
        }
    }
    return last;
}

// One flush of each file system's journal and disk cache, after its work
// files. One that fails for a failing or full disk stops the writes into its
// files too.
void KTZOutputBatch::FlushFileSystems(DirectoryAtHand& hand,
                                      const std::map<dev_t, const KTZOutputDirectory*>& last,
                                      std::map<dev_t, int>& stopped) {
    for (const auto& system : last) {
        const KTZOutputDirectory& directory = *system.second;
        const int at = hand.Of(directory);
        if (at >= 0 && KTZWorkFile::FlushFileSystem(at)) {
            continue;
        }
        const int error = errno;
        // Out of descriptors, no flush was tried: each output is told so.
        const FailureKind kind = at < 0                                 ? kNotReached
                                 : error == EMFILE || error == ENFILE ? kNotWritten
                                                                      : kNotFlushed;
        for (Pending& output : pending) {
            if (output.failure.error == 0 && output.file->OnDisk() &&
                output.file->Directory().device == system.first) {
                Fail(output, kind, error, directory);
            }
        }
        if (StopsWrites(error)) {
            stopped.emplace(system.first, error);
        }
    }
}

std::vector<KTZOutputBatch::Failure> KTZOutputBatch::PutInPlace(DirectoryAtHand& hand,
                                                                std::map<dev_t, int>& stopped) {
    std::set<const KTZOutputDirectory*> renamedIn;
    int lockPolls = 0;
    for (Pending& output : pending) {
        KTZWorkFile& file = *output.file;
        const int at = output.failure.error == 0 ? hand.Of(file.Directory()) : 0;
        dev_t begun = 0;
        if (output.failure.error != 0) {
            continue;
        }
        if (at >= 0 && file.PutInPlace(at, stopped, lockPolls, begun)) {
            if (file.OnDisk()) {
                renamedIn.insert(&file.Directory());
            }
            continue;
        }
        Fail(output, at < 0 ? kNotReached : file.OnDisk() ? kNotRenamed : kNotWritten, errno,
             file.Directory());
        if (begun != 0 && StopsWrites(output.failure.error)) {
            stopped.emplace(begun, output.failure.error);
        }
    }
    // The renames reach the disk; a directory not flushed holds them all the same.
    std::vector<Failure> failures;
    for (const KTZOutputDirectory* directory : renamedIn) {
        const int at = hand.Of(*directory);
        if (at < 0 || !FlushDirectory(at)) {
            const int error = errno;
            failures.push_back(Failure{kDirectory, directory->shown, -1, error, ""});
        }
    }
    return failures;
}

std::vector<KTZOutputBatch::Failure> KTZOutputBatch::Commit() {
    std::vector<Failure> directories;
    {
        DirectoryAtHand hand;
        std::map<dev_t, int> stopped;
        FlushFileSystems(hand, Seal(hand), stopped);
        directories = PutInPlace(hand, stopped);
    }
    // The work files of failed outputs are removed, no directory held open;
    // those left are named on the failure's line, a directory's first.
    std::vector<Failure> failures;
    std::map<std::string, std::size_t> firstOf;
    for (Pending& output : pending) {
        const Failure& failure = output.failure;
        if (failure.error == 0) {
            continue;
        }
        failures.push_back(failure);
        const bool once = failure.kind == kNotReached || failure.kind == kNotFlushed;
        Failure& told =
            failures[once ? firstOf.emplace(failure.path, failures.size() - 1).first->second
                          : failures.size() - 1];
        const std::string& holder = output.file->Directory().shown;
        if (!output.file->Remove()) {
            told.left += " " + (holder == told.path ? "" : holder + "/") + output.file->Name();
        }
    }
    failures.insert(failures.end(), directories.begin(), directories.end());
    pending.clear();
    return failures;
}

}  // namespace ktzlib
}  // namespace ktz
