#ifndef KTZWORKFILE_H
#define KTZWORKFILE_H

#include <sys/stat.h>

#include <map>
#include <memory>
#include <streambuf>
#include <string>

#include "KTZDescriptor.h"
#include "KTZFdBuffer.h"

namespace ktz {
namespace ktzlib {

struct KTZOutputDirectory;
class KTZOutputBatch;
struct KTZOutputTarget;

// The content of an output written whole until its batch puts it in place:
// a hidden file of a short name beside its target, readable by its owner
// alone, that PutInPlace renames over it; or, where the kernel would refuse
// that rename (KTZOutputTarget::inPlace), kept in memory for PutInPlace to
// write into the target. A work file not put in place is removed when the
// object goes, or by an ending signal.
class KTZWorkFile {
public:
    // A work file for target (a new or a regular file), taking its replaced
    // file over, its directory the batch's record; null (errno) when none.
    static std::unique_ptr<KTZWorkFile> Create(KTZOutputTarget& target, KTZOutputBatch& batch);
    // Puts the handler that removes the work files before the process ends
    // on every signal that ends it by default; called at start-up, so that
    // it covers the whole run, as a first process of a PID namespace too.
    static void InstallSignalHandlers();
    // Notes in stopped that writes into files of device are not to be
    // begun after error: a lack of space, quota or file size, or a failing disk.
    static void Stop(std::map<dev_t, int>& stopped, dev_t device, int error);
    // Removes the file unless put in place.
    ~KTZWorkFile();

    KTZWorkFile(const KTZWorkFile&) = delete;
    KTZWorkFile& operator=(const KTZWorkFile&) = delete;

    std::streambuf* Buffer();

    // When every write (writesOk) and the last flush succeed, a file on disk
    // gets its final owner, group, mode, attributes and inode flags, its
    // write-out starts, and it is closed; content in memory stays as it is.
    // Whether it did; else errno.
    bool Finish(bool writesOk);
    // Whether the content is a file on disk, to be renamed into place.
    bool OnDisk() const { return !name.empty(); }
    // Whether Finish brought it to the disk itself: its final mode denies a new open.
    bool Flushed() const { return flushed; }
    const KTZOutputDirectory& Directory() const { return directory; }

    // The finished file, opened again by its name in directory (its
    // target's once renamed) and known by its inode: waits for its content
    // on the disk or, flushing, commits its file system's journal and the
    // disk's cache too. Whether it did; errno.
    bool Sync(int at, bool flushing) const;
    // Renames the finished file over its target in directory, or writes the
    // content in memory into the target and to the disk, no ending signal
    // between, unless stopped holds the file's device; a write that fails
    // for a lack of space or a failing disk stops the later ones there.
    // Whether it did; errno.
    bool PutInPlace(int at, std::map<dev_t, int>& stopped);

    // False when the file replaces one whose owner, group, mode (special bits
    // included), extended attributes (access control lists) or inode flags
    // it could not take.
    bool KeptOwnerAndMode() const { return keptOwnerAndMode; }

private:
    KTZWorkFile(KTZOutputTarget& target, KTZOutputDirectory& directory, int descriptor,
                const std::string& name);
    // Removes the work files not put in place, then ends the process as signal would.
    static void RemoveAllAndEnd(int signal);
    // Out of the handler's list, once renamed or removed.
    void Unlink();

    // Gives the file the replaced file's owner, group, attributes, flags and
    // mode (keptOwnerAndMode: whether all), or a new file's mode, then its
    // final status; false when that mode, removing an attribute the
    // replaced file lacks, or the status fails.
    bool SetOwnerAndMode(struct stat& status);
    // Makes the file's extended attributes the replaced file's; false when
    // one inherited cannot be removed, copied false when one is not copied.
    bool MatchAttributes(bool& copied);
    // Whether the file took the replaced file's inode flags its owner sets.
    bool MatchFlags();

    const KTZOutputDirectory& directory;
    // Base names of the work file (empty when kept in memory) and of its target.
    const std::string name;
    const std::string target;
    // The file replaced, open for writing until Finish, and its status; for
    // a new file neither.
    KTZDescriptor replaced;
    const struct stat replacedStatus;
    std::unique_ptr<KTZFdBuffer> disk;
    ino_t inode;
    KTZMemoryBuffer memory;
    // The handler's list of the work files on disk.
    KTZWorkFile* volatile next = nullptr;
    KTZWorkFile* previous = nullptr;
    bool committed;
    bool flushed;
    bool keptOwnerAndMode;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
