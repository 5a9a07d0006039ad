#ifndef QVREPORTFORMAT_H
#define QVREPORTFORMAT_H

#include <string>

namespace ktz {
namespace ktzquorvel {

class QVPos;

// Helpers shared by the site reports.

// Credit line of the report headers.
extern const char* const kReportCredit;

// The sort bits of QVPos::SortType in the order of their tables.
extern const int kSortKeyBitsInOrder[9];

// Whether a site's QVPos::MaxStarMagnitude is a real limit: the largest finite
// float (3.4028235e38) stands for none. A NaN counts as a limit.
bool HasStarMagnitudeLimit(float maxStarMagnitude);

// printf-style formatting into a string ("C" locale number forms); a field
// that needs more characters than its width gets them.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The site's limits of a report header, Maximal Distance to Minimal star
// elevation (Maximal Mv only when HasStarMagnitudeLimit), one line each
// ending in eol, stored from lines[n] on; n is moved past them.
void AddSiteLimitLines(const QVPos& site, const char* eol, std::string* lines, int& n);

// A value in degrees (or hours) split into parts by DmsFromDegrees: the sign
// stands on the first nonzero part.
struct QVDmsParts {
    int degrees;
    int minutes;
    double seconds;
};
QVDmsParts SplitDegrees(double value);

// A UTC MJD as "Y/MM/DD" and "HH:MM:SS", the seconds rounded to whole
// seconds after the split (so 59.6 s shows as 60 and nothing is carried).
std::string ReportDate(double mjd);
std::string ReportTime(double mjd);

// Text made safe inside an HTML page: "&", "<" and ">" as entities.
std::string EscapeHtml(const std::string& text);
// Text made safe inside a LaTeX document: the characters LaTeX gives a
// meaning (\ { } $ & # ^ _ % ~) are written as their literal forms, and
// control characters (which would end a paragraph or be invalid input) as
// blanks.
std::string EscapeLatex(const std::string& text);

// Whether a site name keeps its report files inside the working directory:
// not empty, not "." or "..", and without "/" or a NUL byte.
bool IsLocalReportName(const std::string& name);

}  // namespace ktzquorvel
}  // namespace ktz

#endif
