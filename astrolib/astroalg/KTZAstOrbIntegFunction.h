// Heliocentric equations of motion of an asteroid under the Sun, the eight
// planets, Pluto and the Moon, with positions and masses from the JPL
// ephemeris. Frame: ecliptic and mean equinox J2000; AU, AU/day, MJD (ET).
#ifndef KTZASTORBINTEGFUNCTION_H
#define KTZASTORBINTEGFUNCTION_H

#include "KTZAbsIntegFunction.h"
#include "KTZJPLEph.h"
#include "KTZMatrix.h"
#include "KTZVector.h"

namespace ktz {
namespace ktzastroalg {

// Obliquity of the ecliptic at J2000 (23.43929111 degrees), radians.
constexpr double kObliquityJ2000 = 0.40909280420293637;

class KTZAstOrbIntegFunction : public ktzmathlib::KTZAbsIntegFunction {
public:
    // Bodies pulling besides the Sun: ephemeris numbers 1 to 10.
    static constexpr int kBodies = 10;

    // ephemeris: open, not owned. Reads "EMRAT", "GMS", "GM1", "GM2", "GMB",
    // "GM4" .. "GM9"; a missing one throws KTZJPLERR 4.
    explicit KTZAstOrbIntegFunction(ktzastrodata::KTZJPLEph* ephemeris);

    // dy[0] = 0, dy[1..3] = y[4..6], dy[4..6] = the acceleration at (y[1..3], t).
    // Throws KTZJPLERR 5 when t lies outside the ephemeris.
    void Derivatives(const double* y, double* dy, double t) override;

    // Heliocentric acceleration (AU/day^2) at heliocentric ecliptic r (AU)
    // and MJD t: the Sun's pull, then for each body its direct pull and its
    // pull on the Sun.
    ktzmathlib::KTZVector HeliocentricAcceleration(const ktzmathlib::KTZVector& r, double t);

protected:
    ktzastrodata::KTZJPLEph* pEphemeris;
    double GMS;
    // GM of bodies 1 to 10 (Mercury .. Pluto, Moon), AU^3/day^2; index 0 unused.
    double GM[kBodies + 1];
    // Equatorial to ecliptic J2000.
    ktzmathlib::KTZMatrix toEcliptic;
};

}  // namespace ktzastroalg
}  // namespace ktz

#endif
