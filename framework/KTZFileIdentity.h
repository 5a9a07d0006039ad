#ifndef KTZFILEIDENTITY_H
#define KTZFILEIDENTITY_H

#include <sys/stat.h>
#include <sys/types.h>

namespace ktz {
namespace ktzlib {

// A file as the kernel tells one from another while it exists: its device
// and inode. A freed inode is handed out again; where that matters, the
// birth time tells the two apart (KTZWorkFile).
struct KTZFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    static KTZFileIdentity Of(const struct stat& status) {
        return KTZFileIdentity{status.st_dev, status.st_ino};
    }

    bool operator==(const KTZFileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator!=(const KTZFileIdentity& other) const { return !(*this == other); }
};

}  // namespace ktzlib
}  // namespace ktz

#endif
