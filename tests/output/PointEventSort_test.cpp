// Sort orders of the site reports: the value each key compares, NaN ties,
// captions, and the order the quicksort leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PointEventSort.h"
#include "output/ReportFixture.h"

namespace {

using ktz::ktzquorvel::PointEventSort;
using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVPointEvent;
using ktz::ktzquorvel::SortTypeName;
using report_test::FixtureEvents;
using report_test::LoadSite;
using report_test::PointEventFields;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every compared value of e set to v.
PointEventFields WithAll(PointEventFields e, int v)
{
    e.time = e.number = e.drop = e.distance = e.maxDuration = e.probability =
        e.centerProbability = e.mv = e.uncertainty = v;
    return e;
}

// Sets the value compared by key.
void SetKeyValue(PointEventFields& e, int key, double v)
{
    switch (key) {
    case 2: e.number = static_cast<int>(v); break;
    case 4: e.drop = v; break;
    case 8: e.distance = v; break;
    case 16: e.maxDuration = v; break;
    case 32: e.probability = v; break;
    case 64: e.centerProbability = v; break;
    case 128: e.mv = static_cast<int>(v); break;
    case 256: e.uncertainty = v; break;
    default: e.time = v; break;
    }
}

// The point events of the fields given, in their order.
std::vector<QVPointEvent*> Load(QVData& data, const std::vector<PointEventFields>& given)
{
    std::vector<QVPointEvent*> events;
    auto* site = LoadSite(data, given, "s");
    for (auto* item = site->FirstPointEventItem(); item != nullptr; item = item->Next) {
        events.push_back(item->PointEvent);
    }
    return events;
}

TEST(PointEventSort, EachKeyComparesItsOwnValue)
{
    const PointEventFields base = FixtureEvents()[0];
    PointEventSort sort;
    for (int key : {1, 2, 4, 8, 16, 32, 64, 128, 256, 0, 3, 512}) {
        // a is above b in every value but the key's, where it is below
        // (negative, to see signed comparisons of the integer keys).
        PointEventFields a = WithAll(base, 2);
        SetKeyValue(a, key, -1);
        const PointEventFields b = WithAll(base, 1);
        QVData data;
        const std::vector<QVPointEvent*> e = Load(data, {a, b});
        EXPECT_EQ(sort.Compare(e[0], e[1], key), -1) << key;
        EXPECT_EQ(sort.Compare(e[1], e[0], key), 1) << key;
        EXPECT_EQ(sort.Compare(e[0], e[0], key), 0) << key;
    }
}

TEST(PointEventSort, NaNTiesWithEverything)
{
    const PointEventFields base = FixtureEvents()[0];
    PointEventSort sort;
    for (int key : {1, 4, 8, 16, 32, 64, 256}) {
        PointEventFields a = WithAll(base, 1);
        SetKeyValue(a, key, kNaN);
        QVData data;
        const std::vector<QVPointEvent*> e = Load(data, {a, WithAll(base, 1), WithAll(base, 5)});
        EXPECT_EQ(sort.Compare(e[0], e[1], key), 0) << key;
        EXPECT_EQ(sort.Compare(e[2], e[0], key), 0) << key;
    }
}

TEST(PointEventSort, CaptionsNameTheKeys)
{
    const struct {
        int key;
        const char* caption;
    } cases[] = {
        {1, "Sorted by date/time."},
        {2, "Sorted by asteroid number."},
        {4, "Sorted by mag. drop."},
        {8, "Sorted by distance."},
        {16, "Sorted by duration."},
        {32, "Sorted by probability."},
        {64, "Sorted by probability in nearest point."},
        {128, "Sorted by star magnitude."},
        {256, "Sorted by uncertenty."},
        {0, "Unknown sort type."},
        {3, "Unknown sort type."},
        {512, "Unknown sort type."},
        {-1, "Unknown sort type."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SortTypeName(c.key), c.caption) << c.key;
    }
}

TEST(PointEventSort, SortingPutsTheSmallestFirstAndReordersTies)
{
    const std::vector<PointEventFields> fixture = FixtureEvents();
    QVData data;
    std::vector<QVPointEvent*> e = Load(data, fixture);
    PointEventSort sort;
    // Probabilities 88.8, 45.0, NaN, 2.5 and magnitudes -27, 1234, 950, -140.
    sort.Sort(e.data(), 4, 128);
    std::vector<int> numbers;
    for (QVPointEvent* pe : e) {
        numbers.push_back(pe->Event->AsteroidNumber);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1036, 433, 1, 216}));
    sort.Sort(e.data(), 4, 32);
    EXPECT_EQ(e[0]->Event->AsteroidNumber, 1036);  // the least probable

    // Three ties: the quicksort swaps the outer two and the middle with
    // itself, so the order is reversed.
    QVData tiesData;
    std::vector<QVPointEvent*> ties = Load(tiesData, {fixture[0], fixture[1], fixture[2]});
    const std::vector<QVPointEvent*> before = ties;
    for (QVPointEvent* pe : ties) {
        pe->Distance = 7.0;
    }
    sort.Sort(ties.data(), 3, 8);
    EXPECT_EQ(ties, (std::vector<QVPointEvent*>{before[2], before[1], before[0]}));
}

}  // namespace
