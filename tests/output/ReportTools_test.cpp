// The LaTeX report compiles with pdflatex and the HTML report renders in a
// headless browser, also when the site's texts try to inject markup.
#include <gtest/gtest.h>

#include <cstdlib>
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
using report_test::PointEventSpec;
using report_test::ReadFile;

// Texts that would break the document or take it over if written raw.
const std::string kLatexAttack = "\\input{/etc/hostname}\\end{document}$^_&%#~{";
const std::string kHtmlAttack = "<script>document.title='owned'</script><b>x</b>&amp;";

class ReportToolsTest : public report_test::ReportTest {
protected:
    // Writes the reports of one site named name with the fixture's events
    // repeated to count, every sort key, hostile e-mail and asteroid names.
    void WriteReports(const std::string& name, const std::string& email, int count)
    {
        const std::vector<PointEventSpec> fixture = FixtureEvents();
        std::vector<PointEventSpec> events;
        for (int i = 0; i < count; ++i) {
            PointEventSpec e = fixture[i % fixture.size()];
            if (i == 1) {
                e.name = kLatexAttack + kHtmlAttack;
            }
            events.push_back(e);
        }
        QVData data;
        QVPos* site = LoadSite(data, events, name);
        site->EMail = email;
        site->SortType = 511;
        QVWritePositionData writer(&parent);
        testing::internal::CaptureStdout();
        EXPECT_EQ(writer.WritePositions(&data), 0);
        testing::internal::GetCapturedStdout();
    }

    // Runs a shell command in the working directory; its exit status.
    static int Run(const std::string& command)
    {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ReportToolsTest, LatexReportCompilesWithPdflatex)
{
    ASSERT_EQ(Run("command -v pdflatex > /dev/null"), 0) << "pdflatex is not installed";
    WriteReports("site", kLatexAttack, 21);
    ASSERT_TRUE(FileExists("site.ltx"));
    ASSERT_EQ(Run("pdflatex -interaction=nonstopmode -halt-on-error -no-shell-escape site.ltx "
                  "> pdflatex.out 2>&1"),
              0)
        << ReadFile("pdflatex.out");
    EXPECT_TRUE(FileExists("site.pdf"));
    const std::string log = ReadFile("site.log");
    // No error line, and the injected \input was printed, not executed.
    EXPECT_EQ(Occurrences(log, "\n! "), 0) << log;
    EXPECT_EQ(log.find("/etc/hostname"), std::string::npos);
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
