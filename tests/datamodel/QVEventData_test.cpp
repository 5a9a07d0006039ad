/*
 * Exercises the event collection. AddEvent builds each event and puts it at the front of a singly
 * linked list at Head. MakeArray moves whatever is listed into the indexed array that GetEvent and
 * Count read, newest first and ahead of any events indexed earlier, then empties the list.
 * FindEvent searches only the list. The last test links each point event into three lists at once
 * (the point-event container's, a site's and an event's) and then frees them through the
 * containers.
 */
#include "QVEventData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVPointEventData.h"
#include "QVPosData.h"

namespace {

using namespace ktz::ktzquorvel;

// Three coefficients per axis, because Add passes a Chebyshev degree of 2 and the first test shows
// that degree d copies d + 1 values (1 gives 2, -1 gives none).
const double kX[] = {1.5, 2.5, 3.5};
const double kY[] = {-1.5, -2.5, -3.5};
const double kZ[] = {10.0, 20.0, 30.0};

// An event of asteroid `asteroid` and star (catalogue 1, `star`) over
// [begin, end]; the other values are fixed.
QVEvent* Add(QVEventData& events, std::int32_t asteroid, std::int32_t star, double begin,
             double end, std::uint8_t catalogue = 1) {
    // begin and end become BeginOccTime and EndOccTime, the inclusive interval FindEvent tests a
    // time against; with the identity arguments they are all that FindEvent's cases depend on.
    return events.AddEvent(asteroid, "Name", catalogue, star, 800, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2,
                           kX, kY, kZ, 10, begin, end, 1, 11, 12, 13, 14, 15, 16, 17, 18, 19);
}

// Distinct values show that every argument lands in its own member.
TEST(QVEventData, AddEventStoresEveryValueAndCopiesTheSeries) {
    QVEventData events;
    double x[] = {0.1, 0.2}, y[] = {0.3, 0.4}, z[] = {0.5, 0.6};
    // The doubles get 1 to 21 in argument order, so the vector compared below reads 1 to 21 only
    // if each member took its own argument.
    QVEvent* ev = events.AddEvent(42, "Ceres", 130, -7, -150, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0,
                                  8.0, 9.0, 1, x, y, z, 10.0, 11.0, 12.0, -3, 13.0, 14.0, 15.0,
                                  16.0, 17.0, 18.0, 19.0, 20.0, 21.0);
    x[0] = y[0] = z[0] = 99.0;  // the event holds its own copies
    EXPECT_EQ(ev->AsteroidNumber, 42);
    EXPECT_EQ(ev->AsteroidName, "Ceres");
    EXPECT_EQ(ev->Catalogue, 130);
    EXPECT_EQ(ev->StarNumber, -7);
    EXPECT_EQ(ev->StarMv, -150);
    const std::vector<double> got = {ev->Diameter, ev->AngularUncertainty, ev->ObservationEpoch,
                                     ev->M, ev->W, ev->O, ev->I, ev->E, ev->A, ev->EtMinusUt,
                                     ev->BeginOccTime, ev->EndOccTime, ev->MaxDuration,
                                     ev->StarRA, ev->StarDec, ev->MoonPhase, ev->SunDistance,
                                     ev->MoonDistance, ev->AsteroidMagnitude, ev->Drop,
                                     ev->Uncertainty};
    EXPECT_EQ(got, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                        17, 18, 19, 20, 21}));
    EXPECT_EQ(ev->AxisOnEarth, -3);
    EXPECT_EQ(ev->ChebDegree, 1);
    EXPECT_EQ(ev->ChebX, (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(ev->ChebY, (std::vector<double>{0.3, 0.4}));
    EXPECT_EQ(ev->ChebZ, (std::vector<double>{0.5, 0.6}));
    EXPECT_EQ(ev->Next, nullptr);
    EXPECT_EQ(ev->FirstPointEventItem(), nullptr);

    // A degree of -1 means d + 1 = 0 coefficients, so null series pointers are accepted and the
    // vectors stay empty.
    QVEvent* none = events.AddEvent(1, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, nullptr,
                                    nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(none->ChebX.empty() && none->ChebY.empty() && none->ChebZ.empty());
    // The newer event now heads the list and links to the one added before it.
    EXPECT_EQ(none->Next, ev);
    EXPECT_EQ(events.Head, none);
}

TEST(QVEventData, MakeArrayTurnsTheListIntoAnArrayNewestFirst) {
    QVEventData events;
    QVEvent* e1 = Add(events, 1, 1, 0, 1);
    QVEvent* e2 = Add(events, 2, 1, 0, 1);
    QVEvent* e3 = Add(events, 3, 1, 0, 1);
    // Count covers only indexed events, so three listed events still count 0 and GetEvent finds
    // nothing.
    EXPECT_EQ(events.Count, 0u);
    EXPECT_EQ(events.GetEvent(0), nullptr) << "not indexed before MakeArray";
    EXPECT_EQ(events.MakeArray(), 0);
    EXPECT_EQ(events.Count, 3u);
    EXPECT_EQ(events.GetEvent(0), e3);
    EXPECT_EQ(events.GetEvent(1), e2);
    EXPECT_EQ(events.GetEvent(2), e1);
    EXPECT_EQ(events.GetEvent(3), nullptr);
    // MakeArray leaves Head null once it has moved the listed events into the array.
    EXPECT_EQ(events.Head, nullptr);

    // A second call keeps every event: the newer ones go first.
    QVEvent* e4 = Add(events, 4, 1, 0, 1);
    // e4 is listed but not yet indexed, so Count stays 3 and index 3 is still empty.
    EXPECT_EQ(events.GetEvent(3), nullptr);
    EXPECT_EQ(events.MakeArray(), 0);
    ASSERT_EQ(events.Count, 4u);
    // The rebuilt array holds the list newest first, followed by the earlier array: e4, e3, e2,
    // e1.
    EXPECT_EQ(events.GetEvent(0), e4);
    EXPECT_EQ(events.GetEvent(3), e1);
    // With an empty list, MakeArray returns 0 and keeps Count and order as they were.
    EXPECT_EQ(events.MakeArray(), 0) << "nothing listed: nothing changes";
    EXPECT_EQ(events.Count, 4u);
}

TEST(QVEventData, MakeArrayOfNoEvents) {
    QVEventData events;
    EXPECT_EQ(events.MakeArray(), 0);
    EXPECT_EQ(events.Count, 0u);
    // With nothing ever listed, no array is made and Items stays null.
    EXPECT_EQ(events.Items, nullptr);
}

TEST(QVEventData, FindEventMatchesIdentityAndInclusiveInterval) {
    QVEventData events;
    // older: asteroid 5, star 100, catalogue 1, over [10.0, 10.5]; newer: the same asteroid and
    // star with catalogue 2, over [10.2, 11.0]; the third event differs only in its asteroid, so
    // no case for asteroid 5 can match it.
    QVEvent* older = Add(events, 5, 100, 10.0, 10.5);
    QVEvent* newer = Add(events, 5, 100, 10.2, 11.0, 2);
    Add(events, 6, 100, 10.0, 11.0);
    // Each case gives the key and time passed to FindEvent and the event it must return; 258 is
    // 256 + 2, so it matches newer's catalogue 2.
    const struct {
        std::int32_t asteroid;
        int catalogue;
        std::int32_t star;
        double time;
        QVEvent* expected;
    } cases[] = {
        {5, 1, 100, 10.0, older},   // begin itself
        {5, 1, 100, 10.5, older},   // end itself
        {5, 1, 100, 10.6, nullptr},
        {5, 1, 100, 9.99, nullptr},
        {5, 2, 100, 11.0, newer},
        {5, 258, 100, 10.3, newer}, // catalogue compared in its low 8 bits
        {5, 1, 101, 10.3, nullptr},
        {7, 1, 100, 10.3, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(events.FindEvent(c.asteroid, c.catalogue, c.star, c.time), c.expected)
            << c.asteroid << " " << c.catalogue << " " << c.star << " " << c.time;
    }
    // latest repeats older's key and interval; at 10.1 both match, and the search from Head meets
    // latest first.
    QVEvent* latest = Add(events, 5, 100, 10.0, 10.5);
    EXPECT_EQ(events.FindEvent(5, 1, 100, 10.1), latest) << "of two matches, the newest";
    // MakeArray empties the list, and FindEvent does not look in the array.
    events.MakeArray();
    EXPECT_EQ(events.FindEvent(5, 1, 100, 10.1), nullptr) << "only the list is searched";
}

// A point event stands in the owning list, the site's list and the event's
// list; the lists add at the front; deleting the collections in the
// container's order frees each point event once (checked by the sanitizer
// build).
TEST(QVPointEventData, PointEventsAreSharedByThreeLists) {
    // Allocated on the heap so that each container can be deleted explicitly, in the order used at
    // the end.
    auto* points = new QVPointEventData();
    auto* events = new QVEventData();
    auto* sites = new QVPosData();
    QVPos* site = sites->AddPos("S", "", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    QVEvent* x = Add(*events, 1, 1, 0, 1);
    QVEvent* y = Add(*events, 2, 1, 0, 1);
    // After MakeArray, GetEvent(0) is y and GetEvent(1) is x, newest first.
    events->MakeArray();
    sites->MakeArray();

    std::vector<QVPointEvent*> made;
    for (std::uint32_t i = 0; i < events->Count; ++i) {
        QVEvent* ev = events->GetEvent(i);
        // The eleven values land in Distance through StarAzimuth in the order compared below;
        // AddPointEvent also links the point event into the container's own List.
        QVPointEvent* pe = points->AddPointEvent(site, ev, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
        // The same pointer goes into the site's list and the event's list as well, so all three
        // lists share it.
        site->AddPointEvent(pe);
        ev->AddPointEvent(pe);
        made.push_back(pe);
    }
    // made[1] was made on the second pass, for x at index 1.
    QVPointEvent* p = made[1];
    EXPECT_EQ(p->Site, site);
    EXPECT_EQ(p->Event, x);
    const std::vector<double> got = {p->Distance,  p->Time,     p->StarAltitude,
                                     p->SunAltitude, p->MoonAltitude, p->Longitude,
                                     p->Latitude,  p->Probability, p->CenterProbability,
                                     p->Bearing,   p->StarAzimuth};
    EXPECT_EQ(got, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    // The site's list: events were visited newest first, so read back
    // oldest first.
    QVPointEventItem* item = site->FirstPointEventItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->PointEvent->Event, x);
    ASSERT_NE(item->Next, nullptr);
    EXPECT_EQ(item->Next->PointEvent->Event, y);
    EXPECT_EQ(item->Next->Next, nullptr);
    // The container's List also adds at the front, so the later point event, made[1], heads it.
    EXPECT_EQ(points->List->Head->PointEvent, made[1]);
    EXPECT_EQ(points->List->Head->Next->PointEvent, made[0]);
    // Each event's list holds only the point event made for that event.
    EXPECT_EQ(x->FirstPointEventItem()->PointEvent, made[1]);
    EXPECT_EQ(x->FirstPointEventItem()->Next, nullptr);
    EXPECT_EQ(y->FirstPointEventItem()->PointEvent, made[0]);

    // Events and sites go first and the point-event container last; in the sanitizer build, a
    // point event freed twice would fail the test here.
    delete events;
    delete sites;
    delete points;
}

}  // namespace
