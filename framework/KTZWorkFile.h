#ifndef KTZWORKFILE_H
#define KTZWORKFILE_H

#include <sys/stat.h>

#include <map>
#include <memory>
#include <streambuf>
#include <string>

#include "KTZDescriptor.h"
#include "KTZFdBuffer.h"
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
    // file over, its directory the batch's record; null (errno) when none.
    static std::unique_ptr<KTZWorkFile> Create(KTZOutputTarget& target, KTZOutputBatch& batch);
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

    // Opens the finished file again by its name in directory at, checks that
    // it is still the one made and waits for its content on the disk.
    // Whether it did; errno, kWorkFileChanged for another file or none.
    bool Seal(int at);
    // Checks the sealed file again, gives it its final mode and renames it
    // over its target in at; or writes the content in memory into the target
    // and to the disk, no ending signal between, unless stopped holds its
    // device (begun: the device of a write that began, else 0), another
    // process's lock waited for while the commit's lockPolls last. Whether
    // it did; errno, kLocked for a lock that outlasted them.
    bool PutInPlace(int at, const std::map<dev_t, int>& stopped, int& lockPolls, dev_t& begun);
    // Removes the file not put in place; false when it is left there.
    bool Remove();
    // Commits the file system of the directory open as at to the disk
    // through a new file no name holds; errno when it failed.
    static bool FlushFileSystem(int at);

    // False when the file replaces one whose owner, group, special mode bits,
    // extended attributes or inode flags it could not take.
    bool KeptOwnerAndMode() const { return keptOwnerAndMode; }

private:
    KTZWorkFile(KTZOutputTarget& target, KTZOutputDirectory& directory);
    // Removes the work files not put in place, then ends the process as signal would.
    static void RemoveAllAndEnd(int signal);
    // Removes file from its directory, as long as its name holds it; whether
    // nothing of it is left. Async-signal-safe.
    static bool Erase(const KTZWorkFile& file);
    // Whether entry of at (flags as fstatat's) is the file made: its device,
    // inode, type and birth time; a changed mode, owner, time or attribute
    // is none. Else errno, kWorkFileChanged for another. Async-signal-safe.
    bool IsMade(int at, const char* entry, int flags) const;
    // The file made, opened again by its name in at; -1 (errno) when it is not.
    int OpenAgain(int at) const;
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
    // Base names of the work file (empty when kept in memory) and of its target.
    char name[16] = {};
    const std::string target;
    // The file replaced, open until Finish, and its status; for a new file neither.
    KTZDescriptor replaced;
    const struct stat replacedStatus;
    std::unique_ptr<KTZFdBuffer> disk;
    // The file made, as it was made, and its birth time (Identify).
    struct stat made = {};
    statx_timestamp born = {};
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
