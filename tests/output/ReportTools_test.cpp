// The LaTeX report compiles with pdflatex and shows every table page on a
// sheet of its own with all its rows, and the HTML report renders in a
// headless browser, also when the site's texts try to inject markup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QVWritePositionData.h"
#include "output/ReportFixture.h"

namespace {

using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVPos;
using ktz::ktzquorvel::QVWritePositionData;
using report_test::FileExists;
using report_test::FixtureEvents;
using report_test::LoadSite;
using report_test::Occurrences;
using report_test::PointEventFields;
using report_test::ReadFile;

// Texts that would break the document or take it over if written raw.
const std::string kLatexAttack = "\\input{/etc/hostname}\\end{document}$^_&%#~{";
const std::string kHtmlAttack = "<script>document.title='owned'</script><b>x</b>&amp;";

// One table page: its numbers in the page head, and the date, asteroid
// number and time of each row.
struct TablePage {
    int table = 0;
    int page = 0;
    std::vector<std::string> rows;   // "date number"
    std::vector<std::string> times;  // "hh:mm:ss"
};

// The first integer after marker in text, or 0.
int NumberAfter(const std::string& text, const std::string& marker)
{
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + marker.size());
}

// The table pages as the LaTeX source holds them.
std::vector<TablePage> SourcePages(const std::string& ltx)
{
    const std::string headEnd = "$\\sigma_{km}$\n\\\\\n\\hline\n\n";
    const std::string rowEnd = "\n\\\\\n\n\\hline\n\n";
    std::vector<TablePage> pages;
    for (std::size_t at = ltx.find("\\begin{sideways}"); at != std::string::npos;
         at = ltx.find("\\begin{sideways}", at + 1)) {
        const std::string chunk = ltx.substr(at, ltx.find("\\end{tabular}", at) - at);
        TablePage page;
        page.table = NumberAfter(chunk, "\nTable ");
        page.page = NumberAfter(chunk, "\nPage ");
        for (std::size_t row = chunk.find(headEnd) + headEnd.size(); row < chunk.size();
             row = chunk.find(rowEnd, row) + rowEnd.size()) {
            // "yyyy/mm/dd hh:mm:ss &\nnumber name &\n..."
            const std::size_t number = chunk.find(" &\n", row) + 3;
            page.rows.push_back(chunk.substr(row, 10) + " " +
                                chunk.substr(number, chunk.find(' ', number) - number));
            page.times.push_back(chunk.substr(row + 11, 8));
        }
        pages.push_back(page);
    }
    return pages;
}

// Every piece of text of the given shape, not touching other digits; the
// shape spells it with '#' for a digit, '*' for one or more digits and ' '
// for one or more blanks (kept as one).
std::vector<std::string> Matches(const std::string& text, const std::string& shape)
{
    auto digit = [&](std::size_t j) {
        return j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]));
    };
    std::vector<std::string> found;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at > 0 && digit(at - 1)) {
            continue;
        }
        std::string match;
        std::size_t j = at;
        bool fits = true;
        for (std::size_t i = 0; i < shape.size() && fits; ++i) {
            const std::size_t from = j;
            if (shape[i] == '#') {
                fits = digit(j++);
            } else if (shape[i] == '*') {
                while (digit(j)) ++j;
                fits = j > from;
            } else if (shape[i] == ' ') {
                while (j < text.size() && text[j] == ' ') ++j;
                fits = j > from;
            } else {
                fits = j < text.size() && text[j++] == shape[i];
            }
            match += shape[i] == ' ' ? std::string(" ") : text.substr(from, j - from);
        }
        if (fits && !digit(j)) {
            found.push_back(match);
            at = j - 1;
        }
    }
    return found;
}

// The sheets of a compiled report as a reader sees them: the text of each
// page (pdftotext keeps the layout, rows on lines, and ends each page with a
// form feed) read as table pages.
std::vector<TablePage> SheetPages(const std::string& text, std::vector<std::string>& sheets)
{
    sheets.clear();
    for (std::size_t at = 0, next; (next = text.find('\f', at)) != std::string::npos;
         at = next + 1) {
        sheets.push_back(text.substr(at, next - at));
    }
    std::vector<TablePage> pages;
    for (const std::string& sheet : sheets) {
        TablePage page;
        const std::vector<std::string> tables = Matches(sheet, "Table *");
        const std::vector<std::string> numbers = Matches(sheet, "Page *");
        // One caption of each kind a sheet, or the sheet is not one table page.
        page.table = tables.size() == 1 ? NumberAfter(tables[0], "Table ")
                                        : -static_cast<int>(tables.size());
        page.page = numbers.size() == 1 ? NumberAfter(numbers[0], "Page ")
                                        : -static_cast<int>(numbers.size());
        page.rows = Matches(sheet, "####/##/## *");
        page.times = Matches(sheet, "##:##:##");
        pages.push_back(page);
    }
    return pages;
}

// The blank columns left and right of what a sheet rendered as a binary grey
// map (pdftoppm -gray) shows; false when it is no such map or shows nothing.
bool SheetMargins(const std::string& pgm, int& left, int& right)
{
    std::istringstream in(pgm);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    if (!(in >> magic >> width >> height >> maxValue) || magic != "P5" || maxValue != 255) {
        return false;
    }
    const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
    if (pgm.size() < start + static_cast<std::size_t>(width) * height) {
        return false;
    }
    left = right = width;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (static_cast<unsigned char>(pgm[start + static_cast<std::size_t>(y) * width + x]) <
                128) {
                left = std::min(left, x);
                right = std::min(right, width - 1 - x);
            }
        }
    }
    return left < width;
}

// The asteroid names of the rows WriteReports writes.
enum class RowNames {
    kFixture,     // the fixture's, the second row's a hostile one
    kShort,       // the fixture's cut to 9 characters: no row more than two lines high
    kHyphenated,  // long hyphenated names after numbers from 100000: rows three lines high
};

class ReportToolsTest : public report_test::ReportTest {
protected:
    // Writes the reports of one site named name with the fixture's events
    // repeated to count and numbered from 1000 (so that every row can be
    // told apart; from 100000 with hyphenated names), the given sort keys,
    // a hostile e-mail and the given asteroid names.
    void WriteReports(const std::string& name, const std::string& email, int count,
                      unsigned sortType = 511, RowNames names = RowNames::kFixture)
    {
        const std::vector<PointEventFields> fixture = FixtureEvents();
        const std::string hyphenated[] = {"Bernheim-Ludwig", "Kolmogorov-Arnold"};
        std::vector<PointEventFields> events;
        for (int i = 0; i < count; ++i) {
            PointEventFields e = fixture[i % fixture.size()];
            e.number = 1000 + i;
            if (names == RowNames::kShort) {
                e.name = e.name.substr(0, 9);
            } else if (names == RowNames::kHyphenated) {
                e.number = 100000 + i;
                e.name = hyphenated[i % 2];
            } else if (i == 1) {
                e.name = kLatexAttack + kHtmlAttack;
            }
            events.push_back(e);
        }
        QVData data;
        QVPos* site = LoadSite(data, events, name);
        site->EMail = email;
        site->SortType = sortType;
        QVWritePositionData writer(&parent);
        testing::internal::CaptureStdout();
        EXPECT_EQ(writer.WritePositions(&data), 0);
        testing::internal::GetCapturedStdout();
    }

    // The sample's position run for its site Calabria (examples/run), over
    // the events of the sample search that concern it (the passage of (319)
    // Leona in front of Betelgeuse, tools/make_position_events.sh) and with
    // the DE405 excerpt for 2023: the program writes Calabria.ltx.
    void WriteCalabriaReport()
    {
        const std::string data = QUORVEL_TEST_DATA;
        WriteText("quorvel.config", "string JPLEphemFilePath " + data +
                                        "/jpl_de405-2023.bin\ndouble ET_UT 69.184\n"
                                        "int ScanStep 1440\n");
        WriteText("position.config",
                  "int CalculationMode 0\nint StartYear 2023\nint StartMonth 12\n"
                  "int StartDay 10\nint EndYear 2023\nint EndMonth 12\nint EndDay 14\n"
                  "string InputEventsFilePath " + data + "/position_leona_events.bin\n"
                  "string SitesFilePath sites.txt\n");
        WriteText("sites.txt", "Calabria     calabria@example.org      7  3  16.52        "
                               "39.93        100  12.0  0.5  -12  0.05  1  0  10\n");
        EXPECT_EQ(Run("'" QUORVEL_EXE "' position.config > run.out 2>&1"), 0)
            << ReadFile("run.out");
    }

    static void WriteText(const std::string& name, const std::string& text)
    {
        std::ofstream(name, std::ios::binary) << text;
    }

    // Runs pdflatex on the given arguments, its messages in pdflatex.out;
    // its exit status.
    static int Pdflatex(const std::string& arguments)
    {
        return Run("pdflatex -interaction=nonstopmode -halt-on-error -no-shell-escape " +
                   arguments + " > pdflatex.out 2>&1");
    }

    // The sheets of stem.pdf rendered as grey pixels, one after the other;
    // empty when they cannot be rendered. Each sheet stays in its own file,
    // named as Sheets lists them.
    static std::string Rendered(const std::string& stem)
    {
        if (Run("pdftoppm -r 50 -gray " + stem + ".pdf " + stem + "-sheet") != 0 ||
            Run("cat " + stem + "-sheet-*.pgm > " + stem + ".pgms") != 0) {
            return "";
        }
        return ReadFile(stem + ".pgms");
    }

    // The files of the sheets Rendered left for stem, in sheet order.
    static std::vector<std::string> Sheets(const std::string& stem)
    {
        const std::string prefix = stem + "-sheet-";
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && name.size() > 4 &&
                name.compare(name.size() - 4, 4, ".pgm") == 0) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs a shell command in the working directory; its exit status.
    static int Run(const std::string& command)
    {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Each table page of the compiled report is a sheet of its own that shows
// its table and page numbers and every row the source gives it; no sheet
// is left blank and no row is lost. The sample's site (one event, two
// tables); one table of two pages, the first a little too wide for the
// sheet (some names take three lines); nine tables of two pages, their
// first pages full of rows two lines high, which fit; a full page of rows
// three lines high, much too wide. A page that fits is set as the turned
// page sets it without the scaling: its sheet renders to the same pixels. A
// page scaled to its sheet keeps a right margin as wide as the left one.
TEST_F(ReportToolsTest, LatexReportShowsEveryTablePageAndRow)
{
    ASSERT_EQ(Run("command -v pdflatex > /dev/null"), 0) << "pdflatex is not installed";
    ASSERT_EQ(Run("command -v pdftotext > /dev/null && command -v pdftoppm > /dev/null"), 0)
        << "pdftotext or pdftoppm is not installed (poppler-utils, tools/setup.sh)";
    struct Case {
        const char* stem;
        int events;
        unsigned sortType;  // 0: the sample's Calabria
        RowNames names;
        int tables;
        int pagesPerTable;
        bool fits;  // every page fits on its sheet unscaled
    } cases[] = {{"Calabria", 1, 0, RowNames::kShort, 2, 1, true},
                 {"one", 21, 1, RowNames::kFixture, 1, 2, false},
                 {"nine", 25, 511, RowNames::kShort, 9, 2, true},
                 {"tall", 20, 1, RowNames::kHyphenated, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        if (c.sortType == 0) {
            WriteCalabriaReport();
        } else {
            WriteReports(c.stem, kLatexAttack, c.events, c.sortType, c.names);
        }
        const std::string stem = c.stem;
        ASSERT_TRUE(FileExists(stem + ".ltx"));
        ASSERT_EQ(Pdflatex(stem + ".ltx"), 0) << ReadFile("pdflatex.out");
        const std::string pixels = Rendered(stem);
        ASSERT_FALSE(pixels.empty());
        const std::vector<std::string> rendered = Sheets(stem);
        ASSERT_EQ(rendered.size(), 1 + static_cast<std::size_t>(c.tables * c.pagesPerTable));
        for (std::size_t k = 1; k < rendered.size(); ++k) {
            int left = 0, right = 0;
            ASSERT_TRUE(SheetMargins(ReadFile(rendered[k]), left, right)) << rendered[k];
            EXPECT_GE(right + 1, left) << rendered[k] << ": left " << left << ", right " << right;
        }
        if (c.fits) {
            // The same report with the turned page the table pages had
            // before the scaling was defined over it.
            ASSERT_EQ(Pdflatex("-jobname=" + stem + "-unscaled '\\AtBeginDocument{"
                               "\\let\\sideways\\turnedpage\\let\\endsideways\\endturnedpage}"
                               "\\input{" + stem + ".ltx}'"),
                      0)
                << ReadFile("pdflatex.out");
            EXPECT_TRUE(pixels == Rendered(stem + "-unscaled"));
        }
        const std::string log = ReadFile(stem + ".log");
        // No error line, and the injected \input was printed, not executed.
        EXPECT_EQ(Occurrences(log, "\n! "), 0) << log;
        EXPECT_EQ(log.find("/etc/hostname"), std::string::npos);
        ASSERT_EQ(Run("pdftotext -layout " + stem + ".pdf " + stem + ".pdf.txt"), 0);

        const std::vector<TablePage> source = SourcePages(ReadFile(stem + ".ltx"));
        ASSERT_EQ(source.size(), static_cast<std::size_t>(c.tables * c.pagesPerTable));
        std::vector<std::string> sheets;
        const std::vector<TablePage> shown = SheetPages(ReadFile(stem + ".pdf.txt"), sheets);
        // The title page, then one sheet per table page.
        EXPECT_EQ(shown.size(), 1 + source.size());
        ASSERT_FALSE(sheets.empty());
        EXPECT_NE(sheets[0].find("Events number: " + std::to_string(c.events)),
                  std::string::npos)
            << sheets[0];
        for (std::size_t k = 0; k < source.size() && k + 1 < shown.size(); ++k) {
            const TablePage& want = source[k];
            const TablePage& got = shown[k + 1];
            SCOPED_TRACE("sheet " + std::to_string(k + 2));
            EXPECT_EQ(want.table, static_cast<int>(k) / c.pagesPerTable + 1);
            EXPECT_EQ(want.page, static_cast<int>(k) % c.pagesPerTable + 1);
            EXPECT_EQ(got.table, want.table);
            EXPECT_EQ(got.page, want.page);
            EXPECT_EQ(got.rows, want.rows);
            EXPECT_EQ(got.times, want.times);
        }
        // Every event once in every table, in pages of 20 rows.
        for (int t = 0; t < c.tables; ++t) {
            std::set<std::string> events;
            for (int p = 0; p < c.pagesPerTable; ++p) {
                const TablePage& page = source[t * c.pagesPerTable + p];
                const int rows = std::min(20, c.events - 20 * p);
                EXPECT_EQ(page.rows.size(), static_cast<std::size_t>(rows));
                events.insert(page.rows.begin(), page.rows.end());
            }
            EXPECT_EQ(events.size(), static_cast<std::size_t>(c.events)) << "table " << t + 1;
        }
    }
}

TEST_F(ReportToolsTest, HtmlReportRendersInHeadlessChromium)
{
    ASSERT_EQ(Run("command -v chromium > /dev/null"), 0) << "chromium is not installed";
    WriteReports("site", kHtmlAttack, 5);
    ASSERT_TRUE(FileExists("site.htm"));
    const std::string flags =
        "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--user-data-dir=" + dir + "/profile ";
    const std::string page = "file://" + dir + "/site.htm";
    ASSERT_EQ(Run(flags + "--window-size=1900,1200 --screenshot=" + dir + "/shot.png " + page +
                  " > chromium.out 2>&1"),
              0)
        << ReadFile("chromium.out");
    EXPECT_GT(ReadFile("shot.png").size(), 1000u);
    // The page as the browser parsed it: one PRE element holding text only,
    // the hostile texts shown as text.
    ASSERT_EQ(Run(flags + "--dump-dom " + page + " > dom.html 2> chromium.out"), 0)
        << ReadFile("chromium.out");
    const std::string dom = ReadFile("dom.html");
    EXPECT_NE(dom.find("<title>Occultation events</title>"), std::string::npos) << dom;
    EXPECT_EQ(Occurrences(dom, "<script"), 0);
    EXPECT_EQ(Occurrences(dom, "<b>"), 0);
    EXPECT_NE(dom.find("EMail: &lt;script&gt;document.title='owned'&lt;/script&gt;"
                       "&lt;b&gt;x&lt;/b&gt;&amp;amp;\n"),
              std::string::npos);
}

}  // namespace
