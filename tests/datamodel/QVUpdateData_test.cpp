/*
 * Checks the orbit-update list. AddUpdate stores an ID and ten values and puts the update at the
 * front of the list. For an ID, FindUpdate picks the update with the latest Epoch not below a
 * limit, and returns null when none qualifies.
 */
#include "QVUpdateData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ktz::ktzquorvel::QVUpdate;
using ktz::ktzquorvel::QVUpdateData;

TEST(QVUpdateData, AddUpdateStoresTheValuesInOrder) {
    QVUpdateData updates;
    QVUpdate* u = updates.AddUpdate(9, 1, 2, 3, 4, 5, 6, 7, 8, 9.5, 10);
    EXPECT_EQ(u->ID, 9);
    const std::vector<double> got = {u->Epoch, u->M, u->W,     u->O,     u->I, u->E,
                                     u->A,     u->Major, u->Minor, u->PA};
    EXPECT_EQ(got, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9.5, 10}));
    // Each new update links to the one added before it.
    EXPECT_EQ(updates.AddUpdate(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)->Next, u);
}

// The newest epoch not below the limit; of equal epochs the last line read.
TEST(QVUpdateData, FindUpdateChoosesTheNewestRecentEpoch) {
    QVUpdateData updates;
    updates.AddUpdate(5, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    updates.AddUpdate(5, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // This update has the same epoch, 200, as the second; added later, it is met first from the
    // head, so it wins.
    QVUpdate* line3 = updates.AddUpdate(5, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    QVUpdate* other1 = updates.AddUpdate(7, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // For ID 7, epoch 300 wins over 200 although 200 was added later: the epoch decides before the
    // order of adding.
    updates.AddUpdate(7, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const struct {
        std::int32_t id;
        double least;
        QVUpdate* expected;
    } cases[] = {
        {5, 150, line3}, {5, 200, line3}, {5, 250, nullptr}, {6, 0, nullptr},
        {7, 100, other1}, {7, 300, other1}, {7, 300.5, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(updates.FindUpdate(c.id, c.least), c.expected) << c.id << " " << c.least;
    }
    EXPECT_EQ(QVUpdateData().FindUpdate(5, 0), nullptr);
}

}  // namespace
