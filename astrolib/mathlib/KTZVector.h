// Cartesian 3-vector of doubles with a spherical form computed on first
// request and kept. Units are the caller's (AU, AU/day, km, unit vectors).
#ifndef KTZVECTOR_H
#define KTZVECTOR_H

namespace ktz {
namespace ktzmathlib {

// Spherical coordinates: longitude and latitude in radians, radius in any unit.
struct KTZPolar {
    double lon;
    double lat;
    double r;
};

class KTZVector {
public:
    // Dimension (always 3).
    int n;
    // Spherical cache, meaningful only while valid is true. Mutable so that
    // a const vector can still be asked for its spherical form.
    mutable double r;
    mutable double lat;
    mutable double lon;
    mutable bool valid;
    // Cartesian components, read and written directly. Write only a vector
    // whose cache is invalid (a fresh copy).
    double x;
    double y;
    double z;

    // Components x, y, z; cache invalid.
    KTZVector(double x0, double y0, double z0)
        : n(3), r(0.0), lat(0.0), lon(0.0), valid(false), x(x0), y(y0), z(z0) {}

    // From spherical coordinates; the cache takes the record unchanged
    // (longitude not reduced).
    explicit KTZVector(const KTZPolar& p);

    // Copies the components only: the copy computes its spherical form anew.
    KTZVector(const KTZVector& v)
        : n(3), r(0.0), lat(0.0), lon(0.0), valid(false), x(v.x), y(v.y), z(v.z) {}

    // Copies every member, the cache included.
    KTZVector& operator=(const KTZVector& v) = default;

    // Spherical form: 1 latitude (rad, [-pi/2, pi/2]), 2 radius, any other
    // value longitude (rad, [0, 2pi) when computed). Fills the cache once.
    double GetPolar(int which) const;

    // Fills r, lat, lon from x, y, z (does not set valid).
    void ComputePolar() const;

    // sqrt(x*x + y*y + z*z); does not touch the cache.
    double Length() const;

    // this x b.
    KTZVector Cross(const KTZVector& b) const;

    KTZVector operator-() const { return KTZVector(-x, -y, -z); }
    KTZVector operator+(const KTZVector& b) const { return KTZVector(x + b.x, y + b.y, z + b.z); }
    KTZVector operator-(const KTZVector& b) const { return KTZVector(x - b.x, y - b.y, z - b.z); }
    KTZVector operator*(double s) const { return KTZVector(x * s, y * s, z * s); }
    // No test for a zero divisor: infinities or NaNs follow.
    KTZVector operator/(double s) const { return KTZVector(x / s, y / s, z / s); }

    // Exact componentwise equality (a NaN component makes vectors unequal).
    bool operator==(const KTZVector& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const KTZVector& b) const { return !(*this == b); }
};

inline KTZVector operator*(double s, const KTZVector& v) { return KTZVector(s * v.x, s * v.y, s * v.z); }

}  // namespace ktzmathlib
}  // namespace ktz

#endif
