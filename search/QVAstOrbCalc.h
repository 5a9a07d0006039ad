// One asteroid's astrometric geocentric position at a UTC time from its
// osculating elements, by numerical integration of the heliocentric orbit
// under the planets' attraction.
#ifndef QVASTORBCALC_H
#define QVASTORBCALC_H

#include <string>

#include "KTZMatrix.h"
#include "KTZModule.h"
#include "KTZSubModule.h"
#include "KTZVector.h"

namespace ktz {
namespace ktzastrodata {
class KTZJPLEph;
}
namespace ktzastroalg {
class KTZAstOrbCalc;
class KTZAstOrbIntegFunction;
}  // namespace ktzastroalg

namespace ktzquorvel {

// Parent of the orbit integrator's own module.
class QVKTZAstOrbSubModule : public ktzlib::KTZSubModule {
public:
    explicit QVKTZAstOrbSubModule(ktzlib::KTZModule* owner) : KTZSubModule(owner) {}
};

class QVModuleAstOrbCalc : public ktzlib::KTZModule {
public:
    enum { kEtUt = 1, kIntegration = 2 };

    explicit QVModuleAstOrbCalc(ktzlib::KTZSubModule* parent);
    ~QVModuleAstOrbCalc() override;

    QVModuleAstOrbCalc(const QVModuleAstOrbCalc&) = delete;
    QVModuleAstOrbCalc& operator=(const QVModuleAstOrbCalc&) = delete;

    std::string MessageText(int code) const override;

    QVKTZAstOrbSubModule* SubModule;  // owned
};

class QVAstOrbCalc {
public:
    // Elements at epoch t0 (MJD ET): M, W, O, I in radians, E, A in AU;
    // fallbackEtMinusUt in seconds; t1 the elements' equinox and t2 the
    // output equinox in Julian centuries from J2000. Throws KTZJPLERR when
    // the ephemeris lacks "GMS" or "AU".
    QVAstOrbCalc(ktzlib::KTZSubModule* parent, ktzastrodata::KTZJPLEph* ephemeris, double t0,
                 double m, double w, double o, double i, double e, double a,
                 double fallbackEtMinusUt, double t1, double t2);
    virtual ~QVAstOrbCalc();

    QVAstOrbCalc(const QVAstOrbCalc&) = delete;
    QVAstOrbCalc& operator=(const QVAstOrbCalc&) = delete;

    // Astrometric geocentric equatorial position (AU) at MJD UTC t: the
    // asteroid one light time before t, the Earth at t. 0, or 2 when the
    // integration fails (out unchanged).
    int ProcessAsteroid(ktzmathlib::KTZVector& out, double t);
    // Astrometric geocentric ecliptic position (AU) at MJD ET tEt of an
    // asteroid whose heliocentric ecliptic state at tEt is r (AU), v (AU/day)
    // and a (AU/day^2): its heliocentric place r - v tau + a tau^2 / 2 plus
    // the barycentric Sun, both at tEt - tau, minus the barycentric Earth at
    // tEt; the light time tauDays (days) is solved from |position| = c tau.
    ktzmathlib::KTZVector LightTimePosition(const ktzmathlib::KTZVector& r,
                                            const ktzmathlib::KTZVector& v,
                                            const ktzmathlib::KTZVector& a, double tEt,
                                            double& tauDays) const;
    // Time of the integrated state, MJD ET.
    double CurrentTime() const;
    // Heliocentric ecliptic J2000 state as integrated (AU, AU/day).
    ktzmathlib::KTZVector GetPosition() const;
    ktzmathlib::KTZVector GetVelocity() const;
    // Geocentric Sun in ecliptic J2000 coordinates (AU) at MJD ET tEt.
    ktzmathlib::KTZVector GeocentricSunEcliptic(double tEt) const;

    QVModuleAstOrbCalc* Module;                   // owned
    ktzastroalg::KTZAstOrbCalc* Orbit;            // owned
    ktzastroalg::KTZAstOrbIntegFunction* Forces;  // owned
    ktzastrodata::KTZJPLEph* Ephemeris;           // not owned
    double FallbackEtMinusUt;                     // seconds
    double OutputEpoch;                           // Julian centuries from J2000
    ktzmathlib::KTZMatrix Precession;             // J2000 to the output ecliptic
    // Ecliptic J2000 to the output equator.
    ktzmathlib::KTZMatrix EclipticToEquator;
    double LightAuPerDay;  // speed of light in the ephemeris' AU per day
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
