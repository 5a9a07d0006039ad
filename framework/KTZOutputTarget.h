#ifndef KTZOUTPUTTARGET_H
#define KTZOUTPUTTARGET_H

#include <sys/stat.h>

#include <string>

#include "KTZDescriptor.h"

namespace ktz {
namespace ktzlib {

// Where an output written whole goes, found as a plain open for writing of
// its path finds it. The kernel resolves the directories and checks every
// file opened; the links at the end of the path are followed here, each
// relative to its directory, so that the file to replace is known by its own
// directory and name. In a sticky, world-writable directory only a link or
// file of the process's user or of the directory's owner is followed.
struct KTZOutputTarget {
    enum Kind {
        kFailed,      // error tells why
        kNew,         // nothing there yet: directory and name
        kRegular,     // a regular file: directory, name, status, and the file open for writing
        kSpecial,     // a device or a pipe: directory and name
        kProcLink,    // another process's descriptor: directory and name of its /proc link
        kDescriptor,  // one of the process's own descriptors: file is a duplicate of it
    };

    static KTZOutputTarget Resolve(const std::string& path);
    // Opens a directory for the calls relative to it: for reading where that
    // is allowed (so that it can be flushed to disk), else as a path only.
    static int OpenDirectory(int at, const std::string& path);

    Kind kind = kFailed;
    int error = 0;
    KTZDescriptor directory;
    // The path that opens directory again, as resolved from the output's path.
    std::string directoryPath;
    // For a new or a regular file: the directory's status.
    struct stat directoryStatus = {};
    std::string name;
    KTZDescriptor file;
    struct stat status = {};
    // For a new or a regular file: the kernel would (or may) refuse to rename
    // a work file over the name (append-only or immutable directory, another
    // user's file in a sticky one, a mount point): it is written into.
    bool inPlace = false;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
