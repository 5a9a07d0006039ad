// Event creation: the fine scan with direct orbit integration around a
// detected passage, the event's series and parameters, and the duration,
// magnitude and uncertainty operations they use.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>

#include "KTZCheb.h"
#include "KTZJPLEph.h"
#include "KTZMathConst.h"
#include "QVAstOrbCalc.h"
#include "QVAstOrbChebMaker.h"
#include "QVAsteroid.h"
#include "QVCalc.h"
#include "QVEventData.h"
#include "QVModuleCalc.h"
#include "QVStar.h"

namespace ktz {
namespace ktzquorvel {

using ktzmathlib::KTZCheb;
using ktzmathlib::kRadPerDeg;

namespace {

// Degree of an event's series.
constexpr int kEventDegree = 11;
// Fine steps per coarse step.
constexpr int kFineSteps = 60;
// The Earth's rotation, 2 pi * 1.002738 rad/day.
constexpr double kEarthRotation = 6.300388668550643;
// log10(2.512): magnitudes to decimal exponents.
constexpr double kLog10Pogson = 0.40001963506515853;
// Base error of a catalogue position (arcseconds) by brightness, and its
// growth per year since J2000.
constexpr int16_t kBrightStarMv = 899;
constexpr double kBrightStarError = 0.007;
constexpr double kFaintStarError = 0.06;
constexpr double kStarErrorPerYear = 0.0025;
constexpr double kArcsecPerDeg = 3600.0;

}  // namespace

// Fine scan around a coarse detection: from t it integrates the orbit every h/60 days and tracks
// the perpendicular distance d (km, flattened frame) from the geocentre to the line through the
// asteroid along the star direction. The first step with d < rd sets begin, and the first later
// step with d ≥ rd ends the passage and saves it. Returns 0 on success, 1 on an orbit failure, 2
// when tStart + 2h passes with no passage, 3 for an empty interval, or SaveOccultationEvent's
// error.
int QVCalc::CreateOccultationEvent(QVAsteroid* asteroid, QVStar* star, QVEventData* events,
                                   const KTZVector& s, double& t, double dT, double h, double rd,
                                   int& k)
{
    // With h = 0.01 day, f = 0.01 / 60 ≈ 1.67e-4 day, about 14.4 s.
    const double f = h / kFineSteps;
    QVAstOrbCalc orbit(Module->AstOrbSubModule, Ephemeris, asteroid->ObservationEpoch,
                       asteroid->M, asteroid->W, asteroid->O, asteroid->I, asteroid->E,
                       asteroid->A, dT, 0.0, 0.0);
    const double tStart = t;
    // The limit is tested only on steps before a passage has started; once inside, the loop runs
    // until the first step outside.
    const double limit = h + h + tStart;
    double tau = tStart;
    int n = 0;
    bool hit = false;
    int axisOnEarth = 0;
    bool previousOnEarth = false;
    KTZVector xPrevious(0.0, 0.0, 0.0);
    double maxDuration = 0.0;
    double begin = 0.0;
    int result = 0;
    int examined = 0;  // fine steps examined, for the resume rule
    KTZVector positionAu(0.0, 0.0, 0.0);
    for (;;) {
        if (orbit.ProcessAsteroid(positionAu, tau) != 0) {
            std::cout << "ERROR: CreateOccultationEvent ProcessAsteroid" << std::endl;
            result = 1;
            examined = n;
            break;
        }
        // In this frame the Earth is a sphere of kEarthRadius, so u is the distance along s and d
        // is the distance of the shadow axis from the centre.
        const KTZVector p = FlattenedKm(positionAu);
        const double u = Dot(s, p);
        const double p2 = Dot(p, p);
        const double d = std::sqrt(p2 - u * u);
        if (d < rd) {
            // Only here does the axis meet the Earth; dd = u² + R² − p² = R² − d² is then
            // positive, so ShadowPoint has a real root.
            if (d < kEarthRadius) {
                const KTZVector x = ShadowPoint(p, s, u, u * u + kEarthRadiusSq - p2);
                // A duration needs two consecutive on-Earth steps, so the first on-Earth step adds
                // none; maxDuration keeps the largest.
                if (previousOnEarth) {
                    maxDuration = std::max(
                        maxDuration, ShadowDuration(s, x, xPrevious, asteroid->Diameter, f));
                }
                previousOnEarth = true;
                axisOnEarth = 1;
                xPrevious = x;
            } else {
                // An off-Earth step breaks the chain, so no duration is measured across a gap.
                previousOnEarth = false;
            }
            if (!hit) begin = tau;
            hit = true;
            tau += f;
            ++n;
            continue;
        }
        if (hit) {
            // tau is the first step outside, so end is the last step inside.
            const double end = tau - f;
            // A passage seen at only one step gives end == begin and is rejected with result 3.
            if (end > begin) {
                result = SaveOccultationEvent(asteroid, star, events, axisOnEarth, begin, end,
                                              maxDuration, dT);
                if (result != 0) std::cout << "ERROR: SaveOccultationEvent" << std::endl;
            } else {
                std::cout << "WARNING: BeginOccTime >= EndOccTime" << std::endl;
                std::cout << std::fixed << std::setprecision(6) << "BeginOccTime = " << begin
                          << " EndOccTime = " << end << std::endl;
                result = 3;
            }
            examined = n;
            break;
        }
        tau += f;
        if (tau > limit) {
            std::cout << "ERROR: Mjdate > LimitDate" << std::endl;
            std::cout << std::fixed << std::setprecision(6) << "Mjdate = " << tau
                      << " LimitDate = " << limit << std::endl;
            result = 2;
            // tau has already moved past step n, so n + 1 steps count as examined.
            examined = n + 1;
            break;
        }
        ++n;
    }
    // Resume after the fine steps examined, rounded up to whole coarse steps.
    const int q = examined / kFineSteps + 1;
    // With examined = 130, q = 130 / 60 + 1 = 3, so t becomes tStart + 3h and k grows by 3;
    // examined = 0 still advances one coarse step.
    t = tStart + q * h;
    k += q;
    return result;
}

// Seconds the shadow takes to cross one asteroid diameter, taken from the ground displacement over
// one fine step. With a diameter of 100 km, a step of 8.64 s and 43.2 km across, the result is 100
// × 8.64 / 43.2 = 20 s.
double QVCalc::ShadowDuration(const KTZVector& s, const KTZVector& x, const KTZVector& xPrev,
                              double diameterKm, double stepDays)
{
    // Displacement of the shadow over one step relative to the rotating
    // ground, sign reversed: xPrev - x + (ground displacement omega z x x),
    // and its part across the star direction. (Adding omega * (y, -x, 0)
    // instead would add the ground's motion to the shadow's and lengthen
    // the durations of every westward path.)
    const KTZVector move = (xPrev - x) + kEarthRotation * stepDays * KTZVector(-x.y, x.x, 0.0);
    // Motion along s does not move the shadow, so only the part in the plane perpendicular to the
    // star direction counts.
    const KTZVector across = move - s * Dot(move, s);
    const double length = across.Length();
    // A zero displacement returns 0, which can never raise the caller's maximum.
    if (length == 0.0) {
        std::cout << "WARNING: drp = 0" << std::endl;
        return 0.0;
    }
    return diameterKm * kSecondsPerDay * stepDays / length;
}

// Fits a degree-11 series to [begin, end], derives the circumstances, then prints the event and
// appends it to events. Returns 1 when the parameters fail, and then nothing is printed or stored.
int QVCalc::SaveOccultationEvent(QVAsteroid* asteroid, QVStar* star, QVEventData* events,
                                 int axisOnEarth, double begin, double end, double maxDuration,
                                 double dT)
{
    // Degree 11 needs 12 coefficients per axis.
    double cx[kEventDegree + 1], cy[kEventDegree + 1], cz[kEventDegree + 1];
    {
        // The maker is scoped to this block, so it lives only for the fit.
        QVAstOrbChebMaker maker(Module->ChebMakerSubModule, Ephemeris, asteroid->ObservationEpoch,
                                asteroid->M, asteroid->W, asteroid->O, asteroid->I, asteroid->E,
                                asteroid->A, dT, 0.0, 0.0);
        maker.Fit(kEventDegree, cx, cy, cz, begin, end);
    }
    double starRA, starDec, moonPhase, sunDistance, moonDistance, magnitude, drop;
    double uncertaintyKm, angularUncertainty;
    if (CalculateParameters(asteroid, star, kEventDegree, cx, cy, cz, dT, begin, end, starRA,
                            starDec, moonPhase, sunDistance, moonDistance, magnitude, drop,
                            uncertaintyKm, angularUncertainty) != 0) {
        return 1;
    }
    PrintOccultationEvent(asteroid->ID, asteroid->Name, star->Catalogue, star->StarNumber,
                          star->Mv, 1.0 / Module->GetScanStep(), asteroid->Diameter,
                          angularUncertainty, dT, begin, end, maxDuration, starRA, kEventDegree,
                          cx, cy, cz, axisOnEarth, starDec, moonPhase, sunDistance, moonDistance,
                          magnitude, drop, uncertaintyKm);
    events->AddEvent(asteroid->ID, asteroid->Name, star->Catalogue, star->StarNumber, star->Mv,
                     asteroid->Diameter, angularUncertainty, asteroid->ObservationEpoch,
                     asteroid->M, asteroid->W, asteroid->O, asteroid->I, asteroid->E,
                     asteroid->A, kEventDegree, cx, cy, cz, dT, begin, end, axisOnEarth,
                     maxDuration, starRA, starDec, moonPhase, sunDistance, moonDistance,
                     magnitude, drop, uncertaintyKm);
    return 0;
}

// Evaluates the series at the middle of the interval and takes ET from the ET-UT table at that
// time; the dT argument is ignored. The star place at that ET then feeds ComputeCircumstances.
// Returns 1 when Value1 fails.
int QVCalc::CalculateParameters(QVAsteroid* asteroid, QVStar* star, int degree, const double* cx,
                                const double* cy, const double* cz, double /*dT*/, double begin,
                                double end, double& starRA, double& starDec, double& moonPhase,
                                double& sunDistance, double& moonDistance, double& magnitude,
                                double& drop, double& uncertaintyKm, double& angularUncertainty)
{
    const KTZCheb series(Module->ChebSubModule, degree, cx, cy, cz, begin, end);
    const double mid = (begin + end) * 0.5;
    KTZVector a(0.0, 0.0, 0.0);
    if (series.Value1(a, mid) != 0) {
        std::cout << "ERROR: CalculateParameters - pKTZCheb->Value1" << std::endl;
        return 1;
    }
    // The star's place at the event's middle (its own ET-UT), with the
    // annual parallax as the scans apply it: the stored place is the one the
    // printed path, the events file and the site runs use.
    const double tEt = mid + EtMinusUtAt(mid) / kSecondsPerDay;
    const StarPlace place = StarPlaceAt(star, tEt);
    starRA = place.alpha;
    starDec = place.delta;
    const KTZVector& s = place.s;
    const Circumstances c =
        ComputeCircumstances(asteroid, star, a, s, Dot(FlattenedKm(a), s), tEt, mid);
    magnitude = c.magnitude;
    drop = c.drop;
    moonPhase = c.moonPhase;
    sunDistance = c.sunDistance;
    moonDistance = c.moonDistance;
    uncertaintyKm = c.uncertaintyKm;
    angularUncertainty = c.angularUncertainty;
    return 0;
}

// Magnitude, drop, Moon phase, Sun and Moon distances from the star, and the uncertainties at tEt,
// using geocentric Sun and Moon positions. The asteroid vector is flattened but stays in AU.
QVCalc::Circumstances QVCalc::ComputeCircumstances(const QVAsteroid* asteroid, const QVStar* star,
                                                   const KTZVector& positionAu, const KTZVector& s,
                                                   double u, double tEt, double t) const
{
    Circumstances c;
    const KTZVector sun = Ephemeris->GetSunGeocentric(tEt);
    const KTZVector moon = Ephemeris->GetMoonGeocentric(tEt);
    const KTZVector flat(positionAu.x, positionAu.y, positionAu.z / kAxisRatio);
    c.magnitude = AsteroidMagnitude(asteroid, sun, flat);
    // Mv is held in hundredths of a magnitude: 899 means 8.99.
    const double starMag = star->Mv / 100.0;
    // For a star and an asteroid both at 10.0, this is log10(2 × 2.512^10) / 0.4 − 10 ≈ 0.753.
    c.drop = std::log10(std::pow(2.512, starMag) + std::pow(2.512, c.magnitude)) / kLog10Pogson -
             starMag;
    // c.angularUncertainty is filled through the reference argument.
    c.uncertaintyKm = CombinedUncertainty(c.angularUncertainty, star->Mv,
                                          asteroid->EphemerisUncertainty * u, t, u);
    const KTZVector moonToSun = sun - moon;
    // The cosine of the Sun–Moon–Earth angle, mapped onto 0..100: 100 when Sun and Earth lie in
    // the same direction from the Moon, 0 when they lie opposite.
    c.moonPhase = (Dot(moonToSun, -moon) / (moon.Length() * moonToSun.Length()) + 1) * 50;
    // Angular distances in radians; s is already a unit vector, so only the Sun and Moon vectors
    // are normalised.
    c.sunDistance = std::acos(Dot(sun / sun.Length(), s));
    c.moonDistance = std::acos(Dot(moon / moon.Length(), s));
    return c;
}

// The H-G magnitude: phase angle from the law of cosines with r (Sun–asteroid), delta
// (Earth–asteroid) and the Sun's distance, all in AU. At zero phase both phi terms equal 1, so
// with H = 10, r = 2 and delta = 1 the result is 10 + 5·log10 2 ≈ 11.51.
double QVCalc::AsteroidMagnitude(const QVAsteroid* asteroid, const KTZVector& sun,
                                 const KTZVector& ast)
{
    const double delta = ast.Length();
    const double r = (ast - sun).Length();
    const double sunDistance = sun.Length();
    const double phase =
        std::acos((r * r + delta * delta - sunDistance * sunDistance) / (2 * r * delta));
    const double tanHalf = std::tan(phase / 2);
    const double phi1 = std::exp(-3.33 * std::pow(tanHalf, 0.63));
    const double phi2 = std::exp(-1.87 * std::pow(tanHalf, 1.22));
    const double g = asteroid->Slope;
    return asteroid->Brightness + 5 * std::log10(r * delta) -
           2.5 * std::log10((1 - g) * phi1 + g * phi2);
}

// Star position error in arcseconds, growing linearly from J2000 and converted to radians,
// combined as a root sum of squares with the asteroid error. theta receives the angular total; the
// return value is in km. For Mv 1200, twenty years after J2000: 0.06 + 0.05 = 0.11″ ≈ 5.33e-7 rad,
// about 80 km at 1.5e8 km.
double QVCalc::CombinedUncertainty(double& theta, int16_t mv, double asteroidErrorKm, double t,
                                   double distanceKm)
{
    const double baseArcsec = mv <= kBrightStarMv ? kBrightStarError : kFaintStarError;
    const double starError =
        ((t - kMjdJ2000) * kStarErrorPerYear / kDaysPerYear + baseArcsec) * kRadPerDeg /
        kArcsecPerDeg;
    const double ratio = asteroidErrorKm / distanceKm;
    theta = std::sqrt(starError * starError + ratio * ratio);
    const double starErrorKm = starError * distanceKm;
    return std::sqrt(asteroidErrorKm * asteroidErrorKm + starErrorKm * starErrorKm);
}

}  // namespace ktzquorvel
}  // namespace ktz
