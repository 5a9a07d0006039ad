#ifndef KTZFILEERROR_H
#define KTZFILEERROR_H

#include <cerrno>

namespace ktz {
namespace ktzlib {

// Why a file operation failed: the system's error number, or a finding of
// the file layer's own, for which no error number exists.
struct KTZFileError {
    enum Kind {
        kNone,              // nothing failed
        kSystem,            // number tells why
        kNotRegularFile,    // a file sized from its length is no regular file
        kWorkFileChanged,   // a work file's name holds another file, or none
        kFileChanged,       // the file to write into is not the one the output opened
        kDirectoryChanged,  // a directory's path leads to another one
        kLocked,            // another process held its lock on the file past the wait
    };

    Kind kind = kNone;
    int number = 0;

    static KTZFileError System(int error) { return KTZFileError{kSystem, error}; }
    // The system's error errno holds now.
    static KTZFileError FromErrno() { return System(errno); }
    static KTZFileError Of(Kind own) { return KTZFileError{own, 0}; }

    bool Failed() const { return kind != kNone; }
    // The reason in words: the system's, or the layer's own.
    const char* Reason() const;

    bool operator==(const KTZFileError& other) const {
        return kind == other.kind && number == other.number;
    }
    bool operator!=(const KTZFileError& other) const { return !(*this == other); }
};

}  // namespace ktzlib
}  // namespace ktz

#endif
