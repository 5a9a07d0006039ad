#include "QVAstOrbCalc.h"

#include <cmath>

#include "KTZAstOrbCalc.h"
#include "KTZAstOrbIntegFunction.h"
#include "KTZEarthOrientation.h"
#include "KTZJPLEph.h"
#include "KTZTwoBody.h"
#include "QVCalc.h"

namespace ktz {
namespace ktzquorvel {

using namespace ktzmathlib;
using namespace ktzastroalg;
using ktzastrodata::KTZJPLEph;

namespace {

const std::string kNoExtra;

// Speed of light, km/s (exact by the definition of the metre).
constexpr double kSpeedOfLightKmPerS = 299792.458;
// The light-time iteration stops when tau changes by less than this (days);
// the position is then taken at the last tau, whose residual in
// |position| = c tau is smaller still by the asteroid's radial speed over c.
constexpr double kLightTimeToleranceDays = 1e-9;
// Each iteration shrinks the change of tau by the radial speed over c (below
// 1e-3 for any body of the solar system), so four settle it; the bound stops
// a state that is not a number, which never settles.
constexpr int kMaxLightTimeIterations = 10;
constexpr double kMjdJ2000 = QVCalc::kMjdJ2000;
constexpr double kDaysPerCentury = QVCalc::kDaysPerCentury;
constexpr double kSecondsPerDay = QVCalc::kSecondsPerDay;
// Integration method and tolerances of every orbit of the search.
constexpr int kAdamsMethod = 0;
constexpr double kRelativeTolerance = 1e-10;
constexpr double kAbsoluteTolerance = 0.0;

const char* const kMessages[] = {"No error.\n", "ET_UT processing.\n", "Integration.\n"};

// The ephemeris' equator to the ecliptic of the orbit, as the force model
// turns it.
const KTZMatrix& EquatorToEcliptic()
{
    static const KTZMatrix rotation = RotationX(kObliquityJ2000);
    return rotation;
}

}  // namespace

QVModuleAstOrbCalc::QVModuleAstOrbCalc(ktzlib::KTZSubModule* parent)
    : KTZModule("QVAstOrbCalc", parent), SubModule(new QVKTZAstOrbSubModule(this))
{
}

QVModuleAstOrbCalc::~QVModuleAstOrbCalc() { delete SubModule; }

std::string QVModuleAstOrbCalc::MessageText(int code) const
{
    if (code >= 0 && code < static_cast<int>(sizeof kMessages / sizeof kMessages[0])) {
        return kMessages[code];
    }
    return KTZModule::MessageText(code);
}

QVAstOrbCalc::QVAstOrbCalc(ktzlib::KTZSubModule* parent, ktzastrodata::KTZJPLEph* ephemeris,
                           double t0, double m, double w, double o, double i, double e, double a,
                           double fallbackEtMinusUt, double t1, double t2)
    : Module(new QVModuleAstOrbCalc(parent)),
      Orbit(nullptr),
      Forces(nullptr),
      Ephemeris(ephemeris),
      FallbackEtMinusUt(fallbackEtMinusUt),
      OutputEpoch(t2),
      Precession(PrecessionMatrixEcliptic(0.0, t2)),
      EclipticToEquator(EclipticToEquatorialMatrix(t2)),
      LightAuPerDay(0.0)
{
    const KTZMatrix gauss = PrecessionMatrixEcliptic(t1, 0.0) * GaussVectors(o, i, w);
    try {
        const double gms = ephemeris->GetConstant("GMS");
        LightAuPerDay = kSpeedOfLightKmPerS * kSecondsPerDay / ephemeris->GetAU();
        KTZVector r(0.0, 0.0, 0.0), v(0.0, 0.0, 0.0);
        EllipticOrbit(r, v, gms, m, a, e);
        Forces = new KTZAstOrbIntegFunction(ephemeris);
        Orbit = new KTZAstOrbCalc(Module->SubModule, kAdamsMethod, Forces, gauss * r, gauss * v,
                                  t0, kRelativeTolerance, kAbsoluteTolerance);
    } catch (...) {
        // A missing header constant: release what was built, then pass the
        // failure on.
        delete Forces;
        delete Module;
        throw;
    }
}

QVAstOrbCalc::~QVAstOrbCalc()
{
    delete Orbit;
    delete Forces;
    delete Module;
}

int QVAstOrbCalc::ProcessAsteroid(KTZVector& out, double t)
{
    double dT = 0.0;
    bool valid = false;
    EtMinusUt((t - kMjdJ2000) / kDaysPerCentury, dT, valid);
    if (!valid) {
        Module->Warning(QVModuleAstOrbCalc::kEtUt, kNoExtra, nullptr);
        dT = FallbackEtMinusUt;
    }
    if (Orbit->IntegrateTo(t + dT / kSecondsPerDay) != 0) {
        Module->Error(QVModuleAstOrbCalc::kIntegration, kNoExtra, nullptr);
        return 2;
    }
    // The integration stays at t; the light time goes back from there along
    // the orbit to second order, with the force model's acceleration (the
    // third-order term it leaves stays below a metre over an hour).
    const double tEt = CurrentTime();
    const KTZVector r = Precession * Orbit->GetPosition();
    const KTZVector v = Precession * Orbit->GetVelocity();
    const KTZVector a = Precession * Forces->HeliocentricAcceleration(Orbit->GetPosition(), tEt);
    double tauDays = 0.0;
    out = EclipticToEquator * LightTimePosition(r, v, a, tEt, tauDays);
    return 0;
}

KTZVector QVAstOrbCalc::LightTimePosition(const KTZVector& r, const KTZVector& v,
                                          const KTZVector& a, double tEt, double& tauDays) const
{
    const KTZVector earth = Ephemeris->GetEarthBarycentric(tEt);
    // The asteroid when the light left it, seen from where the Earth is now.
    auto position = [&](double tau) {
        const KTZVector sun =
            Ephemeris->GetPosition(KTZJPLEph::kSun, KTZJPLEph::kBarycentre, tEt - tau);
        return r - v * tau + a * (tau * tau / 2) + EquatorToEcliptic() * (sun - earth);
    };
    tauDays = 0.0;
    KTZVector g = position(tauDays);
    for (int i = 0; i < kMaxLightTimeIterations; ++i) {
        const double next = g.Length() / LightAuPerDay;
        const double change = std::fabs(next - tauDays);
        tauDays = next;
        g = position(tauDays);
        if (change < kLightTimeToleranceDays) break;
    }
    return g;
}

double QVAstOrbCalc::CurrentTime() const { return Orbit->GetTime(); }

KTZVector QVAstOrbCalc::GetPosition() const { return Orbit->GetPosition(); }

KTZVector QVAstOrbCalc::GetVelocity() const { return Orbit->GetVelocity(); }

KTZVector QVAstOrbCalc::GeocentricSunEcliptic(double tEt) const
{
    return EquatorToEcliptic() * Ephemeris->GetSunGeocentric(tEt);
}

}  // namespace ktzquorvel
}  // namespace ktz
