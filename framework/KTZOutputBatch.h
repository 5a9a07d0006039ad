#ifndef KTZOUTPUTBATCH_H
#define KTZOUTPUTBATCH_H

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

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
    dev_t device = 0;
    ino_t inode = 0;
    // Permission bits a plain open gives a new file there, once found.
    bool newFileModeKnown = false;
    mode_t newFileMode = 0;

    // The directory opened again by its path; -1 (errno), kDirectoryChanged
    // when the path now leads to another directory. Async-signal-safe.
    int Open() const;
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
    // Reasons of the batch's own, beside the system's error numbers.
    enum Reason {
        kWorkFileChanged = -2,   // the work file's name holds another file, or none
        kFileChanged = -3,       // the file to write into is not the one the output opened
        kDirectoryChanged = -4,  // the directory's path leads to another one
        kLocked = -5,            // another process held its lock on the file past the wait
    };
    // What Commit could not do: the output's path (a directory's for
    // kNotFlushed, kNotReached and kDirectory), its tag (Add), the reason,
    // and the work files the run could not remove: " <name>" of each in the
    // directory the path names, " <directory>/<name>" of any other.
    struct Failure {
        FailureKind kind;
        std::string path;
        int tag;
        int error;
        std::string left;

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

    // Takes a finished work file of the output at path, tag naming it in the failures.
    void Add(std::unique_ptr<KTZWorkFile> file, const std::string& path, int tag);

    // Puts every file added since the last Commit in place; the failures in
    // the order added, directories last.
    std::vector<Failure> Commit();

private:
    struct Pending {
        std::unique_ptr<KTZWorkFile> file;
        // Its error 0 while the output has not failed.
        Failure failure;
    };

    // The commit's steps. Seal: the last sealed output's directory on each file system.
    std::map<dev_t, const KTZOutputDirectory*> Seal(DirectoryAtHand& hand);
    void FlushFileSystems(DirectoryAtHand& hand,
                          const std::map<dev_t, const KTZOutputDirectory*>& last,
                          std::map<dev_t, int>& stopped);
    std::vector<Failure> PutInPlace(DirectoryAtHand& hand, std::map<dev_t, int>& stopped);
    // The failure's path: for kNotReached the output's directory, for
    // kNotFlushed the one flushed.
    static void Fail(Pending& output, FailureKind kind, int error,
                     const KTZOutputDirectory& flushed);

    std::vector<std::unique_ptr<KTZOutputDirectory>> directories;
    std::vector<Pending> pending;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
