// Site reports: golden text, LaTeX and HTML files, table and page layout,
// the report driver's files and messages, and unsafe site names and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "KTZOStrFile.h"
#include "QVReportFormat.h"
#include "QVWritePositionData.h"
#include "output/ReportFixture.h"

namespace {

using ktz::ktzlib::KTZOStrFile;
using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVPointEvent;
using ktz::ktzquorvel::QVPos;
using ktz::ktzquorvel::QVWritePositionData;
using report_test::FileExists;
using report_test::FixtureEvents;
using report_test::LoadSite;
using report_test::Occurrences;
using report_test::PointEventFields;
using report_test::ReadFile;

// Identity text handed to the single-format writers and to WritePosition.
const std::string kIdentity = "Quorvel 2.2.0 BETA";
// The log of WritePositions is: kStart, then the record count, then any per-site messages, then
// one '*' per site on one line, then kDone only when no site failed.
const std::string kStart = "INFO: QVModuleEventPosWriter Start writing positions file. ";
const std::string kDone = "INFO: QVModuleEventPosWriter Position files has been written.";
// Followed by the file and why.
const std::string kCreateFailed = "ERROR: QVModuleEventPosWriter Can't create position file.\n ";
// Printed after a failing site's create errors and before the star line.
const std::string kWriteFailed = "ERROR: QVModuleEventPosWriter Can't write event.\n";

// ReportTest provides parent, scratch and Listing. WriteAll drives every site of the data and
// captures the log. Render runs one format writer on one site and returns the file's text.
class WritePositionDataTest : public report_test::ReportTest {
protected:
    // WritePositions over data; the log in log.
    int WriteAll(QVData& data)
    {
        QVWritePositionData writer(&parent);
        // The writers print to stdout, so capture starts before the call and ends right after it;
        // the log then holds exactly the writer's lines.
        testing::internal::CaptureStdout();
        const int result = writer.WritePositions(&data);
        log = testing::internal::GetCapturedStdout();
        return result;
    }

    // The events of site as an array in list order.
    static std::vector<QVPointEvent*> Array(QVPos* site)
    {
        std::vector<QVPointEvent*> events;
        for (auto* item = site->FirstPointEventItem(); item != nullptr; item = item->Next) {
            events.push_back(item->PointEvent);
        }
        return events;
    }

    // One format's writer on site into a file of that name; its text.
    template <typename Writer>
    std::string Render(QVPos* site, Writer write)
    {
        // The writers take an array and a count rather than the site's list, so the list is copied
        // first; the vector must outlive the call.
        std::vector<QVPointEvent*> events = Array(site);
        QVWritePositionData writer(&parent);
        {
            KTZOStrFile file("out");
            EXPECT_TRUE(file.Open());
            // writer.*write calls the member function passed in, such as WriteTxtFile or
            // WriteLtxFile; 0 means success.
            EXPECT_EQ((writer.*write)(site, &file, kIdentity, events.data(),
                                      static_cast<unsigned>(events.size())),
                      0);
            EXPECT_TRUE(file.Close());
        }
        return ReadFile("out");
    }

    std::string log;
};

TEST_F(WritePositionDataTest, ReportsMatchTheGoldenFiles)
{
    QVData data;
    LoadSite(data, FixtureEvents(), "Mt_Kopal");
    ASSERT_EQ(WriteAll(data), 0);
    // One site with events gives one star and the closing line.
    EXPECT_EQ(log, kStart + "1 records.\n*\n" + kDone);
    for (const char* extension : {".txt", ".ltx", ".htm"}) {
        EXPECT_EQ(ReadFile(std::string("Mt_Kopal") + extension),
                  ReadFile(std::string(QUORVEL_TEST_DATA) + "/report_golden" + extension))
            << extension;
    }
    // The page is the text report between prologue and epilogue, escaped.
    const std::string txt = ReadFile("Mt_Kopal.txt");
    const std::string htm = ReadFile("Mt_Kopal.htm");
    // The text report keeps the raw e-mail address, while the page escapes &, < and >.
    EXPECT_NE(txt.find("EMail: obs&co<x>@example.org\n"), std::string::npos);
    EXPECT_NE(htm.find("EMail: obs&amp;co&lt;x&gt;@example.org\n"), std::string::npos);
    // The first '<' after the line with <PRE> must start </PRE>, so no raw markup survives inside
    // the page body.
    EXPECT_EQ(htm.find('<', htm.find("<PRE>\n") + 1), htm.find("</PRE>\n"));
}

TEST_F(WritePositionDataTest, TextRowsFillTheirColumns)
{
    QVData data;
    QVPos* site = LoadSite(data, FixtureEvents(), "s");
    // SortType 1 asks for only the table by date/time.
    site->SortType = 1;
    const std::string txt = Render(site, &QVWritePositionData::WriteTxtFile);
    std::vector<std::string> lines;
    // Splits on newlines; a last piece without one would be dropped, and the report ends with a
    // newline.
    for (std::size_t at = 0, end; (end = txt.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(txt.substr(at, end - at));
    }
    // 13 header lines and 2 empty ones, caption, rule, two heads, rule,
    // 4 rows (by time), rule, empty line.
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[15], "Sorted by date/time.");
    for (int i : {16, 19, 24}) {
        // The three rules and both head lines are 236 characters, the full row width.
        EXPECT_EQ(lines[i], std::string(236, '-'));
    }
    EXPECT_EQ(lines[17].size(), 236u);
    EXPECT_EQ(lines[18].size(), 236u);
    // Eros: every value fits its field; 12:34:59.52 shows as 12:34:60.
    const std::string& eros = lines[21];
    ASSERT_EQ(eros.size(), 236u);
    EXPECT_EQ(eros.substr(0, 19), "2024/03/07 12:34:60");
    // These offsets fix the column plan: the number is right-aligned in 6 at 20, the name
    // left-aligned in 18 at 27, the catalogue in 5 at 127, the star number left-aligned in 10 at
    // 133 and the last field right-aligned in 7 at 229.
    EXPECT_EQ(eros.substr(20, 6), "   433");
    EXPECT_EQ(eros.substr(27, 18), "Eros              ");
    EXPECT_EQ(eros.substr(127, 5), "  HIP");
    EXPECT_EQ(eros.substr(133, 10), "71683     ");
    EXPECT_EQ(eros.substr(229, 7), "     12");
    // The long name (6 characters over) shifts the rest of its row; the
    // latitude of -0.5 degrees keeps its sign on the minutes (1 over).
    const std::string& kleopatra = lines[23];
    EXPECT_EQ(kleopatra.size(), 236u + 6 + 1);
    // A long field is not cut: the full name is printed and the next field follows after its usual
    // separator.
    EXPECT_NE(kleopatra.find("Kleopatra-the-long-named  124.0"), std::string::npos);
    EXPECT_NE(kleopatra.find("    0o-30'00.0\" "), std::string::npos);
}

TEST_F(WritePositionDataTest, SortBitsChooseTheTables)
{
    // Each listed bit adds one table in rising bit order; 0 and the unknown bit 512 give none.
    struct Case {
        unsigned sortType;
        std::vector<std::string> captions;
    } cases[] = {
        {0, {}},
        {512, {}},
        {3, {"Sorted by date/time.", "Sorted by asteroid number."}},
        {256 | 64 | 16 | 8, {"Sorted by distance.", "Sorted by duration.",
                             "Sorted by probability in nearest point.", "Sorted by uncertenty."}},
    };
    for (const Case& c : cases) {
        QVData data;
        QVPos* site = LoadSite(data, FixtureEvents(), "s");
        site->SortType = c.sortType;
        const std::string txt = Render(site, &QVWritePositionData::WriteTxtFile);
        const std::string ltx = Render(site, &QVWritePositionData::WriteLtxFile);
        // Each text table has three full-width rules: above the heads, below them and below the
        // rows.
        EXPECT_EQ(Occurrences(txt, std::string(236, '-') + "\n"),
                  3 * static_cast<int>(c.captions.size()));
        std::size_t txtAt = 0;
        std::size_t ltxAt = 0;
        int table = 0;
        for (const std::string& caption : c.captions) {
            // Each caption is searched for from the previous match, so the order of the tables is
            // checked too.
            txtAt = txt.find("\n" + caption + "\n", txtAt);
            EXPECT_NE(txtAt, std::string::npos) << c.sortType << " " << caption;
            ++table;
            // In LaTeX each caption is followed by its table number, counting from 1, and by Page
            // 1.
            ltxAt = ltx.find(caption + "\n} &\n\\multicolumn{2}{l|}{\nTable " +
                                 std::to_string(table) + "\n} &\n\\multicolumn{2}{l|}{\nPage 1\n",
                             ltxAt);
            EXPECT_NE(ltxAt, std::string::npos) << c.sortType << " " << caption;
        }
        EXPECT_EQ(Occurrences(ltx, "\\begin{tabular}"), table);
        // The document is closed even when it holds no tables.
        EXPECT_EQ(ltx.substr(ltx.size() - 15), "\\end{document}\n");
    }
}

TEST_F(WritePositionDataTest, HeaderShowsTheMagnitudeLimitOnlyWhenThereIsOne)
{
    struct Case {
        float limit;
        const char* txtLine;  // null: no line
    } cases[] = {
        {std::numeric_limits<float>::max(), nullptr},
        {std::numeric_limits<float>::quiet_NaN(), "Maximal Mv =   nan\n"},
        {9.0f, "Maximal Mv =  9.00\n"},
    };
    for (const Case& c : cases) {
        QVData data;
        QVPos* site = LoadSite(data, FixtureEvents(), "s");
        site->MaxStarMagnitude = c.limit;
        site->SortType = 0;
        const std::string txt = Render(site, &QVWritePositionData::WriteTxtFile);
        const std::string ltx = Render(site, &QVWritePositionData::WriteLtxFile);
        if (c.txtLine == nullptr) {
            EXPECT_EQ(txt.find("Maximal Mv"), std::string::npos);
            EXPECT_EQ(ltx.find("Maximal Mv"), std::string::npos);
        } else {
            // The limit line sits between the distance and duration lines of the header.
            EXPECT_NE(txt.find(std::string("\nMaximal Distance = 150.0\n") + c.txtLine +
                               "Minimal Duration =   0.5s\n"),
                      std::string::npos)
                << txt;
            // The LaTeX line is the text line without its newline, ended by \newline.
            EXPECT_NE(ltx.find(std::string(c.txtLine, std::string(c.txtLine).size() - 1) +
                               "\\newline\n"),
                      std::string::npos);
        }
        // SortType 0: the text report is the header block alone.
        EXPECT_EQ(txt.substr(txt.size() - 19), "Events number: 4\n\n\n");
    }
}

TEST_F(WritePositionDataTest, LatexTablesHaveTwentyRowsAPage)
{
    const std::vector<PointEventFields> fixture = FixtureEvents();
    struct Case {
        int events;
        int pages;
        int rowsOnLastPage;
    } cases[] = {{20, 1, 20}, {21, 2, 1}, {40, 2, 20}};
    for (const Case& c : cases) {
        std::vector<PointEventFields> events;
        for (int i = 0; i < c.events; ++i) {
            // The fixture events are cycled, and each gets a distinct number from 1000 so each row
            // can be counted.
            PointEventFields e = fixture[i % fixture.size()];
            e.number = 1000 + i;
            e.drop = 1.0;  // every drop ties
            events.push_back(e);
        }
        QVData data;
        QVPos* site = LoadSite(data, events, "s");
        // Bits 1 and 4 give two tables, and each numbers its pages from 1.
        site->SortType = 1 | 4;
        const std::string ltx = Render(site, &QVWritePositionData::WriteLtxFile);
        for (int table = 1; table <= 2; ++table) {
            for (int page = 1; page <= c.pages; ++page) {
                EXPECT_EQ(Occurrences(ltx, "Table " + std::to_string(table) +
                                               "\n} &\n\\multicolumn{2}{l|}{\nPage " +
                                               std::to_string(page) + "\n"),
                          1)
                    << c.events << " table " << table << " page " << page;
            }
        }
        // No page beyond the expected count, and none past 20 rows a page: 21 events need 2 pages.
        EXPECT_EQ(Occurrences(ltx, "\nPage " + std::to_string(c.pages + 1) + "\n"), 0);
        // One sideways block per page per table.
        EXPECT_EQ(Occurrences(ltx, "\\begin{sideways}"), 2 * c.pages);
        // The site's coordinates appear once, plus once on every page of both tables.
        EXPECT_EQ(Occurrences(ltx, "Longitude = $21.012 (21\\ensuremath{^{\\circ}}00'43.9'')$ "
                                   "Latitude = $ 5.250 (5\\ensuremath{^{\\circ}}15'00.0'')$"),
                  1 + 2 * c.pages);
        // Every event once in each table, ties included.
        for (int i = 0; i < c.events; ++i) {
            EXPECT_EQ(Occurrences(ltx, " &\n" + std::to_string(1000 + i) + " "), 2);
        }
        const std::size_t lastPage = ltx.rfind("\\begin{sideways}");
        // Rows are counted by their row ending; only the last sideways block is searched.
        EXPECT_EQ(Occurrences(ltx.substr(lastPage), "\n\\\\\n\n\\hline\n\n"), c.rowsOnLastPage);
    }
}

TEST_F(WritePositionDataTest, DriverWritesTheRequestedFilesOfEachSite)
{
    struct Case {
        unsigned types;
        bool txt, ltx, htm;
    } cases[] = {
        {0, false, false, false}, {8, false, false, false}, {1, true, false, false},
        {2, false, true, false},  {4, false, false, true},  {7, true, true, true},
    };
    for (const Case& c : cases) {
        QVData data;
        QVPos* site = LoadSite(data, FixtureEvents(), "site" + std::to_string(c.types));
        site->OutputFileTypes = c.types;
        EXPECT_EQ(WriteAll(data), 0);
        EXPECT_EQ(log, kStart + "1 records.\n*\n" + kDone);
        const std::string stem = site->Name;
        EXPECT_EQ(FileExists(stem + ".txt"), c.txt) << c.types;
        EXPECT_EQ(FileExists(stem + ".ltx"), c.ltx) << c.types;
        EXPECT_EQ(FileExists(stem + ".htm"), c.htm) << c.types;
    }
    // The page is a fixed wrapper around the escaped text report.
    EXPECT_EQ(ReadFile("site7.htm"),
              "<HTML>\n<HEAD>\n<TITLE>Occultation events</TITLE>\n</HEAD>\n<BODY>\n<PRE>\n" +
                  ktz::ktzquorvel::EscapeHtml(ReadFile("site7.txt")) +
                  "</PRE>\n</BODY>\n</HTML>\n");
}

TEST_F(WritePositionDataTest, SitesWithoutEventsGetAWarningAndNoFiles)
{
    QVData empty;
    EXPECT_EQ(WriteAll(empty), 0);
    // With no sites, the star line is empty but the closing line still appears.
    EXPECT_EQ(log, kStart + "0 records.\n\n" + kDone);

    QVData data;
    LoadSite(data, {}, "quiet");
    EXPECT_EQ(WriteAll(data), 0);
    // A site without events gets a warning and its star, the step still returns 0, and no file is
    // made.
    EXPECT_EQ(log, kStart + "1 records.\nWARNING: position quiet has no events.\n*\n" + kDone);
    EXPECT_EQ(Listing("."), "");
}

// Names that would put a report outside the working directory are refused
// like files that cannot be created; nothing is written anywhere.
TEST_F(WritePositionDataTest, UnsafeSiteNamesAreRefused)
{
    // The NUL name is built with an explicit length, so the \0 and the x after it stay in the
    // name.
    for (const std::string& name :
         {std::string(""), std::string("."), std::string(".."), std::string("../escaped"),
          std::string("sub/x"), scratch + "/abs", std::string("nul\0x", 5)}) {
        QVData data;
        LoadSite(data, FixtureEvents(), name);
        // Refusal gives the same result, 3, as the blocked file in the next test.
        EXPECT_EQ(WriteAll(data), 3) << name;
        const std::string refused = ": not a plain file name\n";
        // Each of the three files is refused on its own, followed by one write-failed line for the
        // site.
        EXPECT_EQ(log, kStart + "1 records.\n" + kCreateFailed + name + ".txt" + refused +
                           kCreateFailed + name + ".ltx" + refused + kCreateFailed + name +
                           ".htm" + refused + kWriteFailed + "*\n")
            << name;
    }
    EXPECT_EQ(Listing("."), "");
    // The parent holds only the work directory, so no report got out through a relative name.
    EXPECT_EQ(Listing(".."), "work ");
    EXPECT_FALSE(FileExists(scratch + "/abs.txt"));
}

// A failed file does not stop the others, and the first failure stays the
// site's (and the step's) result even when later files and sites succeed.
TEST_F(WritePositionDataTest, FirstFailureIsKeptAndTheRestIsWritten)
{
    // A directory named blocked.txt makes creating that report fail with "Is a directory".
    ASSERT_EQ(mkdir("blocked.txt", 0700), 0);
    QVData data;
    LoadSite(data, FixtureEvents(), "fine", false);
    LoadSite(data, FixtureEvents(), "blocked");
    // The array holds "blocked" first, then "fine".
    QVWritePositionData writer(&parent);
    testing::internal::CaptureStdout();
    // WritePosition returns 1 for the site even though its .ltx and .htm files are written.
    EXPECT_EQ(writer.WritePosition(data.GetPosData()->GetPos(0), kIdentity), 1);
    log = testing::internal::GetCapturedStdout();
    const std::string blocked = kCreateFailed + "blocked.txt: Is a directory\n";
    EXPECT_EQ(log, blocked);
    EXPECT_TRUE(FileExists("blocked.ltx"));
    EXPECT_TRUE(FileExists("blocked.htm"));

    // The whole step returns 3 even though the second site succeeds.
    EXPECT_EQ(WriteAll(data), 3);
    // No closing line says the files have been written.
    EXPECT_EQ(log, kStart + "2 records.\n" + blocked + kWriteFailed + "**\n");
    EXPECT_TRUE(FileExists("fine.txt"));
}

TEST_F(WritePositionDataTest, WritersReportAFileThatTakesNoText)
{
    QVData data;
    QVPos* site = LoadSite(data, FixtureEvents(), "s");
    std::vector<QVPointEvent*> events = Array(site);
    QVWritePositionData writer(&parent);
    KTZOStrFile closed("never-opened");
    // Each file writer returns 1 when the file was never opened.
    EXPECT_EQ(writer.WriteTxtFile(site, &closed, kIdentity, events.data(), 4), 1);
    EXPECT_EQ(writer.WriteLtxFile(site, &closed, kIdentity, events.data(), 4), 1);
    EXPECT_EQ(writer.WriteHtmFile(site, &closed, kIdentity, events.data(), 4), 1);
    // WriteLtxTable returns 0 here even though the file is unopened.
    EXPECT_EQ(writer.WriteLtxTable(site, &closed, kIdentity, events.data(), 0, 1, 1), 0);
    // Writing to an unopened KTZOStrFile never creates the file.
    EXPECT_FALSE(FileExists("never-opened"));
}

TEST(ReportEscapes, MarkupCharactersAreWrittenLiterally)
{
    using ktz::ktzquorvel::EscapeHtml;
    using ktz::ktzquorvel::EscapeLatex;
    // Only <, > and & are escaped for HTML; both quote characters pass through.
    EXPECT_EQ(EscapeHtml("a<b>&c\"'"), "a&lt;b&gt;&amp;c\"'");
    // Each LaTeX special character gets a backslash, except backslash, ^ and ~, which become text
    // commands ending in {}.
    EXPECT_EQ(EscapeLatex("\\{}$&#^_%~"),
              "\\textbackslash{}\\{\\}\\$\\&\\#\\textasciicircum{}\\_\\%\\textasciitilde{}");
    // Newline, tab, DEL and NUL each become a single space.
    EXPECT_EQ(EscapeLatex(std::string("a\nb\tc\x7F" "d\0e", 9)), "a b c d e");
    // Characters outside the LaTeX specials pass through unchanged.
    EXPECT_EQ(EscapeLatex("Mt. O'Neil <x> | \"q\""), "Mt. O'Neil <x> | \"q\"");
}

}  // namespace
