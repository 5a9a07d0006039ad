// Orientation of the Earth and time: IAU 1976 precession, mean obliquity,
// equatorial/ecliptic and horizon conversions, the gnomonic projection, the
// geocentric site vector, ET - UT, and Greenwich mean sidereal time.
// T, T1, T2: Julian centuries from J2000, T = (MJD - 51544.5)/36525.
// Angles in radians. Matrices turn the frame (see KTZMatrix.h).
#ifndef KTZEARTHORIENTATION_H
#define KTZEARTHORIENTATION_H

#include "KTZMatrix.h"
#include "KTZNutation.h"
#include "KTZVector.h"

namespace ktz {
namespace ktzastroalg {

// Ecliptic coordinates of the mean equinox of T1 to those of T2.
ktzmathlib::KTZMatrix PrecessionMatrixEcliptic(double T1, double T2);

// Equatorial coordinates of the mean equator and equinox of T1 to those of T2.
ktzmathlib::KTZMatrix PrecessionMatrixEquatorial(double T1, double T2);

// Mean obliquity of the ecliptic (IAU 1976), radians.
double MeanObliquity(double T);

// RotationX(MeanObliquity(T)), and its transpose.
ktzmathlib::KTZMatrix EquatorialToEclipticMatrix(double T);
ktzmathlib::KTZMatrix EclipticToEquatorialMatrix(double T);

// Declination, hour angle and latitude to altitude and azimuth (from the
// south through the west, [0, 2pi)); and back.
void EquatorialToHorizontal(double declination, double hourAngle, double latitude, double& altitude,
                            double& azimuth);
void HorizontalToEquatorial(double altitude, double azimuth, double latitude, double& declination,
                            double& hourAngle);

// Gnomonic projection about the tangent point (ra0, dec0): standard
// coordinates X, Y of (ra, dec); and back.
void EquatorialToStandard(double ra0, double dec0, double ra, double dec, double& X, double& Y);
void StandardToEquatorial(double ra0, double dec0, double X, double Y, double& ra, double& dec);

// Geocentric position (km, Earth-fixed) of a point at east longitude and
// geodetic latitude on the reference ellipsoid, height 0. Cache invalid.
ktzmathlib::KTZVector SiteVector(double longitude, double latitude);

// ET - UT in seconds from the table of cubics; valid only for
// -1.75 <= T <= 0.05 (1825.0 to 2005.0), else deltaT = 0 and valid false.
void EtMinusUt(double T, double& deltaTSec, bool& valid);

// Greenwich mean sidereal time (IAU 1982) of a UT MJD, radians in [0, 2pi).
double Gmst(double mjd);

}  // namespace ktzastroalg
}  // namespace ktz

#endif
