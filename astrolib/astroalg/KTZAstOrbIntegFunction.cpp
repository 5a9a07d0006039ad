/*
 * Supplies the six first-order equations of an asteroid's heliocentric motion. The constructor
 * reads the GM values once from the ephemeris, and each Derivatives call asks the ephemeris for
 * the bodies' positions at t, turns them into the ecliptic frame and sums the pulls.
 */
#include "KTZAstOrbIntegFunction.h"

namespace ktz {
namespace ktzastroalg {

using ktzmathlib::KTZVector;

namespace {

constexpr int kStateEquations = 6;

// -GM d/|d|^3.
KTZVector Pull(double gm, const KTZVector& d)
{
    const double len = d.Length();
    // A zero distance divides by zero, so d must not vanish.
    return -gm * d / (len * len * len);
}

}  // namespace

KTZAstOrbIntegFunction::KTZAstOrbIntegFunction(ktzastrodata::KTZJPLEph* ephemeris)
    : KTZAbsIntegFunction(kStateEquations),
      pEphemeris(ephemeris),
      GMS(0.0),
      GM(),
      toEcliptic(ktzmathlib::RotationX(kObliquityJ2000))
{
    const double emrat = ephemeris->GetConstant("EMRAT");
    GMS = ephemeris->GetConstant("GMS");
    GM[1] = ephemeris->GetConstant("GM1");
    GM[2] = ephemeris->GetConstant("GM2");
    const double gmb = ephemeris->GetConstant("GMB");
    const char* const outer[] = {"GM4", "GM5", "GM6", "GM7", "GM8", "GM9"};
    for (int i = 0; i < 6; ++i)
        GM[4 + i] = ephemeris->GetConstant(outer[i]);
    // The Earth-Moon barycentre GM is split by EMRAT (Earth/Moon mass ratio). For example, EMRAT
    // 81 gives the Earth 81/82 of GMB and the Moon 1/82.
    GM[3] = emrat * gmb / (1.0 + emrat);
    GM[10] = gmb / (1.0 + emrat);
}

void KTZAstOrbIntegFunction::Derivatives(const double* y, double* dy, double t)
{
    dy[0] = 0.0;
    dy[1] = y[4];
    dy[2] = y[5];
    dy[3] = y[6];
    const KTZVector a = HeliocentricAcceleration(KTZVector(y[1], y[2], y[3]), t);
    dy[4] = a.x;
    dy[5] = a.y;
    dy[6] = a.z;
}

KTZVector KTZAstOrbIntegFunction::HeliocentricAcceleration(const KTZVector& r, double t)
{
    double fromSun[kBodies][3];
    pEphemeris->GetBodiesFromSun(t, fromSun);
    KTZVector a = Pull(GMS, r);
    for (int i = 1; i <= kBodies; ++i) {
        // Row i-1 holds body i.
        const double* p = fromSun[i - 1];
        const KTZVector R = toEcliptic * KTZVector(p[0], p[1], p[2]);
        // Pull(GM, R) is the body's pull on the Sun taken with opposite sign: the heliocentric
        // frame moves with the Sun, so its acceleration toward the body is subtracted.
        a = a + Pull(GM[i], r - R) + Pull(GM[i], R);
    }
    return a;
}

}  // namespace ktzastroalg
}  // namespace ktz
