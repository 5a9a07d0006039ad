#ifndef QVEVENTDATA_H
#define QVEVENTDATA_H

#include <cstdint>
#include <string>

#include "QVEvent.h"

namespace ktz {
namespace ktzquorvel {

// The occultation events: a list that adds at the front while events are
// collected, turned once by MakeArray into an array in list order (the
// event added last first) for indexed access.
class QVEventData {
public:
    QVEventData();
    virtual ~QVEventData();
    QVEventData(const QVEventData&) = delete;
    QVEventData& operator=(const QVEventData&) = delete;

    // Creates an event (arguments as QVEvent::QVEvent without next), makes it
    // the head of the list and returns it.
    QVEvent* AddEvent(std::int32_t asteroidNumber, const std::string& asteroidName,
                      std::uint8_t catalogue, std::int32_t starNumber, std::int16_t starMv,
                      double diameter, double angularUncertainty, double observationEpoch,
                      double m, double w, double o, double i, double e, double a,
                      std::int16_t chebDegree, const double* chebX, const double* chebY,
                      const double* chebZ, double etMinusUt, double beginOccTime,
                      double endOccTime, std::int32_t axisOnEarth, double maxDuration,
                      double starRA, double starDec, double moonPhase, double sunDistance,
                      double moonDistance, double asteroidMagnitude, double drop,
                      double uncertainty);

    // The event at index of the array; null when index >= Count.
    QVEvent* GetEvent(std::uint32_t index) const;

    // The first listed event (newest first) of this asteroid and star (the
    // catalogue compared in its low 8 bits) with BeginOccTime <= time <=
    // EndOccTime (MJD); null when none. Searches the list only.
    QVEvent* FindEvent(std::int32_t asteroidNumber, int catalogue, std::int32_t starNumber,
                       double time) const;

    // Moves the list into the array (head first) and empties the list.
    // Always 0. A later call puts the newly listed events before the old ones.
    int MakeArray();

    QVEvent** Items;      // null until MakeArray finds an event; owned with its events
    QVEvent* Head;        // owned list
    std::uint32_t Count;  // events in Items
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
