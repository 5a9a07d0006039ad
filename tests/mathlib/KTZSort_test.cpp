/*
 * Exercises KTZSort's quicksort through a subclass whose Compare orders plain ints. This lets the
 * test check exact final orders, how ties move and how many comparisons are made without building
 * point events. SortedOrder disguises each int's address as a point-event pointer, sorts the
 * pointers in place and maps them back to indexes by pointer difference. The expected orders pin
 * the partitioning: ties are reordered, a single element is compared with itself twice, and zero
 * or negative counts make no comparisons.
 */
#include "KTZSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using ktz::ktzmathlib::KTZSort;
using ktz::ktzquorvel::QVPointEvent;

namespace {

// The sort never looks at the objects, so the pointers can address ints.
QVPointEvent* P(int* v)
{
    return reinterpret_cast<QVPointEvent*>(v);
}
int V(QVPointEvent* p)
{
    // Reads the int back through the disguised pointer; only valid for pointers made by P.
    return *reinterpret_cast<int*>(p);
}

// Key 0 ascending by value, key 1 descending, key 2 every pair ties.
class IntSort : public KTZSort {
public:
    // Counts every Compare call so tests can check how much work Sort does.
    int calls = 0;
    int Compare(QVPointEvent* a, QVPointEvent* b, int key) override
    {
        ++calls;
        if (key == 2) return 0;
        const int d = V(a) < V(b) ? -1 : (V(a) > V(b) ? 1 : 0);
        // Key 1 negates the ascending result, giving descending order.
        return key == 0 ? d : -d;
    }
};

// Sorts the values by the key; returns the indexes of the original elements
// in their final order.
std::vector<int> SortedOrder(std::vector<int>& values, int key, IntSort* sorter = nullptr)
{
    std::vector<QVPointEvent*> a;
    for (int& v : values) a.push_back(P(&v));
    IntSort local;
    // A caller-supplied sorter lets the test read its call count afterwards.
    IntSort& s = sorter ? *sorter : local;
    s.Sort(a.data(), static_cast<int>(a.size()), key);
    std::vector<int> order;
    // The pointers all address elements of values, so subtracting values.data() gives each
    // element's original index.
    for (QVPointEvent* p : a) order.push_back(static_cast<int>(reinterpret_cast<int*>(p) - values.data()));
    return order;
}

}  // namespace

TEST(KTZSort, TiesFollowThePartitioning)
{
    const struct {
        std::vector<int> values;
        int key;
        std::vector<int> order;
    } cases[] = {
        {{7}, 0, {0}},
        {{1, 1, 1}, 2, {2, 1, 0}},
        {{4, 4, 4, 4}, 2, {2, 3, 0, 1}},
        {{1, 2, 3, 4, 5}, 0, {0, 1, 2, 3, 4}},
        {{1, 2, 3, 4, 5}, 1, {4, 3, 2, 1, 0}},
        {{2, 1, 2, 1}, 0, {3, 1, 0, 2}},
        {{5, 3, 5, 3, 5}, 0, {3, 1, 4, 0, 2}},
    };
    // A stable sort would leave the all-tie rows as 0, 1, 2..., so these orders show that equal
    // elements are swapped around by the partitioning.
    for (auto c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values) + " key " + std::to_string(c.key));
        EXPECT_EQ(SortedOrder(c.values, c.key), c.order);
    }
}

TEST(KTZSort, SingleElementComparedWithItself)
{
    std::vector<int> one{3};
    IntSort s;
    EXPECT_EQ(SortedOrder(one, 0, &s), std::vector<int>{0});
    // Even one element takes two comparisons, both of it with itself.
    EXPECT_EQ(s.calls, 2);
}

TEST(KTZSort, EmptyArrayUntouched)
{
    IntSort s;
    s.Sort(nullptr, 0, 0);
    // A negative count is treated like an empty array; neither call dereferences the null pointer.
    s.Sort(nullptr, -1, 0);
    EXPECT_EQ(s.calls, 0);
}

TEST(KTZSort, SortsLargeArraysWithDuplicates)
{
    std::vector<int> values;
    // k * 7919 % 613 takes at most 613 distinct values over 5000 entries, so many values repeat.
    for (int k = 0; k < 5000; ++k) values.push_back((k * 7919) % 613);
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end());
    for (int key : {0, 1}) {
        std::vector<int> copy = values;
        const std::vector<int> order = SortedOrder(copy, key);
        std::vector<int> sorted;
        for (int i : order) sorted.push_back(copy[i]);
        // The descending result is reversed before comparing with std::sort's ascending order.
        if (key == 1) std::reverse(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, expected);
    }
}
