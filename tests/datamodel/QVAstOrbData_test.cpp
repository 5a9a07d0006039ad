/*
 * Checks the fixed-capacity asteroid table. AddAsteroid stores an entry and returns a pointer to
 * it until Count reaches the capacity, then returns nullptr. GetAsteroid returns nullptr for an
 * index at or past Count, and Print writes every member to std::cout.
 */
#include "QVAstOrbData.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

using ktz::ktzquorvel::QVAsteroid;
using ktz::ktzquorvel::QVAstOrbData;

TEST(QVAstOrbData, FixedCapacity) {
    QVAstOrbData table(2);
    QVAsteroid* a = table.AddAsteroid(1, "A", 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0);
    QVAsteroid* b = table.AddAsteroid(2, "B", 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0);
    // The third add fails and Count stays at 2.
    EXPECT_EQ(table.AddAsteroid(3, "C", 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0), nullptr);
    EXPECT_EQ(table.Count, 2u);
    EXPECT_EQ(table.GetAsteroid(0), a);
    EXPECT_EQ(table.GetAsteroid(1), b);
    EXPECT_EQ(table.GetAsteroid(2), nullptr);

    // A capacity of 0 accepts nothing.
    QVAstOrbData none(0);
    EXPECT_EQ(none.AddAsteroid(1, "A", 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0), nullptr);
    EXPECT_EQ(none.Count, 0u);
    EXPECT_EQ(none.GetAsteroid(0), nullptr);
}

// Print lists the members in order with the stream's current format.
TEST(QVAstOrbData, AsteroidPrintShowsEveryMember) {
    QVAstOrbData table(1);
    QVAsteroid* a =
        table.AddAsteroid(433, "Eros", 60000.5, 1, 2, 3, 4, 0.25, 1.5, 16.8, 10.4, 0.46, 1e-6);
    testing::internal::CaptureStdout();
    a->Print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ID = 433 Name = Eros ObservationEpoch = 60000.5 M = 1 W = 2 O = 3 I = 4 E = 0.25 "
              "A = 1.5 Diameter = 16.8 Brigteness = 10.4 Slope = 0.46 "
              "EphemerisUncertainty = 1e-06\n");
    // Print uses std::cout's current format, so precision 3 shows 60000.5 as 6e+04; the old
    // precision is restored afterwards so later output is unaffected.
    const std::streamsize precision = std::cout.precision(3);
    testing::internal::CaptureStdout();
    a->Print();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ObservationEpoch = 6e+04 "),
              std::string::npos);
    std::cout.precision(precision);
}

}  // namespace
