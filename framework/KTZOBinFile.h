#ifndef KTZOBINFILE_H
#define KTZOBINFILE_H

#include <cstdint>

#include "KTZOFile.h"

namespace ktz {
namespace ktzlib {

// Binary output file: created or truncated (out, binary), or appended to
// (out, binary, append) with the second constructor.
class KTZOBinFile : public KTZOFile {
public:
    explicit KTZOBinFile(const std::string& path);
    KTZOBinFile(const std::string& path, bool append);

    // Writes count bytes; false when not open or the stream failed.
    bool Write(const char* data, std::uint32_t count);
};

}  // namespace ktzlib
}  // namespace ktz

#endif
