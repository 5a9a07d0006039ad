/*
 * Builds an observing site that keeps its limits exactly as given and collects the point events
 * accepted for it in a list of its own that grows at the front. Sites chain through Next, which
 * the caller supplies. Deleting one site never deletes the rest of the chain.
 */
#include "QVPos.h"

#include "QVPointEventList.h"

namespace ktz {
namespace ktzquorvel {

QVPos::QVPos(const std::string& name, const std::string& eMail, std::uint32_t outputFileTypes,
             std::uint32_t sortType, QVPos* next, float longitude, float latitude,
             double maxDistance, float maxStarMagnitude, double minDuration,
             double maxSunElevation, double minDrop, double minProbability,
             double minCenterProbability, double minStarElevation)
    : PointEvents(new QVPointEventList()),
      Name(name),
      EMail(eMail),
      OutputFileTypes(outputFileTypes),
      SortType(sortType),
      Longitude(longitude),
      Latitude(latitude),
      MaxDistance(maxDistance),
      MaxStarMagnitude(maxStarMagnitude),
      MinDuration(minDuration),
      MaxSunElevation(maxSunElevation),
      MinDrop(minDrop),
      MinProbability(minProbability),
      MinCenterProbability(minCenterProbability),
      MinStarElevation(minStarElevation),
      Next(next) {}

// Frees only this site's list nodes, not Next and not the point events, which other lists may
// still refer to.
QVPos::~QVPos() { delete PointEvents; }

void QVPos::AddPointEvent(QVPointEvent* pointEvent) { PointEvents->Add(pointEvent); }

// After adding A and then B, this returns B's item, whose Next leads to A.
QVPointEventItem* QVPos::FirstPointEventItem() const { return PointEvents->Head; }

}  // namespace ktzquorvel
}  // namespace ktz
