#ifndef QVPOINTEVENTDATA_H
#define QVPOINTEVENTDATA_H

#include "QVPointEvent.h"
#include "QVPointEventList.h"

namespace ktz {
namespace ktzquorvel {

class QVPos;
class QVEvent;

// Owner of every point event of the run.
class QVPointEventData {
public:
    QVPointEventData();
    virtual ~QVPointEventData();
    QVPointEventData(const QVPointEventData&) = delete;
    QVPointEventData& operator=(const QVPointEventData&) = delete;

    // Creates a point event (values in QVPointEvent member order), adds it at
    // the front of the owning list and returns it. The caller then adds it to
    // the site's and the event's lists.
    QVPointEvent* AddPointEvent(QVPos* site, QVEvent* event, double distance, double time,
                                double starAltitude, double sunAltitude, double moonAltitude,
                                double longitude, double latitude, double probability,
                                double centerProbability, double bearing, double starAzimuth);

    QVPointEventList* List;  // owned, and owner of the point events of its items
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
