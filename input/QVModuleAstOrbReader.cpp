/*
 * Supplies the message texts and configuration getters of the orbit-file reader's module.
 * MessageText picks a text from kTexts by code and passes codes outside the table to KTZModule.
 * The order of the table must therefore match the header's enum and the column order that
 * ReadAsteroid uses to form kFirstColumn plus a column index. FieldWarning silences three column
 * codes under one condition. Every getter forwards to the parent, cast to QVAstOrbReadSubModule,
 * so the constructor must be given one.
 */
#include "QVModuleAstOrbReader.h"

#include "QVAstOrbReadSubModule.h"

namespace ktz {
namespace ktzquorvel {

namespace {
// The index is the message code. Entries 0 to 14 follow the enum and entries 15 to 59 the 45
// columns, so inserting a text shifts every later code.
const char* const kTexts[] = {
    "No error\n",
    "Can't open asteroid orbits file.\n",
    "Error in seek.\n",
    "Read error.\n",
    "Wrong file length\n",
    "Start reading asteroid orbits file.",
    "Asteroid orbits file has been read.",
    "*",
    "Start reading one asteroid.\n",
    "One asteroid has been read.\n",
    "Too many asteroids\n",
    "Not enough data\n",
    "Wrong asteroids number\n",
    "No diameter and brightness\n",
    "\n",
    // The columns of a line, in column order.
    "Asteroid ID",
    "Asteroid Name",
    "Orbit computer",
    "Brigtness",
    "Slope",
    "Color",
    "Diameter",
    "Taxonomic",
    "Code1",
    "Code2",
    "Code3",
    "Code4",
    "Code5",
    "Code6",
    "Orbital Arc",
    "Number of observations",
    "Observation year",
    "Observation month",
    "Observation day",
    "M",
    "W",
    "O",
    "I",
    "E",
    "A",
    "Computation year",
    "Computation month",
    "Computation day",
    "Ephemeris uncertainty",
    "Ephemeris uncertainty rate",
    "CEU year",
    "CEU month",
    "CEU day",
    "Next peak ephemeris uncertainty",
    "PEU year",
    "PEU month",
    "PEU day",
    "Greatest peak ephemeris uncertainty",
    "GEU year",
    "GEU month",
    "GEU day",
    "Greatest peak2 ephemeris uncertainty",
    "GEU2 year",
    "GEU2 month",
    "GEU2 day",
};

// The column warnings that are not worth a log line: asteroid id, colour
// and diameter.
bool IsQuietColumn(unsigned code)
{
    // 15 is the first column (asteroid id), and 20 and 21 are the colour and diameter columns.
    return code == 15 || code == 20 || code == 21;
}
}  // namespace

QVModuleAstOrbReader::QVModuleAstOrbReader(ktzlib::KTZSubModule* parent)
    : KTZModule("QVAstOrbReader", parent)
{
}

std::string QVModuleAstOrbReader::MessageText(int code) const
{
    // A negative code, or code 60 and above, falls through to the base texts.
    if (code >= 0 && code < static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return kTexts[code];
    return KTZModule::MessageText(code);
}

int QVModuleAstOrbReader::FieldWarning(unsigned code, const std::string& extra,
                                       ktzlib::KTZAbsModule* source)
{
    // The three codes are dropped only when there is neither a source nor a parent. With a parent
    // set they are still reported.
    if (IsQuietColumn(code) && source == nullptr && KTZModule::GetParent() == nullptr) return 0;
    return KTZModule::Warning(static_cast<int>(code), extra, source);
}

QVAstOrbReadSubModule* QVModuleAstOrbReader::GetParent() const
{
    // The cast relies on the constructor having been given a QVAstOrbReadSubModule.
    return static_cast<QVAstOrbReadSubModule*>(KTZModule::GetParent());
}

int QVModuleAstOrbReader::GetAsteroidNumber() const { return GetParent()->GetAsteroidNumber(); }
int QVModuleAstOrbReader::GetIfOneAsteroid() const { return GetParent()->GetIfOneAsteroid(); }
double QVModuleAstOrbReader::GetObservationEpoch() const
{
    return GetParent()->GetObservationEpoch();
}
double QVModuleAstOrbReader::GetOrbitM() const { return GetParent()->GetOrbitM(); }
double QVModuleAstOrbReader::GetOrbitW() const { return GetParent()->GetOrbitW(); }
double QVModuleAstOrbReader::GetOrbitO() const { return GetParent()->GetOrbitO(); }
double QVModuleAstOrbReader::GetOrbitI() const { return GetParent()->GetOrbitI(); }
double QVModuleAstOrbReader::GetOrbitE() const { return GetParent()->GetOrbitE(); }
double QVModuleAstOrbReader::GetOrbitA() const { return GetParent()->GetOrbitA(); }
int QVModuleAstOrbReader::GetStartAsteroidNumber() const
{
    return GetParent()->GetStartAsteroidNumber();
}
int QVModuleAstOrbReader::GetEndAsteroidNumber() const
{
    return GetParent()->GetEndAsteroidNumber();
}
int QVModuleAstOrbReader::GetUpdatesExpirePeriod() const
{
    return GetParent()->GetUpdatesExpirePeriod();
}

}  // namespace ktzquorvel
}  // namespace ktz
