// One-asteroid trace: the first asteroid of the orbit table integrated step
// by step over the date range, and for every step and nearby star what its
// shadow does on the Earth, written to standard output as a centre-line
// table, as ray-tracer scene text or as a shadow-path listing. No event is
// created.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>

#include "KTZAngle.h"
#include "KTZDateTime.h"
#include "KTZEarthOrientation.h"
#include "KTZJPLEph.h"
#include "KTZMathConst.h"
#include "KTZMatrix.h"
#include "QVAstOrbCalc.h"
#include "QVAsteroid.h"
#include "QVCalc.h"
#include "QVCalcText.h"
#include "QVModuleCalc.h"
#include "QVStar.h"
#include "QVStarData.h"

namespace ktz {
namespace ktzquorvel {

using namespace ktzmathlib;
using namespace ktzastroalg;

namespace {

// Half width of the trace's star box: 2 degrees.
constexpr double kBoxHalfWidth = 0.03490658503988659;
// Milliarcseconds per radian.
constexpr double kMasPerRad = 206264806.24709636;
// A scene marker on every this many on-Earth calls.
constexpr int32_t kMarkerPeriod = 10;
// Height of the scene camera above the point that has the star at zenith.
constexpr double kCameraHeight = 2000.0;
// Decimals of the scene's marker and sphere coordinates (degrees): 1e-5
// degree is about a metre on the ground, finer than any shadow edge.
constexpr int kSceneDecimals = 5;
// A step is the neighbour of the previous on-Earth step when it follows it
// by less than this many scan steps.
constexpr double kNeighbourSteps = 1.5;

// Texts written directly to standard output.
const std::string kTextStartExtra =
    std::string(30, '=') + " Start extra event " + std::string(31, '=');
const std::string kTextEndExtra = std::string(26, '=') + " End extra event " + std::string(31, '=');
const std::string kTextTableHeader = std::string(5, ' ') + "Date/Time" + std::string(12, ' ') +
                                     "Long" + std::string(20, ' ') + "Lat" + std::string(15, ' ') +
                                     "Star alt Sun alt" + std::string(3, ' ') + "Durat";
const char* const kTextTwoStars = "WARNING: two stars event";
const char* const kTextOrbitFailed = "ERROR: pQVAstOrbCalc->ProcessAsteroid";
const char* const kTextTooManyNear = "WARNING: too many stars 1";
const char* const kTextTooManyBetween = "WARNING: too many stars 2";

// Fills candidates with the stars of the table strictly inside the box of
// right ascension and declination (radians, no wrap at 0h), in table order;
// once the list is full every further star in the box writes the warning.
void SelectStarsInBox(const QVStarData* stars, double raMin, double decMin, double raMax,
                      double decMax, const char* warning, QVStar** candidates, uint32_t& count)
{
    count = 0;
    const uint32_t total = stars ? stars->Count : 0;
    for (uint32_t i = 0; i < total; ++i) {
        QVStar* star = stars->GetStar(i);
        if (!(raMin < star->RA && star->RA < raMax && decMin < star->Dec && star->Dec < decMax)) {
            continue;
        }
        if (count >= QVCalc::kMaxCandidates) {
            std::cout << warning << "\n" << std::flush;
            continue;
        }
        candidates[count++] = star;
    }
}

// Camera line of the scene: 2000 units above the point where the star of
// flattened direction s stands at the zenith at UTC t (mean sidereal time,
// no precession or nutation). The latitude and longitude are written with
// the precision the stream holds; only the height sets its own.
void PrintCameraLine(const KTZVector& s, double t)
{
    const KTZVector zenith(s.x, s.y, s.z * QVCalc::kAxisRatio);
    double lon = 0.0;
    double lat = 0.0;
    QVCalc::EarthFixedLonLat(zenith, IdentityMatrix(), Gmst(t), lon, lat);
    std::cout << "location geocentricToCartesian(<" << lat * kDegPerRad << ", " << lon * kDegPerRad
              << ", " << std::setprecision(6) << kCameraHeight << ">)"
              << "\n"
              << "\n";
}

// One scene line with a ground point (radians) at the fixed precision.
void PrintScenePoint(const char* before, double lon, double lat, const char* after)
{
    std::cout << std::fixed << std::setprecision(kSceneDecimals) << before << lat * kDegPerRad
              << ", " << lon * kDegPerRad << after;
}

// Header of a trace event (the axis on the Earth): star and asteroid at the
// step, then the heading of the configured output form.
void PrintEventHeader(const QVCalc& calc, const QVAsteroid* asteroid, const QVStar* star,
                      int32_t starNumber, const KTZVector& p0, const QVCalc::StarPlace& place,
                      double u, double tEt, double t, int outputType)
{
    std::ostream& os = std::cout;
    const QVCalc::Circumstances c =
        calc.ComputeCircumstances(asteroid, star, p0, place.s, u, tEt, t);
    const KTZVector earth = calc.Ephemeris->GetEarthBarycentric(tEt);
    const double raDeg = place.alpha * kDegPerRad;
    const double decDeg = place.delta * kDegPerRad;
    const double raCatDeg = star->RA * kDegPerRad;
    const double decCatDeg = star->Dec * kDegPerRad;
    os << std::fixed << kStartEventLine << "\n";
    os << "Asteroid: " << asteroid->ID << " " << asteroid->Name << "\n";
    os << "Star: " << CatalogueName(star->Catalogue) << " " << starNumber
       << " Mv=" << std::setprecision(2) << std::setw(5) << star->Mv / 100.0 << "\n";
    os << " RA = " << std::setprecision(6) << std::setw(9) << KTZAngle(raDeg / 15, 4)
       << " Dec = " << std::setprecision(6) << std::setw(9) << KTZAngle(decDeg, 4)
       << " RA = " << std::setprecision(6) << raDeg << " Dec =" << decDeg << "\n";
    os << " RA_Catalog = " << std::setprecision(6) << KTZAngle(raCatDeg / 15, 4)
       << " Dec_Catalog = " << std::setprecision(6) << KTZAngle(decCatDeg, 4)
       << " RA_Catalog = " << std::setprecision(9) << raCatDeg << " Dec_Catalog = " << decCatDeg
       << "\n";
    os << " pmRA = " << std::setprecision(2) << star->pmRA * kMasPerRad
       << "mas/year pmDec = " << star->pmDec * kMasPerRad << "mas/year"
       << "\n";
    os << " Parallax = " << std::setprecision(2) << std::setw(6) << star->Parallax * kMasPerRad
       << "mas ParallaxAlpha = " << std::setprecision(3) << std::setw(7) << place.dRA * kMasPerRad
       << "mas ParallaxDelta = " << std::setw(7) << place.dDec * kMasPerRad << "mas"
       << "\n";
    os << std::setprecision(6) << " rEarthBary[ x ] = " << std::setw(8) << earth.x
       << " rEarthBary[ y ] = " << std::setw(8) << earth.y << " rEarthBary[ z ] = " << std::setw(8)
       << earth.z << "\n";
    os << "Diameter = " << std::setprecision(1) << std::setw(5) << asteroid->Diameter
       << " Brightness = " << std::setprecision(2) << std::setw(5) << c.magnitude
       << " Delta = " << std::setw(5) << c.drop << " Uncertainty = " << std::setprecision(3)
       << std::setw(5) << c.angularUncertainty * kDegPerRad * 3600 << "( " << std::setprecision(0)
       << std::setw(3) << c.uncertaintyKm << " )"
       << "\n";
    QVCalc::PrintSunMoonLine(c.sunDistance, c.moonDistance, c.moonPhase);
    os << KTZDateTime(t, 0) << "\n"
       << "\n";
    if (outputType == kOutputScene) {
        PrintCameraLine(place.s, t);
    } else if (outputType == kOutputPath) {
        os << kShadowPathHeader << "\n";
    } else if (outputType == kOutputTable) {
        os << kTextTableHeader << "\n";
    }
}

// Header of an extra event (the axis off the Earth within the widened
// radius); the star is shown moved by proper motion alone.
void PrintExtraHeader(const QVCalc& calc, const QVAsteroid* asteroid, const QVStar* star,
                      int32_t starNumber, const KTZVector& p0, const QVCalc::StarPlace& place,
                      double u, double tEt, double t)
{
    std::ostream& os = std::cout;
    const QVCalc::Circumstances c =
        calc.ComputeCircumstances(asteroid, star, p0, place.s, u, tEt, t);
    const double raDeg = (star->pmRA * place.years + star->RA) * kDegPerRad;
    const double decDeg = (star->pmDec * place.years + star->Dec) * kDegPerRad;
    os << std::fixed << kTextStartExtra << "\n" << kStartEventLine << "\n";
    os << "Asteroid: " << asteroid->ID << " " << asteroid->Name << "\n";
    os << "Star: " << starNumber << " Mv=" << std::setprecision(2) << std::setw(5)
       << star->Mv / 100.0 << " RA = " << std::setprecision(6) << std::setw(9)
       << KTZAngle(raDeg / 15, 4) << " Dec = " << std::setprecision(6) << std::setw(9)
       << KTZAngle(decDeg, 4) << " RA = " << std::setprecision(6) << raDeg << " Dec = " << decDeg
       << "\n";
    os << "Diameter = " << std::setprecision(6) << asteroid->Diameter
       << " Brightness = " << std::setprecision(2) << std::setw(5) << c.magnitude
       << " Delta = " << std::setw(5) << c.drop << " Uncertainty = " << std::setprecision(6)
       << c.angularUncertainty * kDegPerRad * 3600 << "( " << c.uncertaintyKm << " )"
       << "\n";
    QVCalc::PrintSunMoonLine(c.sunDistance, c.moonDistance, c.moonPhase);
    os << "\n";
    PrintCameraLine(place.s, t);
}

}  // namespace

// Traces the asteroid over [StartMJD, EndMJD] in ScanStep steps a day with
// direct integration, against the stars near each day's first position.
// 0, or 1000 when an orbit position cannot be computed.
int QVCalc::TraceOneAsteroid(QVAsteroid* asteroid, QVStarData* stars)
{
    Module->Info(QVModuleCalc::kStartAsteroid,
                 std::to_string(asteroid->ID) + " " + asteroid->Name + "\n", nullptr);
    TraceStarNumber = -1;

    QVAstOrbCalc orbit(Module->AstOrbSubModule, Ephemeris, asteroid->ObservationEpoch, asteroid->M,
                       asteroid->W, asteroid->O, asteroid->I, asteroid->E, asteroid->A,
                       Module->GetET_UT(), 0.0, 0.0);
    const int scanStep = Module->GetScanStep();
    const double h = 1.0 / scanStep;
    int result = 0;
    double t = StartMJD;
    for (int n = 0; t < EndMJD + h / 2; ++n) {
        KTZVector p0(0.0, 0.0, 0.0);
        if (orbit.ProcessAsteroid(p0, t) != 0) {
            std::cout << kTextOrbitFailed << "\n" << std::flush;
            result = 1000;
            break;
        }
        // The first step of each day chooses the stars for the whole day.
        if (n % scanStep == 0) SelectStarsNearPosition(stars, p0);
        ProcessStepCandidates(asteroid, p0, orbit.CurrentTime(), t);
        t += h;
    }
    return result;
}

// Candidates: the stars within 2 degrees in right ascension and declination
// of the geocentric position (no wrap at 0h).
void QVCalc::SelectStarsNearPosition(QVStarData* stars, const KTZVector& position)
{
    const double ra = position.GetPolar(0);
    const double dec = position.GetPolar(1);
    SelectStarsInBox(stars, ra - kBoxHalfWidth, dec - kBoxHalfWidth, ra + kBoxHalfWidth,
                     dec + kBoxHalfWidth, kTextTooManyNear, Candidates, CandidateCount);
}

// Candidates: the stars of the box of the two positions widened by one
// arcminute.
void QVCalc::SelectStarsBetweenPositions(QVStarData* stars, const KTZVector& position1,
                                         const KTZVector& position2)
{
    const double ra1 = position1.GetPolar(0);
    const double ra2 = position2.GetPolar(0);
    const double dec1 = position1.GetPolar(1);
    const double dec2 = position2.GetPolar(1);
    SelectStarsInBox(stars, std::min(ra1, ra2) - kArcminute, std::min(dec1, dec2) - kArcminute,
                     std::max(ra1, ra2) + kArcminute, std::max(dec1, dec2) + kArcminute,
                     kTextTooManyBetween, Candidates, CandidateCount);
}

// One trace step (position AU, tEt MJD ET, t MJD UTC) against every
// candidate in list order. Returns 0.
int QVCalc::ProcessStepCandidates(QVAsteroid* asteroid, const KTZVector& position, double tEt,
                                  double t)
{
    for (uint32_t i = 0; i < CandidateCount; ++i) {
        QVStar* star = Candidates[i];
        TraceOneAsteroidStep(asteroid, position, star, star->StarNumber, tEt, t);
    }
    return 0;
}

// One trace step against one star: the event banners and, while the shadow
// axis meets the Earth, the table line, scene text or path line of the
// configured OutputType; with IfExtraRadius, the passages off the Earth
// within the widened radius.
void QVCalc::TraceOneAsteroidStep(QVAsteroid* asteroid, const KTZVector& p0, QVStar* star,
                                  int32_t starNumber, double tEt, double t)
{
    std::ostream& os = std::cout;
    const int outputType = Module->GetOutputType();
    const int ifExtraRadius = Module->GetIfExtraRadius();

    // Star place at the step: proper motion and annual parallax.
    const StarPlace place = StarPlaceAt(star, tEt);
    const KTZVector& s = place.s;

    const KTZVector p = FlattenedKm(p0);
    const double u = Dot(s, p);
    const double dd = u * u + kEarthRadiusSq - Dot(p, p);
    const double axisKm = std::sqrt(kEarthRadiusSq - dd);

    if (axisKm < kEarthRadius) {
        const KTZVector x = ShadowPoint(p, s, u, dd);
        const double T = (tEt - kMjdJ2000) / kDaysPerCentury;
        double lon = 0.0;
        double lat = 0.0;
        EarthFixedLonLat(x, DateMatrix(T), ApparentSiderealAngle(t, T), lon, lat);

        if (ifExtraRadius == 0) {
            if (TraceStarNumber == -1) {
                TraceStarNumber = starNumber;
                PrintEventHeader(*this, asteroid, star, starNumber, p0, place, u, tEt, t,
                                 outputType);
            } else if (TraceStarNumber != starNumber) {
                os << kTextTwoStars << "\n";
            }
        }

        if (TraceMarkerCounter % kMarkerPeriod == 0 && outputType == kOutputScene) {
            PrintScenePoint(" TextMarker(<", lon, lat, ", 0>, T_White, 2.5,\"");
            os << KTZDateTime(t, 4) << "\", 0)"
               << "\n";
        }
        ++TraceMarkerCounter;

        // The first on-Earth step, and one after a gap, follow no real
        // neighbour: they give no edges and no duration.
        const double stepDays = 1.0 / Module->GetScanStep();
        const bool newTime = t != TracePreviousTime;
        const bool neighbour = newTime && TracePreviousTime != 0.0 &&
                               t - TracePreviousTime < kNeighbourSteps * stepDays;
        const double halfWidth = asteroid->Diameter / 2;
        if (outputType != kOutputTable) {
            // inner first, inner other, outer first, outer other: lon, lat
            double edges[8] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX,
                               DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
            if (newTime) {
                const KTZVector f = p - s * u;
                double duration = 0.0;
                if (neighbour) {
                    duration = ShadowDuration(s, x, TracePreviousShadowPoint, asteroid->Diameter,
                                              t - TracePreviousTime);
                    double theta = 0.0;
                    const double sigma = CombinedUncertainty(
                        theta, star->Mv, asteroid->EphemerisUncertainty * u, t, u);
                    ShadowBandEdges(TracePreviousAxisPoint, f, s, TracePreviousTime, halfWidth,
                                    sigma, edges);
                }
                if (outputType == kOutputScene) {
                    for (int k = 0; k < 8; k += 2) {
                        if (edges[k] == DBL_MAX) continue;
                        PrintScenePoint("sphere {<0, 0, 0>, 5 texture { T_Gold_2E } putOnEarth(<",
                                        edges[k], edges[k + 1], ", 0>)}");
                        os << "\n";
                    }
                } else if (outputType == kOutputPath &&
                           std::none_of(edges, edges + 8, [](double v) { return v == DBL_MAX; })) {
                    double angles[10];
                    PathLineAngles(edges, TracePreviousLon, TracePreviousLat, angles);
                    PrintPathLine(TracePreviousTime, angles, duration);
                }
                TracePreviousAxisPoint = f;
                TracePreviousTime = t;
                TracePreviousLon = lon;
                TracePreviousLat = lat;
            }
        } else {
            double duration = 0.0;
            if (newTime) {
                if (neighbour) {
                    duration = ShadowDuration(s, x, TracePreviousShadowPoint, asteroid->Diameter,
                                              t - TracePreviousTime);
                }
                TracePreviousTime = t;
                TracePreviousAxisPoint = p - s * u;
            }
            const KTZVector ground = GroundDirection(lon, lat, Gmst(t));
            const KTZVector sun = Ephemeris->GetSunGeocentric(tEt);
            const double starAlt = std::asin(Dot(ground, s));
            const double sunAlt = std::asin(Dot(ground, sun / sun.Length()));
            if (Module->GetSunElev() >= sunAlt * kDegPerRad) {
                int year, month, day, hour, minute;
                double second;
                DateTimeFromMjd(t, year, month, day, hour, minute, second);
                os << std::fixed << year << "/" << std::setfill('0') << std::setw(2) << month << "/"
                   << std::setw(2) << day << " " << std::setw(2) << hour << ":" << std::setw(2)
                   << minute << ":" << std::setprecision(1) << std::setw(4) << second
                   << std::setfill(' ') << " ";
                PrintTableFields(lon, lat, starAlt, sunAlt, duration);
            }
        }
        TracePreviousShadowPoint = x;
        os << std::flush;
        return;
    }

    if (ifExtraRadius != 0) {
        double theta = 0.0;
        const double sigma =
            CombinedUncertainty(theta, star->Mv, asteroid->EphemerisUncertainty * u, t, u);
        const double radiusKm =
            std::min(kEarthRadius + sigma, Module->GetExtraRadius() * kEarthRadius);
        if (axisKm < radiusKm) {
            if (TraceStarNumber == -1) {
                TraceStarNumber = starNumber;
                PrintExtraHeader(*this, asteroid, star, starNumber, p0, place, u, tEt, t);
            } else if (TraceStarNumber != starNumber) {
                os << kTextTwoStars << "\n";
            }
            os << KTZDateTime(t, 4) << "\n";
            os << std::fixed << std::setprecision(6) << "Star: " << starNumber << " "
               << star->RA * kDegPerRad << " " << star->Dec * kDegPerRad << "\n";
            os << "r0 = " << u << "\n" << std::flush;
            return;
        }
    }

    if (starNumber == TraceStarNumber) {
        TraceStarNumber = -1;
        os << (ifExtraRadius != 0 ? kTextEndExtra : kEndEventLine) << "\n" << std::flush;
    }
}

}  // namespace ktzquorvel
}  // namespace ktz
