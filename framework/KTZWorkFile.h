#ifndef KTZWORKFILE_H
#define KTZWORKFILE_H

#include <sys/stat.h>

#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "KTZDescriptor.h"
#include "KTZFdBuffer.h"

namespace ktz {
namespace ktzlib {

struct KTZOutputDirectory;
class KTZOutputBatch;
struct KTZOutputTarget;

// The content of an output written whole until it is complete. Usually a
// hidden file of a short fixed-length name in the directory of the file it
// will replace, so any valid final name works, written through the
// descriptor that created it and readable by its owner alone; PutInPlace
// renames it over that file. Where the kernel would refuse that rename
// (KTZOutputTarget::inPlace) no file is made: the content is kept in memory
// and Finish writes it into the file itself, as a plain open writes it. A
// work file not put in place is removed when the object goes, and every
// signal that ends the process by its default action removes it first. No
// operation prints.
class KTZWorkFile {
public:
    // A work file for target (a new or a regular file), whose replaced file
    // it takes over; its directory is the batch's record of it. Null when the
    // file cannot be created, with errno telling why.
    static std::unique_ptr<KTZWorkFile> Create(KTZOutputTarget& target, KTZOutputBatch& batch);
    // Removes the file unless put in place.
    ~KTZWorkFile();

    KTZWorkFile(const KTZWorkFile&) = delete;
    KTZWorkFile& operator=(const KTZWorkFile&) = delete;

    std::streambuf* Buffer();

    // When every write before (writesOk) and the last flush succeed: a file
    // on disk gets its final owner, group, mode and extended attributes and
    // is closed, to be put in place; content in memory is written into the
    // file itself. Whether it did; when not, errno tells why.
    bool Finish(bool writesOk);
    // Whether Finish left a file on disk to be put in place.
    bool OnDisk() const { return !name.empty(); }
    const KTZOutputDirectory& Directory() const { return directory; }
    // Opens the finished file for reading (to flush its file system).
    int OpenForReading() const;

    // Renames the finished file over its target. Where the kernel refuses
    // the rename by its rules (EPERM, EBUSY, EXDEV), writes the content into
    // the target itself and removes the file. Whether it did; errno.
    bool PutInPlace();
    // Whether PutInPlace failed at the rename.
    bool RenameFailed() const { return renameFailed; }

    // False when the file replaces one whose owner, group, mode (set-user-ID,
    // set-group-ID and sticky bits included) or extended attributes (access
    // control lists among them) it could not take.
    bool KeptOwnerAndMode() const { return keptOwnerAndMode; }

private:
    KTZWorkFile(KTZOutputTarget& target, KTZOutputDirectory& directory, int descriptor,
                const std::string& name, void* slot);

    // Gives the file the replaced file's owner, group, attributes and mode,
    // noting in keptOwnerAndMode what it could not, or a new file's mode;
    // false when a new file's mode cannot be set or an attribute the
    // replaced file lacks cannot be removed.
    bool SetOwnerAndMode();
    // Makes the file's extended attributes the replaced file's; false when
    // one inherited cannot be removed, copied false when one is not copied.
    bool MatchAttributes(bool& copied);
    // Writes the content (read from source when it is open, else the one in
    // memory) into the target itself: the replaced file while open, else the
    // name opened as a plain open opens it, truncated; then to the disk.
    bool WriteIntoTarget(int source);

    KTZOutputDirectory& directory;
    // Base names of the work file (empty when kept in memory) and of its target.
    const std::string name;
    const std::string target;
    // The file replaced, open for writing until Finish, and its status; not
    // open for a new file.
    KTZDescriptor replaced;
    const struct stat replacedStatus;
    const bool replacing;
    std::unique_ptr<KTZFdBuffer> disk;
    std::stringbuf memory;
    // The signal handler's entry of the file; null when none.
    void* const slot;
    bool committed;
    bool renameFailed;
    bool keptOwnerAndMode;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
