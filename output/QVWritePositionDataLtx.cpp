// The site LaTeX report: a title page describing the site, then one numbered
// table per requested sort order in pages of 20 rows, each page a sideways
// 21-column tabular, scaled down only when it would run off the sheet. Texts
// that come from input files are escaped so that they print as they are and
// cannot break or take over the document.
#include "KTZMathConst.h"
#include "KTZOStrFile.h"
#include "PointEventSort.h"
#include "QVEvent.h"
#include "QVPointEvent.h"
#include "QVPos.h"
#include "QVReportFormat.h"
#include "QVStar.h"
#include "QVWritePositionData.h"

namespace ktz {
namespace ktzquorvel {

using ktzmathlib::kDegPerRad;

namespace {

const char* const kLtxPreamble[] = {
    "\\documentclass[10pt,a4paper]{article}\n",
    "\\usepackage{rotating}\n",
    "\\usepackage{SIunits}\n\n",
    // A turned table page is as wide on the sheet as its rows are high: a page
    // of tall rows would run off the sheet's edge and lose its last rows. Such
    // a page is scaled down to the room between a right margin as wide as the
    // left one (taken at each page, under the margins set for the tables), so
    // that a printer's unprintable border clips none of it; a page that fits
    // is set as it is. The \relax inside \setlength keeps the glue assignment
    // from reading on into the \ifdim.
    "\\newsavebox{\\tablepage}\n"
    "\\newlength{\\sheetroom}\n"
    "\\let\\turnedpage\\sideways\n"
    "\\let\\endturnedpage\\endsideways\n"
    "\\renewenvironment{sideways}{\\begin{lrbox}{\\tablepage}}{\\end{lrbox}%\n"
    "  \\setlength{\\sheetroom}"
    "{\\dimexpr\\paperwidth-(1in+\\hoffset+\\oddsidemargin+\\parindent)*2\\relax}%\n"
    "  \\ifdim\\dimexpr\\ht\\tablepage+\\dp\\tablepage\\relax>\\sheetroom\n"
    "    \\sbox{\\tablepage}{\\resizebox*{!}{\\sheetroom}{\\usebox{\\tablepage}}}%\n"
    "  \\fi\n"
    "  \\begin{turnedpage}\\usebox{\\tablepage}\\end{turnedpage}}\n\n",
    "\\pagestyle{empty}\n\n",
    "\\begin{document}\n\n",
    "\\title{Occultations table}\n\n",
    "\\author{}\n\n",
    "\\date{}\n\n",
    "\\maketitle\n\n",
};

const char* const kLtxTablePageSetup[] = {
    "\\pagebreak\n\n",
    "\\oddsidemargin=-2cm\n",
    "\\topmargin=-3cm\n",
    "\\textwidth=19cm\n",
    "\\textheight=23.5cm\n\n",
};

const char* const kLtxPageOpen = "{\\small\n\n\\begin{sideways}\n\n";
const char* const kLtxTabular =
    "\\begin{tabular}{|p{1.6cm}|p{2.0cm}|p{0.8cm}|p{0.7cm}|p{0.6cm}|p{0.6cm}|p{0.6cm}|"
    "p{1.7cm}|p{0.4cm}|p{0.7cm}|p{1.4cm}|p{0.7cm}|p{2.2cm}|p{0.6cm}|p{0.4cm}|p{0.6cm}|"
    "p{0.7cm}|p{0.6cm}|p{0.7cm}|p{0.7cm}|p{0.7cm}|}\n";
const char* const kLtxSiteCellOpen = "\\hline\n\\multicolumn{8}{|l|}{\n";
const char* const kLtxHeadRuleEnd = "} \\\\\n\\hline\n\\hline\n\n";
const char* const kLtxColumnHeads[] = {
    "&\n\\multicolumn{3}{|c|}{Asteroid} &\n\\multicolumn{3}{c|}{} &\n"
    "\\multicolumn{2}{c|}{Nearest point} &\n",
    "&\n\\multicolumn{5}{|c|}{Star} &\n\\multicolumn{2}{c|}{Sun} &\n"
    "\\multicolumn{3}{c|}{Moon} &\n\\\\\n",
    "\\hline\nDate Time (UTC) &\nNumber Name &\nDiam (km) &\nMag &\nDrop &\nDist (km) &\n"
    "Durat (sec) &\n",
    "Longitude Latitude &\nAz &\nProb (\\%) &\nCatalog Number &\nMag &\nRA Dec &\nAlt &\n"
    "Az &\n",
    "Dist &\nAlt &\nDist &\nAlt &\nPhase (\\%)&\n$\\sigma_{km}$\n\\\\\n\\hline\n\n",
};
// Each table page ends its sheet: the turned tabular is taller than the text
// height, so a page run on after it is set off the sheet. The \unskip and the
// paragraph end of \newpage drop the two blanks after the tabular, which the
// line breaker would otherwise set on a line (and a sheet) of their own when
// a full page is wider than the line; \clearpage would add a blank sheet after
// each page, as the sheet is already cut at the glue of its \newpage.
const char* const kLtxPageEnd =
    "\\end{tabular}\n\\end{sideways}\n}\n\\unskip\\newpage\n\n";
const char* const kLtxDocumentEnd = "\\end{document}\n";

// Rows of one page.
const unsigned kRowsPerPage = 20;

// The site position line of the title page and of every page head.
std::string SitePositionLine(const QVPos* site)
{
    const double longitude = site->Longitude;
    const double latitude = site->Latitude;
    const QVDmsParts lon = SplitDegrees(longitude);
    const QVDmsParts lat = SplitDegrees(latitude);
    return FormatText("Longitude = $%6.3f (%d\\ensuremath{^{\\circ}}%02d'%04.1f'')$ "
                      "Latitude = $%6.3f (%d\\ensuremath{^{\\circ}}%02d'%04.1f'')$\\newline\n",
                      longitude, lon.degrees, lon.minutes, lon.seconds, latitude,
                      lat.degrees, lat.minutes, lat.seconds);
}

// A nearest-point angle of a row: whole seconds.
std::string PointDms(double degrees)
{
    const QVDmsParts p = SplitDegrees(degrees);
    return FormatText("%d\\ensuremath{^{\\circ}}%02d'%02.0f''", p.degrees, p.minutes,
                      p.seconds);
}

bool WriteAll(ktzlib::KTZOStrFile* file, const char* const* texts, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (!file->Write(texts[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

int QVWritePositionData::WriteLtxFile(QVPos* site, ktzlib::KTZOStrFile* file,
                                      const std::string& identity, QVPointEvent** events,
                                      unsigned count)
{
    if (WriteLtxHeader(site, file, identity, count) != 0 ||
        WriteLtxTables(site, file, identity, events, count) != 0) {
        return 1;
    }
    return WriteLtxEnd(file);
}

int QVWritePositionData::WriteLtxHeader(QVPos* site, ktzlib::KTZOStrFile* file,
                                        const std::string& identity, unsigned count)
{
    if (!WriteAll(file, kLtxPreamble, sizeof kLtxPreamble / sizeof kLtxPreamble[0])) {
        return 1;
    }
    std::string items[13];
    int n = 0;
    items[n++] = "\\noindent Observation point: " + EscapeLatex(site->Name) + "\\newline\n";
    items[n++] = "EMail: " + EscapeLatex(site->EMail) + "\\newline\n";
    items[n++] = SitePositionLine(site);
    AddSiteLimitLines(*site, "\\newline\n", items, n);
    items[n++] = "Program: " + EscapeLatex(identity) + "\\newline\n" + kReportCredit +
                 "\\newline\n";
    items[n++] = FormatText("Events number: %u\\newline\n\n", count);
    for (int i = 0; i < n; ++i) {
        if (!file->Write(items[i])) {
            return 1;
        }
    }
    const std::size_t setupCount = sizeof kLtxTablePageSetup / sizeof kLtxTablePageSetup[0];
    return WriteAll(file, kLtxTablePageSetup, setupCount) ? 0 : 1;
}

int QVWritePositionData::WriteLtxTables(QVPos* site, ktzlib::KTZOStrFile* file,
                                        const std::string& identity, QVPointEvent** events,
                                        unsigned count)
{
    int tableNumber = 0;
    for (int key : kSortKeyBitsInOrder) {
        if ((site->SortType & static_cast<unsigned>(key)) == 0) {
            continue;
        }
        ++tableNumber;
        if (WriteLtxTable(site, file, identity, events, count, key, tableNumber) != 0) {
            return 1;
        }
    }
    return 0;
}

int QVWritePositionData::WriteLtxTable(QVPos* site, ktzlib::KTZOStrFile* file,
                                       const std::string& identity, QVPointEvent** events,
                                       unsigned count, int key, int tableNumber)
{
    if (count == 0) {
        return 0;
    }
    PointEventSort sort;
    sort.Sort(events, static_cast<int>(count), key);
    const unsigned pages = (count + kRowsPerPage - 1) / kRowsPerPage;
    for (unsigned page = 0; page < pages; ++page) {
        if (WriteLtxPage(site, file, identity, events, count, key, tableNumber,
                         static_cast<int>(page)) != 0) {
            return 1;
        }
    }
    return 0;
}

int QVWritePositionData::WriteLtxPage(QVPos* site, ktzlib::KTZOStrFile* file,
                                      const std::string& identity, QVPointEvent** events,
                                      unsigned count, int key, int tableNumber, int pageIndex)
{
    if (WriteLtxPageHeader(site, file, identity, tableNumber, pageIndex + 1, key) != 0) {
        return 1;
    }
    const unsigned first = static_cast<unsigned>(pageIndex) * kRowsPerPage;
    for (unsigned i = first; i < count && i < first + kRowsPerPage; ++i) {
        if (WriteLtxEvent(events[i], file) != 0) {
            return 1;
        }
    }
    return WriteLtxPageEnd(file);
}

int QVWritePositionData::WriteLtxPageHeader(QVPos* site, ktzlib::KTZOStrFile* file,
                                            const std::string& identity, int tableNumber,
                                            int pageNumber, int key)
{
    const std::string items[] = {
        kLtxPageOpen,
        kLtxTabular,
        kLtxSiteCellOpen,
        SitePositionLine(site),
        "} &\n\\multicolumn{5}{l|}{\n" + SortTypeName(key) +
            FormatText("\n} &\n\\multicolumn{2}{l|}{\nTable %d\n} &\n\\multicolumn{2}{l|}{\n"
                       "Page %d\n} &\n\\multicolumn{4}{l|}{",
                       tableNumber, pageNumber) +
            EscapeLatex(identity) + "\n",
        kLtxHeadRuleEnd,
    };
    for (const std::string& item : items) {
        if (!file->Write(item)) {
            return 1;
        }
    }
    const std::size_t headCount = sizeof kLtxColumnHeads / sizeof kLtxColumnHeads[0];
    return WriteAll(file, kLtxColumnHeads, headCount) ? 0 : 1;
}

int QVWritePositionData::WriteLtxEvent(QVPointEvent* pe, ktzlib::KTZOStrFile* file)
{
    const QVEvent* e = pe->Event;
    const QVDmsParts ra = SplitDegrees(e->StarRA * kDegPerRad / 15.0);
    const QVDmsParts dec = SplitDegrees(e->StarDec * kDegPerRad);
    const std::string parts[] = {
        ReportDate(pe->Time) + " " + ReportTime(pe->Time) + " &\n" +
            FormatText("%d ", e->AsteroidNumber) + EscapeLatex(e->AsteroidName) +
            FormatText(" &\n%6.1f &\n %6.2f &\n%5.2f &\n%5.0f &\n%5.1f &\n", e->Diameter,
                       e->AsteroidMagnitude, e->Drop, pe->Distance, e->MaxDuration),
        "$" + PointDms(pe->Longitude * kDegPerRad) + "$ \\linebreak $" +
            PointDms(pe->Latitude * kDegPerRad) + "$ &\n" +
            FormatText(" %3.0f &\n%5.1f %5.1f &\n", pe->Bearing * kDegPerRad, pe->Probability,
                       pe->CenterProbability),
        CatalogueName(e->Catalogue) +
            FormatText(" %d &\n%5.2f &\n$%d^h%02d^m%06.3f^s$ \\linebreak "
                       "$%d\\ensuremath{^{\\circ}}%02d'%06.3f''$ &\n %5.1f &\n",
                       e->StarNumber, e->StarMv / 100.0, ra.degrees, ra.minutes, ra.seconds,
                       dec.degrees, dec.minutes, dec.seconds, pe->StarAltitude * kDegPerRad),
        FormatText("%3.0f &\n%5.1f &\n%6.1f &\n%5.1f &\n%6.1f &\n%5.1f &\n %7.0f\n\\\\\n\n"
                   "\\hline\n\n",
                   pe->StarAzimuth * kDegPerRad, e->SunDistance * kDegPerRad,
                   pe->SunAltitude * kDegPerRad, e->MoonDistance * kDegPerRad,
                   pe->MoonAltitude * kDegPerRad, e->MoonPhase, e->Uncertainty),
    };
    for (const std::string& part : parts) {
        if (!file->Write(part)) {
            return 1;
        }
    }
    return 0;
}

int QVWritePositionData::WriteLtxPageEnd(ktzlib::KTZOStrFile* file)
{
    return file->Write(kLtxPageEnd) ? 0 : 1;
}

int QVWritePositionData::WriteLtxEnd(ktzlib::KTZOStrFile* file)
{
    return file->Write(kLtxDocumentEnd) ? 0 : 1;
}

}  // namespace ktzquorvel
}  // namespace ktz
