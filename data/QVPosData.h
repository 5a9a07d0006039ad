#ifndef QVPOSDATA_H
#define QVPOSDATA_H

#include <cstdint>
#include <string>

#include "QVPos.h"

namespace ktz {
namespace ktzquorvel {

// The observing sites: a list that adds at the front, turned once into an
// array in list order (the site read last first).
class QVPosData {
public:
    QVPosData();
    virtual ~QVPosData();
    QVPosData(const QVPosData&) = delete;
    QVPosData& operator=(const QVPosData&) = delete;

    // Adds a site at the front of the list and returns it.
    QVPos* AddPos(const std::string& name, const std::string& eMail,
                  std::uint32_t outputFileTypes, std::uint32_t sortType, float longitude,
                  float latitude, double maxDistance, float maxStarMagnitude,
                  double minDuration, double maxSunElevation, double minDrop,
                  double minProbability, double minCenterProbability, double minStarElevation);

    // The site at index of the array; null when index >= Count.
    QVPos* GetPos(std::uint32_t index) const;

    // Moves the list into the array (head first) and empties the list.
    // Always 0. A later call puts the newly listed sites before the old ones.
    int MakeArray();

    QVPos** Items;        // null until MakeArray finds a site; owned with its sites
    QVPos* Head;          // owned list
    std::uint32_t Count;  // sites in Items
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
