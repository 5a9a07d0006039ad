/*
 * Gives the orbit-updates reader's module its texts: MessageText returns kTexts[code] for codes in
 * the table and KTZModule's text otherwise.
 */
#include "QVModuleUpdatesDataReader.h"

#include "QVUpdatesDataReaderSubModule.h"

namespace ktz {
namespace ktzquorvel {

namespace {
// The index is the message code. 8 to 18 are the eleven fields of an update line in file order, so
// the order here must follow the file.
const char* const kTexts[] = {
    "No error\n",
    "Can't open updates file.\n",
    "Read error.\n",
    "Can't read update.\n",
    "Start reading updates file.",
    "Updates file has been read.",
    "*",
    "\n",
    "Asteroid ID.\n",
    "Epoch.\n",
    "Mean anomaly.\n",
    "Pericenter.\n",
    "Node longitude.\n",
    "Inclination.\n",
    "Eccentricity.\n",
    "Semimajor axis.\n",
    "Major.\n",
    "Minor.\n",
    "PA.\n",
};
}  // namespace

QVModuleUpdatesDataReader::QVModuleUpdatesDataReader(QVUpdatesDataReaderSubModule* parent)
    : KTZModule("QVModuleUpdatesDataReader", parent)
{
}

std::string QVModuleUpdatesDataReader::MessageText(int code) const
{
    if (code >= 0 && code < static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return kTexts[code];
    return KTZModule::MessageText(code);
}

}  // namespace ktzquorvel
}  // namespace ktz
