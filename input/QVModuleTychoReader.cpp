/*
 * Gives the star-catalogue reader's module its message texts and configuration getters.
 * MessageText indexes kTexts by code and falls back to KTZModule beyond the table. Each getter
 * forwards to the parent, cast to QVTychoReadSubModule, so the constructor's parent must be one.
 */
#include "QVModuleTychoReader.h"

#include "QVTychoReadSubModule.h"

namespace ktz {
namespace ktzquorvel {

namespace {
// The index is the message code. 0 to 9 follow the enum, 10 to 18 are the record's fields in
// record order, and 19 is the read error. Reordering entries changes what each code prints.
const char* const kTexts[] = {
    "No error\n",
    "Can't open star catalog file.\n",
    "Wrong file length\n",
    "Start reading star catalog file.",
    "Star catalog file has been read.",
    "*",
    "Too many stars\n",
    "Not enough data\n",
    "Wrong stars number\n",
    "\n",
    "RA",
    "pmRA",
    "Dec",
    "pmDec",
    "Parallax",
    "Mv",
    "Mp",
    "Catalogue",
    "Star number",
    "Read error:",  // the system failed to read the file; the path follows
};
}  // namespace

QVModuleTychoReader::QVModuleTychoReader(QVTychoReadSubModule* parent)
    : KTZModule("QVTychoReader", parent)
{
}

std::string QVModuleTychoReader::MessageText(int code) const
{
    // A negative code, or code 20 and above, gets the base module's text.
    if (code >= 0 && code < static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return kTexts[code];
    return KTZModule::MessageText(code);
}

QVTychoReadSubModule* QVModuleTychoReader::GetParent() const
{
    // The cast is unchecked and relies on the constructor's parent type.
    return static_cast<QVTychoReadSubModule*>(KTZModule::GetParent());
}

// These getters add nothing of their own: each returns the parent's value unchanged and in the
// parent's units.
double QVModuleTychoReader::GetMaxMv() const { return GetParent()->GetMaxMv(); }
int QVModuleTychoReader::GetIfOneStar() const { return GetParent()->GetIfOneStar(); }
int QVModuleTychoReader::GetRA_Hour() const { return GetParent()->GetRA_Hour(); }
int QVModuleTychoReader::GetRA_Min() const { return GetParent()->GetRA_Min(); }
double QVModuleTychoReader::GetRA_Sec() const { return GetParent()->GetRA_Sec(); }
int QVModuleTychoReader::GetDec_Deg() const { return GetParent()->GetDec_Deg(); }
int QVModuleTychoReader::GetDec_Min() const { return GetParent()->GetDec_Min(); }
double QVModuleTychoReader::GetDec_Sec() const { return GetParent()->GetDec_Sec(); }
double QVModuleTychoReader::GetpmRA() const { return GetParent()->GetpmRA(); }
double QVModuleTychoReader::GetpmDec() const { return GetParent()->GetpmDec(); }
int QVModuleTychoReader::GetOneStarCatalog() const { return GetParent()->GetOneStarCatalog(); }
double QVModuleTychoReader::GetOneStarMv() const { return GetParent()->GetOneStarMv(); }
double QVModuleTychoReader::GetOneStarParallax() const { return GetParent()->GetOneStarParallax(); }

}  // namespace ktzquorvel
}  // namespace ktz
