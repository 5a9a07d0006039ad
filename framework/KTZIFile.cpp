/*
 * The input side of KTZFile: Tell and Seek act on the shared stream's read position.
 */
#include "KTZIFile.h"

namespace ktz {
namespace ktzlib {

KTZIFile::KTZIFile(const std::string& path, int mode) : KTZFile(path, mode) {}

std::streampos KTZIFile::Tell() { return stream.tellg(); }

bool KTZIFile::Seek(std::int64_t offset, std::ios_base::seekdir origin) {
    if (!IsOpen()) {
        return false;
    }
    stream.seekg(offset, origin);
    return StreamOk();
}

// Only the bad flag counts; the end of the file and a plain failure do not.
bool KTZIFile::ReadFailed() const { return stream.bad(); }

}  // namespace ktzlib
}  // namespace ktz
