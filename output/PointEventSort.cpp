/*
 * Implements the report sort orders. Compare takes the field named by the key from two point
 * events, either from the point itself or through its Event, and orders the two values with
 * ThreeWay. SortTypeName finds a key's caption by linear search in a table. A key outside the
 * table still sorts by time in Compare, but SortTypeName gives it the unknown caption.
 */
#include "PointEventSort.h"

#include "QVEvent.h"
#include "QVPointEvent.h"

namespace ktz {
namespace ktzquorvel {

namespace {

struct SortKey {
    int key;
    const char* caption;
};

// Each key is a single bit from 1 to 256, and the entries are searched in order.
const SortKey kSortKeys[] = {
    {1, "Sorted by date/time."},
    {2, "Sorted by asteroid number."},
    {4, "Sorted by mag. drop."},
    {8, "Sorted by distance."},
    {16, "Sorted by duration."},
    {32, "Sorted by probability."},
    {64, "Sorted by probability in nearest point."},
    {128, "Sorted by star magnitude."},
    {256, "Sorted by uncertenty."},
};

const char* const kUnknownSortType = "Unknown sort type.";

// Ordered comparisons only, so a NaN ties with everything.
template <typename T>
int ThreeWay(T a, T b)
{
    // For example, ThreeWay(3.2, 1.5) is 1 and ThreeWay(1.5, 3.2) is -1.
    if (a > b) {
        return 1;
    }
    if (a < b) {
        return -1;
    }
    return 0;
}

}  // namespace

PointEventSort::PointEventSort() = default;

PointEventSort::~PointEventSort() = default;

int PointEventSort::Compare(QVPointEvent* a, QVPointEvent* b, int key)
{
    // Distance, Probability, CenterProbability and Time belong to the point event; the other
    // fields are read through its Event pointer.
    switch (key) {
    case 2:
        return ThreeWay(a->Event->AsteroidNumber, b->Event->AsteroidNumber);
    case 4:
        return ThreeWay(a->Event->Drop, b->Event->Drop);
    case 8:
        return ThreeWay(a->Distance, b->Distance);
    case 16:
        return ThreeWay(a->Event->MaxDuration, b->Event->MaxDuration);
    case 32:
        return ThreeWay(a->Probability, b->Probability);
    case 64:
        return ThreeWay(a->CenterProbability, b->CenterProbability);
    case 128:
        return ThreeWay(a->Event->StarMv, b->Event->StarMv);
    case 256:
        return ThreeWay(a->Event->Uncertainty, b->Event->Uncertainty);
    default:  // 1 and every unknown key
        return ThreeWay(a->Time, b->Time);
    }
}

std::string SortTypeName(int key)
{
    for (const SortKey& entry : kSortKeys) {
        if (entry.key == key) {
            return entry.caption;
        }
    }
    return kUnknownSortType;
}

}  // namespace ktzquorvel
}  // namespace ktz
