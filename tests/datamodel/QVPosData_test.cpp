/*
 * Checks the site collection. AddPos stores its fourteen arguments and puts the site at the front
 * of the list at Head. MakeArray moves the list into the array that GetPos and Count read, last
 * added first, and leaves Head null; with no sites, no array is made.
 */
#include "QVPosData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ktz::ktzquorvel::QVPos;
using ktz::ktzquorvel::QVPosData;

TEST(QVPosData, AddPosStoresTheFourteenFieldsInOrder) {
    QVPosData sites;
    // Floats and doubles are interleaved: 3.0 goes to MaxDistance, between the float Latitude and
    // MaxStarMagnitude, and 257 shows that SortType keeps more than 8 bits.
    QVPos* s = sites.AddPos("Home", "me@example.org", 5, 257, 1.5f, 2.5f, 3.0, 4.5f, 5.0, 6.0,
                            7.0, 8.0, 9.0, 10.0);
    EXPECT_EQ(s->Name, "Home");
    EXPECT_EQ(s->EMail, "me@example.org");
    EXPECT_EQ(s->OutputFileTypes, 5u);
    EXPECT_EQ(s->SortType, 257u);
    EXPECT_EQ(s->Longitude, 1.5f);
    EXPECT_EQ(s->Latitude, 2.5f);
    EXPECT_EQ(s->MaxStarMagnitude, 4.5f);
    const std::vector<double> got = {s->MaxDistance,    s->MinDuration,    s->MaxSunElevation,
                                     s->MinDrop,        s->MinProbability, s->MinCenterProbability,
                                     s->MinStarElevation};
    EXPECT_EQ(got, (std::vector<double>{3, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(s->Next, nullptr);
    EXPECT_EQ(s->FirstPointEventItem(), nullptr);
}

TEST(QVPosData, MakeArrayPutsTheLastSiteFirst) {
    QVPosData sites;
    QVPos* l1 = sites.AddPos("L1", "", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    QVPos* l2 = sites.AddPos("L2", "", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    QVPos* l3 = sites.AddPos("L3", "", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(sites.Head, l3);
    EXPECT_EQ(l3->Next, l2);
    // Before MakeArray the sites are only listed, so no index finds one.
    EXPECT_EQ(sites.GetPos(0), nullptr);
    EXPECT_EQ(sites.MakeArray(), 0);
    EXPECT_EQ(sites.Count, 3u);
    EXPECT_EQ(sites.GetPos(0), l3);
    EXPECT_EQ(sites.GetPos(1), l2);
    EXPECT_EQ(sites.GetPos(2), l1);
    EXPECT_EQ(sites.GetPos(3), nullptr);
    EXPECT_EQ(sites.Head, nullptr);
}

TEST(QVPosData, MakeArrayOfNoSites) {
    QVPosData sites;
    EXPECT_EQ(sites.MakeArray(), 0);
    EXPECT_EQ(sites.Count, 0u);
    EXPECT_EQ(sites.Items, nullptr);
}

}  // namespace
