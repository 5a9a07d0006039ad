/*
 * Records one event's circumstances at one site, copying the values and keeping the site and event
 * pointers as given.
 */
#include "QVPointEvent.h"

namespace ktz {
namespace ktzquorvel {

// Site and event are stored without checks or ownership, so they stay valid only as long as the
// site and the event exist.
QVPointEvent::QVPointEvent(QVPos* site, QVEvent* event, double distance, double time,
                           double starAltitude, double sunAltitude, double moonAltitude,
                           double longitude, double latitude, double probability,
                           double centerProbability, double bearing, double starAzimuth)
    : Site(site),
      Event(event),
      Distance(distance),
      Time(time),
      StarAltitude(starAltitude),
      SunAltitude(sunAltitude),
      MoonAltitude(moonAltitude),
      Longitude(longitude),
      Latitude(latitude),
      Probability(probability),
      CenterProbability(centerProbability),
      Bearing(bearing),
      StarAzimuth(starAzimuth) {}

// The default destructor frees neither the site nor the event.
QVPointEvent::~QVPointEvent() = default;

}  // namespace ktzquorvel
}  // namespace ktz
