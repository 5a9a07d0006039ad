#include "KTZAstOrbCalc.h"

#include <algorithm>
#include <cmath>

namespace ktz {
namespace ktzastroalg {

using ktzmathlib::KTZDE;
using ktzmathlib::KTZVector;

namespace {

constexpr int kStateEquations = 6;

}  // namespace

KTZAstOrbCalc::KTZAstOrbCalc(ktzlib::KTZSubModule* parent, int integrationMethod,
                             ktzmathlib::KTZAbsIntegFunction* function, const KTZVector& position,
                             const KTZVector& velocity, double t0, double rel, double abs)
    : pModule(new KTZModuleAstOrbCalc(parent)),
      method(integrationMethod),
      pIntegrator(nullptr),
      // At least the six state values, whatever the function declares.
      y(static_cast<size_t>(std::max(function->neqn, kStateEquations)) + 1, 0.0),
      t(t0),
      relErr(rel),
      absErr(abs)
{
    if (method != kAdams)
        pModule->Error(KTZModuleAstOrbCalc::kWrongMethod, "", nullptr);
    pIntegrator = new KTZDE(function);
    y[1] = position.x;
    y[2] = position.y;
    y[3] = position.z;
    y[4] = velocity.x;
    y[5] = velocity.y;
    y[6] = velocity.z;
}

KTZAstOrbCalc::~KTZAstOrbCalc()
{
    delete pIntegrator;
    delete pModule;
}

bool KTZAstOrbCalc::StateIsUsable() const
{
    // A position so far out that its distance overflows (elements of an
    // orbit beyond any ephemeris) has neither a force nor a light time.
    return std::isfinite(t) &&
           std::all_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); }) &&
           std::isfinite(GetPosition().Length());
}

int KTZAstOrbCalc::IntegrateTo(double tout)
{
    int iflag = KTZDE::kStart;
    double rel = relErr, abs = absErr;
    // A state that is not a number (elements of no ellipse) or lies beyond
    // any distance cannot be moved, nor may its time reach the ephemeris,
    // even when tout is its own time.
    bool valid = StateIsUsable();
    while (valid) {
        pIntegrator->Integrate(y.data(), &t, &rel, &abs, &iflag, tout, true);
        // Tolerances raised without bound mean the step can no longer be
        // controlled (a singular force): as invalid as bad input, and so is
        // a state the step left without a value.
        valid = iflag != KTZDE::kInvalid && std::isfinite(rel) && std::isfinite(abs) &&
                StateIsUsable();
        if (valid && (iflag == KTZDE::kReached || iflag == KTZDE::kStart))
            return 0;
    }
    pModule->Error(KTZModuleAstOrbCalc::kWrongParameters, "", nullptr);
    return 1;
}

KTZVector KTZAstOrbCalc::GetPosition() const { return KTZVector(y[1], y[2], y[3]); }

KTZVector KTZAstOrbCalc::GetVelocity() const { return KTZVector(y[4], y[5], y[6]); }

}  // namespace ktzastroalg
}  // namespace ktz
