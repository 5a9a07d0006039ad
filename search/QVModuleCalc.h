// Message module of the search engine and its three submodules, the parents
// of the series makers, the series and the directly integrating orbit objects
// of the search. Every configuration value reaches the search through the
// accessors here.
#ifndef QVMODULECALC_H
#define QVMODULECALC_H

#include <string>

#include "KTZSubModule.h"
#include "QVDateWindowModule.h"

namespace ktz {
namespace ktzquorvel {

class QVCalcSubModule;

// Parent of every QVAstOrbChebMaker of the search.
class QVChebMakerSubModule : public ktzlib::KTZSubModule {
public:
    explicit QVChebMakerSubModule(ktzlib::KTZModule* owner) : KTZSubModule(owner) {}
};

// Parent of every KTZCheb of the search.
class QVChebSubModule : public ktzlib::KTZSubModule {
public:
    explicit QVChebSubModule(ktzlib::KTZModule* owner) : KTZSubModule(owner) {}
};

// Parent of every directly integrating QVAstOrbCalc of the search; keeps the
// orbit's ET-UT fallback warning (code 1) silent.
class QVAstOrbSubModule : public ktzlib::KTZSubModule {
public:
    explicit QVAstOrbSubModule(ktzlib::KTZModule* owner) : KTZSubModule(owner) {}
    int Warning(int code, const std::string& extra, ktzlib::KTZAbsModule* source) override;
};

class QVModuleCalc : public QVDateWindowModule {
public:
    // Codes of the message table.
    enum {
        kProcessAsteroid = 1,
        kStartCalculation = 5,
        kStartAsteroid = 6,
        kCalculationFinished = 7,
        kStartKdtree = 8,
        kKdtreeFinished = 9,
        kKdtreeFailed = 10,
        kInitJpl = 11,
        kBadScanStep = 12,
        kNoTraceAsteroid = 13,
        kDamagedEventTimes = 14,
        kDamagedEventValue = 15
    };

    explicit QVModuleCalc(QVCalcSubModule* parent);
    ~QVModuleCalc() override;

    QVModuleCalc(const QVModuleCalc&) = delete;
    QVModuleCalc& operator=(const QVModuleCalc&) = delete;

    std::string MessageText(int code) const override;

    QVCalcSubModule* GetParent() const { return pParent; }

    // Configuration, unchanged from the search's submodule; the date window
    // comes from the base.
    const std::string& GetJPLEphemFilePath() const;
    int GetAsteroidNumber() const;
    int GetScanStep() const;
    int GetIfExtraRadius() const;
    double GetExtraRadius() const;
    double GetET_UT() const;
    double GetUT_UTC() const;
    double GetMinA() const;
    double GetMaxA() const;
    double GetMinDiameter() const;
    double GetMaxDiameter() const;
    int GetOutputType() const;
    const std::string& GetSitesFilePath() const;
    int GetIfMySQL() const;
    int GetIfPicture() const;
    int GetIfPath() const;
    double GetSunElev() const;
    int GetStartSQLNumber() const;

    QVChebMakerSubModule* ChebMakerSubModule;  // owned
    QVChebSubModule* ChebSubModule;            // owned
    QVAstOrbSubModule* AstOrbSubModule;        // owned

private:
    QVCalcSubModule* const pParent;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
