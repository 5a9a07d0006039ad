#ifndef KTZWORKFILE_H
#define KTZWORKFILE_H

#include <sys/stat.h>

#include <ext/stdio_filebuf.h>
#include <ios>
#include <memory>
#include <string>

namespace ktz {
namespace ktzlib {

// The temporary file an output written whole goes to: a hidden file of a
// short fixed-length name in the directory of the file it will replace, so
// any valid final name works, written through the descriptor that created it.
// Commit renames it over that file; otherwise it is removed when the object
// goes, and a SIGTERM, SIGINT, SIGHUP or SIGXFSZ that ends the process (by
// its default action) removes it first. No operation prints.
class KTZWorkFile {
public:
    // A work file for the file target in the directory directoryPath (whose
    // target is no symbolic link); replaced: the status of the regular file
    // there, or null when there is none yet. Null when the file cannot be
    // created.
    static std::unique_ptr<KTZWorkFile> Create(const std::string& directoryPath,
                                               const std::string& target,
                                               const struct stat* replaced,
                                               std::ios_base::openmode mode);
    // Removes the file unless committed.
    ~KTZWorkFile();

    KTZWorkFile(const KTZWorkFile&) = delete;
    KTZWorkFile& operator=(const KTZWorkFile&) = delete;

    std::filebuf* Buffer() { return &buffer; }

    // Flushes and closes the file; when that and every write before it
    // (writesOk) succeeded, gives it its final owner, group and mode and
    // renames it over the target. Whether it did.
    bool Commit(bool writesOk);

    // False when the committed file replaced one whose owner, group or mode
    // (set-user-ID, set-group-ID and sticky bits included) it could not take.
    bool KeptOwnerAndMode() const { return keptOwnerAndMode; }

private:
    KTZWorkFile(int directory, int descriptor, const std::string& name, int slot,
                const std::string& target, const struct stat* replaced,
                std::ios_base::openmode mode);

    // Gives the file the replaced file's owner, group and mode, noting in
    // keptOwnerAndMode what it could not, or a new file's mode; false only
    // when a new file's mode cannot be set.
    bool SetOwnerAndMode();

    // The directory of both files, open for the calls relative to it.
    const int directory;
    // Base names of the work file and of the file it replaces.
    const std::string name;
    const std::string target;
    const bool replaces;
    struct stat replacedStatus;
    __gnu_cxx::stdio_filebuf<char> buffer;
    // Index of the entry the signal handler removes the file by; -1 when
    // the table was full.
    const int slot;
    bool committed;
    bool keptOwnerAndMode;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
