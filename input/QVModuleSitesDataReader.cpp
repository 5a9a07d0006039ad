/*
 * Gives the sites reader's module its texts: MessageText returns kTexts[code] for codes inside the
 * table and leaves the rest to KTZModule.
 */
#include "QVModuleSitesDataReader.h"

#include "QVSitesDataReaderSubModule.h"

namespace ktz {
namespace ktzquorvel {

namespace {
// The index is the message code. 8 to 19 are number fields 3 to 14 of a site line, as ParseSite
// reports them. 20 is the repeated-name warning, whose extra text adds the name and line.
const char* const kTexts[] = {
    "No error\n",
    "Can't open sites file.\n",
    "Read error.\n",
    "Can't read site.\n",
    "Start reading sites file.",
    "Sites file has been read.",
    "*",
    "\n",
    "Output file types.\n",
    "Sort type.\n",
    "Longitude.\n",
    "Latitude.\n",
    "Max distance.\n",
    "Max star magnitude.\n",
    "Min duration.\n",
    "Sun elevation.\n",
    "Min drop.\n",
    "Min probability.\n",
    "Min center probability.\n",
    "Min star elevation.\n",
    "Site skipped, its name is taken by an earlier site:",
};
}  // namespace

QVModuleSitesDataReader::QVModuleSitesDataReader(QVSitesDataReaderSubModule* parent)
    : KTZModule("QVModuleSitesDataReader", parent)
{
}

std::string QVModuleSitesDataReader::MessageText(int code) const
{
    if (code >= 0 && code < static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return kTexts[code];
    return KTZModule::MessageText(code);
}

}  // namespace ktzquorvel
}  // namespace ktz
