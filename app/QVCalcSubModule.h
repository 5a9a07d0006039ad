#ifndef QVCALCSUBMODULE_H
#define QVCALCSUBMODULE_H

#include <string>

#include "QVApplSubModule.h"

namespace ktz {
namespace ktzquorvel {

// Parent of the search's module and, through it, of every module of the
// search; serves the search settings and drops warning code 4 (ET_UT
// processing) from any module below it.
class QVCalcSubModule : public QVDateWindowSubModule {
public:
    explicit QVCalcSubModule(QVModuleAppl* owner) : QVDateWindowSubModule(owner) {}

    // Drops code 4 (returns 0); forwards the others.
    int Warning(int code, const std::string& extra, ktzlib::KTZAbsModule* source) override;

    const std::string& GetJPLEphemFilePath() const { return GetModuleAppl()->JPLEphemFilePath; }
    int GetAsteroidNumber() const { return GetModuleAppl()->AsteroidNumber; }
    int GetScanStep() const { return GetModuleAppl()->ScanStep; }
    int GetIfExtraRadius() const { return GetModuleAppl()->IfExtraRadius; }
    double GetExtraRadius() const { return GetModuleAppl()->ExtraRadius; }
    double GetET_UT() const { return GetModuleAppl()->ET_UT; }
    double GetUT_UTC() const { return GetModuleAppl()->UT_UTC; }
    double GetMinA() const { return GetModuleAppl()->MinA; }
    double GetMaxA() const { return GetModuleAppl()->MaxA; }
    double GetMinDiameter() const { return GetModuleAppl()->MinDiameter; }
    double GetMaxDiameter() const { return GetModuleAppl()->MaxDiameter; }
    int GetOutputType() const { return GetModuleAppl()->OutputType; }
    const std::string& GetSitesFilePath() const { return GetModuleAppl()->SitesFilePath; }
    int GetIfMySQL() const { return GetModuleAppl()->IfMySQL; }
    int GetIfPicture() const { return GetModuleAppl()->IfPicture; }
    int GetIfPath() const { return GetModuleAppl()->IfPath; }
    double GetSunElev() const { return GetModuleAppl()->SunElev; }
    int GetStartSQLNumber() const { return GetModuleAppl()->StartSQLNumber; }
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
