// Event print-outs: the summary of an event, then by OutputType the table of
// the shadow's centre line (0) or the comma-separated shadow path with its
// edges (2).
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <iostream>

#include "KTZAngle.h"
#include "KTZCheb.h"
#include "KTZDateTime.h"
#include "KTZEarthOrientation.h"
#include "KTZJPLEph.h"
#include "KTZMathConst.h"
#include "KTZMatrix.h"
#include "QVCalc.h"
#include "QVCalcText.h"
#include "QVModuleCalc.h"
#include "QVStar.h"

namespace ktz {
namespace ktzquorvel {

using namespace ktzmathlib;
using ktzastroalg::Gmst;

namespace {

// Column titles of the centre-line table, written once before the first row when OutputType is 0
// (kOutputTable).
const char* const kTableHeader =
    "     Date/Time          Long                    Lat               Star alt Sun alt   Durat";

// Degrees, minutes and seconds of an angle in degrees: "(", degrees, "o",
// minutes, "'", seconds.
void PrintDms(std::ostream& os, double degrees)
{
    int d, m;
    double s;
    DmsFromDegrees(degrees, d, m, s);
    // The '0' fill pads the minutes to two digits and is still set for the seconds, so 5 minutes
    // 3.2 seconds prints as "05'03.2"; it is reset to a space at the end so the caller's later
    // fields are not zero-padded.
    os << "(" << std::setw(4) << d << "o" << std::setfill('0') << std::setw(2) << m << "'"
       << std::setprecision(1) << std::setw(4) << s << std::setfill(' ');
}

}  // namespace

// Writes the part of a table row after its date: longitude and latitude in decimal degrees, each
// with a degrees-minutes-seconds form in parentheses, then the star and Sun altitudes in degrees
// and the duration, ending the line; all angles come in as radians.
void QVCalc::PrintTableFields(double lon, double lat, double starAlt, double sunAlt,
                              double duration)
{
    std::ostream& os = std::cout;
    const double lonDeg = lon * kDegPerRad;
    const double latDeg = lat * kDegPerRad;
    os << std::fixed << std::setprecision(3) << std::setw(8) << lonDeg;
    PrintDms(os, lonDeg);
    // Closes the seconds mark and the parenthesis that PrintDms leaves open.
    os << "\") " << std::setprecision(3) << std::setw(7) << latDeg;
    PrintDms(os, latDeg);
    os << "\") " << std::setprecision(1) << std::setw(7) << starAlt * kDegPerRad << " "
       << std::setw(7) << sunAlt * kDegPerRad << "    " << std::setw(4) << duration << "\n";
}

// Writes one comma-separated shadow-path line: the time, then the ten angles converted from
// radians to degrees with five decimals, each followed by a comma, then the duration with one
// decimal.
void QVCalc::PrintPathLine(double t, const double angles[10], double duration)
{
    std::ostream& os = std::cout;
    os << KTZDateTime(t, 4) << " " << std::fixed << std::setprecision(5);
    for (int i = 0; i < 10; ++i) os << std::setw(8) << angles[i] * kDegPerRad << ",";
    os << std::setprecision(1) << duration << "\n";
}

void QVCalc::PrintSunMoonLine(double sunDistance, double moonDistance, double moonPhase)
{
    std::cout << std::fixed << "Sun dist = " << std::setprecision(1) << std::setw(5)
              << sunDistance * kDegPerRad << " Moon dist = " << std::setw(5)
              << moonDistance * kDegPerRad << " Moon phase = " << std::setw(5) << moonPhase << "%"
              << "\n";
}

// Writes the event's summary block, ending with the time at the middle of [begin, end] and a blank
// line.
void QVCalc::PrintEventSummary(int32_t asteroidNumber, const std::string& asteroidName,
                               uint8_t catalogue, int32_t starNumber, int16_t starMv,
                               double diameter, double angularUncertainty, double begin,
                               double end, double maxDuration, double starRA, double starDec,
                               double moonPhase, double sunDistance, double moonDistance,
                               double magnitude, double drop, double uncertaintyKm)
{
    std::ostream& os = std::cout;
    const double raDeg = starRA * kDegPerRad;
    const double decDeg = starDec * kDegPerRad;
    os << std::fixed;
    os << "Asteroid: " << asteroidNumber << " " << asteroidName << "\n";
    // Mv is held in hundredths of a magnitude, so 1234 prints as 12.34; right ascension is divided
    // by 15 to show it in hours.
    os << "Star: " << CatalogueName(catalogue) << " " << starNumber << " Mv=" << std::setprecision(2)
       << std::setw(5) << starMv / 100.0 << " RA = " << std::setprecision(6) << std::setw(9)
       << KTZAngle(raDeg / 15, 4) << " Dec = " << std::setprecision(6) << std::setw(9)
       << KTZAngle(decDeg, 4) << " RA = " << std::setprecision(6) << raDeg
       << " Dec = " << decDeg << "\n";
    os << "Diameter = " << std::setprecision(1) << std::setw(5) << diameter
       << " MaxDuration = " << std::setw(4) << maxDuration << "\n";
    // The angular uncertainty goes from radians to arcseconds, so 1e-6 rad prints as 0.206,
    // followed by the uncertainty in km in parentheses.
    os << "Brightness = " << std::setprecision(2) << std::setw(5) << magnitude
       << " Delta = " << std::setw(5) << drop << " Uncertainty = " << std::setprecision(3)
       << std::setw(5) << angularUncertainty * kDegPerRad * 3600 << "( " << std::setprecision(0)
       << std::setw(3) << uncertaintyKm << " )" << "\n";
    PrintSunMoonLine(sunDistance, moonDistance, moonPhase);
    os << KTZDateTime((begin + end) / 2, 0) << "\n";
    os << "\n";
}

// Writes the start banner and summary, then walks [begin, end] in steps of h, evaluating the
// Chebyshev series for the position and projecting the shadow axis onto the Earth. Each point
// prints a table row or a path line, depending on OutputType. Any other OutputType prints only the
// banners and the summary. Returns 0 in every case, including after a series error.
int QVCalc::PrintOccultationEvent(int32_t asteroidNumber, const std::string& asteroidName,
                                  uint8_t catalogue, int32_t starNumber, int16_t starMv, double h,
                                  double diameter, double angularUncertainty,
                                  double /*etMinusUt*/, double begin, double end,
                                  double maxDuration, double starRA, int degree,
                                  const double* cx, const double* cy, const double* cz,
                                  int /*axisOnEarth*/, double starDec, double moonPhase,
                                  double sunDistance, double moonDistance, double magnitude,
                                  double drop, double uncertaintyKm)
{
    std::ostream& os = std::cout;
    os << kStartEventLine << "\n";
    PrintEventSummary(asteroidNumber, asteroidName, catalogue, starNumber, starMv, diameter,
                      angularUncertainty, begin, end, maxDuration, starRA, starDec, moonPhase,
                      sunDistance, moonDistance, magnitude, drop, uncertaintyKm);

    const KTZCheb series(Module->ChebSubModule, degree, cx, cy, cz, begin, end);
    const double mid = (begin + end) * 0.5;
    // The Sun direction is taken once, at mid-event in ET (ET-UT converted from seconds to days),
    // and serves every row's Sun altitude.
    const double tEt = mid + EtMinusUtAt(mid) / kSecondsPerDay;
    const KTZVector sun = Ephemeris->GetSunGeocentric(tEt);
    const KTZVector sunUnit = sun / sun.Length();
    const KTZVector s = StarDirection(starRA, starDec);
    // Mean, uncorrected variant: one matrix at the begin, Gmst of each point.
    const KTZMatrix m = DateMatrix((begin - kMjdJ2000) / kDaysPerCentury);

    const int outputType = Module->GetOutputType();
    const double sunElev = Module->GetSunElev();
    if (outputType == kOutputTable) os << kTableHeader << "\n";
    else if (outputType == kOutputPath) os << kShadowPathHeader << "\n";

    // When end is before begin, only the banners and the summary are written.
    if (end >= begin) {
        bool previousOnEarth = false;
        KTZVector xPrevious(0.0, 0.0, 0.0);
        KTZVector axisPrevious(0.0, 0.0, 0.0);
        double lonPrevious = 0.0, latPrevious = 0.0;
        KTZVector a(0.0, 0.0, 0.0);
        for (double tau = begin; tau <= end; tau += h) {
            // A failed evaluation stops the walk, but the end banner is still written.
            if (series.Value1(a, tau) != 0) {
                os << "ERROR: PrintOccultationEvent - pKTZCheb->Value1" << "\n";
                os << std::fixed << "Mjdate = " << tau << " BeginOccTime = " << begin << "\n";
                break;
            }
            const KTZVector p = FlattenedKm(a);
            const double u = Dot(s, p);
            // dd is R^2 - (|p|^2 - u^2), so d is the distance of the shadow axis from the Earth's
            // centre. For example, |p|^2 - u^2 = 7000^2 gives d = 7000 km, which is beyond the
            // radius, so the axis misses and the point is skipped.
            const double dd = u * u + kEarthRadiusSq - Dot(p, p);
            const double d = std::sqrt(kEarthRadiusSq - dd);
            if (d >= kEarthRadius) {
                // Clearing this makes the next hit start afresh, with no duration and no path
                // line.
                previousOnEarth = false;
                continue;
            }
            const KTZVector x = ShadowPoint(p, s, u, dd);
            const double theta = Gmst(tau);
            double lon, lat;
            EarthFixedLonLat(x, m, theta, lon, lat);
            const KTZVector ground = GroundDirection(lon, lat, theta);
            const double starAlt = std::asin(Dot(ground, s));
            const double sunAlt = std::asin(Dot(ground, sunUnit));
            // A duration needs the previous point on the Earth, one step h earlier; the first hit
            // gets 0.
            const double duration =
                previousOnEarth ? ShadowDuration(s, x, xPrevious, diameter, h) : 0.0;

            // Both sides are in degrees: with SunElev = -12, rows are printed only where the Sun
            // is at or below -12 degrees.
            if (outputType == kOutputTable && sunElev >= sunAlt * kDegPerRad) {
                os << KTZDateTime(tau, 4) << " ";
                PrintTableFields(lon, lat, starAlt, sunAlt, duration);
            }
            if (outputType == kOutputPath) {
                // The part of p perpendicular to the star direction: the axis point nearest the
                // Earth's centre.
                const KTZVector axis = p - s * u;
                if (previousOnEarth) {
                    // A path line describes the previous point: its time, its longitude and
                    // latitude, and the band edges found between it and the current axis point.
                    const double tPrevious = tau - h;
                    double edges[8];
                    ShadowBandEdges(axisPrevious, axis, s, tPrevious, diameter / 2,
                                    uncertaintyKm, edges);
                    double v[10];
                    PathLineAngles(edges, lonPrevious, latPrevious, v);
                    bool complete = true;
                    // The line is printed only when none of the ten values is DBL_MAX.
                    for (double value : v) complete = complete && value != DBL_MAX;
                    if (complete) PrintPathLine(tPrevious, v, duration);
                }
                axisPrevious = axis;
            }
            // These are saved at every on-Earth point, whether or not a row was printed, so the
            // next duration and edges use the true neighbour.
            xPrevious = x;
            lonPrevious = lon;
            latPrevious = lat;
            previousOnEarth = true;
        }
    }
    // The end banner is always written and flushed.
    os << kEndEventLine << "\n" << std::flush;
    return 0;
}

}  // namespace ktzquorvel
}  // namespace ktz
