/*
 * Checks the Earth orientation routines (precession, mean obliquity, sidereal time, the ET minus
 * UT table, the geodetic site vector and the horizontal and standard coordinate transforms)
 * against ERFA or against fixed values. Two helpers sweep dates and compare 3x3 matrices element
 * by element, and ERFA's plain arrays are copied into KTZMatrix for that. Most tests keep the
 * worst error over a sweep, test it against a bound, and several print it.
 */
#include "KTZEarthOrientation.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "KTZMathConst.h"

using namespace ktz::ktzastroalg;
using namespace ktz::ktzmathlib;

namespace {

// Calls f with each MJD from 15020 to 88069 in steps of 7.3 days and with its Julian centuries
// from J2000 (MJD 51544.5). For example, MJD 88069 gives T = 36524.5 / 36525, just under 1.
template <class F>
void ForDates(F f)
{
    for (double mjd = 15020.0; mjd <= 88069.0; mjd += 7.3) f(mjd, (mjd - 51544.5) / 36525.0);
}

// Largest absolute element difference; std::fmax keeps the running maximum.
double MaxDifference(const KTZMatrix& a, const KTZMatrix& b)
{
    double worst = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) worst = std::fmax(worst, std::fabs(a.m[i][j] - b.m[i][j]));
    return worst;
}

// ERFA's r[i][j] and KTZMatrix's m[i][j] share row and column order, so the copy is element for
// element.
KTZMatrix FromErfa(const double r[3][3])
{
    KTZMatrix t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t.m[i][j] = r[i][j];
    return t;
}

}  // namespace

TEST(PrecessionMatrixEquatorial, AgreesWithErfaPmat76)
{
    double worst = 0.0;
    ForDates([&](double mjd, double T) {
        double r[3][3];
        // ERFA takes the date in two parts, 2400000.5 + mjd, and precesses from J2000 to that
        // date, the same as epoch 0 to T here.
        eraPmat76(2400000.5, mjd, r);
        worst = std::fmax(worst, MaxDifference(PrecessionMatrixEquatorial(0.0, T), FromErfa(r)));
    });
    EXPECT_LT(worst, 1e-15);
    std::printf("precession vs eraPmat76: %.3e\n", worst);
}

// The ecliptic precession is consistent with the equatorial one carried
// through the mean obliquities of both epochs (to the accuracy of the two
// IAU 1976 expansions), composes across epochs, and is the unit matrix for
// equal epochs.
TEST(PrecessionMatrixEcliptic, ConsistentWithEquatorialPrecession)
{
    const double epochs[] = {-1.0, -0.37, 0.0, 0.5, 1.0};
    for (double t1 : epochs)
        for (double t2 : epochs) {
            SCOPED_TRACE(testing::Message() << t1 << " -> " << t2);
            // Read from right to left: from the ecliptic of t1 to its equator, precess the equator
            // to t2, then back to the ecliptic of t2.
            const KTZMatrix viaEquator = EquatorialToEclipticMatrix(t2) * PrecessionMatrixEquatorial(t1, t2) *
                                         EclipticToEquatorialMatrix(t1);
            EXPECT_LT(MaxDifference(PrecessionMatrixEcliptic(t1, t2), viaEquator), 5e-9);
            EXPECT_LT(MaxDifference(PrecessionMatrixEcliptic(t1, t2) * PrecessionMatrixEcliptic(0.0, t1),
                                    PrecessionMatrixEcliptic(0.0, t2)),
                      1e-9);
        }
    for (double t : epochs) {
        EXPECT_LT(MaxDifference(PrecessionMatrixEcliptic(t, t), IdentityMatrix()), 1e-15);
        EXPECT_LT(MaxDifference(PrecessionMatrixEquatorial(t, t), IdentityMatrix()), 1e-15);
    }
}

// The 1976 mean obliquity at J2000 is given here as 23.43929111 deg, which
// is 84381.447996" against ERFA's 84381.448": a constant 1.9e-11 rad apart.
TEST(MeanObliquity, AgreesWithErfaObl80)
{
    // At T = 0 only the constant term is left, so equality must be exact.
    EXPECT_EQ(MeanObliquity(0.0), 23.43929111 * kRadPerDeg);
    const double offset = (84381.448 - 23.43929111 * 3600.0) / kArcsecPerRad;
    double worst = 0.0;
    ForDates([&](double mjd, double T) {
        // Adding the offset puts both on ERFA's constant, so only the rounding of the series
        // remains.
        worst = std::fmax(worst, std::fabs(MeanObliquity(T) + offset - eraObl80(2400000.5, mjd)));
    });
    EXPECT_LT(worst, 1e-15);
    // Both matrices must be exactly a rotation about x by the mean obliquity, the second one
    // transposed.
    EXPECT_EQ(EquatorialToEclipticMatrix(0.3), RotationX(MeanObliquity(0.3)));
    EXPECT_EQ(EclipticToEquatorialMatrix(0.3), Transpose(RotationX(MeanObliquity(0.3))));
}

TEST(Gmst, PublishedEpochs)
{
    // MJD 51544.5 is J2000.0 at noon, and 51544.0 is midnight before it.
    EXPECT_NEAR(Gmst(51544.5), 4.894961212663, 5e-13);
    EXPECT_NEAR(Gmst(51544.5), 280.46061837 * kRadPerDeg, 1e-10);
    EXPECT_NEAR(Gmst(51544.0), 99.96779469 * kRadPerDeg, 1e-10);
}

// The rate 1.0027379093 is rounded from 1 + 8640184.812866/(86400*36525)
// = 1.00273790935079..., so the time of day contributes up to 86400 s *
// 5.1e-11 = 4.4e-6 s (3.2e-10 rad) less than in eraGmst82 late in the day.
// With that accounted for, what remains is the rounding of seconds of up to
// 1e7 (a few ulp, 5e-9 s).
TEST(Gmst, AgreesWithErfaGmst82)
{
    double worstSec = 0.0;
    for (double mjd = 15020.0; mjd <= 88069.0; mjd += 3.17) {
        const double g = Gmst(mjd);
        // Gmst is kept in [0, 2 pi).
        ASSERT_GE(g, 0.0);
        ASSERT_LT(g, kTwoPi);
        // Seconds of UT since the start of the day, which are what the rounded rate multiplies.
        const double utSec = 86400.0 * (mjd - std::floor(mjd));
        const double rateCorrectionSec = (8640184.812866 / (86400.0 * 36525.0) - 0.0027379093) * utSec;
        double diff = eraGmst82(2400000.5, mjd) - g;
        // Folds the difference to the nearest multiple of 2 pi, so a wrap at 0 or 2 pi is not
        // counted as an error.
        diff -= kTwoPi * std::nearbyint(diff / kTwoPi);
        // Dividing by the radians per second of time gives the difference in seconds.
        worstSec = std::fmax(worstSec, std::fabs(diff / (kTwoPi / 86400.0) - rateCorrectionSec));
    }
    EXPECT_LT(worstSec, 1e-8);
    std::printf("gmst vs eraGmst82 after the rate rounding: %.3e s\n", worstSec);
}

TEST(EtMinusUt, TableAndBounds)
{
    // Each end of the range, -1.75 and 0.05, is valid, and a point just outside it is not; the
    // pair at -0.25 pins the values on both sides of that point. Invalid cases expect a deltaT of
    // 0.
    const struct {
        double T, deltaT;
        bool valid;
    } cases[] = {
        {-1.75, 10.4, true},           {-1.5, 6.6, true},
        {0.0, 65.9671875, true},       {0.05, 74.0559, true},
        {-0.25, 45.3, true},           {-0.2500001, 45.7921875, true},
        {-1.0, -2.6, true},            {-0.5, 29.3, true},
        {0.0500001, 0.0, false},       {-1.7500001, 0.0, false},
        {3.0, 0.0, false},             {NAN, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.T);
        // Both outputs are preset to values the call must overwrite, so a result left unwritten
        // fails.
        double deltaT = -1.0;
        bool valid = !c.valid;
        EtMinusUt(c.T, deltaT, valid);
        EXPECT_EQ(valid, c.valid);
        EXPECT_NEAR(deltaT, c.deltaT, 1e-4);
    }
}

TEST(SiteVector, AgreesWithErfaGd2gce)
{
    const KTZVector equator = SiteVector(0.0, 0.0);
    EXPECT_EQ(equator, KTZVector(6378.137, 0.0, 0.0));
    EXPECT_FALSE(equator.valid);
    const KTZVector pole = SiteVector(0.0, kHalfPi);
    EXPECT_NEAR(pole.z, 6356.752, 0.001);
    EXPECT_NEAR(pole.x, 0.0, 1e-9);

    double worstKm = 0.0;
    for (double latDeg = -90.0; latDeg <= 90.0; latDeg += 7.5)
        for (double lonDeg = -180.0; lonDeg < 360.0; lonDeg += 37.0) {
            double xyz[3];
            // WGS-style ellipsoid with equatorial radius 6378.137 km and flattening 1/298.257 at
            // height 0; ERFA returns 0 on success.
            ASSERT_EQ(eraGd2gce(6378.137, 1.0 / 298.257, lonDeg * kRadPerDeg, latDeg * kRadPerDeg, 0.0, xyz), 0);
            const KTZVector v = SiteVector(lonDeg * kRadPerDeg, latDeg * kRadPerDeg);
            worstKm = std::fmax(worstKm, (v - KTZVector(xyz[0], xyz[1], xyz[2])).Length());
        }
    EXPECT_LT(worstKm, 1e-11);
    std::printf("site vector vs eraGd2gce: %.3e km\n", worstKm);
}

TEST(EquatorialToHorizontal, Directions)
{
    const double deg = kRadPerDeg;
    const struct {
        double dec, ha, lat, alt, az;
    } cases[] = {
        {0, 0, 45 * deg, 45 * deg, 0},                // on the meridian, south
        {0, 90 * deg, 0, 0, 90 * deg},                 // west
        {0, -90 * deg, 30 * deg, 0, 270 * deg},        // east
        {50 * deg, 0, 50 * deg, 90 * deg, 0},          // zenith
        {-10 * deg, 180 * deg, 40 * deg, -60 * deg, 180 * deg},  // lower culmination, north
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dec << " " << c.ha << " " << c.lat);
        double alt, az;
        EquatorialToHorizontal(c.dec, c.ha, c.lat, alt, az);
        EXPECT_NEAR(alt, c.alt, 1e-12);
        // At the zenith the azimuth is undefined, so only the altitude is tested.
        if (std::fabs(c.alt) < kHalfPi - 1e-9) {
            EXPECT_NEAR(az, c.az, 1e-12);
        }
    }
    // Against ERFA's (azimuth from the north through the east) at random points.
    for (int k = 0; k < 50; ++k) {
        // Points come from sines and cosines of k, so they are spread out but repeat on every run;
        // the hour angle runs from -20 to about 24 rad to test the wrap.
        const double dec = std::sin(k * 1.7) * 1.5, ha = k * 0.9 - 20.0, lat = std::cos(k * 2.3) * 1.4;
        double alt, az, eaz, eel, dec2, ha2;
        EquatorialToHorizontal(dec, ha, lat, alt, az);
        eraHd2ae(ha, dec, lat, &eaz, &eel);
        EXPECT_NEAR(alt, eel, 1e-14);
        // ERFA counts azimuth from the north, pi away from the south; remainder folds the
        // difference into [-pi, pi].
        EXPECT_NEAR(std::remainder(az - (eaz + kPi), kTwoPi), 0.0, 1e-12);
        HorizontalToEquatorial(alt, az, lat, dec2, ha2);
        EXPECT_NEAR(dec2, dec, 1e-14);
        EXPECT_NEAR(std::remainder(ha2 - ha, kTwoPi), 0.0, 1e-12);
    }
}

TEST(StandardCoordinates, RoundTripAndTangentPoint)
{
    double X, Y, ra, dec;
    // The tangent point itself maps to the origin of the standard plane.
    EquatorialToStandard(1.0, 0.4, 1.0, 0.4, X, Y);
    EXPECT_EQ(X, 0.0);
    EXPECT_NEAR(Y, 0.0, 1e-16);
    for (double dra : {-0.05, 0.0, 0.02}) {
        for (double ddec : {-0.03, 0.01}) {
            EquatorialToStandard(1.0, 0.4, 1.0 + dra, 0.4 + ddec, X, Y);
            // Each offset point must come back to the same right ascension and declination.
            StandardToEquatorial(1.0, 0.4, X, Y, ra, dec);
            EXPECT_NEAR(ra, 1.0 + dra, 1e-14);
            EXPECT_NEAR(dec, 0.4 + ddec, 1e-14);
            // X grows towards smaller right ascension (the sign convention here).
            if (dra != 0.0) {
                EXPECT_LT(X * dra, 0.0);
            }
        }
    }
}
