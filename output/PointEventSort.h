#ifndef POINTEVENTSORT_H
#define POINTEVENTSORT_H

#include <string>

#include "KTZSort.h"

namespace ktz {
namespace ktzquorvel {

class QVPointEvent;

// Sort orders of a site's report tables. A key is one bit of
// QVPos::SortType; every key sorts ascending:
//   1 time, 2 asteroid number, 4 drop, 8 distance, 16 duration,
//   32 probability, 64 centre-line probability, 128 star magnitude
//   (hundredths), 256 path uncertainty; any other key sorts by time.
class PointEventSort : public ktzmathlib::KTZSort {
public:
    PointEventSort();
    ~PointEventSort() override;

    // +1 when a's value for the key is greater than b's, -1 when smaller, 0
    // otherwise (equal, or a NaN on either side).
    int Compare(QVPointEvent* a, QVPointEvent* b, int key) override;
};

// Caption of a key's table; "Unknown sort type." for any other key.
std::string SortTypeName(int key);

}  // namespace ktzquorvel
}  // namespace ktz

#endif
