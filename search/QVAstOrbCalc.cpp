#include "QVAstOrbCalc.h"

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

namespace {

const std::string kNoExtra;

// Speed of light, AU per day.
constexpr double kLightAuPerDay = 173.14;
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
      EclipticToEquator(EclipticToEquatorialMatrix(t2))
{
    const KTZMatrix gauss = PrecessionMatrixEcliptic(t1, 0.0) * GaussVectors(o, i, w);
    try {
        const double gms = ephemeris->GetConstant("GMS");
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
    const KTZVector r = Precession * Orbit->GetPosition();
    const KTZVector v = Precession * Orbit->GetVelocity();
    KTZVector g = r + GeocentricSunEcliptic(CurrentTime());
    // Light time: the asteroid as it was when the light left it.
    g = g - v * (g.Length() / kLightAuPerDay);
    out = EclipticToEquator * g;
    return 0;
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
