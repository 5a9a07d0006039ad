/*
 * Binary output files. The constructors choose the open mode passed to KTZOFile, and Write puts
 * raw bytes on the inherited stream.
 */
#include "KTZOBinFile.h"

namespace ktz {
namespace ktzlib {

namespace {
const std::ios_base::openmode kBinaryOut = std::ios_base::out | std::ios_base::binary;
}  // namespace

KTZOBinFile::KTZOBinFile(const std::string& path) : KTZOFile(path, kBinaryOut) {}

KTZOBinFile::KTZOBinFile(const std::string& path, bool append)
    : KTZOFile(path, append ? kBinaryOut | std::ios_base::app : kBinaryOut) {}

bool KTZOBinFile::Write(const char* data, std::uint32_t count) {
    if (!IsOpen()) {
        return false;
    }
    stream.write(data, static_cast<std::streamsize>(count));
    return StreamOk();
}

}  // namespace ktzlib
}  // namespace ktz
