#include "KTZFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "KTZFdBuffer.h"
#include "KTZFileIdentity.h"
#include "KTZOutputBatch.h"
#include "KTZOutputTarget.h"
#include "KTZWorkFile.h"

namespace ktz {
namespace ktzlib {

namespace {

// A status field's value; of a time, its seconds.
template <class Value>
Value Seconds(Value value) { return value; }
std::int64_t Seconds(const timespec& time) { return time.tv_sec; }

// Stores field of path's stat in out; false, out untouched, when stat fails.
using Status = struct stat;
template <class T, class Field>
bool StatOf(const std::string& path, T& out, Field Status::*field) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    out = static_cast<T>(Seconds(status.*field));
    return true;
}

// Whether mode writes a file whole: out without append, not also in.
bool WritesWhole(int mode) {
    const std::ios_base::openmode flags = static_cast<std::ios_base::openmode>(mode);
    return (flags & std::ios_base::out) && !(flags & (std::ios_base::app | std::ios_base::in));
}

}  // namespace

KTZFile::KTZFile(const std::string& path, int mode) : stream(nullptr), name(path), openMode(mode) {
    // Attaching the buffer clears the bad state of a stream made without one.
    stream.rdbuf(&plainBuffer);
}

KTZFile::~KTZFile() {
    // An output not closed is unfinished (its writer was left early, by an
    // exception say): the earlier file stays.
    if (work) {
        DropWorkFile();
        return;
    }
    Close();
}

bool KTZFile::IsOpen() const { return work || inPlace || plainBuffer.is_open(); }

bool KTZFile::Open() {
    if (IsOpen()) {
        return false;
    }
    failure = KTZFileError();
    filesLeft.clear();
    placed = false;
    if (WritesWhole(openMode)) {
        if (!OpenWhole()) {
            return Fail();
        }
        stream.clear();
        return true;
    }
    // A directory opens for reading here but reads nothing, as an empty file.
    struct stat status;
    if (::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return Fail();
    }
    if (plainBuffer.open(name, static_cast<std::ios_base::openmode>(openMode)) == nullptr) {
        return Fail();
    }
    stream.clear();
    return true;
}

bool KTZFile::OpenRegularFile() {
    // A missing path and a directory fail in Open, with their reasons.
    struct stat status;
    if (!IsOpen() && ::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
        !S_ISDIR(status.st_mode)) {
        failure = KTZFileError::Of(KTZFileError::kNotRegularFile);
        return Fail();
    }
    return Open();
}

bool KTZFile::OpenWhole() {
    KTZOutputTarget target = KTZOutputTarget::Resolve(name);
    int flags = O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC;
    switch (target.kind) {
    case KTZOutputTarget::kFailed:
        failure = KTZFileError::System(target.error);
        return false;
    case KTZOutputTarget::kNew:
    case KTZOutputTarget::kRegular:
        work = KTZWorkFile::Create(target, Batch(), failure, filesLeft);
        if (!work) {
            return false;
        }
        // A file written into is one file under all its names; one renamed
        // over is the name's own.
        place = target.inPlace && target.kind == KTZOutputTarget::kRegular
                    ? KTZFilePlace{target.status.st_dev, target.status.st_ino, ""}
                    : KTZFilePlace{work->Directory().identity.device,
                                   work->Directory().identity.inode, target.name};
        placed = true;
        stream.rdbuf(work->Buffer());
        return true;
    case KTZOutputTarget::kSpecial:
        // Opened as found: a link put there since is not followed.
        flags |= O_NOFOLLOW;
        // fall through
    case KTZOutputTarget::kProcLink:
        target.file.Reset(::openat(target.directory.Get(), target.name.c_str(), flags));
        if (!target.file.IsOpen()) {
            return false;
        }
        break;
    case KTZOutputTarget::kDescriptor:
        // What the process has printed to the descriptor comes first.
        std::cout.flush();
        std::fflush(nullptr);
        break;
    }
    inPlace.reset(new KTZFdBuffer(target.file.Release()));
    stream.rdbuf(inPlace.get());
    return true;
}

bool KTZFile::Close() {
    if (!IsOpen()) {
        return false;
    }
    // A full disk or a size limit may first show in the close's flush; an
    // output is complete only when no write failed.
    const bool writes = (static_cast<std::ios_base::openmode>(openMode) & std::ios_base::out) != 0;
    const bool writesOk = !writes || StreamOk();
    keptOwnerAndMode = true;
    bool ok = false;
    if (work) {
        ok = CommitWorkFile(writesOk);
    } else if (inPlace) {
        ok = inPlace->Close() && writesOk;
    } else {
        ok = plainBuffer.close() != nullptr && writesOk;
    }
    if (!ok && !failure.Failed()) {
        failure = KTZFileError::FromErrno();
    }
    DropWorkFile();
    if (!ok) {
        stream.setstate(std::ios_base::failbit);
    }
    return ok;
}

bool KTZFile::CommitWorkFile(bool writesOk) {
    const bool finished = work->Finish(writesOk);
    const KTZFileError notFinished = finished ? KTZFileError() : KTZFileError::FromErrno();
    if (finished) {
        keptOwnerAndMode = work->KeptOwnerAndMode();
    }
    if (finished && joined != nullptr) {
        joined->Add(std::move(work), name, tag);
        placed = true;
        return true;
    }
    // The batch removes a failed work file and names it where it cannot.
    KTZOutputBatch& alone = OwnBatch();
    alone.Add(std::move(work), name, tag, notFinished);
    const std::vector<KTZOutputBatch::Failure> failures = alone.Commit();
    if (failures.empty()) {
        placed = true;
        return true;
    }
    // Only a failed directory flush leaves it in place.
    const KTZOutputBatch::Failure& first = failures.front();
    placed = first.kind == KTZOutputBatch::kDirectory;
    failure = first.error;
    filesLeft = first.filesLeft;
    return false;
}

bool KTZFile::CanCreate() {
    if (!WritesWhole(openMode) || IsOpen()) {
        return true;
    }
    KTZOutputTarget target = KTZOutputTarget::Resolve(name);
    if (target.kind == KTZOutputTarget::kFailed) {
        failure = KTZFileError::System(target.error);
        return false;
    }
    if (target.kind != KTZOutputTarget::kNew && target.kind != KTZOutputTarget::kRegular) {
        return true;
    }
    // A work file made and, unused, removed again.
    const std::unique_ptr<KTZWorkFile> probe =
        KTZWorkFile::Create(target, Batch(), failure, filesLeft);
    if (!probe) {
        return false;
    }
    const KTZFileError left = probe->Remove();
    if (left.Failed()) {
        failure = left;
        filesLeft = probe->Directory().Left(probe->Name(), name);
        return false;
    }
    return true;
}

std::string KTZFile::FailureText() const { return FailureText(name, failure, filesLeft); }

std::string KTZFile::FailureText(const std::string& path, const KTZFileError& error,
                                 const std::string& left) {
    std::string text = path + ": " + error.Reason();
    if (!left.empty()) {
        text += "; its temporary files left there:" + left;
    }
    return text;
}

bool KTZFile::GetPlace(KTZFilePlace& out) const {
    if (placed) {
        out = place;
    }
    return placed;
}

bool KTZFile::IsSameFile(const std::string& path) const {
    if (path == name) {
        return true;
    }
    struct stat mine;
    struct stat theirs;
    if (::stat(name.c_str(), &mine) != 0 || ::stat(path.c_str(), &theirs) != 0) {
        return false;
    }
    return KTZFileIdentity::Of(mine) == KTZFileIdentity::Of(theirs);
}

KTZOutputBatch& KTZFile::Batch() {
    if (joined != nullptr) {
        return *joined;
    }
    return OwnBatch();
}

KTZOutputBatch& KTZFile::OwnBatch() {
    if (!own) {
        own.reset(new KTZOutputBatch);
    }
    return *own;
}

void KTZFile::DropWorkFile() {
    stream.rdbuf(&plainBuffer);
    work.reset();
    inPlace.reset();
}

bool KTZFile::Fail() {
    if (!failure.Failed()) {
        failure = KTZFileError::FromErrno();
    }
    stream.setstate(std::ios_base::failbit);
    return false;
}

bool KTZFile::StreamOk() {
    if (!stream.fail()) {
        return true;
    }
    return Fail();
}

bool KTZFile::Exists() const {
    struct stat status;
    return ::stat(name.c_str(), &status) == 0;
}

bool KTZFile::GetDev(std::uint64_t& out) const { return StatOf(name, out, &stat::st_dev); }
bool KTZFile::GetIno(std::uint64_t& out) const { return StatOf(name, out, &stat::st_ino); }
bool KTZFile::GetMode(std::uint32_t& out) const { return StatOf(name, out, &stat::st_mode); }
bool KTZFile::GetNLink(std::uint64_t& out) const { return StatOf(name, out, &stat::st_nlink); }
bool KTZFile::GetUid(std::uint32_t& out) const { return StatOf(name, out, &stat::st_uid); }
bool KTZFile::GetGid(std::uint32_t& out) const { return StatOf(name, out, &stat::st_gid); }
bool KTZFile::GetRDev(std::uint64_t& out) const { return StatOf(name, out, &stat::st_rdev); }
bool KTZFile::GetSize(std::int64_t& out) const { return StatOf(name, out, &stat::st_size); }
bool KTZFile::GetATime(std::int64_t& out) const { return StatOf(name, out, &stat::st_atim); }
bool KTZFile::GetMTime(std::int64_t& out) const { return StatOf(name, out, &stat::st_mtim); }
bool KTZFile::GetCTime(std::int64_t& out) const { return StatOf(name, out, &stat::st_ctim); }
bool KTZFile::GetBlkSize(std::int64_t& out) const { return StatOf(name, out, &stat::st_blksize); }
bool KTZFile::GetBlocks(std::int64_t& out) const { return StatOf(name, out, &stat::st_blocks); }

}  // namespace ktzlib
}  // namespace ktz
