/*
 * Output files whose positions are read and set through the stream's put pointer.
 */
#include "KTZOFile.h"

namespace ktz {
namespace ktzlib {

KTZOFile::KTZOFile(const std::string& path, int mode) : KTZFile(path, mode) {}

std::streampos KTZOFile::Tell() { return stream.tellp(); }

bool KTZOFile::Seek(std::int64_t offset, std::ios_base::seekdir origin) {
    // A file that did not open refuses to seek, and the stream is left unchanged.
    if (!IsOpen()) {
        return false;
    }
    stream.seekp(offset, origin);
    return StreamOk();
}

}  // namespace ktzlib
}  // namespace ktz
