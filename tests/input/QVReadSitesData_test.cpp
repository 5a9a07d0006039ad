/*
 * Checks how QVReadSitesData turns a text sites file into QVPos entries of a QVData, and what it
 * prints to standard output. Each test writes a file into a scratch directory or names a sample
 * file, runs the reader through ReadCapturingStdout with a QVSitesDataReaderSubModule, then
 * compares the return code, the whole captured console text and the stored sites. The codes seen
 * are 0 for a complete read, 1 when the file can't be opened and 2 when a line or the read itself
 * fails. ParseAngle, the parser for angle fields, is also tested on its own with its own return
 * codes.
 */
#include <gtest/gtest.h>

#include <string>

#include "QVData.h"
#include "QVReadSitesData.h"
#include "QVSitesDataReaderSubModule.h"
#include "support/ReaderTestSupport.h"
#include "support/ScratchDir.h"

using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVPos;
using ktz::ktzquorvel::QVReadSitesData;
using ktz::ktzquorvel::QVSitesDataReaderSubModule;

namespace {


// Directory of the shipped example input files, used by the sample-file test.
const std::string kExamples = ExamplesDir();
// The start message has no newline of its own: warnings and errors are printed right after it, and
// the newline comes only when reading ends, as the expected texts show.
const std::string kStart = "INFO: QVModuleSitesDataReader Start reading sites file.";
// Followed by the number of sites kept and " sites.".
const std::string kDone = "INFO: QVModuleSitesDataReader Sites file has been read. ";
const std::string kReadError = "ERROR: QVModuleSitesDataReader Read error.\n";

// Holds one reader submodule and one scratch directory; gtest builds a new fixture for each test,
// so data starts empty.
class QVReadSitesDataTest : public ::testing::Test {
protected:
    // Reads path into the given QVData; output is set to the console text of this call only, so a
    // later expectation in a test sees just the latest read.
    int ReadFile(const std::string& path, QVData& into)
    {
        return ReadCapturingStdout<QVReadSitesData>(&sub, path, &into, &output);
    }
    // Writes content as sites.txt in the scratch directory and reads it into the fixture's data.
    int Read(const std::string& content) { return ReadFile(dir.Write("sites.txt", content), data); }

    // The sites in the order of every later loop (the last line first).
    std::vector<const QVPos*> Sites(QVData& from)
    {
        // Called before the GetPos loop so that every index below Count can be looked up.
        from.PosData->MakeArray();
        std::vector<const QVPos*> all;
        for (std::uint32_t k = 0; k < from.PosData->Count; ++k) {
            all.push_back(from.PosData->GetPos(k));
        }
        return all;
    }

    // Declared before sub because members are built in declaration order and sub takes root's
    // address.
    TestRoot root;
    QVSitesDataReaderSubModule sub{&root};
    QVData data;
    ScratchDir dir;
    std::string output;
};

TEST_F(QVReadSitesDataTest, GoodFileWithBothAngleForms)
{
    // The input mixes a comment line, an empty line, tab and double-space separators, trailing
    // blanks and a last line with no newline, and all three sites must still be read. The fields
    // are, in order: name, e-mail, output file types, sort type, longitude, latitude, max
    // distance, max star magnitude, min duration, max sun elevation, min drop, min probability,
    // min center probability and min star elevation.
    EXPECT_EQ(0, Read("# three sites\n"
                      "A a@b 7 3 10o30'0\" -12.25 500 12.5 0.5 -12 0.05 1 0 10\n"
                      "\n"
                      "\tB  -  1 256 -10o30'0\"  0o-30'0\"  100km 11 1 -6 0.1 5 2 15  \n"
                      "C c 0 0 0.5 -0.5 0 0 0 0 0 0 0 0"));
    // There is no warning or error, so the start line is closed by a bare newline before the done
    // line.
    EXPECT_EQ(kStart + "\n" + kDone + "3 sites.\n", output);
    const auto sites = Sites(data);
    ASSERT_EQ(3u, sites.size());
    // C, the last line, comes first and A, the first line, comes last.
    EXPECT_EQ("C", sites[0]->Name);
    EXPECT_EQ("A", sites[2]->Name);
    const QVPos& a = *sites[2];
    EXPECT_EQ("a@b", a.EMail);
    EXPECT_EQ(7u, a.OutputFileTypes);
    EXPECT_EQ(3u, a.SortType);
    // 10o30'0" is 10 degrees plus 30 minutes, which gives 10.5.
    EXPECT_EQ(10.5f, a.Longitude);
    EXPECT_EQ(-12.25f, a.Latitude);
    EXPECT_EQ(500.0, a.MaxDistance);
    EXPECT_EQ(12.5f, a.MaxStarMagnitude);
    EXPECT_EQ(0.5, a.MinDuration);
    EXPECT_EQ(-12.0, a.MaxSunElevation);
    EXPECT_EQ(0.05, a.MinDrop);
    EXPECT_EQ(1.0, a.MinProbability);
    EXPECT_EQ(0.0, a.MinCenterProbability);
    EXPECT_EQ(10.0, a.MinStarElevation);
    const QVPos& b = *sites[1];
    EXPECT_EQ("-", b.EMail);
    EXPECT_EQ(256u, b.SortType);
    // The sign of the degree part covers the minutes too, giving -10.5, while the latitude
    // 0o-30'0" takes its sign from the minutes and gives -0.5.
    EXPECT_EQ(-10.5f, b.Longitude);
    EXPECT_EQ(-0.5f, b.Latitude);
    EXPECT_EQ(100.0, b.MaxDistance);  // "100km": the leading number
    EXPECT_EQ(15.0, b.MinStarElevation);
}

TEST_F(QVReadSitesDataTest, SampleFileReadsCleanly)
{
    EXPECT_EQ(0, ReadFile(kExamples + "/sites.txt", data));
    EXPECT_EQ(kStart + "\n" + kDone + "5 sites.\n", output);
    const auto sites = Sites(data);
    ASSERT_EQ(5u, sites.size());
    EXPECT_EQ("SidingSpring", sites[0]->Name);
    // The expected values are built from degrees, minutes and seconds and are compared within
    // float precision.
    EXPECT_FLOAT_EQ(149 + 3 / 60.0 + 58 / 3600.0, sites[0]->Longitude);
    EXPECT_FLOAT_EQ(-(31 + 16 / 60.0 + 24 / 3600.0), sites[0]->Latitude);
    EXPECT_EQ("Greenwich", sites[4]->Name);
}

TEST_F(QVReadSitesDataTest, CarriageReturnsActAsWhiteSpace)
{
    const std::string lines = "# c\nA a 1 1 1 2 3 4 5 6 7 8 9 10\nB b 1 1 1 2 3 4 5 6 7 8 9 10\n";
    std::string crlf;
    // Replaces every newline with a carriage return and newline pair.
    for (char c : lines) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The carriage return at the end of each line is taken as white space, so the read succeeds.
    EXPECT_EQ(0, Read(crlf));
    EXPECT_EQ(kStart + "\n" + kDone + "2 sites.\n", output);

    // An empty line of such a file is a carriage return: a bad site line.
    QVData other;
    EXPECT_EQ(2, ReadFile(dir.Write("crlf-empty.txt", crlf + "\r\n"), other));
    EXPECT_EQ(kStart + "ERROR: QVModuleSitesDataReader Can't read site.\n Line 4\n" + kReadError +
                  "\n" + kDone + "2 sites.\n",
              output);
}

// A site's name names its report files: a later site of a taken name would
// replace the earlier site's reports, so it is skipped with a warning.
TEST_F(QVReadSitesDataTest, RepeatedNameKeepsTheFirstSite)
{
    // Each warning goes on with the line number and a newline.
    const std::string warning = "WARNING: QVModuleSitesDataReader Site skipped, its name is "
                                "taken by an earlier site: A Line ";
    EXPECT_EQ(0, Read("A first 1 1 1 2 3 4 5 6 7 8 9 10\n"
                      "# c\n"
                      "A second 1 1 1 2 3 4 5 6 7 8 9 10\n"
                      "B b 1 1 1 2 3 4 5 6 7 8 9 10\n"
                      "A third 2 1 1 2 3 4 5 6 7 8 9 10\n"));
    EXPECT_EQ(kStart + warning + "3\n" + warning + "5\n" + "\n" + kDone + "2 sites.\n", output);
    const auto sites = Sites(data);
    ASSERT_EQ(2u, sites.size());
    EXPECT_EQ("B", sites[0]->Name);
    // The A that remains is the first one, whose e-mail field is "first".
    EXPECT_EQ("first", sites[1]->EMail);

    // A bad line is an error whatever its name.
    QVData other;
    // The second line repeats the name A but has a bad output file types field, and it is reported
    // as an error rather than skipped as a taken name.
    EXPECT_EQ(2, ReadFile(dir.Write("bad.txt", "A a 1 1 1 2 3 4 5 6 7 8 9 10\n"
                                               "A a x 1 1 2 3 4 5 6 7 8 9 10\n"),
                          other));
    // Only the first line is kept, so the count is 1.
    EXPECT_EQ(kStart + "ERROR: QVModuleSitesDataReader Output file types.\n Line 2\n" +
                  kReadError + "\n" + kDone + "1 sites.\n",
              output);
}

TEST_F(QVReadSitesDataTest, BadLineStopsTheRead)
{
    const std::string good = "G g 1 1 1 2 3 4 5 6 7 8 9 10\n";
    // Each case holds one bad line: what labels it and error is the expected message without its
    // line number. Only a line starting with # is a comment, so "  # a comment" is read as a site
    // of three fields.
    struct Case {
        const char* what;
        std::string line;
        std::string error;
    } cases[] = {
        {"13 fields", "S s 1 1 1 2 3 4 5 6 7 8 9", "Can't read site.\n"},
        {"15 fields", "S s 1 1 1 2 3 4 5 6 7 8 9 10 11", "Can't read site.\n"},
        {"blanks only", "    ", "Can't read site.\n"},
        {"carriage return only", "\r", "Can't read site.\n"},
        {"indented comment", "  # a comment", "Can't read site.\n"},
        {"not text", std::string("\x01\0\xfe", 3), "Can't read site.\n"},
        {"types", "S s x 1 1 2 3 4 5 6 7 8 9 10", "Output file types.\n"},
        {"sort", "S s 1 - 1 2 3 4 5 6 7 8 9 10", "Sort type.\n"},
        {"longitude, o without apostrophe", "S s 1 1 10o30\" 2 3 4 5 6 7 8 9 10", "Longitude.\n"},
        {"longitude, markers out of order", "S s 1 1 10'30o0\" 2 3 4 5 6 7 8 9 10",
         "Longitude.\n"},
        {"longitude, no number", "S s 1 1 east 2 3 4 5 6 7 8 9 10", "Longitude.\n"},
        {"latitude, bad degrees", "S s 1 1 1 xo1'2\" 3 4 5 6 7 8 9 10", "Latitude.\n"},
        {"latitude, bad minutes", "S s 1 1 1 1ox'2\" 3 4 5 6 7 8 9 10", "Latitude.\n"},
        {"latitude, bad seconds", "S s 1 1 1 1o2'\" 3 4 5 6 7 8 9 10", "Latitude.\n"},
        {"max distance", "S s 1 1 1 2 km 4 5 6 7 8 9 10", "Max distance.\n"},
        {"max star magnitude", "S s 1 1 1 2 3 1e99 5 6 7 8 9 10", "Max star magnitude.\n"},
        {"min duration", "S s 1 1 1 2 3 4 . 6 7 8 9 10", "Min duration.\n"},
        {"sun elevation", "S s 1 1 1 2 3 4 5 - 7 8 9 10", "Sun elevation.\n"},
        {"min drop", "S s 1 1 1 2 3 4 5 6 d 8 9 10", "Min drop.\n"},
        {"min probability", "S s 1 1 1 2 3 4 5 6 7 % 9 10", "Min probability.\n"},
        {"min center probability", "S s 1 1 1 2 3 4 5 6 7 8 e 10", "Min center probability.\n"},
        {"min star elevation", "S s 1 1 1 2 3 4 5 6 7 8 9 x", "Min star elevation.\n"},
    };
    // Each case reads into a fresh QVData, and the file is rewritten for every case.
    for (const Case& c : cases) {
        QVData fresh;
        // Four comment and empty lines before the good site: the bad line is line 6.
        EXPECT_EQ(2, ReadFile(dir.Write("bad.txt", "#\n\n#\n\n" + good + c.line + "\n" + good),
                              fresh))
            << c.what;
        EXPECT_EQ(kStart + "ERROR: QVModuleSitesDataReader " + c.error + " Line 6\n" + kReadError +
                      "\n" + kDone + "1 sites.\n",
                  output)
            << c.what;
        EXPECT_EQ(1u, Sites(fresh).size()) << c.what;
    }
}

TEST_F(QVReadSitesDataTest, EmptyCommentOnlyAndMissingFiles)
{
    // An empty file is no error: it returns 0 with a count of 0.
    EXPECT_EQ(0, Read(""));
    EXPECT_EQ(kStart + "\n" + kDone + "0 sites.\n", output);
    QVData comments;
    EXPECT_EQ(0, ReadFile(dir.Write("comments.txt", "# only\n\n# comments\n"), comments));
    EXPECT_EQ(kStart + "\n" + kDone + "0 sites.\n", output);
    EXPECT_TRUE(Sites(comments).empty());

    QVData missing;
    // A file that can't be opened returns 1 before any start message, and the message ends with
    // the path and the system's error text.
    EXPECT_EQ(1, ReadFile(dir.File("missing.txt"), missing));
    EXPECT_EQ("ERROR: QVModuleSitesDataReader Can't open sites file.\n " +
                  dir.File("missing.txt") + ": No such file or directory\n",
              output);
    // The sites list exists even after the failed open, with no entry in it.
    ASSERT_NE(nullptr, missing.PosData);
    EXPECT_EQ(nullptr, missing.PosData->Head);
}

TEST_F(QVReadSitesDataTest, ReadErrorIsNoEndOfFile)
{
    // kUnreadableFile fails on reading; the reader returns 2 and reports a read error instead of
    // treating the failure as the end of the file.
    EXPECT_EQ(2, ReadFile(kUnreadableFile, data));
    EXPECT_EQ(kStart + kReadError + "\n" + kDone + "0 sites.\n", output);
}

// ParseAngle reads one longitude or latitude field into degrees. It returns 0 on success, 1 when a
// field with no markers isn't a number, 2 when the o, apostrophe and quote markers are missing or
// out of order, and 3, 4 or 5 when the degrees, minutes or seconds part fails. Text after the
// closing quote is ignored, as with "N".
TEST(QVReadSitesDataAngleTest, ParseAngle)
{
    struct Case {
        const char* field;
        int rc;
        float degrees;
    } cases[] = {
        {"10.5", 0, 10.5f},
        {"10o30'0\"", 0, 10.5f},
        {"-10o30'0\"", 0, -10.5f},
        {"0o-30'0\"", 0, -0.5f},
        {"-0o30'0\"", 0, 0.5f},  // the sign of a zero degree part is lost
        {"-12o30'15.5\"", 0, static_cast<float>(-(12 + 30 / 60.0 + 15.5 / 3600.0))},
        {"1o2'3\"N", 0, static_cast<float>(1 + 2 / 60.0 + 3 / 3600.0)},
        {"x", 1, 99.0f},
        {"10o30", 2, 99.0f},
        {"10'30\"", 2, 99.0f},
        {"10o30\"0'", 2, 99.0f},
        {"xo1'2\"", 3, 99.0f},
        {"1ox'2\"", 4, 99.0f},
        {"1o'2\"", 5, 99.0f},  // the blanks leave 1 and 2: no seconds
        {"1o2'x\"", 5, 99.0f},
        {"0o0'1e300\"", 5, 99.0f},  // beyond a float, as "1e300" alone is
        {"0o0'nan\"", 5, 99.0f},
    };
    for (const Case& c : cases) {
        // Preset to 99 so that a failing case shows the output is left untouched.
        float degrees = 99.0f;
        EXPECT_EQ(c.rc, QVReadSitesData::ParseAngle(c.field, &degrees)) << c.field;
        EXPECT_EQ(c.degrees, degrees) << c.field;
    }
}

}  // namespace
