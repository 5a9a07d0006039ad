// The occultation search engine: search mode (daily scan of every selected
// asteroid, fine scan and event parameters, event print-outs, one-asteroid
// trace) and position mode (sites against the events of an earlier search).
//
// Frames: positions are geocentric equatorial J2000; distances to the shadow
// axis are tested in the flattened frame (z / 0.996647) where the Earth is a
// sphere of radius 6378.137 km. Times are MJD UTC unless marked tEt (ET).
#ifndef QVCALC_H
#define QVCALC_H

#include <cstdint>
#include <string>

#include "KTZMathConst.h"
#include "KTZVector.h"

namespace ktz {
namespace ktzmathlib {
class KTZMatrix;
}  // namespace ktzmathlib
namespace ktzastrodata {
class KTZJPLEph;
}  // namespace ktzastrodata

namespace ktzquorvel {

class QVCalcSubModule;
class QVModuleCalc;
class QVData;
class QVAsteroid;
class QVAstOrbData;
class QVStar;
class QVStarData;
class QVEventData;
class QVPos;
class QVPointEventData;

using ktzmathlib::KTZMatrix;
using ktzmathlib::KTZVector;

class QVCalc {
public:
    // Capacity of the candidate-star list.
    static constexpr uint32_t kMaxCandidates = 100000;
    // Earth radius (km): the sphere of the flattened frame, and its square.
    static constexpr double kEarthRadius = 6378.137;
    static constexpr double kEarthRadiusSq = 40680631.59076899;
    // z is divided by it to enter the flattened frame, multiplied to leave.
    static constexpr double kAxisRatio = 0.996647;
    // Geocentric to geodetic latitude: phi = phic + k * sin(2 phic).
    static constexpr double kGeodeticCorrection = 0.0033580134808370897;
    // J2000 as MJD; days per Julian century and per Julian year.
    static constexpr double kMjdJ2000 = ktzmathlib::kMjdJ2000;
    static constexpr double kDaysPerCentury = ktzmathlib::kDaysPerCentury;
    static constexpr double kDaysPerYear = ktzmathlib::kDaysPerYear;
    static constexpr double kSecondsPerDay = ktzmathlib::kSecondsPerDay;
    // One arcminute (radians): margin of the daily star box.
    static constexpr double kArcminute = 0.0002908882086657216;

    // Creates the module under the search's submodule and ScanStep zero
    // position vectors. A ScanStep below 1 allocates no vectors; both entries
    // then refuse to run (CheckScanStep).
    explicit QVCalc(QVCalcSubModule* parent);
    virtual ~QVCalc();

    QVCalc(const QVCalc&) = delete;
    QVCalc& operator=(const QVCalc&) = delete;

    // ---- Search engine and run drivers ----------------------------------

    // 0 when ScanStep is at least 1; otherwise logs the error and gives 1.
    int CheckScanStep();
    // Creates Ephemeris and opens the configured file: 0, or 11 after the
    // error naming why the file was refused (Ephemeris then still set).
    int OpenEphemeris();
    // Search-mode entry: 0 success, 1 search/trace/index failure, 11 the
    // ephemeris cannot be opened.
    int Calculate(QVData* data);
    // 0, or the first non-zero result of SearchAsteroid.
    int SearchAllAsteroids(QVAstOrbData* asteroids, QVStarData* stars, QVEventData* events);
    // MinA <= A <= MaxA and MinDiameter <= Diameter <= MaxDiameter.
    bool IsAsteroidSelected(const QVAsteroid* asteroid) const;
    // Candidate-list facilities: 1 when full, else 0; null past the count.
    int AddCandidateStar(QVStar* star);
    QVStar* GetCandidateStar(uint32_t index) const;

    // ---- Shadow geometry on the Earth ------------------------------------

    // a . b, summed over x, y, z in that order.
    static double Dot(const KTZVector& a, const KTZVector& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // Unit star direction of (ra, dec) (radians) in the flattened frame.
    static KTZVector StarDirection(double ra, double dec);
    // Geocentric position in AU to the flattened frame in km (uses AU).
    KTZVector FlattenedKm(const KTZVector& positionAu) const;
    // Shadow point on the star's side for the axis through p along s
    // (flattened frame, km), u = s.p and dd = u^2 + R^2 - |p|^2 >= 0: the
    // intersection with the sphere, z multiplied back to the true Earth.
    static KTZVector ShadowPoint(const KTZVector& p, const KTZVector& s, double u, double dd);
    // Geographic longitude in [-pi, pi) (east positive) and geodetic
    // latitude (radians) of surface point x (km, geocentric J2000) under the
    // J2000-to-date matrix m and the sidereal angle theta (radians).
    static void EarthFixedLonLat(const KTZVector& x, const KTZMatrix& m, double theta,
                                 double& lon, double& lat);
    // NutationMatrix(T) * PrecessionMatrixEquatorial(0, T).
    static KTZMatrix DateMatrix(double T);
    // Apparent, corrected sidereal angle: Gmst(t + UT_UTC) + EqEq(T).
    double ApparentSiderealAngle(double t, double T) const;
    // Unit vector of ground point (lon, geodetic lat) in the equatorial
    // frame for the sidereal angle theta; the altitude of a body of unit
    // direction b is asin(Dot(ground, b)).
    static KTZVector GroundDirection(double lon, double lat, double theta);
    // ET - UT (seconds) at MJD t from the table, or the configured ET_UT
    // outside its range.
    double EtMinusUtAt(double t) const;
    // Edge points at half width w (km) of the shadow band at axis point a0
    // (fundamental plane, km, time t UTC), a1 the axis point of a
    // neighbouring time; a pair is written only when its point is on the
    // Earth.
    void ShadowEdgePoints(const KTZVector& a0, const KTZVector& a1, const KTZVector& s, double t,
                          double w, double& lon1, double& lat1, double& lon2, double& lat2) const;
    // The same with the matrix of date m and the apparent sidereal angle
    // theta of the time at hand, so that two half widths share them.
    static void ShadowEdgePoints(const KTZVector& a0, const KTZVector& a1, const KTZVector& s,
                                 const KTZMatrix& m, double theta, double w, double& lon1,
                                 double& lat1, double& lon2, double& lat2);
    // Both edge pairs of a shadow-path line at time t (UTC): edges holds
    // lon1, lat1, lon2, lat2 of half width w, then of w + sigma, DBL_MAX
    // where the point is off the Earth.
    void ShadowBandEdges(const KTZVector& a0, const KTZVector& a1, const KTZVector& s, double t,
                         double w, double sigma, double edges[8]) const;
    // The ten angles of PrintPathLine from the band edges and the centre.
    static void PathLineAngles(const double edges[8], double lon, double lat, double angles[10]);
    // Annual parallax shifts (radians) of a star at tEt for parallax p
    // (radians); dRA is written only when cos(dec) is not 0.
    void StarParallaxCorrection(const QVStar* star, double tEt, double p, double& dDec,
                                double& dRA) const;
    // A star's place at a time: proper motion from J2000 and, when the star
    // has a parallax, its annual parallax.
    struct StarPlace {
        double years = 0.0;          // Julian years from J2000 (ET)
        double dRA = 0.0;            // parallax shifts, radians (0 without parallax)
        double dDec = 0.0;           //
        double alpha = 0.0;          // right ascension and declination, radians
        double delta = 0.0;          //
        KTZVector s{0.0, 0.0, 0.0};  // flattened direction of (alpha, delta)
    };
    // The place of star at tEt (MJD ET), as every scan, event and trace step
    // takes it.
    StarPlace StarPlaceAt(const QVStar* star, double tEt) const;
    // Position angle of motion m about direction d, in [0, 2pi).
    static double PositionAngle(const KTZVector& d, const KTZVector& m);

    // ---- Daily scan of one asteroid --------------------------------------

    // 0, or 1000 when the day's series cannot be evaluated.
    int SearchAsteroid(QVAsteroid* asteroid, QVStarData* stars, QVEventData* events);
    // Candidates of the box around the first n Positions; returns 0.
    int SelectStarsForDay(QVStarData* stars, int n);
    // Coarse scan of one star over [t0, t1); 0 or the fine scan's failure.
    int ScanStarForDay(QVAsteroid* asteroid, QVStar* star, QVEventData* events, int scanStep,
                       double t0, double t1, double dT, double h);

    // ---- Event creation and event parameters -----------------------------

    // Fine scan from t (UTC, one coarse step before the detection): 0 saved,
    // 1 orbit or saving failed, 2 no passage by the limit, 3 one fine step.
    // t and k are moved past the passage whatever the result.
    int CreateOccultationEvent(QVAsteroid* asteroid, QVStar* star, QVEventData* events,
                               const KTZVector& s, double& t, double dT, double h, double rd,
                               int& k);
    // Central duration (seconds) of shadow points x, xPrev one step (days)
    // apart; 0 (with a warning) when the relative motion vanishes.
    static double ShadowDuration(const KTZVector& s, const KTZVector& x, const KTZVector& xPrev,
                                 double diameterKm, double stepDays);
    // Fits the event's series, computes its parameters, prints and adds it:
    // 0, or 1 when the parameters cannot be computed.
    int SaveOccultationEvent(QVAsteroid* asteroid, QVStar* star, QVEventData* events,
                             int axisOnEarth, double begin, double end, double maxDuration,
                             double dT);
    // Sky circumstances of an event or a trace step.
    struct Circumstances {
        double magnitude;           // asteroid V magnitude
        double drop;                // magnitude drop of the combined light
        double uncertaintyKm;       // combined uncertainty of the shadow path
        double angularUncertainty;  // radians
        double sunDistance;         // radians, star to Sun
        double moonDistance;        // radians, star to Moon
        double moonPhase;           // percent illuminated
    };
    // Circumstances at ET tEt (UTC t) of the asteroid at positionAu
    // (geocentric equatorial) before the star of flattened direction s; u
    // (km) is the asteroid's distance along s.
    Circumstances ComputeCircumstances(const QVAsteroid* asteroid, const QVStar* star,
                                       const KTZVector& positionAu, const KTZVector& s, double u,
                                       double tEt, double t) const;
    // The nine event parameters (see QVEvent); 1 when the series fails.
    int CalculateParameters(QVAsteroid* asteroid, QVStar* star, int degree, const double* cx,
                            const double* cy, const double* cz, double dT, double begin,
                            double end, double& starRA, double& starDec, double& moonPhase,
                            double& sunDistance, double& moonDistance, double& magnitude,
                            double& drop, double& uncertaintyKm, double& angularUncertainty);
    // V magnitude by the H-G system; sun and asteroid geocentric, AU.
    static double AsteroidMagnitude(const QVAsteroid* asteroid, const KTZVector& sun,
                                    const KTZVector& ast);
    // Combined uncertainty (km) of the shadow path; theta the angular one.
    static double CombinedUncertainty(double& theta, int16_t mv, double asteroidErrorKm,
                                      double t, double distanceKm);

    // ---- Event print-outs ------------------------------------------------

    int PrintOccultationEvent(int32_t asteroidNumber, const std::string& asteroidName,
                              uint8_t catalogue, int32_t starNumber, int16_t starMv, double h,
                              double diameter, double angularUncertainty, double etMinusUt,
                              double begin, double end, double maxDuration, double starRA,
                              int degree, const double* cx, const double* cy, const double* cz,
                              int axisOnEarth, double starDec, double moonPhase,
                              double sunDistance, double moonDistance, double magnitude,
                              double drop, double uncertaintyKm);
    void PrintEventSummary(int32_t asteroidNumber, const std::string& asteroidName,
                           uint8_t catalogue, int32_t starNumber, int16_t starMv, double diameter,
                           double angularUncertainty, double begin, double end,
                           double maxDuration, double starRA, double starDec, double moonPhase,
                           double sunDistance, double moonDistance, double magnitude,
                           double drop, double uncertaintyKm);
    // "Sun dist = ... Moon phase = ...%" line; distances in radians.
    static void PrintSunMoonLine(double sunDistance, double moonDistance, double moonPhase);
    // Fields after the time of a centre-line table line: longitude and
    // latitude (radians) with their parts, altitudes (radians), duration.
    static void PrintTableFields(double lon, double lat, double starAlt, double sunAlt,
                                 double duration);
    // Shadow-path line at t (UTC): the ten angles (radians) outer1 lat/lon,
    // inner1 lat/lon, centre lat/lon, inner2 lat/lon, outer2 lat/lon.
    static void PrintPathLine(double t, const double angles[10], double duration);

    // ---- One-asteroid trace ----------------------------------------------

    int TraceOneAsteroid(QVAsteroid* asteroid, QVStarData* stars);
    void SelectStarsNearPosition(QVStarData* stars, const KTZVector& position);
    void SelectStarsBetweenPositions(QVStarData* stars, const KTZVector& position1,
                                     const KTZVector& position2);
    int ProcessStepCandidates(QVAsteroid* asteroid, const KTZVector& position, double tEt,
                              double t);
    void TraceOneAsteroidStep(QVAsteroid* asteroid, const KTZVector& p0, QVStar* star,
                              int32_t starNumber, double tEt, double t);

    // ---- Position mode ---------------------------------------------------

    int ProcessAllPositions(QVData* data);
    int ProcessOnePosition(QVPos* site, QVEventData* events, QVPointEventData* pointEvents);
    void IfDistance(double step, double siteLon, double siteLat, double etMinusUt, double begin,
                    double end, double starRA, double starDec, int degree, const double* cx,
                    const double* cy, const double* cz, double& distance, double& time,
                    double& starAlt, double& sunAlt, double& moonAlt, double& lon,
                    double& lat);
    void IfDistanceIntegrated(double step, double siteLon, double siteLat, double etMinusUt,
                              double begin, double end, double starRA, double starDec,
                              double epoch, double m, double w, double o, double i, double e,
                              double a, double& distance, double& time, double& starAlt,
                              double& sunAlt, double& moonAlt, double& lon, double& lat);
    static double GreatCircleDistance(double lon1, double lat1, double lon2, double lat2);
    static double NormalDistribution(double x);
    static double NormalDensity(double x);
    static double ShadowProbability(double x, double diameter, double sigma);
    static double ShadowProbabilityChecked(double x, double diameter, double sigma);
    static double PathBearing(double siteLon, double siteLat, double pointLon, double pointLat);

    // ---- Fields ----------------------------------------------------------

    QVModuleCalc* Module;                  // owned
    ktzastrodata::KTZJPLEph* Ephemeris;    // open only while an entry runs
    double StartMJD;                       // start date, 0h UTC
    double EndMJD;                         // end date, 0h UTC, plus 1
    QVStar* Candidates[kMaxCandidates];    // not owned
    uint32_t CandidateCount;
    int32_t TraceStarNumber;               // open trace event, -1 when none
    KTZVector** Positions;                 // ScanStep vectors, owned
    double AU;                             // km per AU, 0 until opened

    // One-asteroid trace state, kept from step to step for the whole run.
    double TracePreviousTime = 0.0;                   // MJD UTC of the last on-Earth step
    KTZVector TracePreviousAxisPoint{0.0, 0.0, 0.0};  // km, fundamental plane, at that time
    double TracePreviousLon = 0.0;                    // radians, shadow point at that time
    double TracePreviousLat = 0.0;                    // radians, geodetic
    KTZVector TracePreviousShadowPoint{0.0, 0.0, 0.0};  // km, of the last on-Earth call
    int32_t TraceMarkerCounter = 1;                   // on-Earth calls; scene marker every 10th

private:
    // ScanStep positions allocated by the constructor (freed by this count).
    int positionCount;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
