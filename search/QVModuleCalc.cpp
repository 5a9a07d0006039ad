/*
 * Gives the search's calculation module its message texts, three owned submodules and read access
 * to the configuration. The constructor makes the series-maker, orbit and series submodules with
 * this module as their owner, and the destructor deletes them in the opposite order. MessageText
 * looks a code up in the local table and passes any other code to the base class. Each
 * configuration getter asks the parent submodule in pParent at the moment of the call, so nothing
 * is cached here.
 */
#include "QVModuleCalc.h"

#include "QVCalcSubModule.h"

namespace ktz {
namespace ktzquorvel {

namespace {

// Message texts of the search, indexed by code.
const char* const kMessages[] = {
    "No error.\n",
    "Process asteroid.\n",
    "Integration.\n",
    "Star processing.\n",
    "ET_UT processing.\n",
    "Start calculation.\n",
    "Start processing asteroid\n",
    "Calculation has been finished.\n",
    "Start building kdtree.\n",
    "Building kdtree has been finished.\n",
    "Building kdtree.\n",
    "Init jpl file.\n",
    "ScanStep must be at least 1, configured:",
    "No asteroid to trace: the orbit table is empty.\n",
    "Event skipped, its time span cannot be scanned: record",
    "Event skipped, one of its values is not a number: record",
};

}  // namespace

// Code 1 stops here with result 0, so the base handler never sees it; for any other code the
// base's result is returned unchanged.
int QVAstOrbSubModule::Warning(int code, const std::string& extra, ktzlib::KTZAbsModule* source)
{
    // The ET-UT fallback of a directly integrating orbit is expected.
    if (code == 1) return 0;
    return KTZSubModule::Warning(code, extra, source);
}

QVModuleCalc::QVModuleCalc(QVCalcSubModule* parent)
    : QVDateWindowModule("QVCalc", parent), pParent(parent)
{
    ChebMakerSubModule = new QVChebMakerSubModule(this);
    AstOrbSubModule = new QVAstOrbSubModule(this);
    ChebSubModule = new QVChebSubModule(this);
}

QVModuleCalc::~QVModuleCalc()
{
    // Deleted in the reverse of their creation order in the constructor.
    delete ChebSubModule;
    delete AstOrbSubModule;
    delete ChebMakerSubModule;
}

std::string QVModuleCalc::MessageText(int code) const
{
    // The bound is the table's element count: 16 entries, for codes 0 to 15. A text appended to
    // kMessages becomes reachable without changing this test. Negative codes and codes from 16 up
    // go to KTZModule::MessageText.
    if (code >= 0 && code < static_cast<int>(sizeof kMessages / sizeof kMessages[0])) {
        return kMessages[code];
    }
    return KTZModule::MessageText(code);
}

// pParent is dereferenced on every call, so the parent submodule must still exist whenever any of
// these getters runs.
const std::string& QVModuleCalc::GetJPLEphemFilePath() const { return pParent->GetJPLEphemFilePath(); }
int QVModuleCalc::GetAsteroidNumber() const { return pParent->GetAsteroidNumber(); }
int QVModuleCalc::GetScanStep() const { return pParent->GetScanStep(); }
int QVModuleCalc::GetIfExtraRadius() const { return pParent->GetIfExtraRadius(); }
double QVModuleCalc::GetExtraRadius() const { return pParent->GetExtraRadius(); }
double QVModuleCalc::GetET_UT() const { return pParent->GetET_UT(); }
double QVModuleCalc::GetUT_UTC() const { return pParent->GetUT_UTC(); }
double QVModuleCalc::GetMinA() const { return pParent->GetMinA(); }
double QVModuleCalc::GetMaxA() const { return pParent->GetMaxA(); }
double QVModuleCalc::GetMinDiameter() const { return pParent->GetMinDiameter(); }
double QVModuleCalc::GetMaxDiameter() const { return pParent->GetMaxDiameter(); }
int QVModuleCalc::GetOutputType() const { return pParent->GetOutputType(); }
const std::string& QVModuleCalc::GetSitesFilePath() const { return pParent->GetSitesFilePath(); }
int QVModuleCalc::GetIfMySQL() const { return pParent->GetIfMySQL(); }
int QVModuleCalc::GetIfPicture() const { return pParent->GetIfPicture(); }
int QVModuleCalc::GetIfPath() const { return pParent->GetIfPath(); }
double QVModuleCalc::GetSunElev() const { return pParent->GetSunElev(); }
int QVModuleCalc::GetStartSQLNumber() const { return pParent->GetStartSQLNumber(); }

}  // namespace ktzquorvel
}  // namespace ktz
