#ifndef KTZOUTPUTBATCH_H
#define KTZOUTPUTBATCH_H

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KTZFileError.h"
#include "KTZFileIdentity.h"

namespace ktz {
namespace ktzlib {

class KTZWorkFile;
class DirectoryAtHand;

// A directory outputs of a batch are put in, known by the path that opens it
// again and its identity: a batch holds no descriptor for it.
struct KTZOutputDirectory {
    std::string path;
    // The path it is named by: absolute where the kernel tells it.
    std::string shown;
    KTZFileIdentity identity;
    // Permission bits a plain open gives a new file there, once found.
    bool newFileModeKnown = false;
    mode_t newFileMode = 0;

    // The directory opened again by its path; -1 when it cannot be, error
    // telling why (kDirectoryChanged when the path now leads to another
    // directory). Async-signal-safe.
    int Open(KTZFileError& error) const;
    // How a failure's line, naming line, names the work file name of this
    // directory that the run left: " <name>" where the line names this
    // directory, else " <shown>/<name>".
    std::string Left(const char* name, const std::string& line) const;
};

// The finished outputs of a step (KTZWorkFile::Finish), put in place
// together by Commit, one directory and one file open at a time: each work
// file checked and waited for on the disk, each file system flushed once,
// then in the order added each renamed over its target or written into it,
// then each directory flushed once. On ext4 and XFS a power loss then leaves
// each renamed output its earlier or its new content.
class KTZOutputBatch {
public:
    enum FailureKind {
        kNotWritten,  // not on the disk or in its file: the earlier stays, unless a
                      // failing disk stopped a write into the file part way
        kNotRenamed,  // the rename failed: the earlier file stays
        kNotFlushed,  // its file system's flush (via directory path) failed: the earlier stays
        kNotReached,  // its directory (path) could not be opened again: the earlier stays
        kDirectory,   // the directory (path) was not flushed: its outputs are in place
    };
    // What Commit could not do: the output's path (a directory's for
    // kNotFlushed, kNotReached and kDirectory), its tag (Add), the reason,
    // and the work files the run could not remove, as
    // KTZOutputDirectory::Left names each.
    struct Failure {
        FailureKind kind;
        std::string path;
        int tag;
        KTZFileError error;
        std::string filesLeft;

        // "<path>: <reason>", and the work files left.
        std::string Text() const;
    };

    KTZOutputBatch();
    ~KTZOutputBatch();

    KTZOutputBatch(const KTZOutputBatch&) = delete;
    KTZOutputBatch& operator=(const KTZOutputBatch&) = delete;

    // A lack of space, quota or file size, or a failing disk: no later write
    // into a file of that file system is begun, lest it stop part way.
    static bool StopsWrites(int error);

    // The batch's record of the directory open as at, found by path, of that
    // status: the one it has, or a new one.
    KTZOutputDirectory& Directory(int at, const std::string& path, const struct stat& status);

    // Takes a work file of the output at path, tag naming it in the
    // failures: a finished one, or one that failed already (failed telling
    // why), which the commit only removes.
    void Add(std::unique_ptr<KTZWorkFile> file, const std::string& path, int tag,
             const KTZFileError& failed = KTZFileError());

    // Puts every file added since the last Commit in place; the failures in
    // the order added, directories last.
    std::vector<Failure> Commit();

private:
    struct Pending {
        std::unique_ptr<KTZWorkFile> file;
        // Its error kNone while the output has not failed.
        Failure failure;
    };
    // The file systems whose writes into files are stopped, by device, and why.
    using StoppedFileSystems = std::map<dev_t, int>;

    // The commit's steps. Seal: the last work file sealed on each file system.
    std::map<dev_t, const KTZWorkFile*> Seal(DirectoryAtHand& directoryAtHand);
    void FlushFileSystems(DirectoryAtHand& directoryAtHand,
                          const std::map<dev_t, const KTZWorkFile*>& lastSealed,
                          StoppedFileSystems& stoppedFileSystems);
    // PutInPlace: the directories renamed into, in the order of their first rename.
    std::vector<const KTZOutputDirectory*> PutInPlace(DirectoryAtHand& directoryAtHand,
                                                      StoppedFileSystems& stoppedFileSystems);
    std::vector<Failure> FlushDirectories(DirectoryAtHand& directoryAtHand,
                                          const std::vector<const KTZOutputDirectory*>& renamedIn);
    // Removes the work files of the failed outputs; their failures, each
    // naming the work files left.
    std::vector<Failure> RemoveFailed();
    // Marks output failed as kind, for error; one whose directory was not
    // reached is told by that directory's path.
    static void Fail(Pending& output, FailureKind kind, const KTZFileError& error);

    std::vector<std::unique_ptr<KTZOutputDirectory>> directories;
    std::vector<Pending> pending;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
