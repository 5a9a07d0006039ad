// Numerical constants shared by the mathematics and astronomy libraries,
// and the joint sine-cosine helper.
#ifndef KTZMATHCONST_H
#define KTZMATHCONST_H

#include <cmath>

namespace ktz {
namespace ktzmathlib {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// Degrees to radians and back.
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kDegPerRad = 57.29577951308232;
// Arcseconds per radian, and radians per arcsecond.
constexpr double kArcsecPerRad = 206264.80624709636;
constexpr double kRadPerArcsec = 4.84813681109536e-6;
// J2000.0 as a Modified Julian Date; days per Julian century and year;
// seconds per day.
constexpr double kMjdJ2000 = 51544.5;
constexpr double kDaysPerCentury = 36525.0;
constexpr double kDaysPerYear = 365.25;
constexpr double kSecondsPerDay = 86400.0;

// Sine and cosine of one angle from one library call.
inline void SinCos(double angle, double& s, double& c)
{
    ::sincos(angle, &s, &c);
}

}  // namespace ktzmathlib
}  // namespace ktz

#endif
