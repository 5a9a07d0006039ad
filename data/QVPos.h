#ifndef QVPOS_H
#define QVPOS_H

#include <cstdint>
#include <string>

namespace ktz {
namespace ktzquorvel {

class QVPointEvent;
class QVPointEventItem;
class QVPointEventList;

// One observing site: the fourteen fields of a sites-file line and the
// point events accepted for it.
class QVPos {
public:
    QVPos(const std::string& name, const std::string& eMail, std::uint32_t outputFileTypes,
          std::uint32_t sortType, QVPos* next, float longitude, float latitude,
          double maxDistance, float maxStarMagnitude, double minDuration,
          double maxSunElevation, double minDrop, double minProbability,
          double minCenterProbability, double minStarElevation);
    virtual ~QVPos();
    QVPos(const QVPos&) = delete;
    QVPos& operator=(const QVPos&) = delete;

    // Adds a point event at the front of this site's list (the point event
    // stays owned by QVPointEventData).
    void AddPointEvent(QVPointEvent* pointEvent);

    // Head of this site's point-event list; null when none was accepted.
    QVPointEventItem* FirstPointEventItem() const;

    QVPointEventList* PointEvents;  // owned; owns its items, not the point events
    std::string Name;
    std::string EMail;
    std::uint32_t OutputFileTypes;  // bits: 1 ".txt", 2 ".ltx", 4 ".htm"
    std::uint32_t SortType;         // bits of the sort keys 1 to 256
    float Longitude;                // degrees, east positive
    float Latitude;                 // degrees, geodetic
    double MaxDistance;             // km beyond half the diameter
    float MaxStarMagnitude;         // mag
    double MinDuration;             // seconds
    double MaxSunElevation;         // degrees
    double MinDrop;                 // mag
    double MinProbability;          // percent
    double MinCenterProbability;    // percent
    double MinStarElevation;        // degrees
    QVPos* Next;                    // next site of the list; not owned
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
