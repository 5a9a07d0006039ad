// Shadow geometry on the Earth: the flattened frame, Earth-fixed longitude
// and geodetic latitude of a shadow point, ground directions, annual
// parallax and the edge points of a shadow band.
#include <cfloat>
#include <cmath>

#include "KTZAngle.h"
#include "KTZEarthOrientation.h"
#include "KTZJPLEph.h"
#include "KTZMathConst.h"
#include "KTZMatrix.h"
#include "QVCalc.h"
#include "QVModuleCalc.h"
#include "QVStar.h"

namespace ktz {
namespace ktzquorvel {

using namespace ktzmathlib;
using namespace ktzastroalg;

// Unit star direction in the flattened frame: z divided by the axis ratio, then renormalised,
// matching the scaling FlattenedKm applies to positions.
KTZVector QVCalc::StarDirection(double ra, double dec)
{
    const KTZVector unit(KTZPolar{ra, dec, 1.0});
    const KTZVector flat(unit.x, unit.y, unit.z / kAxisRatio);
    return flat / flat.Length();
}

// Position in AU to flattened km, with AU taken from the ephemeris.
KTZVector QVCalc::FlattenedKm(const KTZVector& positionAu) const
{
    return KTZVector(positionAu.x, positionAu.y, positionAu.z / kAxisRatio) * AU;
}

// Point on the line p + λs at λ = −u + √dd, the intersection on the star's side of the closest
// approach to the centre; z is then unflattened. dd must be R² − d² ≥ 0.
KTZVector QVCalc::ShadowPoint(const KTZVector& p, const KTZVector& s, double u, double dd)
{
    const KTZVector flat = p + s * (std::sqrt(dd) - u);
    return KTZVector(flat.x, flat.y, flat.z * kAxisRatio);
}

// Rotates x to the equator of date, then by the sidereal angle, giving longitude in [−π, π) and an
// approximate geodetic latitude.
void QVCalc::EarthFixedLonLat(const KTZVector& x, const KTZMatrix& m, double theta, double& lon,
                              double& lat)
{
    const KTZVector y = RotationZ(theta) * (m * x);
    // For 4 rad: Modulo(4 + π, 2π) − π = 4 − 2π ≈ −2.28.
    lon = Modulo(y.GetPolar(0) + kPi, kTwoPi) - kPi;
    const double latc = y.GetPolar(1);
    // latc is geocentric; adding kGeodeticCorrection · sin 2·latc converts it to geodetic
    // latitude.
    lat = latc + kGeodeticCorrection * std::sin(2.0 * latc);
}

// Precession from J2000 to T (Julian centuries), followed by nutation.
KTZMatrix QVCalc::DateMatrix(double T)
{
    return NutationMatrix(T) * PrecessionMatrixEquatorial(0.0, T);
}

double QVCalc::ApparentSiderealAngle(double t, double T) const
{
    // Gmst is taken at t shifted by the module's UT_UTC; the equation of the equinoxes turns mean
    // into apparent sidereal time.
    return Gmst(t + Module->GetUT_UTC()) + EquationOfEquinoxes(T);
}

KTZVector QVCalc::GroundDirection(double lon, double lat, double theta)
{
    // The site vector is rotated back by −theta into the inertial frame; normalised, it is the
    // site's zenith direction.
    const KTZVector g = RotationZ(-theta) * SiteVector(lon, lat);
    return g / g.Length();
}

double QVCalc::EtMinusUtAt(double t) const
{
    double dT = 0.0;
    bool valid = false;
    EtMinusUt((t - kMjdJ2000) / kDaysPerCentury, dT, valid);
    // Outside the table's valid range the configured ET_UT is used instead.
    return valid ? dT : Module->GetET_UT();
}

void QVCalc::ShadowEdgePoints(const KTZVector& a0, const KTZVector& a1, const KTZVector& s,
                              double t, double w, double& lon1, double& lat1, double& lon2,
                              double& lat2) const
{
    const double T = (t - kMjdJ2000) / kDaysPerCentury;
    ShadowEdgePoints(a0, a1, s, DateMatrix(T), ApparentSiderealAngle(t, T), w, lon1, lat1, lon2,
                     lat2);
}

// n is perpendicular to both the path's motion and s, so the edges lie ±w km across the track from
// a0. An edge off the Earth leaves its outputs untouched.
void QVCalc::ShadowEdgePoints(const KTZVector& a0, const KTZVector& a1, const KTZVector& s,
                              const KTZMatrix& m, double theta, double w, double& lon1,
                              double& lat1, double& lon2, double& lat2)
{
    const KTZVector across = (a1 - a0).Cross(s);
    const KTZVector n = across / across.Length();
    double* lons[2] = {&lon1, &lon2};
    double* lats[2] = {&lat1, &lat2};
    for (int side = 0; side < 2; ++side) {
        const KTZVector e = side == 0 ? a0 + n * w : a0 - n * w;
        const double e2 = Dot(e, e);
        // Written as !(x < R) so that NaN is also skipped.
        if (!(std::sqrt(e2) < kEarthRadius)) continue;  // off the Earth
        const KTZVector flat = e + s * std::sqrt(kEarthRadiusSq - e2);
        const KTZVector surface(flat.x, flat.y, flat.z * kAxisRatio);
        EarthFixedLonLat(surface, m, theta, *lons[side], *lats[side]);
    }
}

// Slots 0–3 hold the edges at half width w, slots 4–7 those at w + sigma; DBL_MAX remains wherever
// an edge misses the Earth.
void QVCalc::ShadowBandEdges(const KTZVector& a0, const KTZVector& a1, const KTZVector& s,
                             double t, double w, double sigma, double edges[8]) const
{
    for (int k = 0; k < 8; ++k) edges[k] = DBL_MAX;
    // One matrix and sidereal angle serve both half widths.
    const double T = (t - kMjdJ2000) / kDaysPerCentury;
    const KTZMatrix m = DateMatrix(T);
    const double theta = ApparentSiderealAngle(t, T);
    ShadowEdgePoints(a0, a1, s, m, theta, w, edges[0], edges[1], edges[2], edges[3]);
    ShadowEdgePoints(a0, a1, s, m, theta, w + sigma, edges[4], edges[5], edges[6], edges[7]);
}

void QVCalc::PathLineAngles(const double edges[8], double lon, double lat, double angles[10])
{
    // Outer, inner (first side), centre, inner, outer (other side);
    // latitude before longitude.
    const double order[10] = {edges[5], edges[4], edges[1], edges[0], lat,
                              lon,      edges[3], edges[2], edges[7], edges[6]};
    for (int k = 0; k < 10; ++k) angles[k] = order[k];
}

// Annual parallax from the Earth's barycentric position; dRA is left unchanged at a pole, where
// cosD is 0.
void QVCalc::StarParallaxCorrection(const QVStar* star, double tEt, double p, double& dDec,
                                    double& dRA) const
{
    const KTZVector earth = Ephemeris->GetEarthBarycentric(tEt);
    double sinA, cosA, sinD, cosD;
    SinCos(star->RA, sinA, cosA);
    SinCos(star->Dec, sinD, cosD);
    dDec = (earth.x * cosA * sinD + earth.y * sinA * sinD - earth.z * cosD) * p;
    if (cosD != 0.0) dRA = (earth.x * sinA - earth.y * cosA) * p / cosD;
}

QVCalc::StarPlace QVCalc::StarPlaceAt(const QVStar* star, double tEt) const
{
    StarPlace place;
    // A zero parallax skips the ephemeris call.
    if (star->Parallax != 0) {
        StarParallaxCorrection(star, tEt, star->Parallax, place.dDec, place.dRA);
    }
    // Proper motion is applied linearly over the years from J2000, counted in ET.
    place.years = (tEt - kMjdJ2000) / kDaysPerYear;
    place.alpha = star->pmRA * place.years + star->RA + place.dRA;
    place.delta = star->pmDec * place.years + star->Dec + place.dDec;
    place.s = StarDirection(place.alpha, place.delta);
    return place;
}

// Angle of m measured from north through east around direction d, in [0, 2π); east = z × d and
// north = d × east, so it is undefined when d is parallel to z.
double QVCalc::PositionAngle(const KTZVector& d, const KTZVector& m)
{
    const KTZVector ud = d / d.Length();
    const KTZVector eastRaw = KTZVector(0.0, 0.0, 1.0).Cross(ud);
    const KTZVector east = eastRaw / eastRaw.Length();
    const KTZVector north = ud.Cross(east);
    return Modulo(std::atan2(Dot(m, east), Dot(m, north)), kTwoPi);
}

}  // namespace ktzquorvel
}  // namespace ktz
