#include "KTZOutputBatch.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "KTZWorkFile.h"

namespace ktz {
namespace ktzlib {

namespace {

// Finished work files whose write-out runs while the next are written; an
// older one is waited for and closed. Under a low limit of open files, a
// quarter of that limit.
const std::size_t kWritingOut = 64;

std::size_t WritingOut() {
    rlimit limit;
    return ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur / 4 >= kWritingOut
               ? kWritingOut
               : std::max<std::size_t>(limit.rlim_cur / 4, 1);
}

// A directory opened as a path only (writable, not readable) cannot be
// flushed: a new unnamed file of it is, committing the journal that holds
// the renames (ext4, XFS). Some file systems flush no directory (EINVAL).
bool FlushDirectory(const KTZOutputDirectory& directory) {
    if (::fsync(directory.descriptor.Get()) == 0 || errno == EINVAL) {
        return true;
    }
    if (errno != EBADF) {
        return false;
    }
    const KTZDescriptor unnamed(
        ::openat(directory.descriptor.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    return unnamed.IsOpen() && (::fsync(unnamed.Get()) == 0 || errno == EINVAL);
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

KTZOutputBatch::KTZOutputBatch() : writingOut(WritingOut()) {}

KTZOutputBatch::~KTZOutputBatch() = default;

KTZOutputDirectory& KTZOutputBatch::Directory(KTZDescriptor& descriptor,
                                              const struct stat& status) {
    for (const std::unique_ptr<KTZOutputDirectory>& known : directories) {
        if (known->device == status.st_dev && known->inode == status.st_ino) {
            descriptor.Reset();
            return *known;
        }
    }
    directories.emplace_back(
        new KTZOutputDirectory{std::move(descriptor), status.st_dev, status.st_ino});
    return *directories.back();
}

void KTZOutputBatch::Add(std::unique_ptr<KTZWorkFile> file, const std::string& path, int tag) {
    pending.push_back(Pending{std::move(file), path, tag, 0});
    if (!pending.back().file->OnDisk()) {
        return;
    }
    newest[pending.back().file->Directory().device] = pending.size() - 1;
    open.push_back(pending.size() - 1);
    // Past the window the oldest goes, once written out, but a file system's newest.
    for (auto at = open.begin(); open.size() > writingOut && at != open.end(); ++at) {
        Pending& older = pending[*at];
        if (newest[older.file->Directory().device] != *at) {
            Wait(older);
            older.file->Written().Reset();
            open.erase(at);
            break;
        }
    }
}

void KTZOutputBatch::Wait(Pending& output) {
    const int written = output.file->Written().Get();
    if (output.error == 0 && written >= 0 &&
        ::sync_file_range(written, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                              SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
        output.error = errno;
    }
}

std::vector<KTZOutputBatch::Failure> KTZOutputBatch::Commit() {
    std::vector<Failure> failures;
    // Each work file's content on the disk, then one flush of each file
    // system's journal and disk cache, through its newest: another program's
    // unwritten data is not waited for.
    for (const std::size_t at : open) {
        Wait(pending[at]);
    }
    // Failed flushes: the reason, and the directory the flush went through.
    std::map<dev_t, std::pair<int, std::string>> flushFailed;
    for (const auto& device : newest) {
        const Pending& output = pending[device.second];
        if (::fsync(output.file->Written().Get()) != 0) {
            flushFailed[device.first] = {errno,
                                         DirectoryPath(output.file->Directory(), output.path)};
        }
    }
    // In place in the order added; after a write into a file failed for
    // space or the disk, the others there keep their content.
    std::map<dev_t, int> stopped;
    std::map<const KTZOutputDirectory*, std::string> renamedIn;
    for (Pending& output : pending) {
        KTZWorkFile& file = *output.file;
        const dev_t device = file.Directory().device;
        file.Written().Reset();
        FailureKind kind = kNotWritten;
        std::string path = output.path;
        if (output.error == 0 && file.OnDisk() && flushFailed.count(device) != 0) {
            output.error = flushFailed[device].first;
            kind = kNotFlushed;
            path = flushFailed[device].second;
        } else if (output.error == 0 && !file.OnDisk() && stopped.count(device) != 0) {
            output.error = stopped[device];
        }
        if (output.error == 0 && file.PutInPlace()) {
            if (file.OnDisk()) {
                renamedIn.emplace(&file.Directory(), output.path);
            }
            continue;
        }
        if (output.error == 0) {
            output.error = errno;
            if (file.OnDisk()) {
                kind = kNotRenamed;
            } else if (output.error == ENOSPC || output.error == EDQUOT || output.error == EIO) {
                stopped[device] = output.error;
            }
        }
        failures.push_back(Failure{kind, path, output.tag, output.error});
    }
    // The renames reach the disk; a directory not flushed holds them all the same.
    for (const auto& directory : renamedIn) {
        if (!FlushDirectory(*directory.first)) {
            const int error = errno;
            failures.push_back(
                Failure{kDirectory, DirectoryPath(*directory.first, directory.second), -1, error});
        }
    }
    pending.clear();
    open.clear();
    newest.clear();
    return failures;
}

}  // namespace ktzlib
}  // namespace ktz
