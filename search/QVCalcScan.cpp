// Daily scan of one asteroid: a Chebyshev series of the geocentric position
// per day, ScanStep positions sampled from it, the day's candidate stars from
// the star index, and a coarse scan of each candidate for a passage of the
// shadow axis close enough to the Earth.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <memory>

#include "KTZCheb.h"
#include "QVAstOrbChebMaker.h"
#include "QVAsteroid.h"
#include "QVCalc.h"
#include "QVEvent.h"
#include "QVEventData.h"
#include "QVModuleCalc.h"
#include "QVStarData.h"

namespace ktz {
namespace ktzquorvel {

using ktzmathlib::KTZCheb;

namespace {

// Degree of the daily series (12 nodes per day).
constexpr unsigned kDailyDegree = 11;

// Stand-ins for a position's right ascension and declination that rise with
// them, never faster than one per radian, and cost no atan2: the "diamond"
// angle of (x, y), 0 to 4 over the circle from the x axis (zero, as the
// longitude, for x = y = 0), and sin^2 of the latitude with its sign.
double RaOrder(const KTZVector& p)
{
    const double ax = std::fabs(p.x), ay = std::fabs(p.y);
    if (ax == 0.0 && ay == 0.0) return 0.0;
    if (p.y >= 0.0) return p.x >= 0.0 ? p.y / (ax + ay) : 1.0 + ax / (ax + ay);
    return p.x < 0.0 ? 2.0 + ay / (ax + ay) : 3.0 + ax / (ax + ay);
}

double DecOrder(const KTZVector& p)
{
    const double r2 = p.x * p.x + p.y * p.y + p.z * p.z;
    return r2 == 0.0 ? 0.0 : p.z * std::fabs(p.z) / r2;
}

// A position whose stand-in lies farther than this beyond the extreme
// stand-in has an angle farther than this from the extreme angle, since the
// stand-ins rise no faster than the angles; the stand-ins' and atan2's
// rounding (a few 1e-16) is far smaller, so such a position cannot hold the
// extreme angle. The positions within it, next to the path's extremes, are
// few, and only they get their angles computed. Radians.
constexpr double kOrderMargin = 1e-9;

}  // namespace

int QVCalc::SearchAsteroid(QVAsteroid* asteroid, QVStarData* stars, QVEventData* events)
{
    Module->Info(QVModuleCalc::kStartAsteroid,
                 std::to_string(asteroid->ID) + " " + asteroid->Name + "\n", nullptr);
    // One ET-UT for the whole asteroid, taken at the start date.
    const double dT = EtMinusUtAt(StartMJD);
    const std::unique_ptr<QVAstOrbChebMaker> maker(new QVAstOrbChebMaker(
        Module->ChebMakerSubModule, Ephemeris, asteroid->ObservationEpoch, asteroid->M,
        asteroid->W, asteroid->O, asteroid->I, asteroid->E, asteroid->A, dT, 0.0, 0.0));

    const int scanStep = Module->GetScanStep();
    const double h = 1.0 / scanStep;
    double cx[kDailyDegree + 1], cy[kDailyDegree + 1], cz[kDailyDegree + 1];
    for (double t0 = StartMJD; t0 < EndMJD; t0 += 1.0) {
        maker->Fit(kDailyDegree, cx, cy, cz, t0, t0 + 1.0);
        {
            const KTZCheb series(Module->ChebSubModule, kDailyDegree, cx, cy, cz, t0, t0 + 1.0);
            double ti = t0;
            for (int i = 0; i < scanStep; ++i) {
                if (series.Value1(*Positions[i], ti) != 0) {
                    std::cout << "ERROR: pKTZCheb->Value1" << std::endl;
                    return 1000;
                }
                ti += h;
            }
        }
        SelectStarsForDay(stars, scanStep);
        for (uint32_t j = 0; j < CandidateCount; ++j) {
            // A star whose fine scan failed leaves the other stars unaffected.
            ScanStarForDay(asteroid, Candidates[j], events, scanStep, t0, t0 + 1.0, dT, h);
        }
    }
    return 0;
}

int QVCalc::SelectStarsForDay(QVStarData* stars, int n)
{
    // The extreme angles over the positions, from the atan2 of only those
    // positions whose stand-ins are near the extreme stand-ins (a NaN
    // stand-in counts as near).
    double raLow = DBL_MAX, decLow = DBL_MAX;
    double raHigh = -DBL_MAX, decHigh = -DBL_MAX;
    for (int i = 0; i < n; ++i) {
        const double ra = RaOrder(*Positions[i]);
        const double dec = DecOrder(*Positions[i]);
        if (ra < raLow) raLow = ra;
        if (ra > raHigh) raHigh = ra;
        if (dec < decLow) decLow = dec;
        if (dec > decHigh) decHigh = dec;
    }
    double raMin = DBL_MAX, decMin = DBL_MAX;
    double raMax = -DBL_MAX, decMax = -DBL_MAX;
    for (int i = 0; i < n; ++i) {
        const double raOrder = RaOrder(*Positions[i]);
        const double decOrder = DecOrder(*Positions[i]);
        if (raOrder > raLow + kOrderMargin && raOrder < raHigh - kOrderMargin &&
            decOrder > decLow + kOrderMargin && decOrder < decHigh - kOrderMargin)
            continue;
        const double ra = Positions[i]->GetPolar(0);
        const double dec = Positions[i]->GetPolar(1);
        if (ra < raMin) raMin = ra;
        if (ra > raMax) raMax = ra;
        if (dec < decMin) decMin = dec;
        if (dec > decMax) decMax = dec;
    }
    // Right ascension is not wrapped: a path across 0h gives a box from near
    // 0 to near 2 pi.
    uint32_t count = kMaxCandidates;
    if (stars->FastFindStars(Candidates, count, raMin - kArcminute, decMin - kArcminute,
                             raMax + kArcminute, decMax + kArcminute) != 0) {
        std::cout << "WARNING: too many stars 4" << std::endl;
    }
    CandidateCount = count;
    return 0;
}

int QVCalc::ScanStarForDay(QVAsteroid* asteroid, QVStar* star, QVEventData* events, int scanStep,
                           double t0, double t1, double dT, double h)
{
    const double extraRadiusKm = Module->GetExtraRadius() * kEarthRadius;

    // Star place for the whole day, at its start in ET.
    const KTZVector s = StarPlaceAt(star, t0 + dT / kSecondsPerDay).s;

    int k = 0;
    double t = t0;
    for (;;) {
        if (t >= t1) return 0;
        if (k >= scanStep) {
            // Rounding left t just below t1 after scanStep steps.
            std::cout << "WARNING: ScanStep = " << k << " CurrentStep = " << scanStep
                      << std::endl;
            return 0;
        }
        const KTZVector p = FlattenedKm(*Positions[k]);
        const double u = Dot(s, p);
        const double d = std::sqrt(kEarthRadiusSq - ((-u) * (-u) + kEarthRadiusSq - Dot(p, p)));
        double theta;
        const double sigma =
            CombinedUncertainty(theta, star->Mv, asteroid->EphemerisUncertainty * u, t, u);
        const double rd = std::min(kEarthRadius + sigma, extraRadiusKm);
        if (d < rd) {
            const QVEvent* known =
                events->FindEvent(asteroid->ID, star->Catalogue, star->StarNumber, t);
            if (known != nullptr) {
                // Already recorded (by the previous day): resume after its end.
                k = static_cast<int>(std::trunc((known->EndOccTime - t0) / h)) + 1;
                t = t0 + k * h;
            } else {
                t -= h;
                k -= 1;
                const int result =
                    CreateOccultationEvent(asteroid, star, events, s, t, dT, h, rd, k);
                if (result != 0) {
                    std::cout << "ERROR: CreateOccultationEvent" << std::endl;
                    return result;
                }
            }
        }
        t += h;
        k += 1;
    }
}

}  // namespace ktzquorvel
}  // namespace ktz
