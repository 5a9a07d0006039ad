#ifndef EPHEMERISBYTES_H
#define EPHEMERISBYTES_H

// Bytes of an ephemeris file, for tests that damage a copy of the DE405
// excerpt of tests/data: its records are 8144 bytes long, the values of its
// 156 header constants fill the second.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ephemerisbytes {

constexpr std::size_t kExcerptRecordBytes = 8144;

inline std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutInt32(std::vector<char>& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(&bytes[offset], &value, sizeof value);
}

inline void PutDouble(std::vector<char>& bytes, std::size_t offset, double value) {
    std::memcpy(&bytes[offset], &value, sizeof value);
}

// Offset of the value of the named header constant in the excerpt.
inline std::size_t ConstantOffset(const std::vector<char>& bytes, const std::string& name) {
    for (std::size_t i = 0; i < 156; ++i) {
        std::istringstream field(std::string(&bytes[252 + 6 * i], 6));
        std::string word;
        if (field >> word && word == name) return kExcerptRecordBytes + 8 * i;
    }
    ADD_FAILURE() << "no constant " << name;
    return kExcerptRecordBytes;
}

// Copies the values of the 156 constants to where a header whose records
// are recordBytes long keeps them.
inline void MoveConstants(std::vector<char>& bytes, std::size_t recordBytes) {
    std::memmove(&bytes[recordBytes], &bytes[kExcerptRecordBytes], 8 * 156);
}

}  // namespace ephemerisbytes

#endif
