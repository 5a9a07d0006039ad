/*
 * Checks the reader of fixed-width asteroid orbit records, one text line per record; OrbitFile
 * only re-exports the protected Open, Close and ReadLine. RecordCount works out the record length
 * from the file (268 or 269 bytes with the newline), writes the count and returns the leftover
 * bytes. SeekRecord relies on that length, so it must follow RecordCount. After ReadLine, each Get
 * method parses one column of the current line and returns 0, or a non-zero code when the column
 * is blank, lies past the line's end or there is no line.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "AstOrbReader.h"
#include "support/ScratchDir.h"

using ktz::ktzastroio::AstOrbReader;

namespace {

const std::string kSample = std::string(QUORVEL_TEST_DATA) + "/astorb_sample.dat";

// Gives the tests the file operations the base keeps protected.
class OrbitFile : public AstOrbReader {
public:
    explicit OrbitFile(const std::string& path) : AstOrbReader(path) {}
    using AstOrbReader::Close;
    using AstOrbReader::Open;
    using AstOrbReader::ReadLine;
};

// Records of the given length whose number column holds their index.
std::string NumberedRecords(int count, int recordBytes)
{
    // Each record is the index padded with blanks to recordBytes − 1 characters plus a newline;
    // index 7 with 268 gives "7", 266 blanks and "\n".
    std::string content;
    for (int k = 0; k < count; ++k) {
        std::string record = std::to_string(k);
        record.resize(static_cast<std::size_t>(recordBytes - 1), ' ');
        content += record + "\n";
    }
    return content;
}

TEST(AstOrbReaderTest, RecordCountFromTheFileSize)
{
    ScratchDir dir;
    // In "short-plus-5", 268 000 + 5 bytes leave 5 over after 1000 records of 268. The "both"
    // sizes (72 092 and 288 368 bytes) divide by both 268 and 269.
    struct Case {
        const char* name;
        std::string content;
        std::int64_t count;
        int rest;
    } cases[] = {
        {"short", NumberedRecords(1000, 268), 1000, 0},
        {"long", NumberedRecords(1000, 269), 1000, 0},
        {"short-plus-5", NumberedRecords(1000, 268) + "12345", 1000, 5},
        // Sizes that are multiples of 268 x 269 bytes: the first newline decides.
        {"both", NumberedRecords(268, 269), 268, 0},
        {"both-short", NumberedRecords(269, 268), 269, 0},
        {"both-short-4", NumberedRecords(1076, 268), 1076, 0},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        // Each case writes its own file in the scratch directory and opens a fresh reader on it.
        OrbitFile file(dir.Write(c.name, c.content));
        ASSERT_TRUE(file.Open());
        std::int64_t count = -1;
        // The return value is the remainder in bytes; the count comes back through the pointer.
        EXPECT_EQ(c.rest, file.RecordCount(&count)) << c.name;
        EXPECT_EQ(c.count, count) << c.name;
        if (c.count > 0) {
            // The record length found puts the last record where it starts.
            const int last = static_cast<int>(c.count - 1);
            ASSERT_TRUE(file.SeekRecord(last));
            ASSERT_EQ(1, file.ReadLine());
            int id = -1;
            // Reading back the index from the number column is what proves the seek went to last ×
            // record length.
            EXPECT_EQ(0, file.GetAsteroidId(&id)) << c.name;
            EXPECT_EQ(last, id) << c.name;
        }
    }
    // A file that does not exist counts as empty (code 0, count 0) without being opened.
    OrbitFile missing(dir.File("missing"));
    std::int64_t count = -1;
    EXPECT_EQ(0, missing.RecordCount(&count));
    EXPECT_EQ(0, count);
}

TEST(AstOrbReaderTest, SeekRecordNeedsTheRecordLength)
{
    OrbitFile file(kSample);
    ASSERT_TRUE(file.Open());
    // Before RecordCount the record length is unknown, so seeking fails even for record 0.
    EXPECT_FALSE(file.SeekRecord(0));
    std::int64_t count = 0;
    EXPECT_EQ(0, file.RecordCount(&count));
    EXPECT_EQ(7, count);
    int id = 0;
    // Once the length is known, records can be reached in any order: record 5, then record 0.
    ASSERT_TRUE(file.SeekRecord(5));
    ASSERT_EQ(1, file.ReadLine());
    EXPECT_EQ(0, file.GetAsteroidId(&id));
    EXPECT_EQ(1079, id);
    ASSERT_TRUE(file.SeekRecord(0));
    ASSERT_EQ(1, file.ReadLine());
    EXPECT_EQ(0, file.GetAsteroidId(&id));
    EXPECT_EQ(1, id);
    // A negative index is refused.
    EXPECT_FALSE(file.SeekRecord(-1));
}

// Every column of a real line (1 Ceres, made by tools/make_astorb.py).
TEST(AstOrbReaderTest, ColumnsOfARealLine)
{
    OrbitFile file(kSample);
    ASSERT_TRUE(file.Open());
    std::int64_t count = 0;
    // Called only so that SeekRecord knows the record length; its result is not checked here.
    file.RecordCount(&count);
    ASSERT_TRUE(file.SeekRecord(0));
    ASSERT_EQ(1, file.ReadLine());

    int i = 0;
    double d = 0;
    std::string s;
    EXPECT_EQ(0, file.GetAsteroidId(&i));
    EXPECT_EQ(1, i);
    EXPECT_EQ(0, file.GetAsteroidName(&s));
    // Text columns come back at full width, trailing blanks included.
    EXPECT_EQ("Ceres             ", s);
    EXPECT_EQ(0, file.GetOrbitComputer(&s));
    EXPECT_EQ("JPL SBDB       ", s);
    EXPECT_EQ(0, file.GetBrightness(&d));
    // Compared exactly, so the parsed double must equal the literal.
    EXPECT_EQ(3.33, d);
    EXPECT_EQ(0, file.GetSlope(&d));
    EXPECT_EQ(0.12, d);
    EXPECT_EQ(3, file.GetColor(&d));  // blank
    EXPECT_EQ(0, file.GetDiameter(&d));
    EXPECT_EQ(939.4, d);
    EXPECT_EQ(0, file.GetTaxonomic(&s));
    EXPECT_EQ("    ", s);
    // i is reset to -1 before each getter, so one that wrote nothing would fail the zero check.
    for (auto get : {&AstOrbReader::GetCode1, &AstOrbReader::GetCode2, &AstOrbReader::GetCode3,
                     &AstOrbReader::GetCode4, &AstOrbReader::GetCode5, &AstOrbReader::GetCode6,
                     &AstOrbReader::GetOrbitalArc, &AstOrbReader::GetObservationsNumber}) {
        i = -1;
        EXPECT_EQ(0, (file.*get)(&i));
        EXPECT_EQ(0, i);
    }
    struct DateColumns {
        int (AstOrbReader::*year)(int*);
        int (AstOrbReader::*month)(int*);
        int (AstOrbReader::*day)(int*);
    } dates[] = {
        {&AstOrbReader::GetEpochYear, &AstOrbReader::GetEpochMonth, &AstOrbReader::GetEpochDay},
        {&AstOrbReader::GetComputationYear, &AstOrbReader::GetComputationMonth,
         &AstOrbReader::GetComputationDay},
        {&AstOrbReader::GetCeuYear, &AstOrbReader::GetCeuMonth, &AstOrbReader::GetCeuDay},
        {&AstOrbReader::GetPeuYear, &AstOrbReader::GetPeuMonth, &AstOrbReader::GetPeuDay},
        {&AstOrbReader::GetGeuYear, &AstOrbReader::GetGeuMonth, &AstOrbReader::GetGeuDay},
        {&AstOrbReader::GetGeu2Year, &AstOrbReader::GetGeu2Month, &AstOrbReader::GetGeu2Day},
    };
    // Each of the six year, month and day triples is read the same way, and all hold the same date
    // on this line.
    for (const DateColumns& date : dates) {
        int y = 0, m = 0, dd = 0;
        EXPECT_EQ(0, (file.*date.year)(&y));
        EXPECT_EQ(0, (file.*date.month)(&m));
        EXPECT_EQ(0, (file.*date.day)(&dd));
        EXPECT_EQ(2022, y);  // MJD 59800
        EXPECT_EQ(8, m);
        EXPECT_EQ(9, dd);
    }
    struct DoubleColumn {
        int (AstOrbReader::*get)(double*);
        double value;
    } doubles[] = {
        {&AstOrbReader::GetMeanAnomaly, 334.327170}, {&AstOrbReader::GetPericenter, 73.531625},
        {&AstOrbReader::GetNodeLongitude, 80.266436}, {&AstOrbReader::GetInclination, 10.586795},
        {&AstOrbReader::GetEccentricity, 0.07863576}, {&AstOrbReader::GetSemimajorAxis, 2.76661904},
        {&AstOrbReader::GetCeu, 0.0}, {&AstOrbReader::GetCeuRate, 0.0},
        {&AstOrbReader::GetPeu, 0.0}, {&AstOrbReader::GetGeu, 0.0}, {&AstOrbReader::GetGeu2, 0.0},
    };
    // d is reset before each getter so every value must be written by its own call; the
    // uncertainty columns are all zero here.
    for (const DoubleColumn& c : doubles) {
        d = -1;
        EXPECT_EQ(0, (file.*c.get)(&d));
        EXPECT_EQ(c.value, d);
    }
}

TEST(AstOrbReaderTest, ShortLineLosesOnlyTheColumnsPastItsEnd)
{
    ScratchDir dir;
    // A 266-character line with "202312" at positions 259 to 264: the Geu2 year and month fit
    // inside it, and the day column reaches past its end.
    std::string line(266, ' ');
    line.replace(259, 6, "202312");
    OrbitFile file(dir.Write("short", line + "\n"));
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(1, file.ReadLine());
    int v = -1;
    // Code 2 (past the line's end) leaves v untouched, while the columns that fit still parse.
    EXPECT_EQ(2, file.GetGeu2Day(&v));
    EXPECT_EQ(-1, v);
    EXPECT_EQ(0, file.GetGeu2Year(&v));
    EXPECT_EQ(2023, v);
    EXPECT_EQ(0, file.GetGeu2Month(&v));
    EXPECT_EQ(12, v);
    // At end of file ReadLine returns 0 and drops the current line, so getters then report 1.
    EXPECT_EQ(0, file.ReadLine());
    EXPECT_EQ(1, file.GetGeu2Year(&v));
}

}  // namespace
