#ifndef KTZOUTPUTBATCH_H
#define KTZOUTPUTBATCH_H

#include <sys/types.h>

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
    // Open for reading, so that it can be flushed; else as a path only.
    bool readable = false;
    // Permission bits a plain open gives a new file there, once found.
    bool newFileModeKnown = false;
    mode_t newFileMode = 0;
};

// Outputs written whole whose work files are complete, put in place
// together: the file systems holding them are flushed once, every work file
// is renamed over its target, then every directory is flushed once. A power
// loss at any moment so leaves each output its earlier or its new complete
// content, at the cost of a few flushes a run instead of two a file. What is
// not put in place is removed when the batch goes. The work files of a batch
// must go before it.
class KTZOutputBatch {
public:
    // An output Commit could not put in place: its path, the system's
    // reason, and whether it failed at its rename, everything before it done.
    struct Failure {
        std::string path;
        int error;
        bool renameFailed;
    };

    KTZOutputBatch();
    ~KTZOutputBatch();

    KTZOutputBatch(const KTZOutputBatch&) = delete;
    KTZOutputBatch& operator=(const KTZOutputBatch&) = delete;

    // The batch's record of the directory open as descriptor, which it takes
    // over, or the one it has of that directory already; null (errno) when
    // the directory cannot be examined.
    KTZOutputDirectory* Directory(KTZDescriptor& descriptor);

    // Takes a finished work file (KTZWorkFile::Finish) of the output at path.
    void Add(std::unique_ptr<KTZWorkFile> file, const std::string& path);

    // Puts every file added since the last Commit in place; the failures,
    // none when all went in.
    std::vector<Failure> Commit();

private:
    struct Pending {
        std::unique_ptr<KTZWorkFile> file;
        std::string path;
    };

    std::vector<std::unique_ptr<KTZOutputDirectory>> directories;
    std::vector<Pending> pending;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
