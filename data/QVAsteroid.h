#ifndef QVASTEROID_H
#define QVASTEROID_H

#include <cstdint>
#include <string>

namespace ktz {
namespace ktzquorvel {

// One asteroid's osculating elements (J2000 ecliptic), size, brightness and
// position uncertainty, as set by the orbit reader.
class QVAsteroid {
public:
    // Copies the values (angles in radians, epoch MJD, A in AU, Diameter km).
    QVAsteroid(std::int32_t id, const std::string& name, double observationEpoch, double m,
               double w, double o, double i, double e, double a, double diameter,
               double brightness, double slope, double ephemerisUncertainty);
    virtual ~QVAsteroid();

    // Writes every member on one line to standard output in the stream's
    // current number format and flushes. For tracing only.
    virtual void Print();

    std::int32_t ID;
    std::string Name;
    double ObservationEpoch;     // MJD
    double M;                    // mean anomaly, radians
    double W;                    // argument of perihelion, radians
    double O;                    // ascending node, radians
    double I;                    // inclination, radians
    double E;                    // eccentricity
    double A;                    // semimajor axis, AU
    double Diameter;             // km
    double Brightness;           // absolute magnitude H
    double Slope;                // slope parameter G
    double EphemerisUncertainty; // radians
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
