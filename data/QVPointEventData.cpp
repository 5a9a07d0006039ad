#include "QVPointEventData.h"

namespace ktz {
namespace ktzquorvel {

QVPointEventData::QVPointEventData() : List(new QVPointEventList()) {}

// The point events die here, after every event and site list that referred
// to them; the list then deletes its items.
QVPointEventData::~QVPointEventData() {
    for (QVPointEventItem* item = List->Head; item != nullptr; item = item->Next) {
        delete item->PointEvent;
    }
    delete List;
}

QVPointEvent* QVPointEventData::AddPointEvent(QVPos* site, QVEvent* event, double distance,
                                              double time, double starAltitude,
                                              double sunAltitude, double moonAltitude,
                                              double longitude, double latitude,
                                              double probability, double centerProbability,
                                              double bearing, double starAzimuth) {
    QVPointEvent* pointEvent =
        new QVPointEvent(site, event, distance, time, starAltitude, sunAltitude, moonAltitude,
                         longitude, latitude, probability, centerProbability, bearing, starAzimuth);
    List->Add(pointEvent);
    return pointEvent;
}

}  // namespace ktzquorvel
}  // namespace ktz
