// Distance, probability and bearing operations of position mode.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

#include "QVCalc.h"

namespace {

using ktz::ktzquorvel::QVCalc;

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;
constexpr double kEarthRadiusKm = 6378.137;

// The exact standard normal distribution.
double ExactPhi(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

TEST(QVCalcPositionTest, NormalDistributionWithinApproximationError)
{
    // The rational approximation promises an absolute error below 7.5e-8.
    for (double x = -9.0; x <= 9.0; x += 0.0137) {
        EXPECT_NEAR(QVCalc::NormalDistribution(x), ExactPhi(x), 7.5e-8) << "x = " << x;
    }
    EXPECT_NEAR(QVCalc::NormalDistribution(0.0), 0.5, 1e-9);
    // Far tails: the density is cut off at 20 standard deviations.
    EXPECT_EQ(QVCalc::NormalDistribution(25.0), 1.0);
    EXPECT_EQ(QVCalc::NormalDistribution(-25.0), 0.0);
}

TEST(QVCalcPositionTest, NormalDensity)
{
    EXPECT_NEAR(QVCalc::NormalDensity(0.0), 1.0 / std::sqrt(2.0 * kPi), 1e-15);
    EXPECT_NEAR(QVCalc::NormalDensity(1.5), std::exp(-1.125) / std::sqrt(2.0 * kPi), 1e-15);
    EXPECT_EQ(QVCalc::NormalDensity(20.0), 0.0);
}

TEST(QVCalcPositionTest, ShadowProbabilityAgainstExactBand)
{
    // (distance km, diameter km, sigma km): the chance that a band of width
    // D centred at x +- N(0, sigma) covers the site.
    const double cases[][3] = {{0, 2, 1},     {0, 60, 25},  {40, 60, 25}, {-40, 60, 25},
                               {100, 10, 30}, {5, 200, 10}, {300, 50, 20}};
    for (const auto& c : cases) {
        const double x = c[0], d = c[1], sigma = c[2];
        const double exact =
            100.0 * (ExactPhi((x + d / 2) / sigma) - ExactPhi((x - d / 2) / sigma));
        // Two approximated values of 7.5e-8 each, in percent.
        EXPECT_NEAR(QVCalc::ShadowProbability(x, d, sigma), exact, 1.5e-5)
            << x << " " << d << " " << sigma;
        // Symmetric in x to rounding (Phi(-a) is formed as 1 - (1 - Q)).
        EXPECT_NEAR(QVCalc::ShadowProbability(x, d, sigma), QVCalc::ShadowProbability(-x, d, sigma),
                    1e-12);
    }
    EXPECT_NEAR(QVCalc::ShadowProbability(0, 2, 1), 68.27, 0.01);
    // A negative sigma gives the same chance (the absolute value is taken).
    EXPECT_NEAR(QVCalc::ShadowProbability(10, 60, -25), QVCalc::ShadowProbability(10, 60, 25),
                1e-12);
    EXPECT_EQ(QVCalc::ShadowProbabilityChecked(10, 60, 0), 0.0);
    EXPECT_EQ(QVCalc::ShadowProbabilityChecked(10, 60, 25), QVCalc::ShadowProbability(10, 60, 25));
}

TEST(QVCalcPositionTest, GreatCircleDistanceAgainstErfa)
{
    // (lon1, lat1, lon2, lat2) in degrees.
    const double cases[][4] = {{16.52, 39.93, 16.9, 39.7}, {0, 0, 90, 0},
                               {-170, -45, 170, -44},      {10, 89.9, -170, 89.9},
                               {120, 30, -60, -30},        {16.52, 39.93, 16.52, 39.93}};
    for (const auto& c : cases) {
        const double lon1 = c[0] * kDeg, lat1 = c[1] * kDeg, lon2 = c[2] * kDeg, lat2 = c[3] * kDeg;
        const double expected = kEarthRadiusKm * eraSeps(lon1, lat1, lon2, lat2);
        // acos loses digits for small angles: 1e-8 rad is 0.06 m.
        EXPECT_NEAR(QVCalc::GreatCircleDistance(lon1, lat1, lon2, lat2), expected, 1e-4)
            << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    }
    // A point and itself, and antipodes: rounding must not leave acos's
    // domain (NaN); the cosine's last bit is worth 1.5e-8 rad, 0.1 m.
    for (double lat = -89.0; lat <= 89.0; lat += 7.3) {
        EXPECT_NEAR(QVCalc::GreatCircleDistance(0.3, lat * kDeg, 0.3, lat * kDeg), 0.0, 2e-4)
            << lat;
        EXPECT_NEAR(QVCalc::GreatCircleDistance(0.3, lat * kDeg, 0.3 - kPi, -lat * kDeg),
                    kPi * kEarthRadiusKm, 1e-4)
            << lat;
    }
}

TEST(QVCalcPositionTest, PathBearingCardinalDirections)
{
    struct Case {
        double siteLon, siteLat, pointLon, pointLat;  // degrees
        double bearing;                               // radians
    };
    const Case cases[] = {
        {10, 45, 11, 45, kPi / 2},           // east
        {10, 45, 9, 45, 3 * kPi / 2},        // west
        {10, 45, 10, 46, 0.0},               // due north, same longitude
        {10, 45, 10, 44, kPi},               // due south, same longitude
        {10, 0, 10, 1, 0.0},                 // site on the equator
        {10, 0, 10, -1, kPi},                //
        {10, 0, 11, 0, kPi / 2},             //
        {10, 45, 10, 45, 0.0},               // the site itself
        {179.9, -17, -179.9, -17, kPi / 2},  // east across the 180 degree meridian
        {-179.9, -17, 179.9, -17, 3 * kPi / 2},
    };
    for (const Case& c : cases) {
        const double b = QVCalc::PathBearing(c.siteLon * kDeg, c.siteLat * kDeg, c.pointLon * kDeg,
                                             c.pointLat * kDeg);
        EXPECT_NEAR(b, c.bearing, 1e-12)
            << c.siteLon << " " << c.siteLat << " " << c.pointLon << " " << c.pointLat;
    }
}

TEST(QVCalcPositionTest, PathBearingMatchesSphericalBearingNearTheSite)
{
    // For a point a few km away the flat approximation agrees with the
    // initial great-circle bearing to about the ratio distance / radius.
    const double siteLon = 16.52 * kDeg, siteLat = 39.93 * kDeg;
    for (double az = 5.0; az < 360.0; az += 20.0) {
        const double a = az * kDeg;
        const double step = 0.0005;  // radians, about 3 km
        const double pointLat = siteLat + step * std::cos(a);
        const double pointLon = siteLon + step * std::sin(a) / std::cos(siteLat);
        const double spherical =
            std::atan2(std::sin(pointLon - siteLon) * std::cos(pointLat),
                       std::cos(siteLat) * std::sin(pointLat) -
                           std::sin(siteLat) * std::cos(pointLat) * std::cos(pointLon - siteLon));
        const double flat = QVCalc::PathBearing(siteLon, siteLat, pointLon, pointLat);
        EXPECT_GT(flat, 0.0);
        EXPECT_LT(flat, 2 * kPi);
        EXPECT_NEAR(std::remainder(flat - spherical, 2 * kPi), 0.0, 1e-3) << az;
    }
}

}  // namespace
