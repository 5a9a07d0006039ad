/*
 * Turns an error into the words that FailureText puts after the path: each of the layer's own
 * kinds has fixed text, and a system error takes strerror of its number.
 */
#include "KTZFileError.h"

#include <cstring>

namespace ktz {
namespace ktzlib {

const char* KTZFileError::Reason() const {
    switch (kind) {
    case kNotRegularFile:
        return "not a regular file";
    case kWorkFileChanged:
        return "its temporary file changed before it was put in place";
    case kFileChanged:
        return "replaced or removed since the run opened it";
    case kDirectoryChanged:
        return "moved or replaced during the run";
    case kLocked:
        return "another process holds a lock on it";
    case kSystem:
        // A system error with number 0 has no reason of its own, so it gets the fallback text, as
        // kNone does.
        if (number != 0) {
            return std::strerror(number);
        }
        break;
    case kNone:
        break;
    }
    return "unknown error";
}

}  // namespace ktzlib
}  // namespace ktz
