// IAU 1980 nutation: the full 106-term series, the nutation matrix, the
// equation of the equinoxes, and a low-precision matrix.
// T: Julian centuries from J2000, T = (MJD - 51544.5)/36525 (TT/ET).
#ifndef KTZNUTATION_H
#define KTZNUTATION_H

#include "KTZMatrix.h"

namespace ktz {
namespace ktzastroalg {

// Nutation in longitude dpsi and in obliquity deps, arcseconds.
void NutationAngles(double& dpsiArcsec, double& depsArcsec, double T);

// Mean to true equator and equinox of date:
// RotationX(-eps - deps) * RotationZ(-dpsi) * RotationX(eps).
ktzmathlib::KTZMatrix NutationMatrix(double T);

// Equation of the equinoxes dpsi*cos(eps), radians (apparent minus mean
// sidereal time; without the complementary terms of later conventions).
double EquationOfEquinoxes(double T);

// Nutation matrix from the five largest terms (about 1" accuracy).
ktzmathlib::KTZMatrix NutationMatrixLowPrecision(double T);

}  // namespace ktzastroalg
}  // namespace ktz

#endif
