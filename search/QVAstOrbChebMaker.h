// Chebyshev series maker whose fitted function is an asteroid's geocentric
// equatorial J2000 position (AU) at a UTC time, from a QVAstOrbCalc.
#ifndef QVASTORBCHEBMAKER_H
#define QVASTORBCHEBMAKER_H

#include <string>

#include "KTZAbsChebMaker.h"
#include "KTZModule.h"
#include "KTZSubModule.h"
#include "KTZVector.h"

namespace ktz {
namespace ktzastrodata {
class KTZJPLEph;
}

namespace ktzquorvel {

class QVAstOrbCalc;

// Parent of the maker's orbit object; keeps its ET-UT fallback warning
// (code 1) silent.
class QVChebAstOrbSubModule : public ktzlib::KTZSubModule {
public:
    explicit QVChebAstOrbSubModule(ktzlib::KTZModule* owner) : KTZSubModule(owner) {}
    int Warning(int code, const std::string& extra, ktzlib::KTZAbsModule* source) override;
};

// Module of a maker; no message table of its own.
class QVModuleChebAstOrbCalc : public ktzlib::KTZModule {
public:
    explicit QVModuleChebAstOrbCalc(ktzlib::KTZSubModule* parent);
    ~QVModuleChebAstOrbCalc() override;

    QVModuleChebAstOrbCalc(const QVModuleChebAstOrbCalc&) = delete;
    QVModuleChebAstOrbCalc& operator=(const QVModuleChebAstOrbCalc&) = delete;

    QVChebAstOrbSubModule* SubModule;  // owned
};

class QVAstOrbChebMaker : public ktzmathlib::KTZAbsChebMaker {
public:
    // Arguments as for QVAstOrbCalc.
    QVAstOrbChebMaker(ktzlib::KTZSubModule* parent, ktzastrodata::KTZJPLEph* ephemeris, double t0,
                      double m, double w, double o, double i, double e, double a,
                      double fallbackEtMinusUt, double t1, double t2);
    ~QVAstOrbChebMaker() override;

    QVAstOrbChebMaker(const QVAstOrbChebMaker&) = delete;
    QVAstOrbChebMaker& operator=(const QVAstOrbChebMaker&) = delete;

    // Position at MJD UTC t; the zero vector (after Error 1) on failure.
    ktzmathlib::KTZVector Evaluate(double t) override;

    QVModuleChebAstOrbCalc* Module;  // owned
    QVAstOrbCalc* OrbitCalc;         // owned
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
