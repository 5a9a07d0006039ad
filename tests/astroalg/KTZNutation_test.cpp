#include "KTZNutation.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "KTZEarthOrientation.h"
#include "KTZMathConst.h"

using namespace ktz::ktzastroalg;
using ktz::ktzmathlib::kArcsecPerRad;
using ktz::ktzmathlib::kRadPerArcsec;
using ktz::ktzmathlib::KTZMatrix;

namespace {

// MJDs spread over 1900-2100 (every 7.3 days, not locked to any period).
template <class F>
void ForDates(F f)
{
    for (double mjd = 15020.0; mjd <= 88069.0; mjd += 7.3) f(mjd, (mjd - 51544.5) / 36525.0);
}

double MaxDifference(const KTZMatrix& a, const double b[3][3])
{
    double worst = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) worst = std::fmax(worst, std::fabs(a.m[i][j] - b[i][j]));
    return worst;
}

}  // namespace

TEST(NutationAngles, AtJ2000)
{
    double dpsi, deps;
    NutationAngles(dpsi, deps, 0.0);
    EXPECT_NEAR(dpsi, -13.923, 0.0005);
    EXPECT_NEAR(deps, -5.774, 0.0005);
}

// The same series with sines and cosines built by the addition theorems: the
// angles agree with ERFA to about 1e-12" (rounding of the arguments, which
// grow to ~1e4 rad over a century, and of the recurrences).
TEST(NutationAngles, AgreesWithErfaNut80)
{
    double worstPsi = 0.0, worstEps = 0.0;
    ForDates([&](double mjd, double T) {
        double dpsi, deps, epsi, eeps;
        NutationAngles(dpsi, deps, T);
        eraNut80(2400000.5, mjd, &epsi, &eeps);
        worstPsi = std::fmax(worstPsi, std::fabs(dpsi / kArcsecPerRad - epsi));
        worstEps = std::fmax(worstEps, std::fabs(deps / kArcsecPerRad - eeps));
    });
    EXPECT_LT(worstPsi, 1e-16);
    EXPECT_LT(worstEps, 1e-16);
    std::printf("nutation vs eraNut80: dpsi %.3e rad, deps %.3e rad\n", worstPsi, worstEps);
}

// eraNutm80 builds the matrix on ERFA's obliquity, 1.9e-11 rad above
// MeanObliquity (see the obliquity test), which moves the elements by up to
// 2e-15; on the same obliquity the matrices agree to rounding.
TEST(NutationMatrix, AgreesWithErfaNutm80)
{
    double worst = 0.0, worstSameEps = 0.0;
    ForDates([&](double mjd, double T) {
        double rmatn[3][3], dpsi, deps, sameEps[3][3];
        eraNutm80(2400000.5, mjd, rmatn);
        eraNut80(2400000.5, mjd, &dpsi, &deps);
        eraNumat(MeanObliquity(T), dpsi, deps, sameEps);
        const KTZMatrix n = NutationMatrix(T);
        worst = std::fmax(worst, MaxDifference(n, rmatn));
        worstSameEps = std::fmax(worstSameEps, MaxDifference(n, sameEps));
    });
    EXPECT_LT(worst, 3e-15);
    EXPECT_LT(worstSameEps, 3e-16);
    std::printf("nutation matrix vs eraNutm80: %.3e, on the same obliquity %.3e\n", worst, worstSameEps);
}

// The equation of the equinoxes here is dpsi cos(eps) alone; eraEqeq94 adds
// the complementary terms 0.00264" sin(Omega) + 0.000063" sin(2 Omega) of the
// 1994 convention, so the two differ by up to 0.0027" (1.3e-8 rad). With
// those terms added they agree to rounding.
TEST(EquationOfEquinoxes, AgreesWithErfaEqeq94BarComplementaryTerms)
{
    double worstRaw = 0.0, worstCorrected = 0.0;
    ForDates([&](double mjd, double T) {
        const double ee = EquationOfEquinoxes(T);
        const double eraEe = eraEqeq94(2400000.5, mjd);
        const double om = eraAnpm((450160.280 + (-482890.539 + (7.455 + 0.008 * T) * T) * T) * kRadPerArcsec +
                                  std::fmod(-5.0 * T, 1.0) * ktz::ktzmathlib::kTwoPi);
        const double complementary = (0.00264 * std::sin(om) + 0.000063 * std::sin(om + om)) * kRadPerArcsec;
        worstRaw = std::fmax(worstRaw, std::fabs(ee - eraEe));
        worstCorrected = std::fmax(worstCorrected, std::fabs(ee + complementary - eraEe));
    });
    EXPECT_LT(worstRaw, 0.0027 / kArcsecPerRad);
    EXPECT_GT(worstRaw, 0.0025 / kArcsecPerRad);
    EXPECT_LT(worstCorrected, 1e-15);
    std::printf("eqeq vs eraEqeq94: raw %.3e rad, with complementary terms %.3e rad\n", worstRaw,
                worstCorrected);
}

TEST(NutationMatrixLowPrecision, CloseToFullSeries)
{
    ForDates([&](double, double T) {
        const KTZMatrix full = NutationMatrix(T);
        const KTZMatrix low = NutationMatrixLowPrecision(T);
        double worst = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) worst = std::fmax(worst, std::fabs(full.m[i][j] - low.m[i][j]));
        ASSERT_LT(worst, 1.5 / kArcsecPerRad) << T;
    });
}
