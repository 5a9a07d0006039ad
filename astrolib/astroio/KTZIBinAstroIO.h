// Reader of binary files of fixed-size records.
#ifndef KTZIBINASTROIO_H
#define KTZIBINASTROIO_H

#include <cstdint>
#include <memory>
#include <string>

#include "KTZByteOrder.h"
#include "KTZIBinFile.h"

namespace ktz {
namespace ktzastroio {

// Reads a binary file one record at a time into a buffer and extracts typed
// fields at byte offsets within it, swapping bytes when the file's byte order
// differs from the host's. Fields are copied byte by byte, so they need no
// alignment. The file operations stay with the subclasses (protected base).
//
// Result codes of the field readers:
//   0  success, the output holds the field
//   1  no valid record (none read yet, or the last ReadRecord failed)
//   2  the field reaches beyond the record
//   3  ReadBytes: null destination; ReadString: the string reaches beyond
//      the record
// The output is untouched on every failure.
class KTZIBinAstroIO : protected ktzlib::KTZIBinFile {
public:
    static const int kFieldOk = 0;
    static const int kNoRecord = 1;
    static const int kBeyondRecord = 2;
    static const int kBadRequest = 3;

    // fileByteOrder: 1 little-endian, 2 big-endian. The file stays closed.
    KTZIBinAstroIO(int fileByteOrder, const std::string& path);
    ~KTZIBinAstroIO() override;

    // Reads the next recordBytes bytes; a buffer is allocated only when the
    // size changes. True (and a valid record) when all of them were read; a
    // negative size reads nothing and fails.
    bool ReadRecord(int recordBytes);

    int ReadInt(std::int32_t* value, std::uint32_t offset);
    int ReadShort(std::int16_t* value, std::uint32_t offset);
    int ReadFloat(float* value, std::uint32_t offset);
    int ReadDouble(double* value, std::uint32_t offset);
    // One byte, never swapped.
    int ReadChar(char* value, std::uint32_t offset);
    // count bytes from the offset, unswapped.
    int ReadBytes(unsigned char* destination, std::uint32_t count, std::uint32_t offset);
    // A string of L bytes after a 32-bit unsigned length L at the offset, cut
    // at its first zero byte; next receives offset + 4 + L.
    int ReadString(std::string* value, std::uint32_t offset, int* next);

private:
    // Codes 1 or 2 for a field of the width at the offset, else 0.
    int CheckField(std::uint32_t offset, std::uint64_t width) const;

    template <typename T>
    int ReadValue(T* value, std::uint32_t offset, T (*swap)(T));

    std::unique_ptr<ktzlib::KTZByteOrder> byteOrder;
    int recordSize = 0;
    std::unique_ptr<char[]> buffer;
    bool valid = false;
    const bool swap;
};

}  // namespace ktzastroio
}  // namespace ktz

#endif
