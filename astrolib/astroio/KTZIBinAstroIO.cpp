/*
 * Reads fixed-size binary records into a reusable buffer and extracts typed fields at byte offsets
 * within it. ReadRecord fills the buffer and sets valid. Each field reader first passes
 * CheckField, or its own bounds test, then copies bytes with memcpy, so offsets need no alignment.
 * The scalar readers swap bytes through the KTZByteOrder functions when the constructor found the
 * file's order opposite to the host's. A failed or negative ReadRecord clears valid, so field
 * reads return kNoRecord until a record is read again.
 */
#include "KTZIBinAstroIO.h"

#include <cstring>

namespace ktz {
namespace ktzastroio {

namespace {
// Only a known opposite pair swaps; any other code on either side, such as an unknown file order,
// means no swapping.
bool NeedsSwap(int hostOrder, int fileOrder)
{
    using ktzlib::KTZByteOrder;
    return (hostOrder == KTZByteOrder::kLittleEndian && fileOrder == KTZByteOrder::kBigEndian) ||
           (hostOrder == KTZByteOrder::kBigEndian && fileOrder == KTZByteOrder::kLittleEndian);
}
}  // namespace

// byteOrder is declared before swap, so it already exists when the initialiser of swap asks it for
// the host order.
KTZIBinAstroIO::KTZIBinAstroIO(int fileByteOrder, const std::string& path)
    : ktzlib::KTZIBinFile(path),
      byteOrder(new ktzlib::KTZByteOrder()),
      swap(NeedsSwap(byteOrder->GetByteOrder(), fileByteOrder))
{
}

KTZIBinAstroIO::~KTZIBinAstroIO() = default;

bool KTZIBinAstroIO::ReadRecord(int recordBytes)
{
    if (recordBytes < 0) {
        valid = false;
        return false;
    }
    // The buffer is kept across records of the same size; a size of 0 still gets one byte, so
    // buffer.get() is never null.
    if (recordBytes != recordSize || !buffer) {
        buffer.reset(new char[recordBytes > 0 ? recordBytes : 1]);
        recordSize = recordBytes;
    }
    // valid follows the last read only, so a short read voids a buffer that held an earlier good
    // record.
    valid = Read(buffer.get(), static_cast<std::uint32_t>(recordBytes));
    return valid;
}

int KTZIBinAstroIO::CheckField(std::uint32_t offset, std::uint64_t width) const
{
    if (!valid) return kNoRecord;
    // Summed in 64 bits, so a large offset plus the width cannot wrap round and pass. Example:
    // with recordSize 27, offset 23 and width 4 give 27 and are accepted; offset 24 gives 28 and
    // returns 2.
    if (offset + width > static_cast<std::uint64_t>(recordSize)) return kBeyondRecord;
    return kFieldOk;
}

template <typename T>
int KTZIBinAstroIO::ReadValue(T* value, std::uint32_t offset, T (*swapValue)(T))
{
    const int check = CheckField(offset, sizeof(T));
    if (check != kFieldOk) return check;
    T raw;
    // Copying into a local avoids an unaligned read from the char buffer; the swap is applied to
    // the copy.
    std::memcpy(&raw, buffer.get() + offset, sizeof(T));
    *value = swap ? swapValue(raw) : raw;
    return kFieldOk;
}

int KTZIBinAstroIO::ReadInt(std::int32_t* value, std::uint32_t offset)
{
    return ReadValue(value, offset, &ktzlib::KTZByteOrder::Swap32);
}

int KTZIBinAstroIO::ReadShort(std::int16_t* value, std::uint32_t offset)
{
    return ReadValue(value, offset, &ktzlib::KTZByteOrder::Swap16);
}

int KTZIBinAstroIO::ReadFloat(float* value, std::uint32_t offset)
{
    return ReadValue(value, offset, &ktzlib::KTZByteOrder::SwapFloat);
}

int KTZIBinAstroIO::ReadDouble(double* value, std::uint32_t offset)
{
    return ReadValue(value, offset, &ktzlib::KTZByteOrder::SwapDouble);
}

int KTZIBinAstroIO::ReadChar(char* value, std::uint32_t offset)
{
    const int check = CheckField(offset, 1);
    if (check != kFieldOk) return check;
    *value = buffer[offset];
    return kFieldOk;
}

int KTZIBinAstroIO::ReadBytes(unsigned char* destination, std::uint32_t count,
                              std::uint32_t offset)
{
    if (!valid) return kNoRecord;
    // The sum is taken in 32 bits; a sum that wraps round is refused too.
    const std::uint32_t end = offset + count;
    if (end > static_cast<std::uint32_t>(recordSize) || end < offset) return kBeyondRecord;
    // The bounds test comes first, so an out-of-range request with a null destination returns 2,
    // not 3.
    if (destination == nullptr) return kBadRequest;
    std::memcpy(destination, buffer.get() + offset, count);
    return kFieldOk;
}

int KTZIBinAstroIO::ReadString(std::string* value, std::uint32_t offset, int* next)
{
    std::int32_t rawLength = 0;
    const int check = ReadInt(&rawLength, offset);
    if (check != kFieldOk) return check;
    // The length is taken as unsigned, so a stored -1 becomes 4294967295 and fails the 64-bit
    // bound test rather than giving a negative count.
    const std::uint64_t length = static_cast<std::uint32_t>(rawLength);
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + 4 + length;
    if (end > static_cast<std::uint64_t>(recordSize)) return kBadRequest;
    const char* first = buffer.get() + offset + 4;
    // The string stops at the first zero byte within its L bytes or runs all L, but next still
    // skips all L bytes, passing over any padding after the zero.
    const void* zero = std::memchr(first, 0, length);
    value->assign(first, zero ? static_cast<const char*>(zero) - first : length);
    *next = static_cast<int>(end);
    return kFieldOk;
}

}  // namespace ktzastroio
}  // namespace ktz
