#ifndef KTZBYTEORDER_H
#define KTZBYTEORDER_H

#include <cstdint>

namespace ktz {
namespace ktzlib {

// The host's byte order and byte swaps for numbers stored in the other order.
// Byte-order codes: 1 little-endian, 2 big-endian (also used for files).
class KTZByteOrder {
public:
    static constexpr int kLittleEndian = 1;
    static constexpr int kBigEndian = 2;

    // Records the byte order of the machine it runs on.
    KTZByteOrder();

    int GetByteOrder() const { return byteOrder; }

    static std::int16_t Swap16(std::int16_t value);
    static std::int32_t Swap32(std::int32_t value);
    static float SwapFloat(float value);
    static double SwapDouble(double value);

private:
    int byteOrder;
};

}  // namespace ktzlib
}  // namespace ktz

#endif
