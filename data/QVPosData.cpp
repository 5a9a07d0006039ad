/*
 * Collects the observing sites while they are read, then turns them into an array that can be
 * searched by position. AddPos links each new site before the old head, and MakeArray hands that
 * chain over to Items so GetPos can index it. The destructor releases whatever is held in either
 * place.
 */
#include "QVPosData.h"

#include "QVCollection.h"

namespace ktz {
namespace ktzquorvel {

QVPosData::QVPosData() : Items(nullptr), Head(nullptr), Count(0) {}

QVPosData::~QVPosData() {
    // Both are released: the sites moved by MakeArray, and any added after it that are still on
    // the list.
    DeleteArray(Items, Count);
    DeleteList(Head);
}

QVPos* QVPosData::AddPos(const std::string& name, const std::string& eMail,
                         std::uint32_t outputFileTypes, std::uint32_t sortType, float longitude,
                         float latitude, double maxDistance, float maxStarMagnitude,
                         double minDuration, double maxSunElevation, double minDrop,
                         double minProbability, double minCenterProbability,
                         double minStarElevation) {
    // Passing the old Head as next makes the new site the head, so reading sites A, B, C gives the
    // list C, B, A.
    Head = new QVPos(name, eMail, outputFileTypes, sortType, Head, longitude, latitude,
                     maxDistance, maxStarMagnitude, minDuration, maxSunElevation, minDrop,
                     minProbability, minCenterProbability, minStarElevation);
    return Head;
}

QVPos* QVPosData::GetPos(std::uint32_t index) const {
    // Before MakeArray, Count is 0 and Items is null, so every index yields null without touching
    // Items.
    return index < Count ? Items[index] : nullptr;
}

int QVPosData::MakeArray() {
    MoveListToArray(Head, Items, Count);
    return 0;
}

}  // namespace ktzquorvel
}  // namespace ktz
