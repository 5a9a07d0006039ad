/*
 * Stateless free functions for the Earth's orientation and time. Precession and frame changes are
 * products of axis rotations. Horizon conversions rotate a unit vector and read back its polar
 * angles. The gnomonic pair are closed-form inverses. ET - UT is chosen by row from a table of
 * cubics, and sidereal time is a polynomial in the day's 0h epoch plus the UT seconds.
 */
#include "KTZEarthOrientation.h"

#include <cmath>

#include "KTZAngle.h"
#include "KTZMathConst.h"

namespace ktz {
namespace ktzastroalg {

using ktzmathlib::KTZMatrix;
using ktzmathlib::KTZPolar;
using ktzmathlib::KTZVector;
using ktzmathlib::kArcsecPerRad;
using ktzmathlib::RotationX;
using ktzmathlib::RotationY;
using ktzmathlib::RotationZ;

namespace {

// Reference ellipsoid: equatorial radius (km), first eccentricity squared
// for the flattening 1/298.257, and 1 - e^2.
const double kEarthRadiusKm = 6378.137;
// Used only by SiteVector: e squared in the radius of curvature, 1 - e^2 in the z component.
const double kEllipsoidE2 = 0.00669438499958795;
const double kEllipsoidOneMinusE2 = 0.993305615000412;

// Longitude of the ecliptic node of date on the ecliptic of J2000 at J2000
// (174.876384 deg), radians.
const double kEclipticNodeJ2000 = 3.052168682844616;

// ET - UT cubics a0 + a1 t + a2 t^2 + a3 t^3 (seconds, t in centuries from
// the start of each quarter century), for 4T = -7..-1, i.e. 1825 to 2000.
const double kEtMinusUtRows[7][4] = {
    {10.4, -80.8, 413.9, -572.3},     // 1825-1850
    {6.6, 46.3, -358.4, 18.8},        // 1850-1875
    {-3.9, -10.8, -166.2, 867.4},     // 1875-1900
    {-2.6, 114.1, 327.5, -1467.4},    // 1900-1925
    {24.2, -6.3, -8.2, 483.4},        // 1925-1950
    {29.3, 32.5, -3.8, 550.7},        // 1950-1975
    {45.3, 130.5, -570.5, 1516.7},    // 1975-2000, extended to 2005
};
// Rows are indexed by floor(4T) - kEtMinusUtFirstRow; the T limits are the valid range that
// EtMinusUt tests.
const int kEtMinusUtFirstRow = -7;
const double kEtMinusUtFirstT = -1.75;
const double kEtMinusUtLastT = 0.05;

// GMST 1982: the radians per second of time, 2pi/86400.
const double kRadPerSecondOfTime = 7.27220521664304e-5;

}  // namespace

KTZMatrix PrecessionMatrixEcliptic(double T1, double T2)
{
    // bigPi, smallPi and p are evaluated in arcseconds, then turned into radians. With T1 == T2,
    // dT is 0, so smallPi and p are 0 and the product collapses to
    // RotationZ(-bigPi)*RotationZ(bigPi), the identity.
    const double dT = T2 - T1;
    const double bigPi = kEclipticNodeJ2000 +
                         ((3289.4789 + 0.60622 * T1) * T1 + (-869.8089 - 0.50491 * T1 + 0.03536 * dT) * dT) /
                             kArcsecPerRad;
    const double smallPi =
        (47.0029 - (0.06603 - 0.000598 * T1) * T1 + (-0.03302 + 0.000598 * T1 + 0.00006 * dT) * dT) * dT /
        kArcsecPerRad;
    const double p =
        (5029.0966 + (2.22226 - 0.000042 * T1) * T1 + (1.11113 - 0.000042 * T1 - 0.000006 * dT) * dT) * dT /
        kArcsecPerRad;
    return RotationZ(-(bigPi + p)) * RotationX(smallPi) * RotationZ(bigPi);
}

KTZMatrix PrecessionMatrixEquatorial(double T1, double T2)
{
    const double dT = T2 - T1;
    // z is built on top of zeta. With dT = 0 all three angles are 0 and the matrix is the
    // identity.
    const double zetaArcsec =
        (2306.2181 + (1.39656 - 0.000139 * T1) * T1 + (0.30188 - 0.000344 * T1 + 0.017998 * dT) * dT) * dT;
    const double zArcsec = zetaArcsec + (0.7928 + 0.000411 * T1 + 0.000205 * dT) * dT * dT;
    const double thetaArcsec =
        (2004.3109 - (0.8533 + 0.000217 * T1) * T1 - (0.42665 + 0.000217 * T1 + 0.041833 * dT) * dT) * dT;
    const double zeta = zetaArcsec / kArcsecPerRad;
    const double z = zArcsec / kArcsecPerRad;
    const double theta = thetaArcsec / kArcsecPerRad;
    return RotationZ(-z) * RotationY(theta) * RotationZ(-zeta);
}

double MeanObliquity(double T)
{
    // The arcsecond series is divided by 3600 to get degrees, then scaled to radians. At T = 0
    // this gives 23.43929111 degrees, the value of kObliquityJ2000.
    return (23.43929111 - (46.815 + (0.00059 - 0.001813 * T) * T) * T / 3600.0) * ktzmathlib::kRadPerDeg;
}

KTZMatrix EquatorialToEclipticMatrix(double T)
{
    return RotationX(MeanObliquity(T));
}

KTZMatrix EclipticToEquatorialMatrix(double T)
{
    // A rotation's transpose is its inverse, so this undoes EquatorialToEclipticMatrix for the
    // same T.
    return ktzmathlib::Transpose(EquatorialToEclipticMatrix(T));
}

void EquatorialToHorizontal(double declination, double hourAngle, double latitude, double& altitude,
                            double& azimuth)
{
    // Hour angle acts as longitude and declination as latitude of a unit vector. Tilting it about
    // y by 90 degrees minus latitude gives the horizon frame.
    const KTZVector e(KTZPolar{hourAngle, declination, 1.0});
    const KTZVector h = RotationY(ktzmathlib::kHalfPi - latitude) * e;
    altitude = h.GetPolar(1);
    azimuth = h.GetPolar(0);
}

void HorizontalToEquatorial(double altitude, double azimuth, double latitude, double& declination,
                            double& hourAngle)
{
    const KTZVector h(KTZPolar{azimuth, altitude, 1.0});
    const KTZVector e = RotationY(-(ktzmathlib::kHalfPi - latitude)) * h;
    hourAngle = e.GetPolar(0);
    declination = e.GetPolar(1);
}

void EquatorialToStandard(double ra0, double dec0, double ra, double dec, double& X, double& Y)
{
    const double cosDec0 = std::cos(dec0), sinDec0 = std::sin(dec0);
    const double cosDec = std::cos(dec), sinDec = std::sin(dec);
    const double cosDra = std::cos(ra - ra0);
    // c is the cosine of the angular distance from the tangent point, and X and Y are divided by
    // it. At the tangent point itself c = 1, and X = Y = 0.
    const double c = cosDec0 * cosDec * cosDra + sinDec0 * sinDec;
    X = -cosDec * std::sin(ra - ra0) / c;
    Y = -(sinDec0 * cosDec * cosDra - cosDec0 * sinDec) / c;
}

void StandardToEquatorial(double ra0, double dec0, double X, double Y, double& ra, double& dec)
{
    const double cosDec0 = std::cos(dec0), sinDec0 = std::sin(dec0);
    // atan rather than atan2 keeps ra within a half-turn of ra0; dec comes from the normalised
    // direction.
    ra = ra0 + std::atan(-X / (cosDec0 - Y * sinDec0));
    dec = std::asin((sinDec0 + Y * cosDec0) / std::sqrt(1.0 + X * X + Y * Y));
}

KTZVector SiteVector(double longitude, double latitude)
{
    double sinLat, cosLat, sinLon, cosLon;
    ktzmathlib::SinCos(latitude, sinLat, cosLat);
    ktzmathlib::SinCos(longitude, sinLon, cosLon);
    // n is the prime-vertical radius of curvature. At latitude 0 it equals 6378.137 km, and the
    // vector lies in the equator with z = 0.
    const double n = kEarthRadiusKm / std::sqrt(1.0 - kEllipsoidE2 * sinLat * sinLat);
    return KTZVector(n * cosLat * cosLon, n * cosLat * sinLon, kEllipsoidOneMinusE2 * n * sinLat);
}

void EtMinusUt(double T, double& deltaTSec, bool& valid)
{
    valid = T >= kEtMinusUtFirstT && T <= kEtMinusUtLastT;
    if (!valid) {
        deltaTSec = 0.0;
        return;
    }
    // Example: T = -0.3 gives i = floor(-1.2) = -2 and t = 0.2, which selects row 5 (1950-1975).
    // For T in [0, 0.05], i is 0 and is moved back to row -1 with t + 0.25.
    int i = static_cast<int>(std::floor(4.0 * T));
    double t = T - i / 4.0;
    if (i == 0) {  // 2000-2005 continues the last cubic
        i = -1;
        t += 0.25;
    }
    const double* a = kEtMinusUtRows[i - kEtMinusUtFirstRow];
    deltaTSec = a[0] + (a[1] + (a[2] + a[3] * t) * t) * t;
}

double Gmst(double mjd)
{
    // The day is split at 0h UT. T0 drives the linear term, utSec scaled by the sidereal rate adds
    // the day's part, and Modulo wraps the sum into one day of seconds before it is scaled to
    // radians.
    const double mjd0 = std::floor(mjd);
    const double utSec = ktzmathlib::kSecondsPerDay * (mjd - mjd0);
    const double T0 = (mjd0 - ktzmathlib::kMjdJ2000) / ktzmathlib::kDaysPerCentury;
    const double T = (mjd - ktzmathlib::kMjdJ2000) / ktzmathlib::kDaysPerCentury;
    const double gmstSec = 24110.54841 + 8640184.812866 * T0 + 1.0027379093 * utSec +
                           (0.093104 - 0.0000062 * T) * T * T;
    return kRadPerSecondOfTime * ktzmathlib::Modulo(gmstSec, ktzmathlib::kSecondsPerDay);
}

}  // namespace ktzastroalg
}  // namespace ktz
