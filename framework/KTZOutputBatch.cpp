#include "KTZOutputBatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>

#include "KTZWorkFile.h"

namespace ktz {
namespace ktzlib {

namespace {

// A directory opened as a path only cannot be flushed (EBADF), and some
// file systems flush no directory (EINVAL): nothing is lost there.
bool FlushDirectory(const KTZOutputDirectory& directory) {
    return ::fsync(directory.descriptor.Get()) == 0 || errno == EBADF || errno == EINVAL;
}

}  // namespace

KTZOutputBatch::KTZOutputBatch() = default;

KTZOutputBatch::~KTZOutputBatch() = default;

KTZOutputDirectory* KTZOutputBatch::Directory(KTZDescriptor& descriptor) {
    struct stat status;
    if (::fstat(descriptor.Get(), &status) != 0) {
        return nullptr;
    }
    for (const std::unique_ptr<KTZOutputDirectory>& known : directories) {
        if (known->device == status.st_dev && known->inode == status.st_ino) {
            descriptor.Reset();
            return known.get();
        }
    }
    std::unique_ptr<KTZOutputDirectory> added(new KTZOutputDirectory);
    added->device = status.st_dev;
    added->inode = status.st_ino;
    added->readable = (::fcntl(descriptor.Get(), F_GETFL) & O_PATH) == 0;
    added->descriptor = std::move(descriptor);
    directories.push_back(std::move(added));
    return directories.back().get();
}

void KTZOutputBatch::Add(std::unique_ptr<KTZWorkFile> file, const std::string& path) {
    pending.push_back(Pending{std::move(file), path});
}

std::vector<KTZOutputBatch::Failure> KTZOutputBatch::Commit() {
    std::vector<Failure> failures;
    const auto fail = [&failures](const Pending& output, int error, bool renameFailed) {
        failures.push_back(Failure{output.path, error, renameFailed});
    };
    // Every content reaches the disk before any rename: each file system
    // once, through a directory open for reading or else a work file.
    std::map<dev_t, int> flushErrors;
    for (const Pending& output : pending) {
        const KTZOutputDirectory& directory = output.file->Directory();
        if (flushErrors.count(directory.device) == 0) {
            const KTZDescriptor own(directory.readable ? -1 : output.file->OpenForReading());
            const int at = directory.readable ? directory.descriptor.Get() : own.Get();
            flushErrors[directory.device] = at >= 0 && ::syncfs(at) == 0 ? 0 : errno;
        }
    }
    std::vector<bool> placed(pending.size(), false);
    std::set<const KTZOutputDirectory*> renamedIn;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const Pending& output = pending[i];
        const int flushError = flushErrors[output.file->Directory().device];
        if (flushError != 0) {
            fail(output, flushError, false);
        } else if (output.file->PutInPlace()) {
            placed[i] = true;
            renamedIn.insert(&output.file->Directory());
        } else {
            fail(output, errno, output.file->RenameFailed());
        }
    }
    // The renames reach the disk: a directory that cannot be flushed fails
    // the outputs put in it, though they are in place.
    for (const KTZOutputDirectory* directory : renamedIn) {
        if (!FlushDirectory(*directory)) {
            const int error = errno;
            for (std::size_t i = 0; i < pending.size(); ++i) {
                if (placed[i] && &pending[i].file->Directory() == directory) {
                    fail(pending[i], error, false);
                }
            }
        }
    }
    pending.clear();
    return failures;
}

}  // namespace ktzlib
}  // namespace ktz
