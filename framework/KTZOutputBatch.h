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
// together by Commit: each work file's content waited for on the disk and
// each file system's journal flushed once, then, in the order added, each
// renamed over its target or written into it, then each directory renamed
// in flushed once; so a power loss leaves each renamed output its earlier or
// its new content. The batch holds the descriptors of the newest few work files
// and of the newest of each file system, however many outputs it has. What
// is not put in place goes with the batch; the work files of a batch must go
// before it.
class KTZOutputBatch {
public:
    enum FailureKind {
        kNotWritten,  // the content did not reach the disk: the earlier file stays,
                      // except one written into, which is left part written
        kNotRenamed,  // the rename failed: the earlier file stays
        kNotFlushed,  // its file system's flush, through a file of directory path,
                      // failed: the earlier file stays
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

    // The batch's record of the directory open as descriptor, of that
    // status: the one it has of that directory already, or else a new one
    // that takes the descriptor over.
    KTZOutputDirectory& Directory(KTZDescriptor& descriptor, const struct stat& status);

    // Takes a finished work file of the output at path; tag is the caller's
    // name for it in the failures.
    void Add(std::unique_ptr<KTZWorkFile> file, const std::string& path, int tag);

    // Puts every file added since the last Commit in place; the failures in
    // the order added, directories last; none when all went in.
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

    // How many work files' descriptors stay open beside each file system's newest.
    const std::size_t writingOut;
    std::vector<std::unique_ptr<KTZOutputDirectory>> directories;
    std::vector<Pending> pending;
    // Of the outputs on disk, those whose descriptor is open, oldest first,
    // and the newest of each file system, by their index in pending.
    std::deque<std::size_t> open;
    std::map<dev_t, std::size_t> newest;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
