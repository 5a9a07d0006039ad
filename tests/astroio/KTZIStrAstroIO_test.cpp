/*
 * Checks the text-line field readers of KTZIStrAstroIO, each of which takes a zero-based column
 * and a width on the current line. The fixture writes the content to a scratch file, opens it and
 * reads the first line. The codes seen here are 0 read, 1 no current line, 2 field past the line's
 * end and 3 no number taken; ParseSexagesimal adds 4 to 7 for malformed fields. Numbers follow
 * stream extraction, so leading blanks are skipped and trailing characters ignored.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "KTZIStrAstroIO.h"
#include "support/ScratchDir.h"

using ktz::ktzastroio::KTZIStrAstroIO;

namespace {

// Opens the file for the tests; the base keeps the file operations protected.
class LineReader : public KTZIStrAstroIO {
public:
    explicit LineReader(const std::string& path) : KTZIStrAstroIO(path) {}
    using KTZIStrAstroIO::Close;
    using KTZIStrAstroIO::Open;
};

class KTZIStrAstroIOTest : public ::testing::Test {
protected:
    // Opens a file holding the lines and reads the first of them.
    LineReader& ReaderOn(const std::string& content)
    {
        // reset destroys the previous reader, so a reference returned by an earlier call dangles
        // after the next one.
        reader.reset(new LineReader(dir.Write("lines.txt", content)));
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // reference.
        EXPECT_TRUE(reader->Open());
        EXPECT_EQ(1, reader->ReadLine());
        return *reader;
    }

    ScratchDir dir;
    std::unique_ptr<LineReader> reader;
};

TEST_F(KTZIStrAstroIOTest, NumberFieldsFollowStreamExtraction)
{
    //                 0         1         2         3         4
    //                 0123456789012345678901234567890123456789012345
    LineReader& r = ReaderOn("   12 12ab 1.5   5e  -7 x1 99999999999 1e999 40000\n");
    struct Case {
        std::uint32_t column, width;
        int rc;
        int value;  // of ReadInt, 0 preset
    } intCases[] = {
        {0, 5, 0, 12},           // leading blanks skipped
        {6, 4, 0, 12},           // trailing letters ignored
        {11, 3, 0, 1},           // integer part of a decimal
        {14, 3, 3, -99},         // blanks only: untouched
        {20, 3, 0, -7},          // sign
        {24, 2, 3, 0},           // cannot begin a number: zeroed
        {27, 11, 3, 2147483647}, // out of range: clamped by the extraction
    };
    for (const Case& c : intCases) {
        // Only the blank case starts at -99, to show that the output is left alone; all other
        // cases start at 0.
        int value = c.rc == 3 && c.value == -99 ? -99 : 0;
        EXPECT_EQ(c.rc, r.ReadInt(&value, c.column, c.width)) << "column " << c.column;
        EXPECT_EQ(c.value, value) << "column " << c.column;
    }

    double d = -1.0;
    // The same "1.5" field gave 1 as an int; as a double it keeps the fraction.
    EXPECT_EQ(0, r.ReadDouble(&d, 11, 3));
    EXPECT_EQ(1.5, d);
    EXPECT_EQ(3, r.ReadDouble(&d, 17, 3));  // "5e": exponent without digits
    // "1e999" overflows a double and is refused like a malformed number.
    EXPECT_EQ(3, r.ReadDouble(&d, 39, 5));  // beyond the largest double
    float f = 0.0f;
    EXPECT_EQ(0, r.ReadFloat(&f, 11, 3));
    EXPECT_EQ(1.5f, f);
    EXPECT_EQ(3, r.ReadFloat(&f, 39, 5));
    std::int16_t s = 0;
    EXPECT_EQ(0, r.ReadShort(&s, 20, 3));
    EXPECT_EQ(-7, s);
    EXPECT_EQ(3, r.ReadShort(&s, 45, 5));  // 40000 beyond 16 bits
}

TEST_F(KTZIStrAstroIOTest, TextFieldsKeepTheirBlanks)
{
    LineReader& r = ReaderOn("     1 Ceres              JPL\n");
    std::string name;
    // Width 18 from column 7 includes the blanks after the name.
    EXPECT_EQ(0, r.ReadString(&name, 7, 18));
    EXPECT_EQ("Ceres             ", name);
    char c = 0;
    EXPECT_EQ(0, r.ReadChar(&c, 5));
    EXPECT_EQ('1', c);
}

TEST_F(KTZIStrAstroIOTest, FieldBeyondTheLineLeavesTheOutputAlone)
{
    LineReader& r = ReaderOn("12345\n");
    int i = 42;
    double d = 4.2;
    std::string s = "keep";
    char c = 'k';
    // Column 0 with width 5 ends exactly at the last of the five characters; starting one column
    // later would need a sixth.
    EXPECT_EQ(0, r.ReadInt(&i, 0, 5));
    EXPECT_EQ(2, r.ReadInt(&i, 1, 5));
    // A field starting at column 5, just after the last character, is past the end even with width
    // 1.
    EXPECT_EQ(2, r.ReadDouble(&d, 5, 1));
    EXPECT_EQ(2, r.ReadString(&s, 3, 3));
    EXPECT_EQ(2, r.ReadChar(&c, 5));
    // A column and width whose 32-bit sum wraps round stay beyond the line.
    EXPECT_EQ(2, r.ReadInt(&i, 0xFFFFFFFFu, 2));
    EXPECT_EQ(2, r.ReadString(&s, 2, 0xFFFFFFFFu));
    // Every failed read left its output as it was; i still holds 12345 from the first read.
    EXPECT_EQ(12345, i);
    EXPECT_EQ(4.2, d);
    EXPECT_EQ("keep", s);
    EXPECT_EQ('k', c);
}

TEST_F(KTZIStrAstroIOTest, NoLineBeforeTheFirstReadAndAfterTheLast)
{
    LineReader r(dir.Write("one.txt", "7\n"));
    int i = 0;
    double d = 0;
    std::string s;
    char c = 0;
    double value = 0, precision = 0;
    auto expectNoLine = [&]() {
        EXPECT_EQ(1, r.ReadInt(&i, 0, 1));
        EXPECT_EQ(1, r.ReadDouble(&d, 0, 1));
        EXPECT_EQ(1, r.ReadString(&s, 0, 1));
        EXPECT_EQ(1, r.ReadChar(&c, 0));
        EXPECT_EQ(1, r.ParseSexagesimal(&value, &precision, 0, 1));
    };
    // Before Open, ReadLine returns 0, and every reader reports 1 both before Open and after it
    // until a line is read.
    EXPECT_EQ(0, r.ReadLine());  // not open
    expectNoLine();
    ASSERT_TRUE(r.Open());
    expectNoLine();
    EXPECT_EQ(1, r.ReadLine());
    EXPECT_EQ(0, r.ReadInt(&i, 0, 1));
    // After the last line, ReadLine returns 0 and the previous line is no longer available.
    EXPECT_EQ(0, r.ReadLine());
    expectNoLine();
}

TEST_F(KTZIStrAstroIOTest, LineWithoutNewlineAndBinaryBytes)
{
    // A NUL inside a line is an ordinary character; it ends no field early.
    LineReader& r = ReaderOn(std::string("ab\0cd\n 42", 9));
    std::string s;
    EXPECT_EQ(0, r.ReadString(&s, 0, 5));
    EXPECT_EQ(std::string("ab\0cd", 5), s);
    int i = 0;
    // The field "\0cd" holds no number, so the code is 3.
    EXPECT_EQ(3, r.ReadInt(&i, 2, 3));
    EXPECT_EQ(1, r.ReadLine());
    EXPECT_EQ(0, r.ReadInt(&i, 0, 3));
    EXPECT_EQ(42, i);
}

TEST_F(KTZIStrAstroIOTest, ParseSexagesimal)
{
    // Words are degrees, minutes and seconds, with value = degrees + minutes/60 + seconds/3600 and
    // the sign applied to the whole. Precision is the step of the last digit in the last word, so
    // "1 30 36.0" gives 1 + 0.5 + 0.01 = 1.51 and 0.1/3600.
    struct Case {
        const char* field;
        int rc;
        double value, precision;
    } cases[] = {
        {"-12 30    ", 0, -12.5, 1.0 / 60.0},
        {"  +5.25   ", 0, 5.25, 0.01},
        {"1 30 36.0 ", 0, 1.51, 0.1 / 3600.0},
        {"-0 30 0   ", 0, -0.5, 1.0 / 3600.0},
        {"7         ", 0, 7.0, 1.0},
        {"          ", 3, 0.0, 1.0},
        {"1 2 3 4   ", 4, 0.0, 1.0},
        {"- 2 x     ", 5, -2.0, 1.0},  // minutes word not decimal
        {"1 x 3     ", 6, 1.0, 1.0},
        {"x 2 3     ", 7, 0.0, 1.0},
        {"x 2       ", 6, 0.0, 1.0},
        {"-x        ", 5, 0.0, 1.0},
    };
    // A sign on zero degrees still counts, so "-0 30 0" gives -0.5. On failure, value keeps what
    // the words before the bad one gave (1.0 for "1 x 3") and precision is 1.0.
    for (const Case& c : cases) {
        LineReader& r = ReaderOn(std::string(c.field) + "\n");
        // The 99 presets show that value and precision are written even when parsing fails.
        double value = 99.0, precision = 99.0;
        EXPECT_EQ(c.rc, r.ParseSexagesimal(&value, &precision, 0, 10)) << c.field;
        EXPECT_DOUBLE_EQ(c.value, value) << c.field;
        EXPECT_DOUBLE_EQ(c.precision, precision) << c.field;
    }
    LineReader& r = ReaderOn("12\n");
    double value = 99.0, precision = 99.0;
    // Width 3 on the line "12" runs past its end, so the code is 2.
    EXPECT_EQ(2, r.ParseSexagesimal(&value, &precision, 0, 3));
}

}  // namespace
