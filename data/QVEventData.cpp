/*
 * Keeps the occultation events, first as a list that AddEvent pushes onto, then as an array that
 * MakeArray builds from that list for GetEvent. FindEvent searches only the list, so right after
 * MakeArray it finds nothing until new events are added. The destructor frees events in both
 * places.
 */
#include "QVEventData.h"

#include "QVCollection.h"

namespace ktz {
namespace ktzquorvel {

QVEventData::QVEventData() : Items(nullptr), Head(nullptr), Count(0) {}

// Items and the list never share an event, because MoveListToArray empties the list as it fills
// the array. Deleting both therefore frees each event exactly once.
QVEventData::~QVEventData() {
    DeleteArray(Items, Count);
    DeleteList(Head);
}

QVEvent* QVEventData::AddEvent(std::int32_t asteroidNumber, const std::string& asteroidName,
                               std::uint8_t catalogue, std::int32_t starNumber,
                               std::int16_t starMv, double diameter, double angularUncertainty,
                               double observationEpoch, double m, double w, double o, double i,
                               double e, double a, std::int16_t chebDegree, const double* chebX,
                               const double* chebY, const double* chebZ, double etMinusUt,
                               double beginOccTime, double endOccTime, std::int32_t axisOnEarth,
                               double maxDuration, double starRA, double starDec,
                               double moonPhase, double sunDistance, double moonDistance,
                               double asteroidMagnitude, double drop, double uncertainty) {
    // Passing the old Head as next links the new event in front. No count is kept for the list.
    Head = new QVEvent(asteroidNumber, asteroidName, catalogue, starNumber, starMv, diameter,
                       angularUncertainty, observationEpoch, m, w, o, i, e, a, chebDegree, chebX,
                       chebY, chebZ, etMinusUt, beginOccTime, endOccTime, axisOnEarth,
                       maxDuration, starRA, starDec, moonPhase, sunDistance, moonDistance,
                       asteroidMagnitude, drop, uncertainty, Head);
    return Head;
}

// Count covers only the array, so events still in the list are out of reach here.
QVEvent* QVEventData::GetEvent(std::uint32_t index) const {
    return index < Count ? Items[index] : nullptr;
}

QVEvent* QVEventData::FindEvent(std::int32_t asteroidNumber, int catalogue,
                                std::int32_t starNumber, double time) const {
    // Only the low 8 bits are compared, so a catalogue of 257 matches an event whose Catalogue is
    // 1.
    const std::uint8_t code = static_cast<std::uint8_t>(catalogue & 0xFF);
    // Linear scan from the newest event. The first match wins, so when two events of the same pair
    // have overlapping windows, the one added last is returned.
    for (QVEvent* event = Head; event != nullptr; event = event->Next) {
        // Both time bounds are inclusive: a time exactly equal to BeginOccTime or EndOccTime
        // matches.
        if (event->AsteroidNumber == asteroidNumber && event->Catalogue == code &&
            event->StarNumber == starNumber && event->BeginOccTime <= time &&
            event->EndOccTime >= time) {
            return event;
        }
    }
    return nullptr;
}

int QVEventData::MakeArray() {
    // With nothing listed, MoveListToArray leaves Items and Count untouched, so calling again with
    // no new events changes nothing.
    MoveListToArray(Head, Items, Count);
    return 0;
}

}  // namespace ktzquorvel
}  // namespace ktz
