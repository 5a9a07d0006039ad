// Position mode: every site against every event of an earlier search, the
// closest approach of the shadow centre to a site, the chance of seeing the
// occultation and the point events of the accepted site-event pairs.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

#include "KTZCheb.h"
#include "KTZEarthOrientation.h"
#include "KTZJPLEph.h"
#include "KTZMathConst.h"
#include "KTZMatrix.h"
#include "QVAstOrbCalc.h"
#include "QVCalc.h"
#include "QVData.h"
#include "QVModuleCalc.h"

namespace ktz {
namespace ktzquorvel {

using namespace ktzmathlib;
using namespace ktzastroalg;
using ktzastrodata::KTZJPLEph;

namespace {

// Least distance not yet found.
constexpr double kNoDistance = DBL_MAX;
// Scan step of the closest approach: one second, in days.
constexpr double kOneSecond = 1.0 / QVCalc::kSecondsPerDay;
// A progress mark after every this many events of a site.
constexpr uint32_t kProgressPeriod = 1000;

// Texts written directly to standard output.
const char* const kTextStartPosition = "Start processing position ";
const char* const kTextProcessing = "Processing ";
const char* const kTextEventRecords = " event records";
const char* const kTextProgress = "*";
const char* const kTextOrbitFailed = "ERROR: IfDistance ProcessAsteroid";

// The longest event the scan takes: the search writes none longer than a few
// hours, so a longer one comes from a damaged record.
constexpr double kMaxEventDays = 1.0;

// True when the event's [begin, end] (MJD UTC) can be scanned in steps of one
// second: finite, in order, at most kMaxEventDays long, and with times small
// enough that a step advances them.
bool HasScannableSpan(const QVEvent& ev)
{
    const double begin = ev.BeginOccTime;
    const double end = ev.EndOccTime;
    if (!(std::isfinite(begin) && std::isfinite(end) && end >= begin &&
          end - begin <= kMaxEventDays)) {
        return false;
    }
    const double largest = std::max(std::fabs(begin), std::fabs(end));
    return largest + 0.5 * kOneSecond > largest;
}

// The largest ET-UT an event can hold (seconds): the search stores a table
// value or the configured one, never near a day.
constexpr double kMaxEtMinusUt = QVCalc::kSecondsPerDay;

// The warning for an event whose values position mode cannot use, 0 for none:
// times that cannot be scanned (the span, or an ET-UT beyond a day, which
// moves it), or a series coefficient, star place, size, limit or circumstance
// that is not a number.
int EventDamage(const QVEvent& ev)
{
    if (!HasScannableSpan(ev) || !(std::fabs(ev.EtMinusUt) <= kMaxEtMinusUt)) {
        return QVModuleCalc::kDamagedEventTimes;
    }
    const double values[] = {ev.StarRA, ev.StarDec, ev.Diameter, ev.Uncertainty, ev.MaxDuration,
                             ev.Drop, ev.AngularUncertainty, ev.MoonPhase, ev.SunDistance,
                             ev.MoonDistance, ev.AsteroidMagnitude};
    auto finite = [](double v) { return std::isfinite(v); };
    auto allFinite = [&finite](const std::vector<double>& c) {
        return std::all_of(c.begin(), c.end(), finite);
    };
    const bool numbers = std::all_of(std::begin(values), std::end(values), finite) &&
                         allFinite(ev.ChebX) && allFinite(ev.ChebY) && allFinite(ev.ChebZ);
    return numbers ? 0 : QVModuleCalc::kDamagedEventValue;
}

// Closest approach of the shadow centre to the site (siteLon, siteLat,
// radians) over [begin, end] (MJD UTC) in steps of stepDays; positionAt(t,
// out) gives the asteroid's geocentric equatorial J2000 position (AU) at t
// and false when it cannot, which ends the scan. s is the flattened star
// direction. distance (km) is DBL_MAX when the axis meets the Earth at no
// step; time and the nearest point (radians, mean sidereal time, matrix of
// date at begin) are written only with a smaller distance.
template <class PositionAt>
void ScanClosestApproach(const QVCalc& calc, PositionAt positionAt, double stepDays, double siteLon,
                         double siteLat, double begin, double end, const KTZVector& s,
                         double& distance, double& time, double& lon, double& lat)
{
    const KTZMatrix toDate =
        QVCalc::DateMatrix((begin - QVCalc::kMjdJ2000) / QVCalc::kDaysPerCentury);
    KTZVector asteroidAu(0.0, 0.0, 0.0);
    for (double t = begin; t <= end; t += stepDays) {
        if (!positionAt(t, asteroidAu)) return;
        const KTZVector p = calc.FlattenedKm(asteroidAu);
        const double u = QVCalc::Dot(s, p);
        const double d2 = u * u + QVCalc::kEarthRadiusSq - QVCalc::Dot(p, p);
        const double axisKm = std::sqrt(QVCalc::kEarthRadiusSq - d2);
        if (!(axisKm < QVCalc::kEarthRadius)) continue;
        const KTZVector surface = QVCalc::ShadowPoint(p, s, u, d2);
        double pointLon = 0.0;
        double pointLat = 0.0;
        QVCalc::EarthFixedLonLat(surface, toDate, Gmst(t), pointLon, pointLat);
        const double gc = QVCalc::GreatCircleDistance(siteLon, siteLat, pointLon, pointLat);
        if (gc < distance) {
            distance = gc;
            time = t;
            lon = pointLon;
            lat = pointLat;
        }
    }
}

// Altitudes (radians) of the star (flattened direction s), the Sun and the
// Moon above the site at MJD UTC time, the bodies taken at time + ET-UT.
void SiteAltitudes(KTZJPLEph* ephemeris, double time, double etMinusUtSec, double siteLon,
                   double siteLat, const KTZVector& s, double& starAlt, double& sunAlt,
                   double& moonAlt)
{
    const double tEt = time + etMinusUtSec / QVCalc::kSecondsPerDay;
    const KTZVector sun = ephemeris->GetSunGeocentric(tEt);
    const KTZVector moon = ephemeris->GetMoonGeocentric(tEt);
    const KTZVector v = QVCalc::GroundDirection(siteLon, siteLat, Gmst(time));
    starAlt = std::asin(QVCalc::Dot(v, s));
    sunAlt = std::asin(QVCalc::Dot(v, sun / sun.Length()));
    moonAlt = std::asin(QVCalc::Dot(v, moon / moon.Length()));
}

}  // namespace

// Position-mode entry: every site against every event of data, then the
// print-out of each event some site accepted. 0, 1 when ScanStep is below
// 1, 11 when the ephemeris cannot be opened.
int QVCalc::ProcessAllPositions(QVData* data)
{
    if (CheckScanStep() != 0) return 1;
    if (OpenEphemeris() != 0) {
        delete Ephemeris;
        Ephemeris = nullptr;
        return 11;
    }
    try {
        AU = Ephemeris->GetAU();
        QVEventData* events = data->GetEventData();
        QVPosData* sites = data->GetPosData();
        events->MakeArray();
        sites->MakeArray();
        // Records count from 1 in the order read; the array runs backwards.
        for (uint32_t record = 1; record <= events->Count; ++record) {
            const int damage = EventDamage(*events->GetEvent(events->Count - record));
            if (damage != 0) Module->Warning(damage, std::to_string(record) + "\n", nullptr);
        }
        for (uint32_t i = 0; i < sites->Count; ++i) {
            ProcessOnePosition(sites->GetPos(i), events, data->GetPointEventData());
        }
        const double h = 1.0 / Module->GetScanStep();
        for (uint32_t i = 0; i < events->Count; ++i) {
            const QVEvent* ev = events->GetEvent(i);
            if (ev->FirstPointEventItem() == nullptr) continue;
            PrintOccultationEvent(
                ev->AsteroidNumber, ev->AsteroidName, ev->Catalogue, ev->StarNumber, ev->StarMv, h,
                ev->Diameter, ev->AngularUncertainty, ev->EtMinusUt, ev->BeginOccTime,
                ev->EndOccTime, ev->MaxDuration, ev->StarRA, ev->ChebDegree, ev->ChebX.data(),
                ev->ChebY.data(), ev->ChebZ.data(), ev->AxisOnEarth, ev->StarDec, ev->MoonPhase,
                ev->SunDistance, ev->MoonDistance, ev->AsteroidMagnitude, ev->Drop,
                ev->Uncertainty);
        }
    } catch (...) {
        // The ephemeris reader throws for times it cannot serve; main ends
        // the run, and the ephemeris must not outlive this entry.
        delete Ephemeris;
        Ephemeris = nullptr;
        throw;
    }
    delete Ephemeris;
    Ephemeris = nullptr;
    return 0;
}

// One site against every event of the array: the record filters, the
// closest approach, the limits and a point event for each accepted event,
// with progress marks. Always 0.
int QVCalc::ProcessOnePosition(QVPos* site, QVEventData* events, QVPointEventData* pointEvents)
{
    std::cout << kTextStartPosition << site->Name << "\n" << std::flush;
    std::cout << kTextProcessing << events->Count << kTextEventRecords << "\n" << std::flush;

    const double siteLon = static_cast<double>(site->Longitude) * kRadPerDeg;
    const double siteLat = static_cast<double>(site->Latitude) * kRadPerDeg;
    const double maxStarMagnitude = site->MaxStarMagnitude;

    // Every test is written as "go on only if", so that a NaN operand rejects.
    auto testEvent = [&](QVEvent* ev) {
        if (EventDamage(*ev) != 0) return;  // warned once for all sites
        if (!(maxStarMagnitude >= ev->StarMv / 100.0)) return;
        if (!(ev->MaxDuration >= site->MinDuration)) return;
        if (!(std::fabs(ev->Drop) >= site->MinDrop)) return;

        double distance = kNoDistance;
        double time = 0.0, starAlt = 0.0, sunAlt = 0.0, moonAlt = 0.0, lon = 0.0, lat = 0.0;
        IfDistance(kOneSecond, siteLon, siteLat, ev->EtMinusUt, ev->BeginOccTime, ev->EndOccTime,
                   ev->StarRA, ev->StarDec, ev->ChebDegree, ev->ChebX.data(), ev->ChebY.data(),
                   ev->ChebZ.data(), distance, time, starAlt, sunAlt, moonAlt, lon, lat);
        if (distance == kNoDistance) return;
        if (!(distance <= ev->Diameter * 0.5 + site->MaxDistance)) return;
        if (!(site->MaxSunElevation >= sunAlt * kDegPerRad)) return;
        if (!(starAlt * kDegPerRad >= site->MinStarElevation)) return;

        const double sigma = ev->Uncertainty;
        double probability = 0.0;
        double centerProbability = 0.0;
        if (sigma != 0.0) {
            probability = ShadowProbability(distance, ev->Diameter, sigma);
            centerProbability = ShadowProbability(0.0, ev->Diameter, sigma);
        }
        if (!(probability >= site->MinProbability)) return;
        if (!(centerProbability >= site->MinCenterProbability)) return;

        const double bearing = PathBearing(siteLon, siteLat, lon, lat);

        // The horizon azimuth counts from the south through the west.
        double altitudeUnused = 0.0;
        double azimuth = 0.0;
        EquatorialToHorizontal(ev->StarDec, Gmst(time) + siteLon - ev->StarRA, siteLat,
                               altitudeUnused, azimuth);
        double starAzimuth = azimuth + kPi;
        if (starAzimuth >= kTwoPi) starAzimuth -= kTwoPi;

        QVPointEvent* pointEvent =
            pointEvents->AddPointEvent(site, ev, distance, time, starAlt, sunAlt, moonAlt, lon, lat,
                                       probability, centerProbability, bearing, starAzimuth);
        site->AddPointEvent(pointEvent);
        ev->AddPointEvent(pointEvent);
    };

    for (uint32_t i = 0; i < events->Count; ++i) {
        testEvent(events->GetEvent(i));
        if (i % kProgressPeriod == 0) std::cout << kTextProgress << std::flush;
    }
    std::cout << "\n" << std::flush;
    return 0;
}

// Closest approach of the event's shadow centre (Chebyshev series of the
// geocentric position, AU, over [begin, end] MJD UTC) to the site (radians)
// in steps of step days: distance (km, DBL_MAX when the axis never meets
// the Earth; the other outputs then untouched), its time (MJD UTC), the star,
// Sun and Moon altitudes there (radians, bodies at time + ET-UT seconds) and
// the nearest point (radians).
void QVCalc::IfDistance(double step, double siteLon, double siteLat, double etMinusUt, double begin,
                        double end, double starRA, double starDec, int degree, const double* cx,
                        const double* cy, const double* cz, double& distance, double& time,
                        double& starAlt, double& sunAlt, double& moonAlt, double& lon, double& lat)
{
    distance = kNoDistance;
    // A negative degree describes no series (only a damaged record has one).
    if (degree < 0) return;
    const KTZCheb series(Module->ChebSubModule, static_cast<unsigned>(degree), cx, cy, cz, begin,
                         end);
    const KTZVector s = StarDirection(starRA, starDec);
    // Every step lies inside the series' interval, so Value1 cannot fail.
    auto positionAt = [&series](double t, KTZVector& out) { return series.Value1(out, t) == 0; };
    ScanClosestApproach(*this, positionAt, step, siteLon, siteLat, begin, end, s, distance, time,
                        lon, lat);
    if (distance == kNoDistance) return;
    SiteAltitudes(Ephemeris, time, etMinusUt, siteLon, siteLat, s, starAlt, sunAlt, moonAlt);
}

// IfDistance with each position integrated from the osculating elements
// (epoch MJD ET, angles in radians, A in AU); an orbit failure ends the scan
// with the least distance found so far.
void QVCalc::IfDistanceIntegrated(double step, double siteLon, double siteLat, double etMinusUt,
                                  double begin, double end, double starRA, double starDec,
                                  double epoch, double m, double w, double o, double i, double e,
                                  double a, double& distance, double& time, double& starAlt,
                                  double& sunAlt, double& moonAlt, double& lon, double& lat)
{
    distance = kNoDistance;
    QVAstOrbCalc orbit(Module->AstOrbSubModule, Ephemeris, epoch, m, w, o, i, e, a, etMinusUt, 0.0,
                       0.0);
    const KTZVector s = StarDirection(starRA, starDec);
    auto positionAt = [&orbit](double t, KTZVector& out) {
        if (orbit.ProcessAsteroid(out, t) == 0) return true;
        std::cout << kTextOrbitFailed << "\n" << std::flush;
        return false;
    };
    ScanClosestApproach(*this, positionAt, step, siteLon, siteLat, begin, end, s, distance, time,
                        lon, lat);
    if (distance == kNoDistance) return;
    SiteAltitudes(Ephemeris, time, etMinusUt, siteLon, siteLat, s, starAlt, sunAlt, moonAlt);
}

}  // namespace ktzquorvel
}  // namespace ktz
