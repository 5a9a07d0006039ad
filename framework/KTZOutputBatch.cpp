#include "KTZOutputBatch.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "KTZDescriptor.h"
#include "KTZFile.h"
#include "KTZOutputTarget.h"
#include "KTZWorkFile.h"

namespace ktz {
namespace ktzlib {

// The directory of the output at hand, kept open while the next outputs are
// of it too.
class DirectoryAtHand {
public:
    // The directory's descriptor, opened again unless it is the one at hand;
    // -1 when it cannot be, error telling why.
    int Open(const KTZOutputDirectory& directory, KTZFileError& error) {
        if (&directory != current) {
            descriptor.Reset();
            current = &directory;
            descriptor.Reset(directory.Open(openError));
        }
        error = openError;
        return descriptor.Get();
    }

private:
    const KTZOutputDirectory* current = nullptr;
    KTZDescriptor descriptor;
    KTZFileError openError;
};

namespace {

// Flushes the directory open as at, holding its renames; one opened as a
// path only (write-only) through its file system. Some file systems flush
// no directory (EINVAL).
bool FlushDirectory(int at) {
    if (::fsync(at) == 0 || errno == EINVAL) {
        return true;
    }
    return errno == EBADF && KTZWorkFile::FlushThroughNewFile(at);
}

}  // namespace

int KTZOutputDirectory::Open(KTZFileError& error) const {
    KTZDescriptor at(KTZOutputTarget::OpenDirectory(AT_FDCWD, path));
    struct stat status;
    if (!at.IsOpen() || ::fstat(at.Get(), &status) != 0) {
        error = KTZFileError::FromErrno();
        return -1;
    }
    if (KTZFileIdentity::Of(status) != identity) {
        error = KTZFileError::Of(KTZFileError::kDirectoryChanged);
        return -1;
    }
    error = KTZFileError();
    return at.Release();
}

std::string KTZOutputDirectory::Left(const char* name, const std::string& line) const {
    if (line == shown) {
        return std::string(" ") + name;
    }
    return " " + shown + "/" + name;
}

std::string KTZOutputBatch::Failure::Text() const {
    return KTZFile::FailureText(path, error, filesLeft);
}

KTZOutputBatch::KTZOutputBatch() = default;

KTZOutputBatch::~KTZOutputBatch() = default;

bool KTZOutputBatch::StopsWrites(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
}

KTZOutputDirectory& KTZOutputBatch::Directory(int at, const std::string& path,
                                              const struct stat& status) {
    const KTZFileIdentity identity = KTZFileIdentity::Of(status);
    for (const std::unique_ptr<KTZOutputDirectory>& known : directories) {
        if (known->identity == identity) {
            return *known;
        }
    }
    char kernels[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(at);
    const ssize_t length = ::readlink(link.c_str(), kernels, sizeof kernels);
    std::string kernel = path;
    if (length > 0 && length < static_cast<ssize_t>(sizeof kernels)) {
        kernel.assign(kernels, static_cast<std::size_t>(length));
    }
    // A relative path is opened again from the working directory, wherever it
    // has moved, as a plain open of the name would; any other by the
    // kernel's path, absolute and within the limit of a path, or where there
    // is none (no /proc), the one resolved.
    const bool relative = path[0] != '/' && path.size() < PATH_MAX;
    std::unique_ptr<KTZOutputDirectory> record(
        new KTZOutputDirectory{relative ? path : kernel, kernel, identity});
    directories.push_back(std::move(record));
    return *directories.back();
}

void KTZOutputBatch::Add(std::unique_ptr<KTZWorkFile> file, const std::string& path, int tag,
                         const KTZFileError& failed) {
    pending.push_back(Pending{std::move(file), Failure{kNotWritten, path, tag, failed, ""}});
}

void KTZOutputBatch::Fail(Pending& output, FailureKind kind, const KTZFileError& error) {
    output.failure.kind = kind;
    output.failure.error = error;
    if (kind == kNotReached) {
        output.failure.path = output.file->Directory().shown;
    }
}

std::map<dev_t, const KTZWorkFile*> KTZOutputBatch::Seal(DirectoryAtHand& directoryAtHand) {
    std::map<dev_t, const KTZWorkFile*> lastSealed;
    for (Pending& output : pending) {
        const KTZWorkFile& file = *output.file;
        if (output.failure.error.Failed() || !file.OnDisk()) {
            continue;
        }
        KTZFileError error;
        const int at = directoryAtHand.Open(file.Directory(), error);
        if (at < 0) {
            Fail(output, kNotReached, error);
            continue;
        }
        error = file.Seal(at);
        if (error.Failed()) {
            Fail(output, kNotWritten, error);
            continue;
        }
        lastSealed[file.Directory().identity.device] = &file;
    }
    return lastSealed;
}

// One flush of each file system's journal and disk cache, after its work
// files. One that fails for a failing or full disk stops the writes into its
// files too.
void KTZOutputBatch::FlushFileSystems(DirectoryAtHand& directoryAtHand,
                                      const std::map<dev_t, const KTZWorkFile*>& lastSealed,
                                      StoppedFileSystems& stoppedFileSystems) {
    for (const auto& system : lastSealed) {
        const dev_t device = system.first;
        const KTZWorkFile& through = *system.second;
        KTZFileError error;
        const int at = directoryAtHand.Open(through.Directory(), error);
        if (at >= 0) {
            error = through.FlushFileSystem(at);
        }
        if (!error.Failed()) {
            continue;
        }
        FailureKind kind = kNotFlushed;
        if (at < 0) {
            kind = kNotReached;
        } else if (error.number == EMFILE || error.number == ENFILE) {
            // Out of descriptors, no flush was tried: each output is told so.
            kind = kNotWritten;
        }
        for (Pending& output : pending) {
            const KTZWorkFile& file = *output.file;
            if (output.failure.error.Failed() || !file.OnDisk() ||
                file.Directory().identity.device != device) {
                continue;
            }
            Fail(output, kind, error);
            if (kind == kNotFlushed) {
                output.failure.path = through.Directory().shown;
            }
        }
        if (error.kind == KTZFileError::kSystem && StopsWrites(error.number)) {
            stoppedFileSystems.emplace(device, error.number);
        }
    }
}

std::vector<const KTZOutputDirectory*> KTZOutputBatch::PutInPlace(
    DirectoryAtHand& directoryAtHand, StoppedFileSystems& stoppedFileSystems) {
    std::vector<const KTZOutputDirectory*> renamedIn;
    // Another program's lock is waited for this long in the whole commit.
    int lockPolls = 0;
    for (Pending& output : pending) {
        KTZWorkFile& file = *output.file;
        if (output.failure.error.Failed()) {
            continue;
        }
        KTZFileError error;
        const int at = directoryAtHand.Open(file.Directory(), error);
        if (at < 0) {
            Fail(output, kNotReached, error);
            continue;
        }
        if (file.OnDisk()) {
            error = file.RenameOverTarget(at);
            if (error.Failed()) {
                Fail(output, kNotRenamed, error);
            } else if (std::find(renamedIn.begin(), renamedIn.end(), &file.Directory()) ==
                       renamedIn.end()) {
                renamedIn.push_back(&file.Directory());
            }
            continue;
        }
        dev_t writtenDevice = 0;
        error = file.WriteIntoTarget(at, stoppedFileSystems, lockPolls, writtenDevice);
        if (!error.Failed()) {
            continue;
        }
        Fail(output, kNotWritten, error);
        if (writtenDevice != 0 && error.kind == KTZFileError::kSystem &&
            StopsWrites(error.number)) {
            stoppedFileSystems.emplace(writtenDevice, error.number);
        }
    }
    return renamedIn;
}

// The renames reach the disk; a directory not flushed holds them all the same.
std::vector<KTZOutputBatch::Failure> KTZOutputBatch::FlushDirectories(
    DirectoryAtHand& directoryAtHand, const std::vector<const KTZOutputDirectory*>& renamedIn) {
    std::vector<Failure> failures;
    for (const KTZOutputDirectory* directory : renamedIn) {
        KTZFileError error;
        const int at = directoryAtHand.Open(*directory, error);
        if (at >= 0 && !FlushDirectory(at)) {
            error = KTZFileError::FromErrno();
        }
        if (error.Failed()) {
            failures.push_back(Failure{kDirectory, directory->shown, -1, error, ""});
        }
    }
    return failures;
}

// The work files left are named on their failure's line; for the kinds told
// once for a directory, on that directory's first line.
std::vector<KTZOutputBatch::Failure> KTZOutputBatch::RemoveFailed() {
    std::vector<Failure> failures;
    std::map<std::string, std::size_t> firstLineOfDirectory;
    for (Pending& output : pending) {
        if (!output.failure.error.Failed()) {
            continue;
        }
        failures.push_back(output.failure);
        std::size_t line = failures.size() - 1;
        const FailureKind kind = output.failure.kind;
        if (kind == kNotReached || kind == kNotFlushed) {
            line = firstLineOfDirectory.emplace(output.failure.path, line).first->second;
        }
        const KTZWorkFile& file = *output.file;
        if (output.file->Remove().Failed()) {
            failures[line].filesLeft += file.Directory().Left(file.Name(), failures[line].path);
        }
    }
    return failures;
}

std::vector<KTZOutputBatch::Failure> KTZOutputBatch::Commit() {
    std::vector<Failure> directoriesNotFlushed;
    {
        DirectoryAtHand directoryAtHand;
        StoppedFileSystems stoppedFileSystems;
        FlushFileSystems(directoryAtHand, Seal(directoryAtHand), stoppedFileSystems);
        directoriesNotFlushed =
            FlushDirectories(directoryAtHand, PutInPlace(directoryAtHand, stoppedFileSystems));
    }
    // No directory is held open while the work files left are removed.
    std::vector<Failure> failures = RemoveFailed();
    failures.insert(failures.end(), directoriesNotFlushed.begin(), directoriesNotFlushed.end());
    pending.clear();
    return failures;
}

}  // namespace ktzlib
}  // namespace ktz
