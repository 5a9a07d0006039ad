#ifndef KTZFILE_H
#define KTZFILE_H

#include <cstdint>
#include <fstream>
#include <ios>
#include <istream>
#include <memory>
#include <string>
#include <tuple>

namespace ktz {
namespace ktzlib {

class KTZFdBuffer;
class KTZOutputBatch;
class KTZWorkFile;
struct KTZOutputTarget;

// Where an output written whole is put: its directory (device and inode) and
// its name there. Two outputs of one place replace each other; an output of
// another name is another file, whatever links or inodes they share.
struct KTZFilePlace {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    std::string name;

    bool operator<(const KTZFilePlace& other) const {
        return std::tie(dev, ino, name) < std::tie(other.dev, other.ino, other.name);
    }
};

// A named file with a fixed open mode over one standard file stream. Created
// closed; Open and Close move it between closed and open. No operation
// throws or prints: failures are reported by the boolean result alone.
//
// A file opened to be written whole (out without append) replaces a file
// only where a plain open for writing of its path would write it
// (KTZOutputTarget): a new or a regular file goes to a work file
// (KTZWorkFile) that a batch (KTZOutputBatch) puts in place only when every
// write and the close succeeded. Whoever makes a batch commits it: the
// caller its batch joined (JoinBatch), else the file, at its close, the
// batch it made for itself alone at its open. Otherwise whatever was there
// stays. A
// device, a pipe or another process's descriptor is written in place, one
// of the process's own descriptors (/dev/stdout, /dev/fd/N) through it.
//
// The status queries call stat() on the stored path (following symbolic
// links; the file need not be open). When stat fails they return false and
// leave the output unchanged.
class KTZFile {
public:
    // path: stored, never changed; mode: standard open flags as an int.
    KTZFile(const std::string& path, int mode);
    // Closes the file when open; an output not closed is unfinished, and
    // dropped.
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
    // failure flag set (also for a directory, and when the temporary file
    // cannot be created).
    bool Open();
    // Open for a regular file only, which alone has a length to size a table
    // from (a device or a pipe reports 0 whatever it holds, and a pipe without
    // a writer would block the open): any other path fails unopened, with
    // the reason of its stat, EISDIR for a directory, or "not a regular file".
    bool OpenRegularFile();
    // False when not open; else closes (a failed close sets the failure flag)
    // and returns whether the close, its final flush included, every write
    // before it and, for an output written whole, its batch's part succeeded.
    bool Close();

    // From the next Open on, an output written whole is put in place by
    // batch's Commit rather than by Close; tag names it in the batch's
    // failures. The batch must outlive the file's open state.
    void JoinBatch(KTZOutputBatch& joined, int joinedTag = 0) {
        batch = &joined;
        tag = joinedTag;
    }

    // For an output written whole, whether Open could write it now: the path
    // is resolved as Open resolves it and, for a file to create or replace,
    // its work file is made and removed again; nothing else changes. True
    // for other modes.
    bool CanCreate();

    // The path and why the last Open, write, CanCreate or Close failed, as
    // "<path>: <the system's reason>".
    std::string FailureText() const;
    // The same for any path and error number.
    static std::string FailureText(const std::string& path, int error);
    // The place of an output written whole, while it is open and once its
    // Close put it in place or handed it to its batch; false when it is
    // written through a device, a pipe or a descriptor, or failed.
    bool GetPlace(KTZFilePlace& place) const;

    // True when path names this file: the same path, or a file of the same
    // device and inode (links followed).
    bool IsSameFile(const std::string& path) const;

    // False when the last Close replaced a file whose owner, group or mode
    // the new file could not take (the process may not set them).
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
    // True unless the stream's failure or fatal-error flag is set (end of
    // file alone is no failure); the first failure's reason is kept.
    bool StreamOk();

    // Over the buffer of the work file or of the descriptor written in
    // place while there is one, else over plainBuffer.
    std::iostream stream;

private:
    // Opens an output written whole; false with failure set.
    bool OpenWhole();
    // Puts the stream back on plainBuffer and drops the work file (removing
    // it unless committed) and the descriptor written in place.
    void DropWorkFile();
    // Fails the stream, keeping errno as the failure's reason; false.
    bool Fail();
    // The batch joined, else the file's own, made when first needed.
    KTZOutputBatch& Batch();

    // The failure of OpenRegularFile for a path that is neither a regular
    // file nor a directory, which has no errno of its own.
    static constexpr int kNotRegularFile = -1;

    const std::string name;
    const int openMode;
    std::filebuf plainBuffer;
    // While an output written whole is open: its work file, or the
    // descriptor it is written through in place.
    std::unique_ptr<KTZWorkFile> work;
    std::unique_ptr<KTZFdBuffer> inPlace;
    // The batch an output written whole is put in place with: the one it
    // joined, else its own, of it alone (Batch).
    std::unique_ptr<KTZOutputBatch> own;
    KTZOutputBatch* batch;
    int tag;
    bool keptOwnerAndMode;
    int failure;
    // The place of the work file while open, and after its Close.
    KTZFilePlace place;
    bool placed;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
