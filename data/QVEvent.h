#ifndef QVEVENT_H
#define QVEVENT_H

#include <cstdint>
#include <string>
#include <vector>

namespace ktz {
namespace ktzquorvel {

class QVPointEvent;
class QVPointEventItem;
class QVPointEventList;

// One predicted occultation of one star by one asteroid, with the Chebyshev
// series of the asteroid's geocentric position (J2000 equatorial, AU) over
// [BeginOccTime, EndOccTime].
class QVEvent {
public:
    // Copies the values and the name, copies ChebDegree+1 coefficients from
    // each of chebX, chebY, chebZ (the caller keeps its arrays; a degree of
    // -1 or below gives empty series) and creates the empty point-event list.
    QVEvent(std::int32_t asteroidNumber, const std::string& asteroidName, std::uint8_t catalogue,
            std::int32_t starNumber, std::int16_t starMv, double diameter,
            double angularUncertainty, double observationEpoch, double m, double w, double o,
            double i, double e, double a, std::int16_t chebDegree, const double* chebX,
            const double* chebY, const double* chebZ, double etMinusUt, double beginOccTime,
            double endOccTime, std::int32_t axisOnEarth, double maxDuration, double starRA,
            double starDec, double moonPhase, double sunDistance, double moonDistance,
            double asteroidMagnitude, double drop, double uncertainty, QVEvent* next);
    virtual ~QVEvent();
    QVEvent(const QVEvent&) = delete;
    QVEvent& operator=(const QVEvent&) = delete;

    // Adds a point event at the front of this event's list (the point event
    // stays owned by QVPointEventData).
    void AddPointEvent(QVPointEvent* pointEvent);

    // Head of this event's point-event list; null when no site accepted it.
    QVPointEventItem* FirstPointEventItem() const;

    QVPointEventList* PointEvents;  // owned; owns its items, not the point events
    std::int32_t AsteroidNumber;
    std::string AsteroidName;
    double Diameter;            // km
    double AngularUncertainty;  // radians
    double ObservationEpoch;    // MJD, osculation epoch of the elements
    double M;                   // radians
    double W;                   // radians
    double O;                   // radians
    double I;                   // radians
    double E;
    double A;                   // AU
    std::uint8_t Catalogue;     // star catalogue code
    std::int32_t StarNumber;
    std::int16_t StarMv;        // 0.01 mag
    std::int16_t ChebDegree;    // n; the series hold n+1 coefficients each
    std::vector<double> ChebX;  // AU, coefficient 0 first
    std::vector<double> ChebY;  // AU
    std::vector<double> ChebZ;  // AU
    double EtMinusUt;           // seconds
    double BeginOccTime;        // MJD UTC
    double EndOccTime;          // MJD UTC
    std::int32_t AxisOnEarth;   // 1: the shadow axis met the surface
    double MaxDuration;         // seconds
    double StarRA;              // radians, proper motion applied
    double StarDec;             // radians
    double MoonPhase;           // percent illuminated
    double SunDistance;         // radians, star to Sun
    double MoonDistance;        // radians, star to Moon
    double AsteroidMagnitude;   // mag
    double Drop;                // mag
    double Uncertainty;         // km, of the shadow path
    QVEvent* Next;              // next event of the QVEventData list; not owned
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
