/*
 * Checks the reader of 27-byte binary star records and the byte-offset reading of its base,
 * KTZIBinAstroIO. StarFile re-exports Open and Close, while RecordFile builds the base directly
 * with a chosen byte order so records of any size can be read. Records have four-byte fields at 0,
 * 4, 8 and 12, two-byte fields at 16, 18 and 20, one byte at 22 and four bytes at 23. Field
 * getters answer 1 until ReadRecord succeeds and again after it fails. The base readers return 2
 * for bytes past the record and 3 when a request is refused, such as a null buffer or an
 * impossible string length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include <string>

#include "KTZIBinAstroIO.h"
#include "TychoReader.h"
#include "support/ReaderTestSupport.h"
#include "support/ScratchDir.h"

using ktz::ktzastroio::KTZIBinAstroIO;
using ktz::ktzastroio::TychoReader;

namespace {

const std::string kSample = std::string(QUORVEL_TEST_DATA) + "/stars_sample.dat";

class StarFile : public TychoReader {
public:
    explicit StarFile(const std::string& path) : TychoReader(path) {}
    using TychoReader::Close;
    using TychoReader::Open;
};

class RecordFile : public KTZIBinAstroIO {
public:
    RecordFile(int order, const std::string& path) : KTZIBinAstroIO(order, path) {}
    using KTZIBinAstroIO::Open;
};

// Reverses the bytes of every field of a little-endian star record.
std::string BigEndian(const std::string& record)
{
    // Field widths in record order; they add up to 27.
    static const int widths[] = {4, 4, 4, 4, 2, 2, 2, 1, 4};
    std::string out;
    std::size_t at = 0;
    for (int w : widths) {
        // Reverse iterators from rbegin() + (size − at − w) to rbegin() + (size − at) give bytes
        // at … at + w − 1 backwards; at 4 with w 4 gives bytes 7, 6, 5, 4.
        out += std::string(record.rbegin() + static_cast<long>(record.size() - at - w),
                           record.rbegin() + static_cast<long>(record.size() - at));
        at += w;
    }
    return out;
}

TEST(TychoReaderTest, RecordCountFromTheFileSize)
{
    ScratchDir dir;
    // The count is the size divided by 27, and the remainder is returned: 27 010 bytes give 1000
    // records and 10 left over.
    struct Case {
        const char* name;
        std::size_t sizeBytes;
        std::uint64_t count;
        std::int64_t rest;
    } cases[] = {
        {"whole", 27 * 1000, 1000, 0}, {"plus10", 27 * 1000 + 10, 1000, 10}, {"empty", 0, 0, 0}};
    for (const Case& c : cases) {
        StarFile file(dir.Write(c.name, std::string(c.sizeBytes, '\0')));
        // Preset to 7 so the empty and missing cases show that the count is written as 0.
        std::uint64_t count = 7;
        EXPECT_EQ(c.rest, file.RecordCount(&count)) << c.name;
        EXPECT_EQ(c.count, count) << c.name;
    }
    // A missing file counts as empty without being opened.
    StarFile missing(dir.File("missing"));
    std::uint64_t count = 7;
    EXPECT_EQ(0, missing.RecordCount(&count));
    EXPECT_EQ(0u, count);
}

TEST(TychoReaderTest, FieldsOfARecordBuiltByHand)
{
    ScratchDir dir;
    std::string record = StarRecord(-1800000000, 0.25f, 123456789, -1.5f, 1234, 0, -5, 0xC3, 0);
    // 0x012C is 300, stored low byte first in the visual-magnitude bytes 18 and 19.
    record.replace(18, 2, "\x2C\x01", 2);          // magnitude 300
    // Offset 23 is odd, so this four-byte read starts off any four-byte boundary.
    record.replace(23, 4, "\x01\x00\x00\x00", 4);  // star number 1, unaligned
    ASSERT_EQ(27u, record.size());
    // Ten extra bytes after the record make the second ReadRecord fail.
    StarFile file(dir.Write("one", record + record.substr(0, 10)));
    ASSERT_TRUE(file.Open());

    std::int32_t ra = 0, dec = 0, number = 0;
    float pmRa = 0, pmDec = 0;
    std::int16_t parallax = 0, mv = 0, mp = 0;
    char cat = 0;
    auto readAll = [&]() {
        return std::vector<int>{file.GetRA(&ra), file.GetPmRA(&pmRa), file.GetDec(&dec),
                                file.GetPmDec(&pmDec), file.GetParallax(&parallax),
                                file.GetMv(&mv), file.GetMp(&mp), file.GetCatalogue(&cat),
                                file.GetStarNumber(&number)};
    };
    EXPECT_EQ(std::vector<int>(9, 1), readAll());  // nothing read yet
    ASSERT_TRUE(file.ReadRecord());
    EXPECT_EQ(std::vector<int>(9, 0), readAll());
    EXPECT_EQ(-1800000000, ra);
    EXPECT_EQ(0.25f, pmRa);
    EXPECT_EQ(123456789, dec);
    EXPECT_EQ(-1.5f, pmDec);
    EXPECT_EQ(1234, parallax);
    EXPECT_EQ(300, mv);
    EXPECT_EQ(-5, mp);
    EXPECT_EQ(static_cast<char>(0xC3), cat);
    EXPECT_EQ(1, number);
    // The trailing 10 bytes are no record: every field is refused again.
    EXPECT_FALSE(file.ReadRecord());
    EXPECT_EQ(std::vector<int>(9, 1), readAll());
    // The failed read does not clear the outputs from the earlier one.
    EXPECT_EQ(1, number);
}

TEST(TychoReaderTest, BigEndianFileGivesTheSameValues)
{
    ScratchDir dir;
    const std::string little = StarRecord(-123456789, 0.75f, -98765432, 2.5f, -321, 1234, 999, 2,
                                          2118);
    // Both files hold the same values, one with each field's bytes reversed; reading each with its
    // matching byte order must give equal results.
    RecordFile big(ktz::ktzlib::KTZByteOrder::kBigEndian, dir.Write("big", BigEndian(little)));
    RecordFile same(ktz::ktzlib::KTZByteOrder::kLittleEndian, dir.Write("little", little));
    ASSERT_TRUE(big.Open());
    ASSERT_TRUE(same.Open());
    ASSERT_TRUE(big.ReadRecord(27));
    ASSERT_TRUE(same.ReadRecord(27));
    for (RecordFile* f : {&big, &same}) {
        std::int32_t i = 0;
        float x = 0;
        std::int16_t s = 0;
        char c = 0;
        // Offsets follow the record layout: 0 RA, 4 pmRA, 8 Dec, 16 parallax, 22 catalogue, 23
        // star number.
        EXPECT_EQ(0, f->ReadInt(&i, 0));
        EXPECT_EQ(-123456789, i);
        EXPECT_EQ(0, f->ReadFloat(&x, 4));
        EXPECT_EQ(0.75f, x);
        EXPECT_EQ(0, f->ReadInt(&i, 8));
        EXPECT_EQ(-98765432, i);
        EXPECT_EQ(0, f->ReadShort(&s, 16));
        EXPECT_EQ(-321, s);
        EXPECT_EQ(0, f->ReadChar(&c, 22));  // one byte: never swapped
        EXPECT_EQ(2, c);
        EXPECT_EQ(0, f->ReadInt(&i, 23));
        EXPECT_EQ(2118, i);
    }
}

TEST(TychoReaderTest, FieldsBeyondTheRecord)
{
    ScratchDir dir;
    // A 16-byte record: length-prefixed strings "abc" and one cut at a zero byte.
    const std::string bytes("\x03\x00\x00\x00" "abc" "\x05\x00\x00\x00" "de\0fg", 16);
    // The record is written twice, so the later ReadRecord(4) finds the start of the second copy.
    RecordFile file(ktz::ktzlib::KTZByteOrder::kLittleEndian, dir.Write("r", bytes + bytes));
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.ReadRecord(16));

    std::int32_t i = 5;
    double d = 0;
    // Offset 12 uses bytes 12 to 15, the last four; offset 13 would need a 17th byte.
    EXPECT_EQ(0, file.ReadInt(&i, 12));
    EXPECT_EQ(2, file.ReadInt(&i, 13));
    EXPECT_EQ(2, file.ReadInt(&i, 0xFFFFFFFEu));  // no wrap round
    // A double at offset 9 would need byte 16; at offset 8 it fills the record exactly.
    EXPECT_EQ(2, file.ReadDouble(&d, 9));
    EXPECT_EQ(0, file.ReadDouble(&d, 8));

    std::string s;
    int next = 0;
    EXPECT_EQ(0, file.ReadString(&s, 0, &next));
    EXPECT_EQ("abc", s);
    // next is the offset after the string: 4 length bytes plus 3 characters give 7.
    EXPECT_EQ(7, next);
    EXPECT_EQ(0, file.ReadString(&s, 7, &next));
    EXPECT_EQ("de", s);
    // The string stops at the zero byte, but next skips the full declared length: 11 + 5 = 16.
    EXPECT_EQ(16, next);
    EXPECT_EQ(3, file.ReadString(&s, 3, &next));   // length bytes 00 61 62 63: far beyond
    EXPECT_EQ(2, file.ReadString(&s, 13, &next));  // no room for the length
    // s keeps "de" after both failures.
    EXPECT_EQ("de", s);

    unsigned char out[4] = {0, 0, 0, 0};
    // The arguments are buffer, byte count and offset: three bytes from offset 4 are "abc".
    EXPECT_EQ(0, file.ReadBytes(out, 3, 4));
    EXPECT_EQ(0, std::memcmp(out, "abc", 3));
    // A null buffer is refused with 3.
    EXPECT_EQ(3, file.ReadBytes(nullptr, 3, 4));
    // Four bytes from offset 13 would end at 17, past the record.
    EXPECT_EQ(2, file.ReadBytes(out, 4, 13));
    EXPECT_EQ(2, file.ReadBytes(out, 0xFFFFFFFFu, 2));  // the 32-bit sum wraps round

    // A new size takes a new buffer; reading on finds the next bytes.
    ASSERT_TRUE(file.ReadRecord(4));
    // The 4-byte record is bytes 16 to 19 of the file, the second copy's length field, which holds
    // 3.
    EXPECT_EQ(0, file.ReadInt(&i, 0));
    EXPECT_EQ(3, i);
    EXPECT_EQ(2, file.ReadInt(&i, 1));
    // A negative size fails, and with no current record the read then gives 1.
    EXPECT_FALSE(file.ReadRecord(-1));
    EXPECT_EQ(1, file.ReadInt(&i, 0));
}

// The first record of the sample catalogue (tools/make_star_catalog.py):
// Sirius, 06h45m08.92s -16d42'58.0", line 13 of the source.
TEST(TychoReaderTest, RealRecord)
{
    StarFile file(kSample);
    ASSERT_TRUE(file.Open());
    std::uint64_t count = 0;
    EXPECT_EQ(0, file.RecordCount(&count));
    EXPECT_EQ(8u, count);
    ASSERT_TRUE(file.ReadRecord());
    std::int32_t ra = 0, dec = 0, number = 0;
    float pmRa = 0, pmDec = 0;
    std::int16_t parallax = 0, mv = 0, mp = 0;
    char cat = 1;
    ASSERT_EQ(0, file.GetRA(&ra));
    ASSERT_EQ(0, file.GetPmRA(&pmRa));
    ASSERT_EQ(0, file.GetDec(&dec));
    ASSERT_EQ(0, file.GetPmDec(&pmDec));
    ASSERT_EQ(0, file.GetParallax(&parallax));
    ASSERT_EQ(0, file.GetMv(&mv));
    ASSERT_EQ(0, file.GetMp(&mp));
    ASSERT_EQ(0, file.GetCatalogue(&cat));
    ASSERT_EQ(0, file.GetStarNumber(&number));
    const double raDeg = (6 + 45 / 60.0 + 8.92 / 3600.0) * 15.0;
    const double decDeg = -(16 + 42 / 60.0 + 58.0 / 3600.0);
    // RA is stored in units of 1e-7 degree offset by −180 degrees, and Dec in units of 1e-7
    // degree.
    EXPECT_NEAR(raDeg, ra / 1e7 + 180.0, 1e-7);
    EXPECT_NEAR(decDeg, dec / 1e7, 1e-7);
    // pmRA -546.0 mas/yr times cos(Dec) in the source.
    EXPECT_NEAR(-0.546 / std::cos(decDeg * 0.017453292519943295), pmRa, 1e-6);
    EXPECT_FLOAT_EQ(-1.2231f, pmDec);
    EXPECT_EQ(3792, parallax);  // 379.2 mas
    // Magnitudes are in hundredths, so -144 is -1.44.
    EXPECT_EQ(-144, mv);
    EXPECT_EQ(-143, mp);  // B = V + (B-V) = -1.44 + 0.01
    EXPECT_EQ(0, cat);
    EXPECT_EQ(13, number);
    // Starts at 1 for the record already read; the loop reads the other seven.
    int counted = 1;
    while (file.ReadRecord()) ++counted;
    EXPECT_EQ(8, counted);
}

}  // namespace
