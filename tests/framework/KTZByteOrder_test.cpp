/*
 * Checks KTZByteOrder: the host byte order it reports agrees with the compiler's predefined
 * macros, and each of Swap16, Swap32, SwapFloat and SwapDouble reverses the bytes of its argument
 * and undoes itself when applied twice.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "KTZByteOrder.h"

using ktz::ktzlib::KTZByteOrder;

namespace {

// Returns the object's bytes in memory order, compared as strings so that the checks do not depend
// on the host's byte order.
template <class T>
std::string Bytes(T value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(&out[0], &value, sizeof(T));
    return out;
}

// memcpy fills the value from raw bytes without reading them through a pointer of another type.
template <class T>
T FromBytes(const char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

TEST(KTZByteOrderTest, HostOrderMatchesCompiler) {
    KTZByteOrder order;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    EXPECT_EQ(order.GetByteOrder(), KTZByteOrder::kLittleEndian);
#else
    EXPECT_EQ(order.GetByteOrder(), KTZByteOrder::kBigEndian);
#endif
}

TEST(KTZByteOrderTest, SwapsReverseBytesOfEveryWidth) {
    EXPECT_EQ(Bytes(KTZByteOrder::Swap32(FromBytes<std::int32_t>("\x11\x22\x33\x44"))),
              "\x44\x33\x22\x11");
    EXPECT_EQ(Bytes(KTZByteOrder::Swap16(FromBytes<std::int16_t>("\x80\x01"))), "\x01\x80");
    EXPECT_EQ(Bytes(KTZByteOrder::SwapFloat(FromBytes<float>("\x01\x02\x03\x40"))),
              "\x40\x03\x02\x01");
    EXPECT_EQ(Bytes(KTZByteOrder::SwapDouble(FromBytes<double>("\x01\x02\x03\x04\x05\x06\x07\x40"))),
              "\x40\x07\x06\x05\x04\x03\x02\x01");

    // Swapping twice gives back the value, negative ones included.
    EXPECT_EQ(KTZByteOrder::Swap16(KTZByteOrder::Swap16(-2)), -2);
    EXPECT_EQ(KTZByteOrder::Swap32(KTZByteOrder::Swap32(-123456789)), -123456789);
    EXPECT_EQ(KTZByteOrder::SwapFloat(KTZByteOrder::SwapFloat(-1.5e-7f)), -1.5e-7f);
    EXPECT_EQ(KTZByteOrder::SwapDouble(KTZByteOrder::SwapDouble(6.02214076e23)), 6.02214076e23);
}

}  // namespace
