#ifndef KTZOUTPUTBATCH_H
#define KTZOUTPUTBATCH_H

#include <sys/stat.h>
#include <sys/types.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KTZDescriptor.h"

namespace ktz {
namespace ktzlib {

class KTZWorkFile;

// A directory outputs of a batch are put in, open once for all of them.
struct KTZOutputDirectory {
    KTZDescriptor descriptor;
    dev_t device = 0;
    ino_t inode = 0;
    // Permission bits a plain open gives a new file there, once found.
    bool newFileModeKnown = false;
    mode_t newFileMode = 0;
};

// The finished outputs of a step (KTZWorkFile::Finish), put in place
// together by Commit: each work file's content waited for on the disk, each
// file system's journal flushed once, then in the order added each renamed
// over its target or written into it, then each directory flushed once; so
// a power loss leaves each renamed output its earlier or its new content.
// It keeps open the newest few work files and each file system's newest,
// however many it has. What is not put in place goes with the batch.
class KTZOutputBatch {
public:
    enum FailureKind {
        kNotWritten,  // not on the disk: the earlier file stays (written into: part written)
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

    // The batch's record of the directory open as descriptor, of that status:
    // the one it has, or a new one taking the descriptor over.
    KTZOutputDirectory& Directory(KTZDescriptor& descriptor, const struct stat& status);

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

    // Waits for output's content on the disk, noting a failure.
    static void Wait(Pending& output);

    // Work files kept open besides each file system's newest.
    const std::size_t writingOut;
    std::vector<std::unique_ptr<KTZOutputDirectory>> directories;
    std::vector<Pending> pending;
    // Indices in pending: outputs on disk kept open, oldest first; each file system's newest.
    std::deque<std::size_t> open;
    std::map<dev_t, std::size_t> newest;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
