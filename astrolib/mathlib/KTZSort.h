// In-place quicksort (Wirth's partition exchange) of point-event pointers by
// a three-way comparison that a derived class supplies for a sort key. Not
// stable: the order of ties follows the partitioning exactly.
#ifndef KTZSORT_H
#define KTZSORT_H

namespace ktz {
namespace ktzquorvel {
class QVPointEvent;
}

namespace ktzmathlib {

class KTZSort {
public:
    KTZSort() = default;
    virtual ~KTZSort() = default;

    // Below 0 when a belongs before b, 0 on a tie, above 0 when after.
    virtual int Compare(ktzquorvel::QVPointEvent* a, ktzquorvel::QVPointEvent* b, int key) = 0;

    // Sorts a[0..n-1] ascending by Compare; n <= 0 leaves the array untouched.
    void Sort(ktzquorvel::QVPointEvent** a, int n, int key);

    // Sorts a[first..last], recursing on the left part only.
    void QuickSort(ktzquorvel::QVPointEvent** a, int first, int last, int key);
};

}  // namespace ktzmathlib
}  // namespace ktz

#endif
