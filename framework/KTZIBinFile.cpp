/*
 * A binary input file whose Read succeeds only when it gets every byte it asked for.
 */
#include "KTZIBinFile.h"

namespace ktz {
namespace ktzlib {

KTZIBinFile::KTZIBinFile(const std::string& path)
    : KTZIFile(path, std::ios_base::in | std::ios_base::binary) {}

bool KTZIBinFile::Read(char* buffer, std::uint32_t count) {
    if (!IsOpen()) {
        return false;
    }
    stream.read(buffer, static_cast<std::streamsize>(count));
    // A short read near the end of the file sets the fail flag, so StreamOk returns false there
    // too.
    return StreamOk() && stream.gcount() == static_cast<std::streamsize>(count);
}

}  // namespace ktzlib
}  // namespace ktz
