#ifndef KTZWORKFILE_H
#define KTZWORKFILE_H

#include <sys/stat.h>

#include <ext/stdio_filebuf.h>
#include <ios>
#include <memory>
#include <string>

#include "KTZDescriptor.h"

namespace ktz {
namespace ktzlib {

struct KTZOutputTarget;

// The temporary file an output written whole goes to: a hidden file of a
// short fixed-length name in the directory of the file it will replace, so
// any valid final name works, written through the descriptor that created it
// and readable by its owner alone until it is complete. Commit renames it
// over that file; otherwise it is removed when the object goes, and every
// signal that ends the process by its default action removes it first. No
// operation prints.
class KTZWorkFile {
public:
    // A work file for target (a new or a regular file, KTZOutputTarget),
    // whose directory and replaced file it takes over. Null when the file
    // cannot be created, with errno telling why.
    static std::unique_ptr<KTZWorkFile> Create(KTZOutputTarget& target,
                                               std::ios_base::openmode mode);
    // Removes the file unless committed.
    ~KTZWorkFile();

    KTZWorkFile(const KTZWorkFile&) = delete;
    KTZWorkFile& operator=(const KTZWorkFile&) = delete;

    std::filebuf* Buffer() { return &buffer; }

    // Flushes the file to the disk and closes it; when that and every write
    // before it (writesOk) succeeded, gives it its final owner, group, mode
    // and extended attributes and renames it over the target, then flushes
    // the directory. Whether it did; when not, errno tells why.
    bool Commit(bool writesOk);

    // Whether the commit failed at the rename, everything before it done.
    bool RenameFailed() const { return renameFailed; }

    // False when the committed file replaced one whose owner, group, mode
    // (set-user-ID, set-group-ID and sticky bits included) or extended
    // attributes (access control lists among them) it could not take.
    bool KeptOwnerAndMode() const { return keptOwnerAndMode; }

private:
    KTZWorkFile(KTZOutputTarget& target, int descriptor, const std::string& name, int slot,
                mode_t newFileMode, std::ios_base::openmode mode);

    // Gives the file the replaced file's owner, group, attributes and mode,
    // noting in keptOwnerAndMode what it could not, or a new file's mode;
    // false only when a new file's mode cannot be set.
    bool SetOwnerAndMode();
    // Copies the replaced file's extended attributes; false when one fails.
    bool CopyAttributes();

    // The directory of both files, open for the calls relative to it.
    const KTZDescriptor directory;
    // Base names of the work file and of the file it replaces.
    const std::string name;
    const std::string target;
    // The file replaced, open, and its status; not open for a new file.
    const KTZDescriptor replaced;
    const struct stat replacedStatus;
    // Permission bits a plain open gives a new file here.
    const mode_t newFileMode;
    __gnu_cxx::stdio_filebuf<char> buffer;
    // Index of the entry the signal handler removes the file by; -1 when
    // the table was full.
    const int slot;
    bool committed;
    bool renameFailed;
    bool keptOwnerAndMode;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
