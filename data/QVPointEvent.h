#ifndef QVPOINTEVENT_H
#define QVPOINTEVENT_H

namespace ktz {
namespace ktzquorvel {

class QVPos;
class QVEvent;

// One occultation event as seen from one site. Owned by QVPointEventData;
// the site's and the event's lists only refer to it.
class QVPointEvent {
public:
    QVPointEvent(QVPos* site, QVEvent* event, double distance, double time, double starAltitude,
                 double sunAltitude, double moonAltitude, double longitude, double latitude,
                 double probability, double centerProbability, double bearing,
                 double starAzimuth);
    virtual ~QVPointEvent();

    QVPos* Site;               // not owned
    QVEvent* Event;            // not owned
    double Distance;           // km, least distance of the shadow centre
    double Time;               // MJD UTC of that distance
    double StarAltitude;       // radians
    double SunAltitude;        // radians
    double MoonAltitude;       // radians
    double Longitude;          // radians, nearest shadow-centre point
    double Latitude;           // radians, geodetic
    double Probability;        // percent
    double CenterProbability;  // percent
    double Bearing;            // radians, from the site to the nearest point
    double StarAzimuth;        // radians, [0, 2 pi)
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
