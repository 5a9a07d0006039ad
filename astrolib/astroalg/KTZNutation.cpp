/*
 * Computes IAU 1980 nutation from the term table below. Five fundamental arguments are evaluated
 * at T, and each becomes a Multiples table of the sines and cosines of its small integer
 * multiples. Every term's argument is then built from these by angle addition, so no sin or cos is
 * called per term. NutationAngles sums the series. NutationMatrix and EquationOfEquinoxes combine
 * that sum with MeanObliquity after converting arcseconds to radians. NutationMatrixLowPrecision
 * evaluates a few terms directly and shares NutationRotation with the full matrix.
 */
#include "KTZNutation.h"

#include "KTZAngle.h"
#include "KTZEarthOrientation.h"
#include "KTZMathConst.h"

namespace ktz {
namespace ktzastroalg {

using ktzmathlib::KTZMatrix;

namespace {

// One term of the IAU 1980 series: multipliers of l, l', F, D, Omega and
// the coefficients in 0.0001": dpsi (s0 + s1 T) sin(arg), deps (c0 + c1 T) cos(arg).
struct NutationTerm {
    // Each field is the integer multiplier of one fundamental argument, in the order
    // NutationAngles applies them; absolute values must stay within kMaxMultiple.
    int l, lp, f, d, om;
    // s0 and s1 feed dpsi, c0 and c1 feed deps; e.g. the first row gives dpsi = -171996 - 174.2 T
    // in units of 0.0001", about -17.2" at T = 0.
    double s0, s1, c0, c1;
};

// The published series, largest terms first.
const NutationTerm kNutationTerms[] = {
    { 0,  0,  0,  0, 1, -171996.0, -174.2,  92025.0,   8.9},
    { 0,  0,  0,  0, 2,    2062.0,    0.2,   -895.0,   0.5},
    {-2,  0,  2,  0, 1,      46.0,    0.0,    -24.0,   0.0},
    { 2,  0, -2,  0, 0,      11.0,    0.0,      0.0,   0.0},
    {-2,  0,  2,  0, 2,      -3.0,    0.0,      1.0,   0.0},
    { 1, -1,  0, -1, 0,      -3.0,    0.0,      0.0,   0.0},
    { 0, -2,  2, -2, 1,      -2.0,    0.0,      1.0,   0.0},
    { 2,  0, -2,  0, 1,       1.0,    0.0,      0.0,   0.0},
    { 0,  0,  2, -2, 2,  -13187.0,   -1.6,   5736.0,  -3.1},
    { 0,  1,  0,  0, 0,    1426.0,   -3.4,     54.0,  -0.1},
    { 0,  1,  2, -2, 2,    -517.0,    1.2,    224.0,  -0.6},
    { 0, -1,  2, -2, 2,     217.0,   -0.5,    -95.0,   0.3},
    { 0,  0,  2, -2, 1,     129.0,    0.1,    -70.0,   0.0},
    { 2,  0,  0, -2, 0,      48.0,    0.0,      1.0,   0.0},
    { 0,  0,  2, -2, 0,     -22.0,    0.0,      0.0,   0.0},
    { 0,  2,  0,  0, 0,      17.0,   -0.1,      0.0,   0.0},
    { 0,  1,  0,  0, 1,     -15.0,    0.0,      9.0,   0.0},
    { 0,  2,  2, -2, 2,     -16.0,    0.1,      7.0,   0.0},
    { 0, -1,  0,  0, 1,     -12.0,    0.0,      6.0,   0.0},
    {-2,  0,  0,  2, 1,      -6.0,    0.0,      3.0,   0.0},
    { 0, -1,  2, -2, 1,      -5.0,    0.0,      3.0,   0.0},
    { 2,  0,  0, -2, 1,       4.0,    0.0,     -2.0,   0.0},
    { 0,  1,  2, -2, 1,       4.0,    0.0,     -2.0,   0.0},
    { 1,  0,  0, -1, 0,      -4.0,    0.0,      0.0,   0.0},
    { 2,  1,  0, -2, 0,       1.0,    0.0,      0.0,   0.0},
    { 0,  0, -2,  2, 1,       1.0,    0.0,      0.0,   0.0},
    { 0,  1, -2,  2, 0,      -1.0,    0.0,      0.0,   0.0},
    { 0,  1,  0,  0, 2,       1.0,    0.0,      0.0,   0.0},
    {-1,  0,  0,  1, 1,       1.0,    0.0,      0.0,   0.0},
    { 0,  1,  2, -2, 0,      -1.0,    0.0,      0.0,   0.0},
    { 0,  0,  2,  0, 2,   -2274.0,   -0.2,    977.0,  -0.5},
    { 1,  0,  0,  0, 0,     712.0,    0.1,     -7.0,   0.0},
    { 0,  0,  2,  0, 1,    -386.0,   -0.4,    200.0,   0.0},
    { 1,  0,  2,  0, 2,    -301.0,    0.0,    129.0,  -0.1},
    { 1,  0,  0, -2, 0,    -158.0,    0.0,     -1.0,   0.0},
    {-1,  0,  2,  0, 2,     123.0,    0.0,    -53.0,   0.0},
    { 0,  0,  0,  2, 0,      63.0,    0.0,     -2.0,   0.0},
    { 1,  0,  0,  0, 1,      63.0,    0.1,    -33.0,   0.0},
    {-1,  0,  0,  0, 1,     -58.0,   -0.1,     32.0,   0.0},
    {-1,  0,  2,  2, 2,     -59.0,    0.0,     26.0,   0.0},
    { 1,  0,  2,  0, 1,     -51.0,    0.0,     27.0,   0.0},
    { 0,  0,  2,  2, 2,     -38.0,    0.0,     16.0,   0.0},
    { 2,  0,  0,  0, 0,      29.0,    0.0,     -1.0,   0.0},
    { 1,  0,  2, -2, 2,      29.0,    0.0,    -12.0,   0.0},
    { 2,  0,  2,  0, 2,     -31.0,    0.0,     13.0,   0.0},
    { 0,  0,  2,  0, 0,      26.0,    0.0,     -1.0,   0.0},
    {-1,  0,  2,  0, 1,      21.0,    0.0,    -10.0,   0.0},
    {-1,  0,  0,  2, 1,      16.0,    0.0,     -8.0,   0.0},
    { 1,  0,  0, -2, 1,     -13.0,    0.0,      7.0,   0.0},
    {-1,  0,  2,  2, 1,     -10.0,    0.0,      5.0,   0.0},
    { 1,  1,  0, -2, 0,      -7.0,    0.0,      0.0,   0.0},
    { 0,  1,  2,  0, 2,       7.0,    0.0,     -3.0,   0.0},
    { 0, -1,  2,  0, 2,      -7.0,    0.0,      3.0,   0.0},
    { 1,  0,  2,  2, 2,      -8.0,    0.0,      3.0,   0.0},
    { 1,  0,  0,  2, 0,       6.0,    0.0,      0.0,   0.0},
    { 2,  0,  2, -2, 2,       6.0,    0.0,     -3.0,   0.0},
    { 0,  0,  0,  2, 1,      -6.0,    0.0,      3.0,   0.0},
    { 0,  0,  2,  2, 1,      -7.0,    0.0,      3.0,   0.0},
    { 1,  0,  2, -2, 1,       6.0,    0.0,     -3.0,   0.0},
    { 0,  0,  0, -2, 1,      -5.0,    0.0,      3.0,   0.0},
    { 1, -1,  0,  0, 0,       5.0,    0.0,      0.0,   0.0},
    { 2,  0,  2,  0, 1,      -5.0,    0.0,      3.0,   0.0},
    { 0,  1,  0, -2, 0,      -4.0,    0.0,      0.0,   0.0},
    { 1,  0, -2,  0, 0,       4.0,    0.0,      0.0,   0.0},
    { 0,  0,  0,  1, 0,      -4.0,    0.0,      0.0,   0.0},
    { 1,  1,  0,  0, 0,      -3.0,    0.0,      0.0,   0.0},
    { 1,  0,  2,  0, 0,       3.0,    0.0,      0.0,   0.0},
    { 1, -1,  2,  0, 2,      -3.0,    0.0,      1.0,   0.0},
    {-1, -1,  2,  2, 2,      -3.0,    0.0,      1.0,   0.0},
    {-2,  0,  0,  0, 1,      -2.0,    0.0,      1.0,   0.0},
    { 3,  0,  2,  0, 2,      -3.0,    0.0,      1.0,   0.0},
    { 0, -1,  2,  2, 2,      -3.0,    0.0,      1.0,   0.0},
    { 1,  1,  2,  0, 2,       2.0,    0.0,     -1.0,   0.0},
    {-1,  0,  2, -2, 1,      -2.0,    0.0,      1.0,   0.0},
    { 2,  0,  0,  0, 1,       2.0,    0.0,     -1.0,   0.0},
    { 1,  0,  0,  0, 2,      -2.0,    0.0,      1.0,   0.0},
    { 3,  0,  0,  0, 0,       2.0,    0.0,      0.0,   0.0},
    { 0,  0,  2,  1, 2,       2.0,    0.0,     -1.0,   0.0},
    {-1,  0,  0,  0, 2,       1.0,    0.0,     -1.0,   0.0},
    { 1,  0,  0, -4, 0,      -1.0,    0.0,      0.0,   0.0},
    {-2,  0,  2,  2, 2,       1.0,    0.0,     -1.0,   0.0},
    {-1,  0,  2,  4, 2,      -2.0,    0.0,      1.0,   0.0},
    { 2,  0,  0, -4, 0,      -1.0,    0.0,      0.0,   0.0},
    { 1,  1,  2, -2, 2,       1.0,    0.0,     -1.0,   0.0},
    { 1,  0,  2,  2, 1,      -1.0,    0.0,      1.0,   0.0},
    {-2,  0,  2,  4, 2,      -1.0,    0.0,      1.0,   0.0},
    {-1,  0,  4,  0, 2,       1.0,    0.0,      0.0,   0.0},
    { 1, -1,  0, -2, 0,       1.0,    0.0,      0.0,   0.0},
    { 2,  0,  2, -2, 1,       1.0,    0.0,     -1.0,   0.0},
    { 2,  0,  2,  2, 2,      -1.0,    0.0,      0.0,   0.0},
    { 1,  0,  0,  2, 1,      -1.0,    0.0,      0.0,   0.0},
    { 0,  0,  4, -2, 2,       1.0,    0.0,      0.0,   0.0},
    { 3,  0,  2, -2, 2,       1.0,    0.0,      0.0,   0.0},
    { 1,  0,  2, -2, 0,      -1.0,    0.0,      0.0,   0.0},
    { 0,  1,  2,  0, 1,       1.0,    0.0,      0.0,   0.0},
    {-1, -1,  0,  2, 1,       1.0,    0.0,      0.0,   0.0},
    { 0,  0, -2,  0, 1,      -1.0,    0.0,      0.0,   0.0},
    { 0,  0,  2, -1, 2,      -1.0,    0.0,      0.0,   0.0},
    { 0,  1,  0,  2, 0,      -1.0,    0.0,      0.0,   0.0},
    { 1,  0, -2, -2, 0,      -1.0,    0.0,      0.0,   0.0},
    { 0, -1,  2,  0, 1,      -1.0,    0.0,      0.0,   0.0},
    { 1,  1,  0, -2, 1,      -1.0,    0.0,      0.0,   0.0},
    { 1,  0, -2,  2, 0,      -1.0,    0.0,      0.0,   0.0},
    { 2,  0,  0,  2, 0,       1.0,    0.0,      0.0,   0.0},
    { 0,  0,  2,  4, 2,      -1.0,    0.0,      0.0,   0.0},
    { 0,  1,  0,  1, 0,       1.0,    0.0,      0.0,   0.0},
};

// The count comes from the array size, so a new row needs no other change as long as its
// multipliers stay within kMaxMultiple.
const int kNutationTermCount = sizeof(kNutationTerms) / sizeof(kNutationTerms[0]);

// Largest multiple of each argument in the series (l, l', 2F, D, Omega).
const int kMaxMultiple = 4;

// sin(k a) and cos(k a) for k = -kMaxMultiple..kMaxMultiple by the addition
// theorems from one sine-cosine pair.
struct Multiples {
    // Index kMaxMultiple + k holds multiple k, so k = -4..4 maps to indices 0..8.
    double s[2 * kMaxMultiple + 1];
    double c[2 * kMaxMultiple + 1];

    explicit Multiples(double angle)
    {
        double s1, c1;
        ktzmathlib::SinCos(angle, s1, c1);
        // Multiple 0 is sin 0 = 0, cos 0 = 1; each higher multiple comes from the previous one and
        // (s1, c1), and the negative multiples follow because sine is odd and cosine even.
        s[kMaxMultiple] = 0.0;
        c[kMaxMultiple] = 1.0;
        for (int k = 1; k <= kMaxMultiple; ++k) {
            const double sp = s[kMaxMultiple + k - 1], cp = c[kMaxMultiple + k - 1];
            s[kMaxMultiple + k] = sp * c1 + cp * s1;
            c[kMaxMultiple + k] = cp * c1 - sp * s1;
            s[kMaxMultiple - k] = -s[kMaxMultiple + k];
            c[kMaxMultiple - k] = c[kMaxMultiple + k];
        }
    }

    // (sa, ca) becomes the sine and cosine of (a + k angle).
    void Add(int k, double& sa, double& ca) const
    {
        if (k == 0) return;
        // k must lie in -kMaxMultiple..kMaxMultiple; a larger multiplier would index outside s and
        // c.
        const double sk = s[kMaxMultiple + k], ck = c[kMaxMultiple + k];
        const double sn = sa * ck + ca * sk;
        ca = ca * ck - sa * sk;
        sa = sn;
    }
};

// A fundamental argument: polynomial in arcseconds, reduced to [0, 2pi).
double FundamentalArgument(double c0, double c1, double c2, double c3, double T)
{
    const double arcsec = c0 + c1 * T + c2 * T * T + c3 * T * T * T;
    // Reduction keeps the angle within one turn; at T = 1 the linear term of l alone exceeds
    // 1.7e9", over 1300 turns.
    return ktzmathlib::Modulo(arcsec * ktzmathlib::kRadPerArcsec, ktzmathlib::kTwoPi);
}

// RotationX(-eps - deps) * RotationZ(-dpsi) * RotationX(eps), radians.
KTZMatrix NutationRotation(double eps, double dpsi, double deps)
{
    // Applied to a vector right to left: RotationX(eps) first, then RotationZ(-dpsi), then
    // RotationX(-eps - deps); all three angles must be in radians, which is why both callers
    // convert.
    return ktzmathlib::RotationX(-eps - deps) * ktzmathlib::RotationZ(-dpsi) * ktzmathlib::RotationX(eps);
}

}  // namespace

// Each Multiples object costs one SinCos, so the whole series needs five trigonometric evaluations
// however many terms the table holds.
void NutationAngles(double& dpsiArcsec, double& depsArcsec, double T)
{
    // Mean anomalies of the Moon and the Sun, argument of latitude of the
    // Moon, elongation of the Moon from the Sun, node of the Moon (IAU 1980).
    const Multiples l(FundamentalArgument(485866.733, 1717915922.633, 31.31, 0.064, T));
    const Multiples lp(FundamentalArgument(1287099.804, 129596581.224, -0.577, -0.012, T));
    // F is doubled before the table is built because it only appears in even multiples; the
    // doubled value may reach 4pi, which sine and cosine accept unchanged.
    const Multiples f2(2.0 * FundamentalArgument(335778.877, 1739527263.137, -13.257, 0.011, T));
    const Multiples d(FundamentalArgument(1072261.307, 1602961601.328, -6.891, 0.019, T));
    const Multiples om(FundamentalArgument(450160.28, -6962890.539, 7.455, 0.008, T));

    // Smallest terms first, for the rounding of the sums.
    double dpsi = 0.0, deps = 0.0;
    for (int k = kNutationTermCount - 1; k >= 0; --k) {
        const NutationTerm& t = kNutationTerms[k];
        // (sa, ca) starts as the sine and cosine of a zero argument and collects each multiple in
        // turn; e.g. row {-2, 0, 2, 0, 1} ends as sin and cos of -2l + 2F + Omega.
        double sa = 0.0, ca = 1.0;
        l.Add(t.l, sa, ca);
        lp.Add(t.lp, sa, ca);
        // t.f / 2 is exact because every f in the table is even.
        f2.Add(t.f / 2, sa, ca);
        d.Add(t.d, sa, ca);
        om.Add(t.om, sa, ca);
        // Longitude uses the sine and obliquity the cosine of the same argument, each with a
        // coefficient linear in T.
        dpsi += (t.s0 + t.s1 * T) * sa;
        deps += (t.c0 + t.c1 * T) * ca;
    }
    // Table units are 0.0001", so this scaling yields arcseconds.
    dpsiArcsec = dpsi * 0.0001;
    depsArcsec = deps * 0.0001;
}

KTZMatrix NutationMatrix(double T)
{
    // MeanObliquity is already in radians, as NutationRotation requires, while the nutation angles
    // arrive in arcseconds and are divided by kArcsecPerRad.
    const double eps = MeanObliquity(T);
    double dpsi, deps;
    NutationAngles(dpsi, deps, T);
    return NutationRotation(eps, dpsi / ktzmathlib::kArcsecPerRad, deps / ktzmathlib::kArcsecPerRad);
}

double EquationOfEquinoxes(double T)
{
    double dpsi, deps;
    NutationAngles(dpsi, deps, T);
    // dpsi cos(eps) in radians; e.g. dpsi = -17.2" with eps near 23.4 degrees gives about -15.8",
    // roughly -1.05 s of time.
    return std::cos(MeanObliquity(T)) * dpsi / ktzmathlib::kArcsecPerRad;
}

KTZMatrix NutationMatrixLowPrecision(double T)
{
    using ktzmathlib::FractionalPart;
    using ktzmathlib::kTwoPi;
    // The arguments are polynomials in revolutions; FractionalPart keeps only the fraction of a
    // turn before scaling by 2pi, so each sin receives an angle within one turn.
    const double ls = kTwoPi * FractionalPart(0.993133 + 99.997306 * T);
    const double D = kTwoPi * FractionalPart(0.827362 + 1236.853087 * T);
    const double F = kTwoPi * FractionalPart(0.259089 + 1342.227826 * T);
    const double N = kTwoPi * FractionalPart(0.347346 - 5.372447 * T);
    // Obliquity is written directly in radians here, instead of being taken from MeanObliquity.
    const double eps = 0.4090928 - 0.00022696 * T;
    // Coefficients are in arcseconds and are converted to radians so NutationRotation gets the
    // same units as in NutationMatrix; dpsi uses five terms, deps four.
    const double dpsi = (-17.2 * std::sin(N) - 1.319 * std::sin(2.0 * (F - D + N)) -
                         0.227 * std::sin(2.0 * (F + N)) + 0.206 * std::sin(2.0 * N) + 0.143 * std::sin(ls)) /
                        ktzmathlib::kArcsecPerRad;
    const double deps = (9.203 * std::cos(N) + 0.574 * std::cos(2.0 * (F - D + N)) +
                         0.098 * std::cos(2.0 * (F + N)) - 0.09 * std::cos(2.0 * N)) /
                        ktzmathlib::kArcsecPerRad;
    return NutationRotation(eps, dpsi, deps);
}

}  // namespace ktzastroalg
}  // namespace ktz
