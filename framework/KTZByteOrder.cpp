/*
 * Finds the host byte order once per object and reverses the bytes of 16- and 32-bit integers,
 * floats and doubles, so that numbers stored in the other byte order can be read.
 */
#include "KTZByteOrder.h"

#include <algorithm>
#include <cstring>

namespace ktz {
namespace ktzlib {

namespace {

// Value with the bytes of its representation in reverse order.
template <class T>
T Reversed(T value) {
    unsigned char bytes[sizeof(T)];
    // Copying through a byte array reverses any trivially copyable type without reinterpreting a
    // pointer to it; for example, Swap32 of 0x01020304 gives 0x04030201.
    std::memcpy(bytes, &value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

}  // namespace

KTZByteOrder::KTZByteOrder() {
    const std::uint16_t probe = 1;
    unsigned char first;
    // The lowest-addressed byte of the 16-bit value 1 is 1 only on a little-endian host.
    std::memcpy(&first, &probe, 1);
    byteOrder = first == 1 ? kLittleEndian : kBigEndian;
}

std::int16_t KTZByteOrder::Swap16(std::int16_t value) { return Reversed(value); }

std::int32_t KTZByteOrder::Swap32(std::int32_t value) { return Reversed(value); }

float KTZByteOrder::SwapFloat(float value) { return Reversed(value); }

double KTZByteOrder::SwapDouble(double value) { return Reversed(value); }

}  // namespace ktzlib
}  // namespace ktz
