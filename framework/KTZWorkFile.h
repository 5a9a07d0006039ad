#ifndef KTZWORKFILE_H
#define KTZWORKFILE_H

#include <sys/stat.h>

#include <map>
#include <memory>
#include <streambuf>
#include <string>

#include "KTZDescriptor.h"
#include "KTZFdBuffer.h"
#include "KTZFileError.h"
#include "KTZFileIdentity.h"
#include "KTZMemoryBuffer.h"

namespace ktz {
namespace ktzlib {

struct KTZOutputDirectory;
class KTZOutputBatch;
struct KTZOutputTarget;

// The content of an output written whole until its batch puts it in place:
// a hidden file beside its target, of mode 0600 until the commit renames it
// over the target; or, where the kernel would refuse that rename
// (KTZOutputTarget::inPlace), kept in memory to be written into the target.
// A work file not put in place is removed when the object goes, or by an
// ending signal, unless another file took its name.
class KTZWorkFile {
public:
    // A work file for target (a new or a regular file), taking its replaced
    // file over, its directory the batch's record; null when none, error
    // telling why and left naming a file made that could not be removed.
    static std::unique_ptr<KTZWorkFile> Create(KTZOutputTarget& target, KTZOutputBatch& batch,
                                               KTZFileError& error, std::string& left);
    // Puts the handler that removes the work files, then ends the process, on
    // every signal that ends it by default; at start-up, for the whole run.
    static void InstallSignalHandlers();
    ~KTZWorkFile();

    KTZWorkFile(const KTZWorkFile&) = delete;
    KTZWorkFile& operator=(const KTZWorkFile&) = delete;

    std::streambuf* Buffer();

    // When every write (writesOk) and the last flush succeed, a file on disk
    // gets its final owner, group, attributes and inode flags, its write-out
    // starts, and it is closed. Whether it did; else errno.
    bool Finish(bool writesOk);
    // Whether the content is a file on disk, to be renamed into place.
    bool OnDisk() const { return name[0] != '\0'; }
    const KTZOutputDirectory& Directory() const { return directory; }
    const char* Name() const { return name; }

    // The commit's steps, each with directory open as at; kNone when done.
    // Seal: opens the finished file again by its name, checks that it is
    // still the run's own and waits for its content on the disk.
    KTZFileError Seal(int at) const;
    // Commits the file system of the sealed file to the disk through a new
    // file no name holds; where none fits (no inode or quota left), through
    // the directory, or where that is open as a path only, through the file
    // opened again. Never through an output's final mode.
    KTZFileError FlushFileSystem(int at) const;
    // Checks the sealed file again, gives it its final mode and renames it
    // over its target.
    KTZFileError RenameOverTarget(int at);
    // Writes the content kept in memory into the target and to the disk, no
    // ending signal between, unless stoppedFileSystems holds its file
    // system's device (writtenDevice: that device once a write began, else
    // 0); another process's lock is waited for while the commit's lockPolls
    // last.
    KTZFileError WriteIntoTarget(int at, const std::map<dev_t, int>& stoppedFileSystems,
                                 int& lockPolls, dev_t& writtenDevice);
    // Removes the file not put in place; kNone when nothing of it is left,
    // else why it is.
    KTZFileError Remove();

    // Commits the file system of the directory open as at to the disk
    // through a new file no name holds; false (errno) when it failed.
    static bool FlushThroughNewFile(int at);

    // False when the file replaces one whose owner, group, special mode bits,
    // extended attributes or inode flags it could not take.
    bool KeptOwnerAndMode() const { return keptOwnerAndMode; }

private:
    // What one look at a file tells: its identity, type and mode, owner,
    // group, and birth time, which a file made anew on a freed inode cannot
    // share (zero where none is told).
    struct Status {
        KTZFileIdentity identity;
        mode_t mode = 0;
        uid_t uid = 0;
        gid_t gid = 0;
        statx_timestamp birth = {};
    };

    KTZWorkFile(KTZOutputTarget& target, KTZOutputDirectory& directory);
    // Looks at entry of at (flags as statx's); false (errno). Async-signal-safe.
    static bool Look(int at, const char* entry, int flags, Status& status);
    // Removes the work files not put in place, then ends the process as signal would.
    static void RemoveAllAndEnd(int signal);
    // Removes file from its directory, as long as its name holds it; kNone
    // when nothing of it is left. Async-signal-safe.
    static KTZFileError Erase(const KTZWorkFile& file);
    // kNone when entry of at (flags as statx's) is still the file the run
    // made: its device, inode, type and birth time (a changed mode, owner,
    // time or attribute is no other file); kWorkFileChanged when it is
    // another. Async-signal-safe.
    KTZFileError CheckStillOwn(int at, const char* entry, int flags) const;
    // The file made, opened again by its name in at; -1 when it is not,
    // error telling why.
    int OpenAgain(int at, KTZFileError& error) const;
    // Into the handler's list, and out of it once renamed or removed.
    void Enlist();
    void Delist();

    // Gives the file the replaced file's owner, group, attributes, flags and
    // special mode bits (keptOwnerAndMode: whether all) and notes its final
    // mode; false when removing an attribute the replaced file lacks fails.
    bool SetOwnerAndMode();
    // Makes the file's extended attributes the replaced file's; false when
    // one inherited cannot be removed, copied false when one is not copied.
    bool MatchAttributes(bool& copied);
    // Whether the file took the replaced file's inode flags its owner sets.
    bool MatchFlags();

    const KTZOutputDirectory& directory;
    // Base names of the work file (empty when kept in memory; ends in a NUL
    // whatever is made) and of its target.
    char name[16] = {};
    const std::string target;
    // The file replaced, open until Finish, and its status; for a new file neither.
    KTZDescriptor replaced;
    const struct stat replacedStatus;
    std::unique_ptr<KTZFdBuffer> disk;
    // The file the run made, as it was made.
    Status made;
    mode_t finalMode = 0;
    KTZMemoryBuffer memory;
    // The handler's list of the work files on disk.
    KTZWorkFile* volatile next = nullptr;
    KTZWorkFile* previous = nullptr;
    volatile bool listed = false;
    bool keptOwnerAndMode = true;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
