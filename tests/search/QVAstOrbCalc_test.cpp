// Per-asteroid orbit object: the astrometric geocentric position and its
// light time, against the ephemeris' own Sun and Earth and against a direct
// integration of the orbit to the time the light left the asteroid.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KTZAstOrbCalc.h"
#include "KTZAstOrbIntegFunction.h"
#include "KTZJPLEph.h"
#include "KTZMatrix.h"
#include "QVAstOrbCalc.h"
#include "QVModuleCalc.h"
#include "SearchFixture.h"

namespace {

using ktz::ktzastroalg::kObliquityJ2000;
using ktz::ktzastrodata::KTZJPLEph;
using ktz::ktzmathlib::KTZMatrix;
using ktz::ktzmathlib::KTZVector;
using ktz::ktzmathlib::RotationX;
using ktz::ktzquorvel::QVAstOrbCalc;
using searchtest::QVCalc;
using searchtest::SearchFixture;

// Speed of light, km/s (the definition of the metre).
constexpr double kSpeedOfLightKmPerS = 299792.458;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kEtMinusUt = 69.184;
// 2023-12-12 01:12 UTC, inside the test ephemeris.
constexpr double kUtc = 60290.05;
constexpr double kEt = kUtc + kEtMinusUt / kSecondsPerDay;

class QVAstOrbCalcTest : public SearchFixture {
protected:
    // (319) Leona's elements at an epoch inside the test ephemeris.
    std::unique_ptr<QVAstOrbCalc> MakeOrbit(QVCalc& c)
    {
        return std::unique_ptr<QVAstOrbCalc>(new QVAstOrbCalc(c.Module->AstOrbSubModule,
                                                              c.Ephemeris, 60200.0, 5.4, 3.97,
                                                              3.23, 0.184, 0.216, 3.412,
                                                              kEtMinusUt, 0.0, 0.0));
    }

    // The barycentric Sun at tThen minus the barycentric Earth at tNow,
    // straight from the ephemeris, in ecliptic J2000 coordinates (AU).
    static KTZVector SunThenFromEarthNow(KTZJPLEph* eph, double tThen, double tNow)
    {
        static const KTZMatrix toEcliptic = RotationX(kObliquityJ2000);
        return toEcliptic * (eph->GetPosition(KTZJPLEph::kSun, KTZJPLEph::kBarycentre, tThen) -
                             eph->GetPosition(KTZJPLEph::kEarth, KTZJPLEph::kBarycentre, tNow));
    }
};

TEST_F(QVAstOrbCalcTest, LightTimeSolvesItsEquationWithTheAsteroidEarlierAndTheEarthNow)
{
    QVCalc& c = CalcWithEphemeris();
    const std::unique_ptr<QVAstOrbCalc> orbit = MakeOrbit(c);
    const KTZVector earth = RotationX(kObliquityJ2000) *
                            c.Ephemeris->GetPosition(KTZJPLEph::kEarth, KTZJPLEph::kSun, kEt);
    // Heliocentric ecliptic states (AU, AU/day, AU/day^2) with light times
    // from seconds to hours.
    const struct Case {
        std::string what;
        KTZVector r, v, a;
    } cases[] = {
        {"main belt", KTZVector(2.1, -1.4, 0.3), KTZVector(0.006, 0.008, -0.001),
         KTZVector(-1.5e-5, 1.0e-5, -2.0e-6)},
        {"near the Earth", earth + KTZVector(0.02, -0.01, 0.005), KTZVector(-0.01, 0.015, 0.002),
         KTZVector(-1.2e-4, 2.0e-4, 3.0e-5)},
        {"beyond Neptune", KTZVector(30.0, 25.0, 5.0), KTZVector(0.001, -0.002, 0.0003),
         KTZVector(-1.0e-7, -8.0e-8, -2.0e-8)},
    };
    for (const Case& k : cases) {
        double tau = -1.0;
        const KTZVector g = orbit->LightTimePosition(k.r, k.v, k.a, kEt, tau);
        // |position| = c tau: the light's travel time agrees with tau to far
        // better than a microsecond (10 m of the asteroid's distance are 33 ns).
        EXPECT_NEAR(g.Length() * c.AU / kSpeedOfLightKmPerS, tau * kSecondsPerDay, 1e-6)
            << k.what;
        // The asteroid one light time earlier along its second-order path,
        // the Sun at that time, the Earth now; a millimetre allows for the
        // order of the sums. Taking the Earth one light time earlier too
        // would move the position by thousands of kilometres.
        const KTZVector expected = k.r - k.v * tau + k.a * (tau * tau / 2) +
                                   SunThenFromEarthNow(c.Ephemeris, kEt - tau, kEt);
        EXPECT_NEAR((g - expected).Length() * c.AU, 0.0, 1e-6) << k.what;
    }
}

TEST_F(QVAstOrbCalcTest, PositionIsTheIntegratedOrbitOneLightTimeEarlier)
{
    QVCalc& c = CalcWithEphemeris();
    const std::unique_ptr<QVAstOrbCalc> orbit = MakeOrbit(c);
    KTZVector out(0.0, 0.0, 0.0);
    ASSERT_EQ(0, orbit->ProcessAsteroid(out, kUtc));
    // The integration ends at the time asked for, in ET (the configured
    // ET - UT, 2023 lying outside the built-in table).
    EXPECT_NEAR(orbit->CurrentTime(), kEt, 1e-12);

    // The same orbit integrated straight to the time the light left it
    // (tau from the light's travel time over the distance found), with the
    // Sun then and the Earth now: within a metre, what the second-order
    // step back along the orbit leaves (its third-order term, well below a
    // metre for a light time under an hour; the first-order step alone
    // would be half a kilometre off here).
    const double tau = out.Length() * c.AU / kSpeedOfLightKmPerS / kSecondsPerDay;
    EXPECT_GT(tau * kSecondsPerDay, 600.0);
    const std::unique_ptr<QVAstOrbCalc> direct = MakeOrbit(c);
    ASSERT_EQ(0, direct->Orbit->IntegrateTo(kEt - tau));
    const KTZVector expected =
        orbit->EclipticToEquator *
        (direct->Orbit->GetPosition() + SunThenFromEarthNow(c.Ephemeris, kEt - tau, kEt));
    EXPECT_NEAR((out - expected).Length() * c.AU, 0.0, 1e-3);
}

}  // namespace
