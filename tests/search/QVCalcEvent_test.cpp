// Event operations of the search: shadow duration, H-G magnitude, combined
// uncertainty and the event parameters.
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>

#include "KTZEarthOrientation.h"
#include "QVAsteroid.h"
#include "QVStar.h"
#include "SearchFixture.h"

namespace {

using ktz::ktzmathlib::KTZVector;
using ktz::ktzquorvel::QVAsteroid;
using ktz::ktzquorvel::QVStar;
using searchtest::CaptureOutput;
using searchtest::QVCalc;
using searchtest::SearchFixture;

constexpr double R = QVCalc::kEarthRadius;
constexpr double kOmega = 6.300388668550643;  // Earth rotation, rad/day
constexpr double kSecond = 1.0 / 86400;

QVAsteroid MakeAsteroid(double brightness, double slope, double uncertainty = 0.0)
{
    return QVAsteroid(319, "Leona", 59800.0, 0.0, 0.0, 0.0, 0.0, 0.1, 3.0, 50.0, brightness, slope,
                      uncertainty);
}

TEST(QVCalcEventTest, ShadowDurationAcrossTheRotatingGround)
{
    const KTZVector s(0.0, 0.0, 1.0);
    const KTZVector x(R, 0.0, 0.0);
    // At (R, 0, 0) east is +y and the ground moves omega*R per day eastward.
    // The shadow came from y = 20 km one second earlier: 20 km/s westward,
    // against the ground; its 5 km along the star direction do not count.
    const KTZVector xPrev(R, 20.0, 5.0);
    const double westward = 50.0 / (20.0 + kOmega * kSecond * R);
    EXPECT_NEAR(westward, QVCalc::ShadowDuration(s, x, xPrev, 50.0, kSecond), 1e-12);
    // Moving eastward with the ground, the shadow passes a site more slowly.
    const KTZVector xPrevEast(R, -20.0, 0.0);
    EXPECT_NEAR(50.0 / (20.0 - kOmega * kSecond * R),
                QVCalc::ShadowDuration(s, x, xPrevEast, 50.0, kSecond), 1e-12);
    // Half the step: the same speed, the same duration.
    const KTZVector xHalf(R, 10.0, 0.0);
    EXPECT_NEAR(westward, QVCalc::ShadowDuration(s, x, xHalf, 50.0, kSecond / 2), 1e-12);
}

TEST(QVCalcEventTest, ShadowDurationWithoutRelativeMotionIsZeroWithAWarning)
{
    const KTZVector s(0.0, 0.0, 1.0);
    const KTZVector x(R, 0.0, 0.0);
    // The shadow keeps pace with the ground; its motion along s does not count.
    const KTZVector xPrev(R, -(kOmega * kSecond) * R, 3.0);
    double duration = -1.0;
    const std::string out =
        CaptureOutput([&] { duration = QVCalc::ShadowDuration(s, x, xPrev, 50.0, kSecond); });
    EXPECT_EQ(0.0, duration);
    EXPECT_EQ("WARNING: drp = 0\n", out);
}

TEST(QVCalcEventTest, AsteroidMagnitudeFollowsTheHGSystem)
{
    // V = H + 5 log10(r Delta) - 2.5 log10((1 - G) Phi1 + G Phi2), Sun on x at
    // 1 AU; worked by hand:
    // - opposition, asteroid at (-1, 0, 0): r = 2, Delta = 1, alpha = 0, both
    //   phase functions 1: V = 10 + 5 log10 2 = 11.505149978319906;
    // - asteroid at (0, 2, 0): r = sqrt 5, Delta = 2, cos alpha = 2 / sqrt 5,
    //   tan(alpha/2) = sqrt 5 - 2 = 0.23606797749978970, Phi1 = 0.26156067941461261,
    //   Phi2 = 0.72518627818138675, 0.85 Phi1 + 0.15 Phi2 = 0.33110451922962873:
    //   V = 10 + 3.2525749891599530 + 1.1999126396575527 = 14.452662218017505;
    // - asteroid at (1, 1, 0), G = 0.4: r = 1, Delta = sqrt 2, alpha = 45 deg,
    //   tan(alpha/2) = sqrt 2 - 1, Phi1 = 0.14790968630394928,
    //   Phi2 = 0.52832121477264857, 0.6 Phi1 + 0.4 Phi2 = 0.30007429769142900:
    //   V = 10 + 0.75257498915995299 + 1.3069280041804294 = 12.059502993340382.
    struct Case {
        double slope;
        KTZVector asteroid;
        double v;
    } cases[] = {{0.15, KTZVector(-1, 0, 0), 11.505149978319906},
                 {0.15, KTZVector(0, 2, 0), 14.452662218017505},
                 {0.4, KTZVector(1, 1, 0), 12.059502993340382}};
    for (const Case& c : cases) {
        const QVAsteroid asteroid = MakeAsteroid(10.0, c.slope);
        EXPECT_NEAR(c.v, QVCalc::AsteroidMagnitude(&asteroid, KTZVector(1, 0, 0), c.asteroid),
                    1e-12)
            << c.asteroid.x << " " << c.asteroid.y;
    }
}

TEST(QVCalcEventTest, CombinedUncertaintyByStarBrightnessAndEpoch)
{
    // b = 10 km at u = 1e8 km; the star's error e (arcseconds) by brightness
    // and years since J2000, e = arcsec pi / 648000 rad, theta =
    // sqrt(e^2 + (b/u)^2), sigma = sqrt(b^2 + (e u)^2), worked by hand:
    // 0.007" = 3.3936957677667520e-8 rad, e u = 3.3936957677667520 km;
    // 0.06" = 2.9088820866572160e-7 rad, e u = 29.088820866572160 km;
    // 0.032" = 1.5514037795505152e-7 rad, e u = 15.514037795505152 km;
    // 0.085" = 4.1209162894310559e-7 rad, e u = 41.209162894310559 km.
    struct Case {
        int16_t mv;
        double t, thetaRad, sigmaKm;
    } cases[] = {
        // brighter than 9.00 at J2000: 0.007"
        {899, 51544.5, 1.0560169078388753e-7, 10.560169078388753},
        // 9.00 and fainter: 0.06"
        {900, 51544.5, 3.0759705775698244e-7, 30.759705775698244},
        // ten years later: 0.007" + 0.025"
        {-150, 51544.5 + 3652.5, 1.8457664227099873e-7, 18.457664227099873},
        // 0.06" + 0.025"
        {1200, 51544.5 + 3652.5, 4.2405130661864753e-7, 42.405130661864753},
    };
    const double b = 10.0, u = 1.0e8;
    for (const Case& c : cases) {
        double theta = 0.0;
        const double sigma = QVCalc::CombinedUncertainty(theta, c.mv, b, c.t, u);
        EXPECT_NEAR(c.thetaRad, theta, 1e-20) << c.mv;
        EXPECT_NEAR(c.sigmaKm, sigma, 1e-11) << c.mv;
    }
}

class QVCalcParametersTest : public SearchFixture {};

TEST_F(QVCalcParametersTest, ParametersOfAConstantPath)
{
    QVCalc& c = CalcWithEphemeris();
    // A constant series: the value is c0 / 2 everywhere. The asteroid stands
    // 1.6 AU from the Earth, 1.5 degrees from the star, near opposition.
    const double ax = 0.05, ay = 1.6, az = 0.25;
    double cx[12] = {2 * ax}, cy[12] = {2 * ay}, cz[12] = {2 * az};
    const double begin = 60290.05, end = 60290.06;
    // Zero parallax: the star's place is moved by its proper motion only.
    QVStar star(0, 22, 500, 1.55, 1e-6f, 0.13, -2e-6f, 0.0f);

    // Worked by hand. mid = 60290.055; 2023 is beyond the ET-UT table, so
    // ET-UT = 69.184 s: tE = 60290.055800740738, Y = (tE - 51544.5) / 365.25
    // = 23.944026832965744 years. With the float rates 9.99999997e-7 and
    // -1.99999999e-6 rad/year the star stands at (1) and (2):
    const double raRad = 1.5500239440267726, decRad = 0.12995211194645498;
    // The flattened star direction (z / 0.996647, normalised) is
    // s = (0.020594585477186424, 0.99129808504188659, 0.13001526695473666), and
    // the flattened asteroid A' = (0.05, 1.6, 0.25084107010807238) AU.
    // Magnitude, with the Sun of ERFA's eraEpv00 at tE, (-0.18103893448210120,
    // -0.88805667455959159, -0.38496191662619911) AU: Delta = |A'| =
    // 1.6203151676303481, r = |A' - Sun| = 2.5783813610494819, cos alpha =
    // (r^2 + Delta^2 - |Sun|^2) / (2 r Delta) = 0.99380957467722167 (6.38 deg),
    // tan(alpha/2) = 0.055720936353137150, Phi1 = 0.58271776878839808, Phi2 =
    // 0.94629045906579266; V - H = 5 log10(r Delta) - 2.5 log10(0.85 Phi1 +
    // 0.15 Phi2) = 3.5939523850194796. H = 1.4060476149805204 makes the
    // asteroid as bright as the star (V = 5, drop log10 2 / log10 2.512); with
    // H = 8, V = 11.593952385019480 and drop = log10(2.512^5 + 2.512^V) /
    // log10 2.512 - 5 = 6.5964498129787790. DE405's Sun differs from ERFA's by
    // 4e-9 AU: 1e-8 magnitudes.
    // Uncertainty: u = (A' AU) . s = 242306638.28749488 km, b = 1e-7 u =
    // 24.230663828749488 km; the star's error for Mv 5.00 at mid is
    // (mid - 51544.5) 0.0025 / 365.25 + 0.007 = 0.066860061601642712" =
    // 3.2414672584302742e-7 rad; (9) = sqrt(e^2 + (b/u)^2) =
    // 3.3922131400422760e-7 rad, (8) = sqrt(b^2 + (e u)^2) = 82.195576231831098 km.
    struct Case {
        double brightness, magnitude, drop;
    } cases[] = {{1.4060476149805204, 5.0, 0.75253804882589559},
                 {8.0, 11.593952385019480, 6.5964498129787790}};
    constexpr double kMagnitudeTolerance = 1e-7;

    // Sun, Moon and their angles from ERFA: eraEpv00 stays within 4.5e-8 rad
    // of DE405's Sun over the ephemeris excerpt, eraMoon98 within 5.4e-5 rad
    // (11") of its Moon. The angle at the Moon moves the phase by at most
    // 50 % per radian.
    const double tEt = 60290.055800740738;
    double pvh[2][3], pvb[2][3], sun[3], moon[2][3];
    eraEpv00(2400000.5, tEt, pvh, pvb);
    eraSxp(-1.0, pvh[0], sun);
    eraMoon98(2400000.5, tEt, moon);
    double s[3], length, sunFromMoon[3], earthFromMoon[3];
    eraS2c(raRad, decRad, s);
    s[2] /= QVCalc::kAxisRatio;
    eraPn(s, &length, s);
    eraPmp(sun, moon[0], sunFromMoon);
    eraSxp(-1.0, moon[0], earthFromMoon);
    const double moonPhasePercent = (std::cos(eraSepp(sunFromMoon, earthFromMoon)) + 1.0) * 50.0;

    for (const Case& k : cases) {
        QVAsteroid asteroid = MakeAsteroid(k.brightness, 0.15, 1e-7);
        double starRA, starDec, phase, sunDist, moonDist, mag, drop, uncKm, angUnc;
        ASSERT_EQ(0, c.CalculateParameters(&asteroid, &star, 11, cx, cy, cz, 0.0, begin, end,
                                           starRA, starDec, phase, sunDist, moonDist, mag, drop,
                                           uncKm, angUnc));
        EXPECT_NEAR(raRad, starRA, 1e-15);
        EXPECT_NEAR(decRad, starDec, 1e-15);
        EXPECT_NEAR(eraSepp(sun, s), sunDist, 1e-7);
        EXPECT_NEAR(eraSepp(moon[0], s), moonDist, 1e-4);
        EXPECT_NEAR(moonPhasePercent, phase, 5e-3);  // 1 % a day before new Moon
        EXPECT_NEAR(k.magnitude, mag, kMagnitudeTolerance) << k.brightness;
        EXPECT_NEAR(k.drop, drop, kMagnitudeTolerance) << k.brightness;
        EXPECT_NEAR(82.195576231831098, uncKm, 1e-9);
        EXPECT_NEAR(3.3922131400422760e-7, angUnc, 1e-20);
    }
}

TEST_F(QVCalcParametersTest, ASeriesThatCannotBeEvaluatedFailsTheParameters)
{
    QVCalc& c = CalcWithEphemeris();
    double cx[12] = {}, cy[12] = {}, cz[12] = {};
    QVStar star(0, 22, 500, 1.0, 0.0f, 0.1, 0.0f, 0.0f);
    QVAsteroid asteroid = MakeAsteroid(10.0, 0.15);
    double v[9];
    int result = 0;
    // An interval with NaN ends: its middle is outside it.
    const double nan = std::nan("");
    const std::string out = CaptureOutput([&] {
        result = c.CalculateParameters(&asteroid, &star, 11, cx, cy, cz, 0.0, nan, nan, v[0],
                                       v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    });
    EXPECT_EQ(1, result);
    EXPECT_EQ("ERROR: KTZModuleCheb Wrong time interval.\n"
              "ERROR: CalculateParameters - pKTZCheb->Value1\n",
              out);
}

}  // namespace
