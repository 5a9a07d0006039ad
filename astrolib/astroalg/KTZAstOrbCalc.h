// One asteroid's heliocentric state (ecliptic J2000, AU and AU/day, MJD ET)
// advanced to requested times by the Adams integrator.
#ifndef KTZASTORBCALC_H
#define KTZASTORBCALC_H

#include <vector>

#include "KTZAbsIntegFunction.h"
#include "KTZDE.h"
#include "KTZModuleAstOrbCalc.h"
#include "KTZSubModule.h"
#include "KTZVector.h"

namespace ktz {
namespace ktzastroalg {

class KTZAstOrbCalc {
public:
    // Integration methods; the Adams integrator is the only one.
    static constexpr int kAdams = 0;

    // function: six equations, not owned, kept alive by the caller. An
    // unknown method is reported as an error and the Adams integrator used.
    KTZAstOrbCalc(ktzlib::KTZSubModule* parent, int method, ktzmathlib::KTZAbsIntegFunction* function,
                  const ktzmathlib::KTZVector& position, const ktzmathlib::KTZVector& velocity,
                  double t0, double relErr, double absErr);
    virtual ~KTZAstOrbCalc();

    KTZAstOrbCalc(const KTZAstOrbCalc&) = delete;
    KTZAstOrbCalc& operator=(const KTZAstOrbCalc&) = delete;

    // Restarts the integrator and takes the state to tout. Result 0, or 1
    // after the error "Wrong parameters.": for a time, state or distance
    // from the Sun that is not finite, refused before any evaluation with
    // the state unchanged; for input the integrator refuses, steps that
    // left the state not finite, or tolerances raised without bound, with
    // the state and time where the integrator left them (unchanged when it
    // refused at once). Tolerances that prove too small are raised for this
    // call only. Throws KTZJPLERR 5 when the integration leaves the
    // ephemeris.
    int IntegrateTo(double tout);

    ktzmathlib::KTZVector GetPosition() const;
    ktzmathlib::KTZVector GetVelocity() const;
    double GetTime() const { return t; }

private:
    // Time, state and the position's distance from the Sun finite.
    bool StateIsUsable() const;

    KTZModuleAstOrbCalc* pModule;
    int method;
    ktzmathlib::KTZDE* pIntegrator;
    std::vector<double> y;  // y[1..3] position, y[4..6] velocity, y[0] 0
    double t;
    double relErr, absErr;
};

}  // namespace ktzastroalg
}  // namespace ktz

#endif
