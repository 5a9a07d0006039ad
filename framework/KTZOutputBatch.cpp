#include "KTZOutputBatch.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "KTZDescriptor.h"
#include "KTZOutputTarget.h"
#include "KTZWorkFile.h"

namespace ktz {
namespace ktzlib {

namespace {

// The directory of the output at hand, open while the next outputs are of
// it: one directory descriptor at a time.
class DirectoryAtHand {
public:
    // The directory's descriptor; -1 (errno) when it cannot be opened again.
    int Of(const KTZOutputDirectory& directory) {
        if (&directory != record) {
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

// Flushes the directory open as at, holding the renames of renamed. One
// opened as a path only (writable, not readable) cannot be: a new unnamed
// file of it, else the renamed file, is, committing the journal that holds
// the renames (ext4, XFS). Some file systems flush no directory (EINVAL).
bool FlushDirectory(int at, const KTZWorkFile& renamed) {
    if (::fsync(at) == 0 || errno == EINVAL) {
        return true;
    }
    if (errno != EBADF) {
        return false;
    }
    const KTZDescriptor unnamed(::openat(at, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    return unnamed.IsOpen() ? ::fsync(unnamed.Get()) == 0 || errno == EINVAL
                            : renamed.Sync(at, true);
}

}  // namespace

// Async-signal-safe: the ending signals' handler removes work files by it.
int KTZOutputDirectory::Open() const {
    const int at = KTZOutputTarget::OpenDirectory(AT_FDCWD, path);
    struct stat status;
    if (at < 0 || (::fstat(at, &status) == 0 && status.st_dev == device &&
                   status.st_ino == inode)) {
        return at;
    }
    ::close(at);
    errno = ENOENT;
    return -1;
}

KTZOutputBatch::KTZOutputBatch() = default;

KTZOutputBatch::~KTZOutputBatch() = default;

KTZOutputDirectory& KTZOutputBatch::Directory(int at, const std::string& path,
                                              const struct stat& status) {
    for (const std::unique_ptr<KTZOutputDirectory>& known : directories) {
        if (known->device == status.st_dev && known->inode == status.st_ino) {
            return *known;
        }
    }
    // The kernel's path of the directory, absolute and within the limit of a
    // path; where it has none (no /proc), the one resolved.
    char kernels[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(at);
    const ssize_t length = ::readlink(link.c_str(), kernels, sizeof kernels);
    directories.emplace_back(new KTZOutputDirectory{
        length > 0 && length < static_cast<ssize_t>(sizeof kernels)
            ? std::string(kernels, static_cast<std::size_t>(length))
            : path,
        status.st_dev, status.st_ino});
    return *directories.back();
}

void KTZOutputBatch::Add(std::unique_ptr<KTZWorkFile> file, const std::string& path, int tag) {
    pending.push_back(Pending{std::move(file), path, tag, 0});
}

std::vector<KTZOutputBatch::Failure> KTZOutputBatch::Commit() {
    std::vector<Failure> failures;
    // Each work file's content on the disk, then one flush of each file
    // system's journal and disk cache, through its last: another program's
    // unwritten data is not waited for.
    std::map<dev_t, const KTZWorkFile*> last;
    DirectoryAtHand waiting;
    for (Pending& output : pending) {
        const KTZWorkFile& file = *output.file;
        if (file.OnDisk() && !file.Flushed()) {
            const int at = waiting.Of(file.Directory());
            if (at < 0 || !file.Sync(at, false)) {
                output.error = errno;
            } else {
                last[file.Directory().device] = &file;
            }
        }
    }
    // Failed flushes: the reason, and the directory the flush went through.
    // Those of a failing disk or a full one stop the writes into its files.
    std::map<dev_t, std::pair<int, std::string>> flushFailed;
    std::map<dev_t, int> stopped;
    DirectoryAtHand flushing;
    for (const auto& device : last) {
        const KTZOutputDirectory& directory = device.second->Directory();
        const int at = flushing.Of(directory);
        if (at < 0 || !device.second->Sync(at, true)) {
            flushFailed[device.first] = {errno, directory.path};
            KTZWorkFile::Stop(stopped, device.first, flushFailed[device.first].first);
        }
    }
    // In place in the order added.
    std::map<const KTZOutputDirectory*, const KTZWorkFile*> renamedIn;
    DirectoryAtHand placing;
    for (Pending& output : pending) {
        KTZWorkFile& file = *output.file;
        const dev_t device = file.Directory().device;
        FailureKind kind = kNotWritten;
        std::string path = output.path;
        if (output.error == 0 && file.OnDisk() && flushFailed.count(device) != 0) {
            output.error = flushFailed[device].first;
            kind = kNotFlushed;
            path = flushFailed[device].second;
        }
        if (output.error == 0) {
            const int at = placing.Of(file.Directory());
            if (at >= 0 && file.PutInPlace(at, stopped)) {
                if (file.OnDisk()) {
                    renamedIn.emplace(&file.Directory(), &file);
                }
                continue;
            }
            output.error = errno;
            kind = file.OnDisk() ? kNotRenamed : kNotWritten;
        }
        failures.push_back(Failure{kind, path, output.tag, output.error});
    }
    // The renames reach the disk; a directory not flushed holds them all the same.
    for (const auto& directory : renamedIn) {
        const int at = placing.Of(*directory.first);
        if (at < 0 || !FlushDirectory(at, *directory.second)) {
            const int error = errno;
            failures.push_back(Failure{kDirectory, directory.first->path, -1, error});
        }
    }
    pending.clear();
    return failures;
}

}  // namespace ktzlib
}  // namespace ktz
