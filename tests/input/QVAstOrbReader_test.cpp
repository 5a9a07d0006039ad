/*
 * Tests the asteroid orbit file reader by running it through the application's orbit submodule and
 * comparing the exact captured stdout, the return code and the asteroids stored in QVData. The
 * fixture joins test lines into a scratch file, then reads it. Lines are built from the sample's
 * first record, renumbered or with columns overwritten, so each test controls one field at a time.
 * The cases cover whole-file, range and one-asteroid reads, orbits from the configuration, orbit
 * updates, malformed or oversized lines, a full table and a missing file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "QVAstOrbReadSubModule.h"
#include "QVAstOrbReader.h"
#include "QVData.h"
#include "QVModuleAppl.h"
#include "support/ReaderTestSupport.h"
#include "support/ScratchDir.h"

using ktz::ktzquorvel::QVAsteroid;
using ktz::ktzquorvel::QVAstOrbReader;
using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVModuleAppl;

namespace {

// Factor of pi/180: the file and configuration give angles in degrees, and the expected values
// show that the reader stores them in radians.
const double kRadPerDeg = 0.017453292519943295;
const std::string kSample = std::string(QUORVEL_TEST_DATA) + "/astorb_sample.dat";
// kStart reports the record count taken from the file's size, while kDone reports the records
// actually gone through. Expected logs are built by joining these prefixes, so any change to the
// reader's wording must be copied here.
const std::string kStart = "INFO: QVAstOrbReader Start reading asteroid orbits file. ";
const std::string kDone = "INFO: QVAstOrbReader Asteroid orbits file has been read. ";
const std::string kUpdates = "INFO: UpdatesNumber = ";

// Lines of the sample excerpt (tools/make_astorb.py from kstars-data), without "\n".
std::vector<std::string> SampleLines()
{
    // A missing sample file gives an empty vector, and every test that then calls sample.at(0)
    // throws.
    std::ifstream in(kSample);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The line with another number (right-aligned in columns 0-5).
std::string Numbered(std::string line, int number)
{
    std::string id = std::to_string(number);
    // Writes the number right-aligned in the six-character id field; for example, 537 becomes "
    // 537". Only numbers of up to six digits fit.
    line.replace(0, 6, std::string(6 - id.size(), ' ') + id);
    return line;
}

// The line with a column's characters replaced.
std::string With(std::string line, std::size_t column, const std::string& text)
{
    // Overwrites text.size() characters starting at column, so the line keeps its length of 267
    // characters.
    return line.replace(column, text.size(), text);
}

class QVAstOrbReaderTest : public ::testing::Test {
protected:
    int ReadFile(const std::string& path, QVData& into)
    {
        // Creates the update table before the read, since the reader looks up orbit updates in it;
        // OrbitUpdates fills the same table beforehand.
        into.GetUpdateData();  // the run driver's updates step
        return ReadCapturingStdout<QVAstOrbReader>(appl.pQVAstOrbReadSubModule, path, &into,
                                                   &output);
    }
    // Rewrites the same astorb.dat on each call, with an LF after each line, so a test can read
    // several line sets one after another.
    int Read(const std::vector<std::string>& lines, QVData& into)
    {
        std::string content;
        for (const std::string& line : lines) content += line + "\n";
        return ReadFile(dir.Write("astorb.dat", content), into);
    }

    // The AsteroidNumber, range and orbit fields of appl are what the tests change; each QVData
    // read sees appl's settings as they are at that moment.
    QVModuleAppl appl{"p.config", "Quorvel", 2, 2, 0, 2004, 2014, 1};
    QVData data;
    ScratchDir dir;
    std::string output;
    const std::vector<std::string> sample = SampleLines();
    const std::string ceres = sample.at(0);
};

TEST_F(QVAstOrbReaderTest, RealExcerpt)
{
    EXPECT_EQ(0, ReadFile(kSample, data));
    // The unnumbered last line, its blank diameter and every blank colour
    // column give warnings that the submodule drops.
    EXPECT_EQ(kStart + "7 records.\n*\n" + kDone + "7 records.\n" + kUpdates + "0\n", output);
    // The unnumbered last line gets ID 0 but is still stored; only a malformed record is dropped.
    ASSERT_EQ(7u, data.AstOrbData->Count);
    const QVAsteroid& c = *data.AstOrbData->GetAsteroid(0);
    EXPECT_EQ(1, c.ID);
    EXPECT_EQ("Ceres             ", c.Name);
    EXPECT_EQ(59800.0, c.ObservationEpoch);  // 2022 08 09
    EXPECT_EQ(334.327170 * kRadPerDeg, c.M);
    EXPECT_EQ(73.531625 * kRadPerDeg, c.W);
    EXPECT_EQ(80.266436 * kRadPerDeg, c.O);
    EXPECT_EQ(10.586795 * kRadPerDeg, c.I);
    EXPECT_EQ(0.07863576, c.E);
    EXPECT_EQ(2.76661904, c.A);
    EXPECT_EQ(939.4, c.Diameter);
    EXPECT_EQ(3.33, c.Brightness);
    EXPECT_EQ(0.12, c.Slope);
    EXPECT_EQ(0.0, c.EphemerisUncertainty);
    const QVAsteroid& unnumbered = *data.AstOrbData->GetAsteroid(6);
    EXPECT_EQ(0, unnumbered.ID);
    EXPECT_EQ("2022 OU15         ", unnumbered.Name);
    // With no diameter, the size comes from H: 10^(3.52 - 0.2 * 10.68) = 10^1.384, which is about
    // 24.2 km.
    EXPECT_DOUBLE_EQ(std::pow(10.0, 3.52 - 0.2 * 10.68), unnumbered.Diameter);
}

// The whole sample file of tools/make_astorb.py reads without a warning.
TEST_F(QVAstOrbReaderTest, WholeSampleFile)
{
    const std::string path = std::string(QUORVEL_SAMPLE_DIR) + "/astorb.dat";
    // The generated sample is optional, so its absence skips the test rather than failing it.
    if (!std::ifstream(path)) GTEST_SKIP() << "no " << path << " (tools/make_sample.sh makes it)";
    EXPECT_EQ(0, ReadFile(path, data));
    // 7096 records give eight progress marks, where the 7-record excerpt gives one.
    EXPECT_EQ(kStart + "7096 records.\n********\n" + kDone + "7096 records.\n" + kUpdates + "0\n",
              output);
    ASSERT_EQ(7096u, data.AstOrbData->Count);
    for (std::uint32_t k = 0; k < data.AstOrbData->Count; ++k) {
        const QVAsteroid& a = *data.AstOrbData->GetAsteroid(k);
        ASSERT_TRUE(a.A > 0 && a.E >= 0 && a.E < 1 && a.Diameter > 0) << "line " << k + 1;
    }
}

TEST_F(QVAstOrbReaderTest, CrLfRecordsOf269Bytes)
{
    std::string content;
    // With CRLF each record takes 269 bytes rather than 268, yet the same 7 records and numbers
    // must come out.
    for (const std::string& line : sample) content += line + "\r\n";
    EXPECT_EQ(0, ReadFile(dir.Write("crlf.dat", content), data));
    EXPECT_EQ(kStart + "7 records.\n*\n" + kDone + "7 records.\n" + kUpdates + "0\n", output);
    EXPECT_EQ(7u, data.AstOrbData->Count);
    EXPECT_EQ(1079, data.AstOrbData->GetAsteroid(5)->ID);
}

// 269 or 1076 LF lines make a size that is also a multiple of 269 bytes.
TEST_F(QVAstOrbReaderTest, LfLinesWhoseSizeIsAlsoAMultipleOf269)
{
    // 269 * 268 bytes is also 268 * 269, and 1076 = 4 * 269, so the file size alone cannot tell LF
    // records from CRLF ones. Both the full read and the seek to one asteroid must find the right
    // line.
    for (int count : {269, 1076}) {
        std::vector<std::string> lines;
        for (int n = 1; n <= count; ++n) lines.push_back(Numbered(ceres, n));
        appl.AsteroidNumber = 0;
        QVData all;
        EXPECT_EQ(0, Read(lines, all)) << count;
        ASSERT_EQ(static_cast<std::uint32_t>(count), all.AstOrbData->Count);
        EXPECT_EQ(count, all.AstOrbData->GetAsteroid(all.AstOrbData->Count - 1)->ID);
        // 537 % 269 is 268 and 537 % 1076 is 537, so the one-asteroid read seeks to a line near
        // the end of the file.
        appl.AsteroidNumber = 537 % count;
        QVData one;
        EXPECT_EQ(0, Read(lines, one)) << count;
        ASSERT_EQ(1u, one.AstOrbData->Count);
        EXPECT_EQ(537 % count, one.AstOrbData->GetAsteroid(0)->ID);
    }
}

TEST_F(QVAstOrbReaderTest, RangeOfLines)
{
    std::vector<std::string> lines;
    for (int n = 1; n <= 1002; ++n) lines.push_back(Numbered(ceres, n));
    lines[1000] = With(lines[1000], 48, "  x  ");  // slope of line 1001
    appl.StartAsteroidNumber = 1000;
    appl.EndAsteroidNumber = 1002;
    EXPECT_EQ(0, Read(lines, data));
    // The start line still counts all 1002 records, while kDone counts only the 3 in range. The
    // broken slope gives a warning, and the record is kept with slope 0.
    EXPECT_EQ(kStart + "1002 records.\nWARNING: QVAstOrbReader Slope Line 1001\n*\n" + kDone +
                  "3 records.\n" + kUpdates + "0\n",
              output);
    ASSERT_EQ(3u, data.AstOrbData->Count);
    EXPECT_EQ(1000, data.AstOrbData->GetAsteroid(0)->ID);
    EXPECT_EQ(0.0, data.AstOrbData->GetAsteroid(1)->Slope);
    EXPECT_EQ(1002, data.AstOrbData->GetAsteroid(2)->ID);
}

TEST_F(QVAstOrbReaderTest, EmptyRangesAndFailedSeek)
{
    // A failed seek still ends the range read as an empty one would.
    const std::string seekError = "ERROR: QVAstOrbReader Error in seek.\n";
    // Every case ends the same way: a newline, then kDone with 0 records.
    const std::string noneRead = "\n" + kDone + "0 records.\n" + kUpdates + "0\n";
    struct Case {
        int start, end;
        int result;
        std::string output;
    } cases[] = {
        {12, 2147483647, 0, kStart + "7 records.\n" + noneRead},
        {5, 4, 0, kStart + "7 records.\n" + noneRead},
        {0, 3, 2, kStart + "7 records.\n" + seekError + noneRead},
        {-2147483647 - 1, 2147483647, 2, kStart + "7 records.\n" + seekError + noneRead},
    };
    for (const Case& c : cases) {
        appl.StartAsteroidNumber = c.start;
        appl.EndAsteroidNumber = c.end;
        QVData fresh;
        EXPECT_EQ(c.result, ReadFile(kSample, fresh)) << c.start;
        EXPECT_EQ(c.output, output) << c.start;
        ASSERT_NE(nullptr, fresh.AstOrbData);
        EXPECT_EQ(0u, fresh.AstOrbData->Count);
        // Even an end of INT_MAX must not size the table beyond the file's 7 records.
        EXPECT_GE(7u, fresh.AstOrbData->Capacity);  // never sized beyond the file
    }
}

TEST_F(QVAstOrbReaderTest, OneAsteroid)
{
    const std::string start = "INFO: QVAstOrbReader Start reading one asteroid.\n";
    const std::string done = "INFO: QVAstOrbReader One asteroid has been read.\n";
    struct Case {
        int number;
        int result;
        std::string output;
        int id;  // of the asteroid read, 0 for none
    } cases[] = {
        {6, 0, start + done, 1079},
        {1, 0, start + "*\n" + done, 1},  // the mark gets a line of its own
        {8, 3, start + "ERROR: QVAstOrbReader Read error.\n" + done, 0},
        {-1, 2, start + "ERROR: QVAstOrbReader Error in seek.\n" + done, 0},
    };
    for (const Case& c : cases) {
        appl.AsteroidNumber = c.number;
        QVData fresh;
        EXPECT_EQ(c.result, ReadFile(kSample, fresh)) << c.number;
        EXPECT_EQ(c.output + kUpdates + "0\n", output) << c.number;
        // A one-asteroid read sizes the table for one asteroid, whether or not the read succeeds.
        EXPECT_EQ(1u, fresh.AstOrbData->Capacity);
        EXPECT_EQ(c.id != 0 ? 1u : 0u, fresh.AstOrbData->Count) << c.number;
        if (c.id != 0) {
            EXPECT_EQ(c.id, fresh.AstOrbData->GetAsteroid(0)->ID);
        }
    }
}

// The file's size of 0 leaves no line to read in a range read.
TEST_F(QVAstOrbReaderTest, ReadErrorOfTheOneLine)
{
    appl.AsteroidNumber = 1;
    // kUnreadableFile comes from the test support header; reading its first line fails with code
    // 3.
    EXPECT_EQ(3, ReadFile(kUnreadableFile, data));
    EXPECT_EQ("INFO: QVAstOrbReader Start reading one asteroid.\n"
              "ERROR: QVAstOrbReader Read error.\n"
              "INFO: QVAstOrbReader One asteroid has been read.\n" +
                  kUpdates + "0\n",
              output);
}

TEST_F(QVAstOrbReaderTest, ConfiguredOrbitReplacesTheElements)
{
    appl.IfOneAsteroid = 1;
    appl.ObservationEpoch = 60000.25;
    appl.OrbitM = 10;
    appl.OrbitW = 20;
    appl.OrbitO = 30;
    appl.OrbitI = 40;
    appl.OrbitE = 0.5;
    appl.OrbitA = 3.5;
    struct Case {
        int start, end, asteroidNumber;
        bool replaced;
    } cases[] = {
        {2, 2, 0, true},   // start equal to end: whatever the line's number
        {1, 2, 0, true},   // line 1 is asteroid 1, the value of IfOneAsteroid
        {2, 3, 0, false},
        {1, 7, 3, true},   // one-asteroid read
    };
    for (const Case& c : cases) {
        appl.StartAsteroidNumber = c.start;
        appl.EndAsteroidNumber = c.end;
        appl.AsteroidNumber = c.asteroidNumber;
        QVData fresh;
        // The result is ignored; only whether the first stored asteroid took the configured
        // elements is checked.
        ReadFile(kSample, fresh);
        const QVAsteroid& a = *fresh.AstOrbData->GetAsteroid(0);
        EXPECT_EQ(c.replaced, a.ObservationEpoch == 60000.25) << c.start << " " << c.end;
        if (c.replaced) {
            EXPECT_EQ(10 * kRadPerDeg, a.M);
            EXPECT_EQ(20 * kRadPerDeg, a.W);
            EXPECT_EQ(30 * kRadPerDeg, a.O);
            EXPECT_EQ(40 * kRadPerDeg, a.I);
            EXPECT_EQ(0.5, a.E);
            EXPECT_EQ(3.5, a.A);
        }
    }
}

TEST_F(QVAstOrbReaderTest, OrbitUpdates)
{
    // Ceres' epoch is MJD 59800; UpdatesExpirePeriod is 730 days.
    data.GetUpdateData()->AddUpdate(1, 59100, 1, 2, 3, 4, 0.1, 2.1, 9, 9, 0);  // expired
    // The argument lists give the asteroid number, epoch, M, W, O, I, E, A and two uncertainty
    // values. For Ceres, the 59500 entry wins over the 59400 one.
    data.GetUpdateData()->AddUpdate(1, 59500, 5, 6, 7, 8, 0.2, 2.2, 1.0, 0.5, 0);
    data.GetUpdateData()->AddUpdate(1, 59400, 9, 9, 9, 9, 0.3, 2.3, 7, 7, 0);
    data.GetUpdateData()->AddUpdate(2, 59900, 11, 12, 13, 14, 0.4, 2.4, 0, 0, 0);
    data.GetUpdateData()->AddUpdate(0, 59900, 11, 12, 13, 14, 0.4, 2.4, 0, 0, 0);
    data.GetUpdateData()->AddUpdate(3, 59000, 11, 12, 13, 14, 0.4, 2.4, 5, 0, 0);  // expired
    std::vector<std::string> lines = {ceres, Numbered(sample[1], 2), Numbered(sample[2], 3),
                                      With(sample[6], 191, "   0.50")};
    EXPECT_EQ(0, Read(lines, data));
    // UpdatesNumber 2 counts Ceres and asteroid 2. The expired entries and the entry for number 0
    // change nothing.
    EXPECT_EQ(kStart + "4 records.\n*\n" + kDone + "4 records.\n" + kUpdates + "2\n", output);
    const QVAsteroid& ceresRead = *data.AstOrbData->GetAsteroid(0);
    EXPECT_EQ(59500.0, ceresRead.ObservationEpoch);  // the newer of the two valid ones
    EXPECT_EQ(5 * kRadPerDeg, ceresRead.M);
    EXPECT_EQ(8 * kRadPerDeg, ceresRead.I);
    EXPECT_EQ(0.2, ceresRead.E);
    EXPECT_EQ(2.2, ceresRead.A);
    // The update's values of 1.0 and 0.5 give 1 arcsecond, that is 1/3600 * pi/180 radians.
    EXPECT_EQ(4.84813681109536e-06, ceresRead.EphemerisUncertainty);  // 1 arcsecond
    EXPECT_EQ(939.4, ceresRead.Diameter);
    const QVAsteroid& pallas = *data.AstOrbData->GetAsteroid(1);
    EXPECT_EQ(59900.0, pallas.ObservationEpoch);
    EXPECT_EQ(0.0, pallas.EphemerisUncertainty);  // major and minor 0: the file's
    EXPECT_EQ(59800.0, data.AstOrbData->GetAsteroid(2)->ObservationEpoch);
    const QVAsteroid& unnumbered = *data.AstOrbData->GetAsteroid(3);
    EXPECT_EQ(59800.0, unnumbered.ObservationEpoch);  // number 0 takes no update
    // 0.5 arcseconds from the file: 0.5 / 3600 degrees in radians.
    EXPECT_DOUBLE_EQ(0.5 / 3600 * kRadPerDeg, unnumbered.EphemerisUncertainty);
}

TEST_F(QVAstOrbReaderTest, BadColumns)
{
    // Blanks H at column 42 and the diameter at column 59, so no size can be derived for this
    // line.
    const std::string noH = With(With(ceres, 42, "     "), 59, "     ");
    // 268 + 151 + 268 bytes: a warning and 2 whole records; the third line is not read.
    EXPECT_EQ(0, Read({noH, ceres.substr(0, 150), ceres}, data));
    std::string shortLine;
    for (const char* name :
         {"I", "E", "A", "Computation year", "Computation month", "Computation day",
          "Ephemeris uncertainty", "Ephemeris uncertainty rate", "CEU year", "CEU month",
          "CEU day", "Next peak ephemeris uncertainty", "PEU year", "PEU month", "PEU day",
          "Greatest peak ephemeris uncertainty", "GEU year", "GEU month", "GEU day",
          "Greatest peak2 ephemeris uncertainty", "GEU2 year", "GEU2 month", "GEU2 day"}) {
        shortLine += std::string("WARNING: QVAstOrbReader ") + name + " Line 2\n";
    }
    // "Brigtness" is the reader's own spelling and must match exactly. Progress marks carry no
    // newline before the next warning.
    EXPECT_EQ("WARNING: QVAstOrbReader Wrong file length\n" + kStart + "2 records.\n" +
                  "WARNING: QVAstOrbReader Brigtness Line 1\n*"
                  "WARNING: QVAstOrbReader No diameter and brightness\n" +
                  shortLine + "WARNING: QVAstOrbReader Not enough data\n\n" + kDone +
                  "2 records.\n" + kUpdates + "0\n",
              output);
    ASSERT_EQ(1u, data.AstOrbData->Count);  // added with neither diameter nor H
    EXPECT_EQ(0.0, data.AstOrbData->GetAsteroid(0)->Diameter);
    EXPECT_EQ(0.0, data.AstOrbData->GetAsteroid(0)->Brightness);
    EXPECT_EQ(1, data.AstOrbData->GetAsteroid(0)->ID);
}

TEST_F(QVAstOrbReaderTest, LinesThatAreNotTextOrTooLong)
{
    // Bytes that are no digits, with NULs, and no newline among them.
    std::string binary(267, '\0');
    for (std::size_t k = 0; k < binary.size(); ++k) {
        if (k % 9 != 0) binary[k] = static_cast<char>(0x80 + k % 100);
    }
    EXPECT_EQ(0, Read({binary, ceres}, data));
    // Every numeric column fails; the id, colour and diameter warnings are
    // dropped: 39 column warnings, the mark, then the line is dropped.
    std::size_t warnings = 0;
    // Searching again from at + 1 counts every occurrence, even ones right next to each other.
    for (std::size_t at = output.find("WARNING: "); at != std::string::npos;
         at = output.find("WARNING: ", at + 1)) {
        ++warnings;
    }
    // The 39 column warnings plus "Not enough data" make 40.
    EXPECT_EQ(40u, warnings);
    EXPECT_EQ(0u, output.find(kStart + "2 records.\nWARNING: QVAstOrbReader Brigtness Line 1\n"));
    EXPECT_NE(std::string::npos, output.find("GEU2 day Line 1\n*WARNING: QVAstOrbReader Not enough "
                                             "data\n\n" + kDone + "2 records.\n"));
    ASSERT_EQ(1u, data.AstOrbData->Count);
    EXPECT_EQ(1, data.AstOrbData->GetAsteroid(0)->ID);

    // Two records' worth of bytes in one line: the file ends before the
    // second line.
    QVData longLine;
    // 267 + 268 + 1 = 536 bytes, which reads as 2 records of 268 bytes, yet the file holds only
    // one line. Looking for the second record gives "Wrong asteroids number", and 1 record is
    // read.
    EXPECT_EQ(0, ReadFile(dir.Write("long.dat", ceres + std::string(268, 'x') + "\n"), longLine));
    EXPECT_EQ(kStart + "2 records.\n*WARNING: QVAstOrbReader Wrong asteroids number\n\n" + kDone +
                  "1 records.\n" + kUpdates + "0\n",
              output);
    EXPECT_EQ(1u, longLine.AstOrbData->Count);
}

TEST_F(QVAstOrbReaderTest, FullTableAndMissingFile)
{
    // Sizes the table for one asteroid before the read, so the second record finds no room and is
    // dropped with "Too many asteroids".
    data.GetAstOrbData(1);
    EXPECT_EQ(0, Read({ceres, sample[1]}, data));
    EXPECT_EQ(kStart + "2 records.\n*WARNING: QVAstOrbReader Too many asteroids\n\n" + kDone +
                  "2 records.\n" + kUpdates + "0\n",
              output);
    EXPECT_EQ(1u, data.AstOrbData->Count);

    QVData missing;
    // An unopenable file returns 1, prints the system error text after the path, and leaves
    // AstOrbData null because no table is made.
    EXPECT_EQ(1, ReadFile(dir.File("missing.dat"), missing));
    EXPECT_EQ("ERROR: QVAstOrbReader Can't open asteroid orbits file.\n " +
                  dir.File("missing.dat") + ": No such file or directory\n",
              output);
    EXPECT_EQ(nullptr, missing.AstOrbData);
}

}  // namespace
