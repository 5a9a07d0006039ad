#include "KTZOutputBatch.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "KTZWorkFile.h"

namespace ktz {
namespace ktzlib {

namespace {

// Finished work files whose write-out runs while the next are written; an
// older one is waited for, and its descriptor closed.
const std::size_t kWritingOut = 64;

// A directory opened as a path only cannot be flushed (EBADF), and some
// file systems flush no directory (EINVAL): nothing is lost there.
bool FlushDirectory(const KTZOutputDirectory& directory) {
    return ::fsync(directory.descriptor.Get()) == 0 || errno == EBADF || errno == EINVAL;
}

// The directory's path as the kernel knows it; else output's own.
std::string DirectoryPath(const KTZOutputDirectory& directory, const std::string& output) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(directory.descriptor.Get());
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    return length > 0 && length < static_cast<ssize_t>(sizeof path)
               ? std::string(path, static_cast<std::size_t>(length))
               : output;
}

}  // namespace

KTZOutputBatch::KTZOutputBatch() = default;

KTZOutputBatch::~KTZOutputBatch() = default;

KTZOutputDirectory& KTZOutputBatch::Directory(KTZDescriptor& descriptor,
                                              const struct stat& status) {
    for (const std::unique_ptr<KTZOutputDirectory>& known : directories) {
        if (known->device == status.st_dev && known->inode == status.st_ino) {
            descriptor.Reset();
            return *known;
        }
    }
    std::unique_ptr<KTZOutputDirectory> added(new KTZOutputDirectory);
    added->device = status.st_dev;
    added->inode = status.st_ino;
    added->descriptor = std::move(descriptor);
    directories.push_back(std::move(added));
    return *directories.back();
}

void KTZOutputBatch::Add(std::unique_ptr<KTZWorkFile> file, const std::string& path, int tag) {
    pending.push_back(Pending{std::move(file), path, tag, 0});
    if (pending.size() <= kWritingOut) {
        return;
    }
    // The last work file of each file system stays open for the journal's
    // flush at the commit: one followed by a newer of its own goes.
    Pending& older = pending[pending.size() - 1 - kWritingOut];
    if (older.file->OnDisk() &&
        older.file->Directory().device == pending.back().file->Directory().device) {
        Wait(older);
        older.file->Written().Reset();
    }
}

void KTZOutputBatch::Wait(Pending& output) {
    if (output.error == 0 && !output.file->WaitForContent()) {
        output.error = errno;
    }
}

std::vector<KTZOutputBatch::Failure> KTZOutputBatch::Commit() {
    std::vector<Failure> failures;
    // Each work file's own content on the disk, then one flush of each file
    // system's journal and the disk's cache, through the last of its files:
    // another program's unwritten data is not waited for.
    std::map<dev_t, int> lastOnDevice;
    for (Pending& output : pending) {
        if (output.file->OnDisk()) {
            Wait(output);
            lastOnDevice[output.file->Directory().device] = output.file->Written().Get();
        }
    }
    std::map<dev_t, int> journalErrors;
    for (const auto& device : lastOnDevice) {
        journalErrors[device.first] = ::fsync(device.second) == 0 ? 0 : errno;
    }
    // In place in the order added.
    std::map<const KTZOutputDirectory*, std::string> renamedIn;
    for (Pending& output : pending) {
        const KTZOutputDirectory& directory = output.file->Directory();
        output.file->Written().Reset();
        if (output.error == 0 && output.file->OnDisk()) {
            output.error = journalErrors[directory.device];
        }
        const bool written = output.error == 0;
        if (written && output.file->PutInPlace()) {
            if (output.file->OnDisk()) {
                renamedIn.emplace(&directory, output.path);
            }
            continue;
        }
        if (written) {
            output.error = errno;
        }
        const FailureKind kind = written && output.file->OnDisk() ? kNotRenamed : kNotWritten;
        failures.push_back(Failure{kind, output.path, output.tag, output.error});
    }
    // The renames reach the disk; a directory that cannot be flushed holds
    // its outputs in place all the same.
    for (const auto& directory : renamedIn) {
        if (!FlushDirectory(*directory.first)) {
            const int error = errno;
            failures.push_back(
                Failure{kDirectory, DirectoryPath(*directory.first, directory.second), -1, error});
        }
    }
    pending.clear();
    return failures;
}

}  // namespace ktzlib
}  // namespace ktz
