#ifndef KTZOUTPUTBATCH_H
#define KTZOUTPUTBATCH_H

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace ktz {
namespace ktzlib {

class KTZWorkFile;

// A directory outputs of a batch are put in: kept as the path that opens it
// again and its identity, so that a batch holds no descriptor for it.
struct KTZOutputDirectory {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    // Permission bits a plain open gives a new file there, once found.
    bool newFileModeKnown = false;
    mode_t newFileMode = 0;

    // The directory opened again by its path; -1 (errno) when that fails, or
    // ENOENT when the path now leads to another directory.
    int Open() const;
};

// The finished outputs of a step (KTZWorkFile::Finish), put in place
// together by Commit, one output at a time in each of its steps: each work
// file's content waited for on the disk, each file system's journal flushed
// once, then in the order added each renamed over its target or written
// into it, then each directory flushed once. On ext4 and XFS a power loss
// then leaves each renamed output its earlier or its new content. A batch
// keeps no descriptor between its outputs' Finish and its Commit; what is
// not put in place goes with the batch.
class KTZOutputBatch {
public:
    enum FailureKind {
        kNotWritten,  // not on the disk, or not written into its file: the earlier file
                      // stays, unless a failing disk stopped that write part way
        kNotRenamed,  // the rename failed: the earlier file stays
        kNotFlushed,  // its file system's flush (via directory path) failed: the earlier stays
        kDirectory,   // the directory (path) was not flushed: its outputs are in place
    };
    // What Commit could not do: the output's path (a directory's for
    // kNotFlushed and kDirectory), its tag (Add), the system's reason.
    struct Failure {
        FailureKind kind;
        std::string path;
        int tag;
        int error;
    };

    KTZOutputBatch();
    ~KTZOutputBatch();

    KTZOutputBatch(const KTZOutputBatch&) = delete;
    KTZOutputBatch& operator=(const KTZOutputBatch&) = delete;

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
        std::string path;
        int tag;
        int error;
    };

    std::vector<std::unique_ptr<KTZOutputDirectory>> directories;
    std::vector<Pending> pending;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
