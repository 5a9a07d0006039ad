/*
 * Owns the run's six collections and creates each one lazily on its first request through its
 * getter. The destructor deletes all six. The star and asteroid tables need a capacity and are
 * allocated through ktzlib::AllocateNamed under a readable label; the other four use plain new.
 */
#include "QVData.h"

#include "KTZAllocError.h"

namespace ktz {
namespace ktzquorvel {

// All pointers start null, so a collection that is never requested is never built, and deleting it
// in the destructor does nothing.
QVData::QVData()
    : AstOrbData(nullptr),
      StarData(nullptr),
      EventData(nullptr),
      PosData(nullptr),
      PointEventData(nullptr),
      UpdateData(nullptr) {}

// Events and sites delete only the items of their point-event lists; the
// point events themselves go with PointEventData, after both.
QVData::~QVData() {
    delete AstOrbData;
    delete StarData;
    delete EventData;
    delete PosData;
    delete PointEventData;
    delete UpdateData;
}

// The capacity matters only on the first call. Once the table exists it is returned as is, even if
// a larger capacity is asked for.
QVAstOrbData* QVData::GetAstOrbData(std::uint32_t capacity) {
    if (AstOrbData == nullptr) {
        AstOrbData = ktzlib::AllocateNamed("the asteroid table",
                                           [capacity] { return new QVAstOrbData(capacity); });
    }
    return AstOrbData;
}

QVStarData* QVData::GetStarData(std::uint32_t capacity) {
    if (StarData == nullptr) {
        StarData = ktzlib::AllocateNamed("the star table",
                                         [capacity] { return new QVStarData(capacity); });
    }
    return StarData;
}

QVEventData* QVData::GetEventData() {
    // The four list-based collections need no capacity, so they are created with plain new.
    if (EventData == nullptr) EventData = new QVEventData();
    return EventData;
}

QVPosData* QVData::GetPosData() {
    if (PosData == nullptr) PosData = new QVPosData();
    return PosData;
}

QVPointEventData* QVData::GetPointEventData() {
    if (PointEventData == nullptr) PointEventData = new QVPointEventData();
    return PointEventData;
}

QVUpdateData* QVData::GetUpdateData() {
    if (UpdateData == nullptr) UpdateData = new QVUpdateData();
    return UpdateData;
}

// Returns 1 without building when GetStarData was never called. Any nonzero result from
// QVStarData::BuildIndex becomes 2, so the caller never sees the table's own error code.
int QVData::BuildStarIndex() {
    if (StarData == nullptr) return 1;
    return StarData->BuildIndex() != 0 ? 2 : 0;
}

}  // namespace ktzquorvel
}  // namespace ktz
