// Distance, probability and bearing of position mode: operations of the
// search engine that use none of its state (and no ephemeris or module).
#include <cmath>

#include "KTZMathConst.h"
#include "QVCalc.h"

namespace ktz {
namespace ktzquorvel {

using namespace ktzmathlib;

namespace {

// sqrt(2 pi), the divisor of the normal density.
constexpr double kSqrtTwoPi = 2.5066282746310002;
// Beyond this the normal density is taken as 0.
constexpr double kDensityCutoff = 20.0;

}  // namespace

// Great-circle distance (km, sphere of 6378.137 km) between two points of
// longitude and latitude (radians).
double QVCalc::GreatCircleDistance(double lon1, double lat1, double lon2, double lat2)
{
    const double c =
        std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(lon1 - lon2);
    // Rounding can take the cosine of a zero or half-circle distance past
    // +-1, where acos has no value.
    return kEarthRadius * std::acos(std::fmax(-1.0, std::fmin(1.0, c)));
}

// Standard normal distribution function at x.
double QVCalc::NormalDistribution(double x)
{
    // Abramowitz and Stegun 26.2.17; absolute error below 7.5e-8.
    const double a = std::fabs(x);
    const double t = 1.0 / (0.2316419 * a + 1.0);
    const double z = a < kDensityCutoff ? std::exp(-a * a * 0.5) / kSqrtTwoPi : 0.0;
    const double q = z * t *
                     (0.31938153 + t * (-0.356563782 +
                                        t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    const double upper = 1.0 - q;
    return x >= 0.0 ? upper : 1.0 - upper;
}

// Standard normal density at x (0 from x = 20 on).
double QVCalc::NormalDensity(double x)
{
    return x < kDensityCutoff ? std::exp(-x * x * 0.5) / kSqrtTwoPi : 0.0;
}

// Chance (percent) that a shadow band of width diameter (km), whose centre
// line passes at x (km) from the site with a normal error of standard
// deviation sigma (km), covers the site.
double QVCalc::ShadowProbability(double x, double diameter, double sigma)
{
    return std::fabs(100.0 * NormalDistribution((x + diameter * 0.5) / sigma) -
                     100.0 * NormalDistribution((x - diameter * 0.5) / sigma));
}

// ShadowProbability, or 0 when sigma is 0.
double QVCalc::ShadowProbabilityChecked(double x, double diameter, double sigma)
{
    return sigma == 0.0 ? 0.0 : ShadowProbability(x, diameter, sigma);
}

// Azimuth (radians, from north through east, in [0, 2pi)) of the direction
// from the site to the point (longitudes and latitudes in radians).
double QVCalc::PathBearing(double siteLon, double siteLat, double pointLon, double pointLat)
{
    // Flat approximation about the site; the longitude difference is taken
    // the short way round, so that a point across the 180 degree meridian
    // lies on the side where it is.
    double dLon = siteLon - pointLon;
    if (dLon > kPi) {
        dLon -= kTwoPi;
    } else if (dLon < -kPi) {
        dLon += kTwoPi;
    }
    const double dLat = siteLat - pointLat;
    // At the site's own longitude the direction is due north or due south.
    if (dLon == 0.0) return dLat > 0.0 ? kPi : 0.0;
    const double bearing = kHalfPi - std::atan(dLat / (std::cos(siteLat) * dLon));
    return dLon > 0.0 ? bearing + kPi : bearing;
}

}  // namespace ktzquorvel
}  // namespace ktz
