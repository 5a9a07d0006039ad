#ifndef KTZIBINFILE_H
#define KTZIBINFILE_H

#include <cstdint>

#include "KTZIFile.h"

namespace ktz {
namespace ktzlib {

// Binary input file (open mode in, binary).
class KTZIBinFile : public KTZIFile {
public:
    explicit KTZIBinFile(const std::string& path);

    // Reads exactly count bytes into buffer; false when not open, when fewer
    // bytes were left or the stream failed.
    bool Read(char* buffer, std::uint32_t count);
};

}  // namespace ktzlib
}  // namespace ktz

#endif
