/*
 * Checks KTZVector's Cartesian components against its polar form from GetPolar, where 0 is
 * longitude, 1 latitude and 2 radius, and index 7 answers like 0. Computed longitudes lie in [0,
 * 2pi), so -y gives 3pi/2. A polar record, marked by valid, is cached with the vector.
 * Constructing from KTZPolar and assigning keep it; copy construction and every arithmetic result
 * start without it. Length always works from the components.
 */
#include "KTZVector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "KTZMathConst.h"

using namespace ktz::ktzmathlib;

namespace {

struct PolarCase {
    double x, y, z;
    double lon, lat, r;
};

}  // namespace

TEST(KTZVector, PolarFormOfSpecialDirections)
{
    // The zero vector gives all zeros, and the poles report longitude 0. Even these computed cases
    // leave valid set once GetPolar has run.
    const PolarCase cases[] = {
        {0, 0, 0, 0, 0, 0},
        {1, 0, 0, 0, 0, 1},
        {0, -1, 0, 3 * kPi / 2, 0, 1},
        {-1, 0, 0, kPi, 0, 1},
        {0, 0, -2, 0, -kHalfPi, 2},
        {0, 0, 3, 0, kHalfPi, 3},
        {1, -1, 0, 7 * kPi / 4, 0, std::sqrt(2.0)},
        {1, 1, std::sqrt(2.0), kPi / 4, kPi / 4, 2},
    };
    for (const PolarCase& c : cases) {
        KTZVector v(c.x, c.y, c.z);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        EXPECT_NEAR(v.GetPolar(0), c.lon, 1e-15);
        EXPECT_NEAR(v.GetPolar(1), c.lat, 1e-15);
        EXPECT_NEAR(v.GetPolar(2), c.r, 1e-15);
        EXPECT_EQ(v.GetPolar(7), v.GetPolar(0));
        EXPECT_TRUE(v.valid);
    }
}

TEST(KTZVector, PolarConstructorKeepsRecordAndCopiesDiffer)
{
    const KTZVector p(KTZPolar{-1.0, 0.5, 2.0});
    EXPECT_TRUE(p.valid);
    // The record is returned exactly as given, so a longitude of -1 is not wrapped into [0, 2pi).
    EXPECT_EQ(p.GetPolar(0), -1.0);
    EXPECT_EQ(p.GetPolar(1), 0.5);
    EXPECT_EQ(p.GetPolar(2), 2.0);
    EXPECT_DOUBLE_EQ(p.x, 2 * std::cos(0.5) * std::cos(-1.0));
    EXPECT_DOUBLE_EQ(p.y, 2 * std::cos(0.5) * std::sin(-1.0));
    EXPECT_DOUBLE_EQ(p.z, 2 * std::sin(0.5));

    const KTZVector copied(p);  // copy construction drops the cache
    EXPECT_FALSE(copied.valid);
    // The copy recomputes the longitude from its components, so -1 comes back wrapped as 2pi - 1.
    EXPECT_NEAR(copied.GetPolar(0), kTwoPi - 1.0, 1e-15);

    KTZVector assigned(0, 0, 0);
    assigned = p;  // assignment keeps it
    EXPECT_TRUE(assigned.valid);
    EXPECT_EQ(assigned.GetPolar(0), -1.0);
}

TEST(KTZVector, LengthIgnoresCache)
{
    // A record with a radius that does not match its components' length
    // cannot be made, so spoil the cache by hand.
    KTZVector v(KTZPolar{0.3, -0.2, 5.0});
    // r is the cached radius; overwriting it changes what GetPolar(2) returns but not what Length
    // returns.
    v.r = 99.0;
    EXPECT_NEAR(v.Length(), 5.0, 1e-14);
    EXPECT_EQ(v.GetPolar(2), 99.0);
    EXPECT_EQ(KTZVector(3, 4, 12).Length(), 13.0);
}

TEST(KTZVector, ArithmeticGivesFreshVectors)
{
    KTZVector a(1, 2, 3);
    // Fills a's cache first, so the results below show that arithmetic does not carry it over.
    a.GetPolar(0);
    const KTZVector b(-4, 0.5, 2);
    // The cross product is (2*2 - 3*0.5, 3*(-4) - 1*2, 1*0.5 - 2*(-4)) = (2.5, -14, 8.5).
    const KTZVector results[] = {a + b, a - b, -a, a * 2.0, 2.0 * a, a / 2.0, a.Cross(b)};
    const double expected[][3] = {{-3, 2.5, 5}, {5, 1.5, 1}, {-1, -2, -3}, {2, 4, 6},
                                  {2, 4, 6}, {0.5, 1, 1.5}, {2.5, -14, 8.5}};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(results[k].valid);
        EXPECT_EQ(results[k].r, 0.0);
        EXPECT_EQ(results[k], KTZVector(expected[k][0], expected[k][1], expected[k][2]));
    }
    EXPECT_EQ(a, KTZVector(1, 2, 3));  // operand unchanged
    // Equality compares components exactly, so a one-ulp difference in z counts.
    EXPECT_NE(a, KTZVector(1, 2, 3.0000000000000004));
    const KTZVector nan(NAN, 0, 0);
    // Components compare as doubles, so a NaN component makes a vector unequal to itself.
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
}

TEST(KTZVector, DivisionByZeroIsSilent)
{
    // Division follows IEEE rules: 1/0 is +inf, -1/0 is -inf and 0/0 is NaN.
    const KTZVector q = KTZVector(1, -1, 0) / 0.0;
    EXPECT_TRUE(std::isinf(q.x) && q.x > 0);
    EXPECT_TRUE(std::isinf(q.y) && q.y < 0);
    EXPECT_TRUE(std::isnan(q.z));
}
