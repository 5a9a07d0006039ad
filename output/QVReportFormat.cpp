/*
 * Small formatting helpers for the site reports. FormatText is the printf wrapper the others build
 * on. AddSiteLimitLines fills header lines from a site's limits, the date and time helpers split
 * an MJD, and the escape functions make names safe for HTML or LaTeX output.
 */
#include "QVReportFormat.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

#include "KTZAngle.h"
#include "KTZDateTime.h"
#include "QVPos.h"

namespace ktz {
namespace ktzquorvel {

const char* const kReportCredit = "Computed by Quorvel, the asteroid occultation predictor.";

// Each entry is a single bit, 1 to 256, so a table's key can be tested against a sort type with a
// mask.
const int kSortKeyBitsInOrder[9] = {1, 2, 4, 8, 16, 32, 64, 128, 256};

bool HasStarMagnitudeLimit(float maxStarMagnitude)
{
    return maxStarMagnitude != std::numeric_limits<float>::max();
}

std::string FormatText(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the whole text needs, which may exceed the buffer; a negative
    // value marks a formatting failure and gives an empty string.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        return std::string();
    }
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        return std::string(buffer, static_cast<std::size_t>(length));
    }
    // Long texts (an overlong name) take a second pass at their full size.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    // The argument list was consumed by the first pass and must be started again. For a
    // 600-character text the string holds 601 bytes, leaving room for the terminator, and is then
    // resized to 600.
    va_start(args, format);
    std::vsnprintf(&text[0], text.size(), format, args);
    va_end(args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void AddSiteLimitLines(const QVPos& site, const char* eol, std::string* lines, int& n)
{
    // Writes seven lines, or eight with the magnitude limit, so the caller's array needs room for
    // eight entries from lines[n].
    lines[n++] = FormatText("Maximal Distance = %5.1f", site.MaxDistance) + eol;
    if (HasStarMagnitudeLimit(site.MaxStarMagnitude)) {
        lines[n++] =
            FormatText("Maximal Mv = %5.2f", static_cast<double>(site.MaxStarMagnitude)) + eol;
    }
    lines[n++] = FormatText("Minimal Duration = %5.1fs", site.MinDuration) + eol;
    lines[n++] = FormatText("Maximal Sun Elevation = %4.1f", site.MaxSunElevation) + eol;
    lines[n++] = FormatText("Minimal drop: %4.1f", site.MinDrop) + eol;
    lines[n++] = FormatText("Minimal probability: %4.1f", site.MinProbability) + eol;
    lines[n++] = FormatText("Minimal probability in nearest point: %4.1f",
                            site.MinCenterProbability) +
                 eol;
    lines[n++] = FormatText("Minimal star elevation: %4.1f", site.MinStarElevation) + eol;
}

QVDmsParts SplitDegrees(double value)
{
    QVDmsParts parts{0, 0, 0.0};
    ktzmathlib::DmsFromDegrees(value, parts.degrees, parts.minutes, parts.seconds);
    return parts;
}

std::string ReportDate(double mjd)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    ktzmathlib::DateTimeFromMjd(mjd, year, month, day, hour, minute, second);
    return FormatText("%d/%02d/%02d", year, month, day);
}

std::string ReportTime(double mjd)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    ktzmathlib::DateTimeFromMjd(mjd, year, month, day, hour, minute, second);
    return FormatText("%02d:%02d:%02.0f", hour, minute, second);
}

std::string EscapeHtml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string EscapeLatex(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\textbackslash{}"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        case '$': out += "\\$"; break;
        case '&': out += "\\&"; break;
        case '#': out += "\\#"; break;
        case '^': out += "\\textasciicircum{}"; break;
        case '_': out += "\\_"; break;
        case '%': out += "\\%"; break;
        case '~': out += "\\textasciitilde{}"; break;
        default:
            const unsigned char u = static_cast<unsigned char>(c);
            // Bytes from 0x80 up pass unchanged because u is unsigned; only the C0 controls and
            // DEL become blanks, tab and newline included.
            out += (u < 0x20 || u == 0x7F) ? ' ' : c;
            break;
        }
    }
    return out;
}

bool IsLocalReportName(const std::string& name)
{
    // find('\0') can match because a std::string may hold embedded NUL bytes; a name such as "a/b"
    // would place its files in a subdirectory and is refused.
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace ktzquorvel
}  // namespace ktz
