/*
 * Checks how QVReadUpdatesData reads a text updates file into the linked list of QVUpdate entries
 * in a QVData, through a QVUpdatesDataReaderSubModule and ReadCapturingStdout, which returns the
 * reader's code and captures its console text. Each line holds an asteroid ID, an epoch and nine
 * numbers for M, W, O, I, E, A, major, minor and PA. The codes seen are 0 for a complete read, 1
 * for a file that can't be opened and 2 for a bad line or a failed read.
 */
#include <gtest/gtest.h>

#include <string>

#include "QVData.h"
#include "QVReadUpdatesData.h"
#include "QVUpdatesDataReaderSubModule.h"
#include "support/ReaderTestSupport.h"
#include "support/ScratchDir.h"

using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVReadUpdatesData;
using ktz::ktzquorvel::QVUpdate;
using ktz::ktzquorvel::QVUpdatesDataReaderSubModule;

namespace {


// Directory of the shipped example input files.
const std::string kExamples = ExamplesDir();

class QVReadUpdatesDataTest : public ::testing::Test {
protected:
    // Reads the file at path; the console output goes to output.
    int ReadFile(const std::string& path)
    {
        return ReadCapturingStdout<QVReadUpdatesData>(&sub, path, &data, &output);
    }
    // Writes content as updates.txt in the scratch directory and reads it.
    int Read(const std::string& content) { return ReadFile(dir.Write("updates.txt", content)); }

    // Updates in list order (the last line read first).
    std::vector<const QVUpdate*> Updates() const
    {
        std::vector<const QVUpdate*> all;
        // Follows the Next links from Head until a null pointer.
        for (const QVUpdate* u = data.UpdateData->Head; u != nullptr; u = u->Next) all.push_back(u);
        return all;
    }

    TestRoot root;
    // Built after root, which it takes by address; members are initialized in declaration order.
    QVUpdatesDataReaderSubModule sub{&root};
    QVData data;
    ScratchDir dir;
    std::string output;
};

// As with the start line's newline in the sites reader, this newline is printed only when reading
// ends, and the progress marks go before it.
const std::string kStart = "INFO: QVModuleUpdatesDataReader Start reading updates file.";
const std::string kDone = "INFO: QVModuleUpdatesDataReader Updates file has been read. ";
const std::string kReadError = "ERROR: QVModuleUpdatesDataReader Read error.\n";
// A full line of eleven fields; the eccentricity .0786 has no leading zero.
const std::string kLine1 = "1 59800 334.3271698971151 73.53162522557164 80.2664361119415 "
                           "10.58679512153367 .07863575691875528 2.766619044655007 0.5 0.2 45";
// Tab indent, a double space and trailing blanks surround the fields, and the ID field is "12ab".
const std::string kLine2 = "\t12ab  60000.5 1 2 3 4 0.1 2.5 0 0 0  ";

TEST_F(QVReadUpdatesDataTest, GoodFile)
{
    // The header comment and the blank line between the two updates are skipped.
    EXPECT_EQ(0, Read("# asteroid epoch M W O I E A major minor PA\n" + kLine1 + "\n\n" + kLine2));
    // Two updates print one progress mark.
    EXPECT_EQ(kStart + "*\n" + kDone + "2 updates.\n", output);
    const auto updates = Updates();
    ASSERT_EQ(2u, updates.size());
    const QVUpdate& last = *updates[0];  // "12ab" reads as 12
    EXPECT_EQ(12, last.ID);
    EXPECT_EQ(60000.5, last.Epoch);
    EXPECT_EQ(2.5, last.A);
    const QVUpdate& first = *updates[1];
    EXPECT_EQ(1, first.ID);
    EXPECT_EQ(59800.0, first.Epoch);
    EXPECT_EQ(334.3271698971151, first.M);
    EXPECT_EQ(73.53162522557164, first.W);
    EXPECT_EQ(80.2664361119415, first.O);
    EXPECT_EQ(10.58679512153367, first.I);
    // ".07863575691875528" reads as the same double as it would with a leading zero.
    EXPECT_EQ(0.07863575691875528, first.E);
    EXPECT_EQ(2.766619044655007, first.A);
    EXPECT_EQ(0.5, first.Major);
    EXPECT_EQ(0.2, first.Minor);
    EXPECT_EQ(45.0, first.PA);
}

TEST_F(QVReadUpdatesDataTest, SampleFileReadsCleanly)
{
    EXPECT_EQ(0, ReadFile(kExamples + "/updates.txt"));
    EXPECT_EQ(kStart + "*\n" + kDone + "3 updates.\n", output);
    EXPECT_EQ(3u, Updates().size());
}

TEST_F(QVReadUpdatesDataTest, ProgressMarkEveryHundredUpdates)
{
    std::string content;
    for (int k = 0; k < 150; ++k) {
        content += std::to_string(k + 1) + " 59800 1 2 3 4 0.1 2.5 0 0 0\n";
    }
    EXPECT_EQ(0, Read(content));
    // 150 updates print two marks, and two updates print one, which fits one mark for the first
    // update and one for each further hundred.
    EXPECT_EQ(kStart + "**\n" + kDone + "150 updates.\n", output);
    EXPECT_EQ(150u, Updates().size());
}

TEST_F(QVReadUpdatesDataTest, BadLineStopsTheRead)
{
    const std::string good = "5 59800 1 2 3 4 0.1 2.5 0 0 0\n";
    // The "indented comment" line has eleven fields, so it fails on the ID "#" rather than on the
    // field count.
    struct Case {
        const char* what;
        std::string badLine;
        std::string error;  // text of the first error, without the line number
    } cases[] = {
        {"12 fields", "5 59800 1 2 3 4 0.1 2.5 0 0 0 9", "Can't read update.\n"},
        {"10 fields", "5 59800 1 2 3 4 0.1 2.5 0 0", "Can't read update.\n"},
        {"blanks only", "   ", "Can't read update.\n"},
        {"carriage return only", "\r", "Can't read update.\n"},
        {"not text", std::string("\0\x01\xff\x7f", 4), "Can't read update.\n"},
        {"indented comment", "  # 5 59800 1 2 3 4 0.1 2.5 0 0", "Asteroid ID.\n"},
        {"id", "x5 59800 1 2 3 4 0.1 2.5 0 0 0", "Asteroid ID.\n"},
        {"id out of range", "99999999999 59800 1 2 3 4 0.1 2.5 0 0 0", "Asteroid ID.\n"},
        {"epoch", "5 e 1 2 3 4 0.1 2.5 0 0 0", "Epoch.\n"},
        {"M", "5 59800 - 2 3 4 0.1 2.5 0 0 0", "Mean anomaly.\n"},
        {"W", "5 59800 1 . 3 4 0.1 2.5 0 0 0", "Pericenter.\n"},
        {"O", "5 59800 1 2 x 4 0.1 2.5 0 0 0", "Node longitude.\n"},
        {"I", "5 59800 1 2 3 1e 0.1 2.5 0 0 0", "Inclination.\n"},
        {"E", "5 59800 1 2 3 4 e1 2.5 0 0 0", "Eccentricity.\n"},
        {"A", "5 59800 1 2 3 4 0.1 1e999 0 0 0", "Semimajor axis.\n"},
        {"major", "5 59800 1 2 3 4 0.1 2.5 + 0 0", "Major.\n"},
        {"minor", "5 59800 1 2 3 4 0.1 2.5 0 ++1 0", "Minor.\n"},
        {"PA", "5 59800 1 2 3 4 0.1 2.5 0 0 PA", "PA.\n"},
    };
    for (const Case& c : cases) {
        QVData fresh;
        const std::string path = dir.Write(
            "bad.txt",
            "# two good lines, a blank one\n" + good + "\n" + good + c.badLine + "\n" + good);
        EXPECT_EQ(2, ReadCapturingStdout<QVReadUpdatesData>(&sub, path, &fresh, &output)) << c.what;
        // The mark for the first good update comes before the error, and the count is 2 because
        // the good line after the bad one is never read.
        EXPECT_EQ(kStart + "*ERROR: QVModuleUpdatesDataReader " + c.error + " Line 5\n" +
                      kReadError + "\n" + kDone + "2 updates.\n",
                  output)
            << c.what;
        int kept = 0;
        // Counts the list directly, since Updates() reads the fixture's data and not fresh.
        for (const QVUpdate* u = fresh.UpdateData->Head; u != nullptr; u = u->Next) ++kept;
        EXPECT_EQ(2, kept) << c.what;
    }
}

TEST_F(QVReadUpdatesDataTest, EmptyAndMissingFiles)
{
    // An empty file prints no progress mark and leaves the list empty.
    EXPECT_EQ(0, Read(""));
    EXPECT_EQ(kStart + "\n" + kDone + "0 updates.\n", output);
    EXPECT_EQ(nullptr, data.UpdateData->Head);

    // A missing file returns 1 with no start message.
    EXPECT_EQ(1, ReadFile(dir.File("missing.txt")));
    EXPECT_EQ("ERROR: QVModuleUpdatesDataReader Can't open updates file.\n " +
                  dir.File("missing.txt") + ": No such file or directory\n",
              output);
    // The list object exists even after the failed open.
    ASSERT_NE(nullptr, data.UpdateData);
    EXPECT_EQ(nullptr, data.UpdateData->Head);
}

TEST_F(QVReadUpdatesDataTest, ReadErrorIsNoEndOfFile)
{
    // Returns 2 with no progress mark; the failure is reported rather than taken as the end of the
    // file.
    EXPECT_EQ(2, ReadFile(kUnreadableFile));
    EXPECT_EQ(kStart + kReadError + "\n" + kDone + "0 updates.\n", output);
}

}  // namespace
