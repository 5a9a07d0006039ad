/*
 * Checks the QVData container. Its collection pointers start null, and each Get method creates its
 * collection on the first call and returns the same one afterwards. BuildStarIndex needs the star
 * table to exist, and the destructor frees every collection along with the data linked between
 * them.
 */
#include "QVData.h"

#include <gtest/gtest.h>

namespace {

using ktz::ktzquorvel::QVData;

TEST(QVData, CollectionsAreCreatedOnFirstRequestOnly) {
    QVData data;
    EXPECT_EQ(data.AstOrbData, nullptr);
    EXPECT_EQ(data.StarData, nullptr);
    EXPECT_EQ(data.EventData, nullptr);
    EXPECT_EQ(data.PosData, nullptr);
    EXPECT_EQ(data.PointEventData, nullptr);
    EXPECT_EQ(data.UpdateData, nullptr);

    auto* asteroids = data.GetAstOrbData(5);
    // A later request returns the existing table and ignores the new capacity, 10 here.
    EXPECT_EQ(data.GetAstOrbData(10), asteroids);
    EXPECT_EQ(asteroids->Capacity, 5u);
    auto* stars = data.GetStarData(3);
    EXPECT_EQ(data.GetStarData(7), stars);
    EXPECT_EQ(stars->Capacity, 3u);
    EXPECT_EQ(data.StarData, stars);

    auto* events = data.GetEventData();
    EXPECT_EQ(data.GetEventData(), events);
    EXPECT_EQ(data.EventData, events);
    auto* sites = data.GetPosData();
    EXPECT_EQ(data.GetPosData(), sites);
    auto* points = data.GetPointEventData();
    EXPECT_EQ(data.GetPointEventData(), points);
    auto* updates = data.GetUpdateData();
    EXPECT_EQ(data.GetUpdateData(), updates);
    EXPECT_EQ(data.UpdateData, updates);
}

TEST(QVData, BuildStarIndexNeedsAStarTable) {
    QVData data;
    // Code 1 while no star table exists; with one star present, the index is built and Tree is
    // filled.
    EXPECT_EQ(data.BuildStarIndex(), 1);
    data.GetStarData(2)->AddStar(1, 1, 0, 1.0, 0, 0.5, 0, 0);
    EXPECT_EQ(data.BuildStarIndex(), 0);
    EXPECT_FALSE(data.StarData->Tree.empty());
}

// A whole run's worth of linked data torn down by the container: the
// sanitizer build checks that nothing leaks and nothing is freed twice.
TEST(QVData, DestructorReleasesEverything) {
    auto* data = new QVData();
    auto* points = data->GetPointEventData();
    data->GetAstOrbData(1)->AddAsteroid(1, "A", 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0);
    data->GetStarData(1)->AddStar(1, 1, 0, 1.0, 0, 0.5, 0, 0);
    data->BuildStarIndex();
    data->GetUpdateData()->AddUpdate(1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0);
    const double c[] = {1.0};
    auto* ev = data->GetEventData()->AddEvent(1, "A", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c, c,
                                              c, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    data->GetEventData()->AddEvent(2, "B", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c, c, c, 0, 0,
                                   1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // MakeArray runs after two events; the third is added later and stays in the list.
    data->EventData->MakeArray();
    data->GetEventData()->AddEvent(3, "C", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c, c, c, 0, 0,
                                   1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);  // left in the list
    auto* site = data->GetPosData()->AddPos("S", "e", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    data->PosData->AddPos("T", "e", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);  // left in the list
    // The point event is now referenced from the point-event table, the site and the event, and
    // teardown must free it exactly once.
    auto* pe = points->AddPointEvent(site, ev, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    site->AddPointEvent(pe);
    ev->AddPointEvent(pe);
    delete data;
}

}  // namespace
