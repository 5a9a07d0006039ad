// The site text report: a header block, then one fixed-width table of 236
// columns per requested sort order.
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

const char* const kTxtRule =
    "------------------------------------------------------------------------------------"
    "------------------------------------------------------------------------------------"
    "--------------------------------------------------------------------\n";
const char* const kTxtGroupLine =
    "                    ============== Asteroid ===============       Min     Max      "
    "  Nearest point                      Center  ===========================  Star ====="
    "============================ ==== Sun === ====== Moon =======        \n";
const char* const kTxtColumnLine =
    "   Date      Time   Number       Name       Diam(km)  AMag.  Drop Dist(km)Durat(s)Lo"
    "ngitude     Latitude Azimuth  Prob.  Prob.  Cat.  Number    SMag.        RA          "
    "    Dec       Alt. Azimuth Dist.   Alt. Dist.   Alt.  Phase Uncert.\n";

// Degrees, minutes and seconds of an angle for the header block.
std::string HeaderDms(double degrees)
{
    const QVDmsParts p = SplitDegrees(degrees);
    return FormatText("%do%02d'%04.1f\"", p.degrees, p.minutes, p.seconds);
}

// An angle group of a row (14 or 16 characters with its trailing blank).
std::string RowDms(double degrees, const char* format)
{
    const QVDmsParts p = SplitDegrees(degrees);
    return FormatText(format, p.degrees, p.minutes, p.seconds);
}

}  // namespace

bool QVWritePositionData::PutTxt(ktzlib::KTZOStrFile* file, const std::string& text)
{
    // Escaping depends only on embeddingInHtml, which WriteHtmFile sets while it embeds this
    // report, so every piece of the text report must pass through here rather than straight to
    // file->Write, or the HTML page would take input text as markup.
    return file->Write(embeddingInHtml ? EscapeHtml(text) : text);
}

int QVWritePositionData::WriteTxtFile(QVPos* site, ktzlib::KTZOStrFile* file,
                                      const std::string& identity, QVPointEvent** events,
                                      unsigned count)
{
    // A failed header stops the file before any table is started; the caller gets 1 as from any
    // failed write.
    if (WriteTxtHeader(site, file, identity, count) != 0) {
        return 1;
    }
    return WriteTxtTables(site, file, events, count);
}

int QVWritePositionData::WriteTxtHeader(QVPos* site, ktzlib::KTZOStrFile* file,
                                        const std::string& identity, unsigned count)
{
    const double longitude = site->Longitude;
    const double latitude = site->Latitude;
    // n counts the entries filled; AddSiteLimitLines gets the array and n, and only entries below
    // n are written.
    std::string lines[13];
    int n = 0;
    // The name and e-mail go in unescaped here; only the HTML copy escapes them, through PutTxt.
    lines[n++] = "Observation point: " + site->Name + " EMail: " + site->EMail + "\n";
    lines[n++] = FormatText("Longitude = %7.3f (", longitude) + HeaderDms(longitude) +
                 FormatText(") Latitude = %7.3f (", latitude) + HeaderDms(latitude) + ")\n";
    AddSiteLimitLines(*site, "\n", lines, n);
    lines[n++] = "Program: " + identity + "\n";
    lines[n++] = std::string(kReportCredit) + "\n";
    // The two extra newlines leave blank lines between the header block and the first table
    // caption.
    lines[n++] = FormatText("Events number: %u\n\n\n", count);
    for (int i = 0; i < n; ++i) {
        if (!PutTxt(file, lines[i])) {
            return 1;
        }
    }
    return 0;
}

int QVWritePositionData::WriteTxtTables(QVPos* site, ktzlib::KTZOStrFile* file,
                                        QVPointEvent** events, unsigned count)
{
    // Tables follow the order of kSortKeyBitsInOrder, not the bit order of SortType; a SortType
    // with none of those bits set gives a header block and no table.
    for (int key : kSortKeyBitsInOrder) {
        if ((site->SortType & static_cast<unsigned>(key)) != 0 &&
            WriteTxtTable(file, events, count, key) != 0) {
            return 1;
        }
    }
    return 0;
}

int QVWritePositionData::WriteTxtTable(ktzlib::KTZOStrFile* file, QVPointEvent** events,
                                       unsigned count, int key)
{
    if (!PutTxt(file, SortTypeName(key)) || !PutTxt(file, "\n") ||
        WriteTxtTableHeader(file) != 0) {
        return 1;
    }
    // Each table sorts the whole shared array again in place, so the order left by an earlier
    // table, or by another format of the same site, does not matter; the array keeps the last
    // key's order afterwards.
    PointEventSort sort;
    sort.Sort(events, static_cast<int>(count), key);
    // With count 0 the table is caption, head and foot with no rows.
    for (unsigned i = 0; i < count; ++i) {
        if (WriteTxtEvent(events[i], file) != 0) {
            return 1;
        }
    }
    return WriteTxtTableFooter(file);
}

int QVWritePositionData::WriteTxtTableHeader(ktzlib::KTZOStrFile* file)
{
    const bool ok = PutTxt(file, kTxtRule) && PutTxt(file, kTxtGroupLine) &&
                    PutTxt(file, kTxtColumnLine) && PutTxt(file, kTxtRule);
    return ok ? 0 : 1;
}

int QVWritePositionData::WriteTxtTableFooter(ktzlib::KTZOStrFile* file)
{
    // The closing rule is followed by a blank line that separates this table from the next
    // caption.
    return PutTxt(file, kTxtRule) && PutTxt(file, "\n") ? 0 : 1;
}

int QVWritePositionData::WriteTxtEvent(QVPointEvent* pe, ktzlib::KTZOStrFile* file)
{
    const QVEvent* e = pe->Event;
    // The row is built whole and written in one PutTxt call. %-18s pads a short asteroid name, but
    // a longer one widens the row past the heads. StarMv is in hundredths: 1234 prints as 12.34.
    // RA is turned from radians to hours: π radians is 180 degrees, over 15 gives 12h.
    const std::string row =
        ReportDate(pe->Time) + " " + ReportTime(pe->Time) +
        FormatText(" %6d %-18s %6.1f %6.2f %5.2f %5.0f %5.1f ", e->AsteroidNumber,
                   e->AsteroidName.c_str(), e->Diameter, e->AsteroidMagnitude, e->Drop,
                   pe->Distance, e->MaxDuration) +
        RowDms(pe->Longitude * kDegPerRad, "%4do%02d'%04.1f\" ") +
        RowDms(pe->Latitude * kDegPerRad, "%4do%02d'%04.1f\" ") +
        FormatText("%6.1f %5.1f%% %5.1f%% %5s %-10d %5.2f ", pe->Bearing * kDegPerRad,
                   pe->Probability, pe->CenterProbability, CatalogueName(e->Catalogue).c_str(),
                   e->StarNumber, e->StarMv / 100.0) +
        RowDms(e->StarRA * kDegPerRad / 15.0, "%4dh%02dm%06.3fs ") +
        RowDms(e->StarDec * kDegPerRad, "%4do%02d'%06.3f\" ") +
        FormatText("%5.1f %7.1f %5.1f %6.1f %5.1f %6.1f %5.1f%% %7.0f\n",
                   pe->StarAltitude * kDegPerRad, pe->StarAzimuth * kDegPerRad,
                   e->SunDistance * kDegPerRad, pe->SunAltitude * kDegPerRad,
                   e->MoonDistance * kDegPerRad, pe->MoonAltitude * kDegPerRad, e->MoonPhase,
                   e->Uncertainty);
    // 0, or 1 when the row could not be written.
    return PutTxt(file, row) ? 0 : 1;
}

}  // namespace ktzquorvel
}  // namespace ktz
