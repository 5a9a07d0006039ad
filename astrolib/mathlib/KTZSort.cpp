/*
 * Sort skips empty ranges and calls QuickSort, which partitions around the middle element. It then
 * recurses on the left part and loops on the right part.
 */
#include "KTZSort.h"

namespace ktz {
namespace ktzmathlib {

using ktzquorvel::QVPointEvent;

void KTZSort::Sort(QVPointEvent** a, int n, int key)
{
    if (n <= 0) return;  // the pivot of an empty range would lie outside the array
    QuickSort(a, 0, n - 1, key);
}

void KTZSort::QuickSort(QVPointEvent** a, int first, int last, int key)
{
    for (;;) {
        QVPointEvent* const pivot = a[(first + last) / 2];
        int i = first;
        int j = last;
        // The pivot element lies inside the range, so each scan stops on it and cannot run off
        // either end.
        do {
            while (Compare(a[i], pivot, key) < 0) ++i;
            while (Compare(a[j], pivot, key) > 0) --j;
            // Elements equal to the pivot are swapped too, which keeps runs of ties split between
            // both parts.
            if (i <= j) {
                QVPointEvent* const t = a[i];
                a[i] = a[j];
                a[j] = t;
                ++i;
                --j;
            }
        } while (i <= j);
        // Now j < i: a[first..j] sorts at or before the pivot and a[i..last] at or after it.
        if (first < j) QuickSort(a, first, j, key);
        if (i >= last) return;
        first = i;
    }
}

}  // namespace ktzmathlib
}  // namespace ktz
