/*
 * Converts between spherical and Cartesian forms. The polar constructor stores the given record as
 * the cache, ComputePolar derives r, lat and lon with guards at the axis and the origin, and
 * GetPolar fills the cache on first use.
 */
#include "KTZVector.h"

#include <cmath>

#include "KTZMathConst.h"

namespace ktz {
namespace ktzmathlib {

// Example: lat 0, lon pi/2, r 2 gives approximately (0, 2, 0).
KTZVector::KTZVector(const KTZPolar& p)
    : n(3), r(p.r), lat(p.lat), lon(p.lon), valid(true), x(0.0), y(0.0), z(0.0)
{
    double sinLat, cosLat, sinLon, cosLon;
    SinCos(p.lat, sinLat, cosLat);
    SinCos(p.lon, sinLon, cosLon);
    x = p.r * cosLat * cosLon;
    y = p.r * cosLat * sinLon;
    z = p.r * sinLat;
}

void KTZVector::ComputePolar() const
{
    const double rho2 = x * x + y * y;
    const double rho = std::sqrt(rho2);
    r = std::sqrt(z * z + rho2);
    // On the z axis atan2(0, 0) is avoided and the longitude is taken as 0.
    if (x == 0.0 && y == 0.0) {
        lon = 0.0;
    } else {
        lon = std::atan2(y, x);
        // atan2 gives (-pi, pi]; for example (0, -1, 0) gives -pi/2, which is moved to 3pi/2.
        if (lon < 0.0) lon += kTwoPi;
    }
    // Only the origin gets latitude 0 here; on the z axis atan2 gives +pi/2 or -pi/2.
    lat = (z == 0.0 && rho == 0.0) ? 0.0 : std::atan2(z, rho);
}

double KTZVector::GetPolar(int which) const
{
    if (!valid) {
        ComputePolar();
        valid = true;
    }
    if (which == 1) return lat;
    if (which == 2) return r;
    return lon;
}

double KTZVector::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

KTZVector KTZVector::Cross(const KTZVector& b) const
{
    return KTZVector(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
}

}  // namespace ktzmathlib
}  // namespace ktz
