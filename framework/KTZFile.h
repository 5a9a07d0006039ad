#ifndef KTZFILE_H
#define KTZFILE_H

#include <cstdint>
#include <fstream>
#include <ios>
#include <istream>
#include <memory>
#include <string>
#include <tuple>

#include "KTZFileError.h"

namespace ktz {
namespace ktzlib {

class KTZFdBuffer;
class KTZOutputBatch;
class KTZWorkFile;
struct KTZOutputTarget;

// Where an output written whole is put: its directory (device and inode) and
// its name there, or for a file written into that file, without a name.
// Outputs of one place replace each other, of two never.
struct KTZFilePlace {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    std::string name;

    bool operator<(const KTZFilePlace& other) const {
        return std::tie(dev, ino, name) < std::tie(other.dev, other.ino, other.name);
    }
};

// A named file with a fixed open mode over one standard file stream, created
// closed. No operation throws or prints: failures are the boolean results.
//
// A file opened to be written whole (out without append) replaces a file
// only where a plain open for writing of its path would write it
// (KTZOutputTarget): a new or a regular file goes to a work file
// (KTZWorkFile) that a batch (KTZOutputBatch) puts in place only when every
// write and the close succeeded. The caller of JoinBatch commits the batch,
// else the file itself at its close. A device, a pipe or another process's
// descriptor is written in place, one of the process's own through it.
//
// The status queries stat() the stored path, links followed, open or not;
// when stat fails they return false and leave the output unchanged.
class KTZFile {
public:
    // path: stored, never changed; mode: standard open flags as an int.
    KTZFile(const std::string& path, int mode);
    // Closes the file when open; an output not closed is unfinished: dropped.
    virtual ~KTZFile();

    KTZFile(const KTZFile&) = delete;
    KTZFile& operator=(const KTZFile&) = delete;

    // Current read or write position; -1 when there is none.
    virtual std::streampos Tell() = 0;
    // Moves the read or write position; false when not open or the stream fails.
    virtual bool Seek(std::int64_t offset, std::ios_base::seekdir origin) = 0;

    bool IsOpen() const;
    // False (nothing changed) when already open. Otherwise opens the path with
    // the stored mode: true with every error flag cleared, or false with the
    // failure flag set (a directory, a work file that cannot be made...).
    bool Open();
    // Open for a regular file only, which alone has a length to size a table
    // from: any other path fails unopened, with its stat's reason, EISDIR, or
    // "not a regular file".
    bool OpenRegularFile();
    // False when not open; else closes (a failed close sets the failure flag):
    // whether it, its final flush, every write and its batch's part succeeded.
    bool Close();

    // From the next Open on, an output written whole is put in place by the
    // batch's Commit, not by Close; tag names it in the batch's failures.
    void JoinBatch(KTZOutputBatch& batch, int batchTag = 0) {
        joined = &batch;
        tag = batchTag;
    }

    // For an output written whole, whether Open could write it now (its work
    // file made and removed again); true for other modes.
    bool CanCreate();

    // "<path>: <reason>" of the last failed Open, write, CanCreate or Close,
    // and its work file where it could not be removed.
    std::string FailureText() const;
    // The same for any path, error and work files left (as
    // KTZOutputDirectory::Left names each).
    static std::string FailureText(const std::string& path, const KTZFileError& error,
                                   const std::string& left = "");
    // The place of an output written whole while open and once its Close put
    // it in place or handed it on; false through a device, or failed.
    bool GetPlace(KTZFilePlace& place) const;

    // Whether path names this file: the same path, or device and inode (links followed).
    bool IsSameFile(const std::string& path) const;

    // False when the last Close replaced a file whose owner, group or mode it could not keep.
    bool KeptOwnerAndMode() const { return keptOwnerAndMode; }

    const std::string& GetName() const { return name; }

    bool Exists() const;
    bool GetDev(std::uint64_t& dev) const;
    bool GetIno(std::uint64_t& ino) const;
    bool GetMode(std::uint32_t& mode) const;
    bool GetNLink(std::uint64_t& nlink) const;
    bool GetUid(std::uint32_t& uid) const;
    bool GetGid(std::uint32_t& gid) const;
    bool GetRDev(std::uint64_t& rdev) const;
    // Size in bytes.
    bool GetSize(std::int64_t& sizeBytes) const;
    // Times in seconds since the epoch.
    bool GetATime(std::int64_t& seconds) const;
    bool GetMTime(std::int64_t& seconds) const;
    bool GetCTime(std::int64_t& seconds) const;
    bool GetBlkSize(std::int64_t& blkSize) const;
    // Number of 512-byte blocks allocated.
    bool GetBlocks(std::int64_t& blocks) const;

protected:
    // Unless the stream failed (end of file alone is none); keeps the first reason.
    bool StreamOk();

    // Over the work file's or the in-place descriptor's buffer, else plainBuffer.
    std::iostream stream;

private:
    // Opens an output written whole; false (failure, or else errno).
    bool OpenWhole();
    // Finishes the work file at the close: hands it to the batch joined, or
    // commits it through the file's own at once, as a failed output where
    // it could not be finished; whether it went in place or was handed on.
    bool CommitWorkFile(bool writesOk);
    // Back on plainBuffer, dropping the work file (removed unless committed).
    void DropWorkFile();
    // Fails the stream; failure, when it holds none yet, takes errno. False.
    bool Fail();
    // The batch joined, else the file's own, made when first needed.
    KTZOutputBatch& Batch();
    KTZOutputBatch& OwnBatch();

    const std::string name;
    const int openMode;
    std::filebuf plainBuffer;
    // While an output written whole is open: its work file, or the
    // descriptor it goes through in place.
    std::unique_ptr<KTZWorkFile> work;
    std::unique_ptr<KTZFdBuffer> inPlace;
    // The batch joined, and the file's own (Batch, OwnBatch).
    KTZOutputBatch* joined = nullptr;
    std::unique_ptr<KTZOutputBatch> own;
    int tag = 0;
    bool keptOwnerAndMode = true;
    KTZFileError failure;
    // The work file a failure left, as FailureText's left.
    std::string filesLeft;
    // The place of the work file while open, and after its Close.
    KTZFilePlace place;
    bool placed = false;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
