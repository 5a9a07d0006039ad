// Shadow geometry of the search: the shadow point, Earth-fixed coordinates,
// the sidereal-time variants, the edge points and the annual parallax,
// against ERFA and closed forms.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "KTZMathConst.h"
#include "KTZMatrix.h"
#include "QVStar.h"
#include "SearchFixture.h"

namespace {

using ktz::ktzmathlib::IdentityMatrix;
using ktz::ktzmathlib::KTZMatrix;
using ktz::ktzmathlib::KTZVector;
using ktz::ktzmathlib::kPi;
using ktz::ktzmathlib::kTwoPi;
using ktz::ktzquorvel::QVStar;
using searchtest::QVCalc;
using searchtest::SearchFixture;

constexpr double R = QVCalc::kEarthRadius;

double Remainder2Pi(double a) { return std::remainder(a, kTwoPi); }

TEST(QVCalcGeometryTest, ShadowPointLiesOnTheSphereOnTheStarsSide)
{
    const KTZVector s = QVCalc::StarDirection(1.2, 0.4);
    // Asteroid far out towards the star, its axis 3000 km from the centre.
    const KTZVector across = s.Cross(KTZVector(0.0, 0.0, 1.0));
    const KTZVector p = s * 2.0e8 + across * (3000.0 / across.Length());
    const double u = QVCalc::Dot(s, p);
    const double dd = u * u + QVCalc::kEarthRadiusSq - QVCalc::Dot(p, p);
    const KTZVector x = QVCalc::ShadowPoint(p, s, u, dd);
    const KTZVector flat(x.x, x.y, x.z / QVCalc::kAxisRatio);

    // u^2 + R^2 - |p|^2 cancels digits: a metre at 2e8 km.
    EXPECT_NEAR(R, flat.Length(), 2e-3);
    EXPECT_GT(QVCalc::Dot(flat, s), 0.0);  // the hemisphere facing the star
    EXPECT_NEAR(std::sqrt(R * R - 3000.0 * 3000.0), QVCalc::Dot(flat, s), 2e-3);
    // On the axis: the offset from the asteroid is along s.
    const KTZVector off = (flat - p).Cross(s);
    EXPECT_NEAR(0.0, off.Length(), 1e-3);
}

TEST(QVCalcGeometryTest, StarDirectionIsAUnitVectorOfTheFlattenedFrame)
{
    const double ra = 2.0, dec = -0.7;
    const KTZVector s = QVCalc::StarDirection(ra, dec);
    EXPECT_DOUBLE_EQ(1.0, s.Length());
    EXPECT_NEAR(ra, s.GetPolar(0), 1e-15);
    EXPECT_NEAR(std::atan(std::tan(dec) / QVCalc::kAxisRatio), s.GetPolar(1), 1e-15);
}

TEST(QVCalcGeometryTest, LongitudeRangeAndTheAntimeridian)
{
    const KTZMatrix unit = IdentityMatrix();
    struct Case {
        KTZVector x;
        double theta, lon;
    } cases[] = {
        {KTZVector(-R, 0.0, 0.0), 0.0, -kPi},  // exactly 180 degrees: -pi, never +pi
        {KTZVector(R, 0.0, 0.0), 0.0, 0.0},
        {KTZVector(0.0, R, 0.0), 0.0, kPi / 2},
        {KTZVector(0.0, -R, 0.0), 0.0, -kPi / 2},
        {KTZVector(R, 0.0, 0.0), kPi / 2, -kPi / 2},  // the ground turned east
    };
    for (const Case& c : cases) {
        double lon = 99.0, lat = 99.0;
        QVCalc::EarthFixedLonLat(c.x, unit, c.theta, lon, lat);
        EXPECT_NEAR(c.lon, lon, 1e-15);
        EXPECT_GE(lon, -kPi);
        EXPECT_LT(lon, kPi);
        EXPECT_EQ(0.0, lat);
    }
    double lon, lat;
    QVCalc::EarthFixedLonLat(KTZVector(-R, 0.0, 0.0), unit, 0.0, lon, lat);
    EXPECT_EQ(-kPi, lon);
}

TEST(QVCalcGeometryTest, GeodeticLatitudeOfEllipsoidPointsAgreesWithErfa)
{
    // The first-order correction is good to 6.1e-6 rad (40 m) at 45 degrees.
    const KTZMatrix unit = IdentityMatrix();
    for (double latDeg = -89.0; latDeg <= 89.0; latDeg += 8.0) {
        const double elong = 0.3 + latDeg * 0.01;
        double xyz[3];
        ASSERT_EQ(0, eraGd2gce(R * 1000.0, 1.0 - QVCalc::kAxisRatio, elong, latDeg * ktz::ktzmathlib::kRadPerDeg,
                               0.0, xyz));
        double lon, lat;
        QVCalc::EarthFixedLonLat(KTZVector(xyz[0] / 1000, xyz[1] / 1000, xyz[2] / 1000), unit,
                                 0.0, lon, lat);
        EXPECT_NEAR(elong, lon, 1e-14);
        EXPECT_NEAR(latDeg * ktz::ktzmathlib::kRadPerDeg, lat, 6.2e-6) << latDeg;
    }
}

TEST(QVCalcGeometryTest, DateMatrixIsNutationTimesPrecession)
{
    for (double mjd : {45000.25, 51544.5, 60290.05, 66000.0}) {
        double rnp[3][3];
        eraPnm80(2400000.5, mjd, rnp);
        const KTZMatrix m = QVCalc::DateMatrix((mjd - QVCalc::kMjdJ2000) / QVCalc::kDaysPerCentury);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(rnp[i][j], m.m[i][j], 1e-12) << mjd;
        }
    }
}

TEST(QVCalcGeometryTest, GroundDirectionAndAltitude)
{
    // The site at longitude 0.3 under sidereal angle 1 faces right ascension 1.3.
    const KTZVector g = QVCalc::GroundDirection(0.3, 0.0, 1.0);
    EXPECT_NEAR(kPi / 2, std::asin(QVCalc::Dot(g, KTZVector(std::cos(1.3), std::sin(1.3), 0))),
                1e-7);
    EXPECT_NEAR(0.0, std::asin(QVCalc::Dot(g, KTZVector(0, 0, 1))), 1e-15);
    EXPECT_NEAR(1.0, g.Length(), 1e-15);
}

TEST(QVCalcGeometryTest, PositionAngleCountsFromNorthThroughEast)
{
    const KTZVector d(1.0, 0.0, 0.0);
    EXPECT_NEAR(0.0, QVCalc::PositionAngle(d, KTZVector(0, 0, 1)), 1e-15);
    EXPECT_NEAR(kPi / 2, QVCalc::PositionAngle(d, KTZVector(0, 1, 0)), 1e-15);
    EXPECT_NEAR(3 * kPi / 2, QVCalc::PositionAngle(d, KTZVector(0, -1, 0)), 1e-15);
}

class QVCalcGeometryFixture : public SearchFixture {};

TEST_F(QVCalcGeometryFixture, ApparentSiderealAngleAgreesWithErfa)
{
    QVCalc& c = Calc();
    for (double mjd : {51544.5, 55000.3, 60290.05}) {
        const double T = (mjd - QVCalc::kMjdJ2000) / QVCalc::kDaysPerCentury;
        // ERFA's equation of the equinoxes adds the complementary terms
        // (at most 0.0027 arcsec, 1.3e-8 rad).
        EXPECT_NEAR(0.0, Remainder2Pi(c.ApparentSiderealAngle(mjd, T) - eraGst94(2400000.5, mjd)),
                    1.5e-8);
    }
}

TEST_F(QVCalcGeometryFixture, UtMinusUtcShiftsOnlyTheSiderealTime)
{
    const double mjd = 60290.05;
    const double T = (mjd - QVCalc::kMjdJ2000) / QVCalc::kDaysPerCentury;
    const double plain = Calc().ApparentSiderealAngle(mjd + 0.25, T);
    appl.UT_UTC = 0.25;  // a number of days, added to the time unchanged
    EXPECT_EQ(plain, Calc().ApparentSiderealAngle(mjd, T));
}

TEST_F(QVCalcGeometryFixture, EdgePointsOnTheEarthOnlyAndOnTheirSides)
{
    QVCalc& c = Calc();
    const KTZVector s(0.0, 0.0, 1.0);  // star at the north pole of the flattened frame
    const KTZVector a0(0.0, 0.0, 0.0);
    const KTZVector a1(1.0, 0.0, 0.0);  // axis moving along +x: first side is -y
    const double t = 60290.05;
    struct Case {
        double w;
        bool onEarth;
    } cases[] = {{R, false}, {R * (1 - 1e-12), true}, {R + 1.0, false}, {1000.0, true}};
    for (const Case& k : cases) {
        double v[4] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
        c.ShadowEdgePoints(a0, a1, s, t, k.w, v[0], v[1], v[2], v[3]);
        for (double value : v) EXPECT_EQ(k.onEarth, value != DBL_MAX) << k.w;
    }
    // Half width 1000 km: the surface points above (0, -1000) and (0, 1000)
    // of the fundamental plane, the first on the (A1 - A0) x s side.
    double lon[2], lat[2];
    c.ShadowEdgePoints(a0, a1, s, t, 1000.0, lon[0], lat[0], lon[1], lat[1]);
    const double T = (t - QVCalc::kMjdJ2000) / QVCalc::kDaysPerCentury;
    for (int side = 0; side < 2; ++side) {
        const double y = side == 0 ? -1000.0 : 1000.0;
        double lonSide, latSide;
        QVCalc::EarthFixedLonLat(KTZVector(0.0, y, std::sqrt(R * R - 1e6) * QVCalc::kAxisRatio),
                                 QVCalc::DateMatrix(T), c.ApparentSiderealAngle(t, T), lonSide,
                                 latSide);
        EXPECT_NEAR(lonSide, lon[side], 1e-12);
        EXPECT_NEAR(latSide, lat[side], 1e-12);
    }
}

TEST_F(QVCalcGeometryFixture, ParallaxShiftsAgreeWithErfa)
{
    QVCalc& c = CalcWithEphemeris();
    const double tEt = 60290.05;
    const KTZVector earth = c.Ephemeris->GetEarthBarycentric(tEt);
    double pob[3] = {earth.x, earth.y, earth.z};
    const double parallaxArcsec = 0.0076;
    struct Case {
        double ra, dec;
    } cases[] = {{1.5503, 0.1293}, {4.0, -1.2}, {0.1, 0.9}};
    for (const Case& k : cases) {
        QVStar star(0, 1, 45, k.ra, 0.0f, k.dec, 0.0f, 0.0f);
        double dDec = 0.0, dRA = 0.0;
        c.StarParallaxCorrection(&star, tEt, parallaxArcsec * ktz::ktzmathlib::kRadPerArcsec, dDec, dRA);
        double pco[3], ra, dec;
        eraPmpx(k.ra, k.dec, 0.0, 0.0, parallaxArcsec, 0.0, 0.0, pob, pco);
        eraC2s(pco, &ra, &dec);
        EXPECT_NEAR(Remainder2Pi(ra - k.ra), dRA, 1e-13);
        EXPECT_NEAR(dec - k.dec, dDec, 1e-13);
    }
}

}  // namespace
