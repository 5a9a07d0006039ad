/*
 * Text output files. The constructors choose between truncating and appending, and Write copies a
 * string's bytes to the inherited stream.
 */
#include "KTZOStrFile.h"

namespace ktz {
namespace ktzlib {

KTZOStrFile::KTZOStrFile(const std::string& path) : KTZOFile(path, std::ios_base::out) {}

KTZOStrFile::KTZOStrFile(const std::string& path, bool append)
    : KTZOFile(path, append ? std::ios_base::out | std::ios_base::app : std::ios_base::out) {}

bool KTZOStrFile::Write(const std::string& text) {
    if (!IsOpen()) {
        return false;
    }
    // Writing by size keeps any embedded null characters.
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    return StreamOk();
}

}  // namespace ktzlib
}  // namespace ktz
