// Event operations of the search: shadow duration, H-G magnitude, combined
// uncertainty and the event parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "KTZEarthOrientation.h"
#include "KTZMathConst.h"
#include "QVAsteroid.h"
#include "QVStar.h"
#include "SearchFixture.h"

namespace {

using ktz::ktzmathlib::KTZVector;
using ktz::ktzmathlib::kPi;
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
    const QVAsteroid asteroid = MakeAsteroid(10.0, 0.15);
    // At opposition (phase 0) both phase functions are 1.
    EXPECT_NEAR(10.0 + 5 * std::log10(2.0),
                QVCalc::AsteroidMagnitude(&asteroid, KTZVector(1, 0, 0), KTZVector(-1, 0, 0)),
                1e-12);
    // Sun at 1 AU on x, asteroid at 2 AU on y: r = sqrt(5), delta = 2,
    // tan(alpha/2) = sqrt(5) - 2.
    const double t = std::sqrt(5.0) - 2;
    const double phases =
        0.85 * std::exp(-3.33 * std::pow(t, 0.63)) + 0.15 * std::exp(-1.87 * std::pow(t, 1.22));
    const double expected = 10.0 + 5 * std::log10(2 * std::sqrt(5.0)) - 2.5 * std::log10(phases);
    EXPECT_NEAR(14.452662218017506, expected, 1e-12);
    EXPECT_NEAR(expected,
                QVCalc::AsteroidMagnitude(&asteroid, KTZVector(1, 0, 0), KTZVector(0, 2, 0)),
                1e-12);
}

TEST(QVCalcEventTest, CombinedUncertaintyByStarBrightnessAndEpoch)
{
    const double arcsec = kPi / 180 / 3600;
    struct Case {
        int16_t mv;
        double t, starErrorArcsec;
    } cases[] = {
        {899, 51544.5, 0.007},             // brighter than 9.00 at J2000
        {900, 51544.5, 0.06},              // 9.00 and fainter
        {-150, 51544.5 + 3652.5, 0.032},   // ten years later: + 0.025 arcsec
        {1200, 51544.5 + 3652.5, 0.085},
    };
    const double b = 10.0, u = 1.0e8;
    for (const Case& c : cases) {
        double theta = 0.0;
        const double sigma = QVCalc::CombinedUncertainty(theta, c.mv, b, c.t, u);
        const double e = c.starErrorArcsec * arcsec;
        EXPECT_NEAR(std::hypot(e, b / u), theta, 1e-20) << c.mv;
        EXPECT_NEAR(std::hypot(b, e * u), sigma, 1e-11) << c.mv;
    }
    double theta;
    EXPECT_NEAR(10.560169078388753, QVCalc::CombinedUncertainty(theta, 899, b, 51544.5, u), 1e-12);
}

class QVCalcParametersTest : public SearchFixture {};

TEST_F(QVCalcParametersTest, ParametersOfAConstantPath)
{
    QVCalc& c = CalcWithEphemeris();
    // A constant series: the value is c0 / 2 everywhere.
    const double ax = 1.1, ay = -0.6, az = 0.3;
    double cx[12] = {2 * ax}, cy[12] = {2 * ay}, cz[12] = {2 * az};
    const double begin = 60290.05, end = 60290.06;
    const double ra = 1.55, dec = 0.13;
    QVStar star(0, 22, 500, ra, 1e-6f, dec, -2e-6f, 0.0f);

    const double mid = (begin + end) * 0.5;
    const double tEt = mid + 69.184 / 86400;  // 2023 is beyond the ET-UT table
    const double years = (tEt - 51544.5) / 365.25;
    const KTZVector sun = c.Ephemeris->GetSunGeocentric(tEt);
    const KTZVector flat(ax, ay, az / QVCalc::kAxisRatio);
    // Brightness chosen so that the asteroid is as bright as the star.
    QVAsteroid probe = MakeAsteroid(0.0, 0.15);
    const double offset = QVCalc::AsteroidMagnitude(&probe, sun, flat);
    QVAsteroid asteroid = MakeAsteroid(5.0 - offset, 0.15, 1e-7);

    double starRA, starDec, phase, sunDist, moonDist, mag, drop, uncKm, angUnc;
    ASSERT_EQ(0, c.CalculateParameters(&asteroid, &star, 11, cx, cy, cz, 0.0, begin, end, starRA,
                                       starDec, phase, sunDist, moonDist, mag, drop, uncKm,
                                       angUnc));
    EXPECT_NEAR(ra + 1e-6f * years, starRA, 1e-15);
    EXPECT_NEAR(dec - 2e-6f * years, starDec, 1e-15);
    EXPECT_NEAR(5.0, mag, 1e-12);
    EXPECT_NEAR(std::log10(2.0) / 0.40001963506515853, drop, 1e-12);  // 0.7525
    const KTZVector s = QVCalc::StarDirection(starRA, starDec);
    EXPECT_NEAR(std::acos(QVCalc::Dot(sun / sun.Length(), s)), sunDist, 1e-12);
    EXPECT_GE(phase, 0.0);
    EXPECT_LE(phase, 100.0);
    EXPECT_LT(phase, 2.0);  // new Moon on 2023-12-12 at 23:32 UTC
    const double u = QVCalc::Dot(flat * c.AU, s);
    double theta;
    EXPECT_DOUBLE_EQ(QVCalc::CombinedUncertainty(theta, 500, 1e-7 * u, mid, u), uncKm);
    EXPECT_DOUBLE_EQ(theta, angUnc);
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
