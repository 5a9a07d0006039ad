// Two-body routines: Kepler's equation, orbital-plane states against their
// invariants and against each other, elements round trips.
#include "KTZTwoBody.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ktz::ktzastroalg;
using ktz::ktzmathlib::KTZMatrix;
using ktz::ktzmathlib::KTZVector;
using ktz::ktzmathlib::RotationZ;

namespace {

constexpr double kPi = 3.141592653589793;
// Gaussian gravitational constant squared: GM of the Sun in AU^3/day^2.
constexpr double kGMSun = 0.01720209895 * 0.01720209895;

double Dot(const KTZVector& a, const KTZVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Each coordinate is compared on its own against the same absolute tolerance.
void ExpectVectorNear(const KTZVector& a, const KTZVector& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(KTZTwoBody, EccentricAnomalySolvesKeplersEquation)
{
    // The preset -1 shows that a successful call writes 0 to error.
    int error = -1;
    EXPECT_EQ(EccentricAnomaly(0.0, 0.5, error), 0.0);
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(EccentricAnomaly(kPi, 0.9, error), kPi, 1e-15);
    // Start value pi for high eccentricities still converges near perihelion.
    EXPECT_NEAR(EccentricAnomaly(0.001, 0.99, error), 0.0885486, 5e-8);
    EXPECT_EQ(error, 0);

    // M runs from -7 to 7, more than a full turn each way. The residual is compared against M
    // reduced into [0, 2π), and M + 2π must give the same E.
    for (double e : {0.0, 0.1, 0.5, 0.79, 0.8, 0.95, 0.999})
        for (double M = -7.0; M < 7.0; M += 0.37) {
            const double E = EccentricAnomaly(M, e, error);
            EXPECT_EQ(error, 0);
            const double Mred = M - 2.0 * kPi * std::floor(M / (2.0 * kPi));
            EXPECT_NEAR(E - e * std::sin(E), Mred, 1e-13) << "M " << M << " e " << e;
            EXPECT_NEAR(EccentricAnomaly(M + 2.0 * kPi, e, error), E, 1e-13);
        }
}

TEST(KTZTwoBody, EllipticOrbitStates)
{
    // At M = 0 the body is at perihelion, with r = a(1-e) = 1.89 AU. Its speed is sqrt(GM/a) times
    // sqrt((1+e)/(1-e)).
    const double a = 2.7, e = 0.3, k = std::sqrt(kGMSun / a);
    KTZVector r(9, 9, 9), v(9, 9, 9);
    EXPECT_EQ(EllipticOrbit(r, v, kGMSun, 0.0, a, e), 0);
    EXPECT_EQ(r, KTZVector(a * (1.0 - e), 0.0, 0.0));
    ExpectVectorNear(v, KTZVector(0.0, k * std::sqrt((1.0 + e) / (1.0 - e)), 0.0), 1e-17);

    // Energy and angular momentum are those of the orbit at every anomaly.
    for (double M = 0.1; M < 6.3; M += 0.5) {
        EllipticOrbit(r, v, kGMSun, M, a, e);
        const double R = r.Length();
        // Vis-viva gives v² = GM(2/r - 1/a), and |r × v| = sqrt(GM a(1-e²)). The state stays in
        // the z = 0 plane.
        EXPECT_NEAR(Dot(v, v), kGMSun * (2.0 / R - 1.0 / a), 1e-17);
        EXPECT_NEAR(r.Cross(v).Length(), std::sqrt(kGMSun * a * (1.0 - e * e)), 1e-15);
        EXPECT_EQ(r.z, 0.0);
    }
}

TEST(KTZTwoBody, GaussVectors)
{
    // With all angles zero the matrix is the identity. With i = 0, Ω and ω add up to a single turn
    // about z.
    const KTZMatrix unit = GaussVectors(0.0, 0.0, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(unit.m[i][j], i == j ? 1.0 : 0.0);
    const KTZMatrix flat = GaussVectors(1.2, 0.0, 2.1);
    const KTZMatrix rz = RotationZ(-(1.2 + 2.1));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(flat.m[i][j], rz.m[i][j], 1e-15);
    // P points to perihelion: for i = 90 degrees and omega = 90 degrees it is +z.
    const KTZVector P = GaussVectors(0.3, kPi / 2, kPi / 2) * KTZVector(1, 0, 0);
    ExpectVectorNear(P, KTZVector(0, 0, 1), 1e-15);
}

TEST(KTZTwoBody, ElementsFromStateRoundTrip)
{
    struct Elements {
        double a, e, i, Omega, omega, M;
    } cases[] = {{2.77, 0.0785, 0.1849, 1.4016, 1.2870, 2.0},
                 {1.0, 0.6, 2.5, 5.9, 0.2, 5.5},
                 {40.0, 0.25, 0.3, 0.01, 6.2, 0.3}};
    // Each orbital-plane state is rotated by PQR and turned back into elements. a is compared as a
    // ratio because it ranges from 1 to 40 AU.
    for (const Elements& c : cases) {
        KTZVector r(0, 0, 0), v(0, 0, 0);
        EllipticOrbit(r, v, kGMSun, c.M, c.a, c.e);
        const KTZMatrix pqr = GaussVectors(c.Omega, c.i, c.omega);
        Elements got{};
        ElementsFromState(kGMSun, pqr * r, pqr * v, got.a, got.e, got.i, got.Omega, got.omega, got.M);
        EXPECT_NEAR(got.a / c.a, 1.0, 1e-12);
        EXPECT_NEAR(got.e, c.e, 1e-12);
        EXPECT_NEAR(got.i, c.i, 1e-12);
        EXPECT_NEAR(got.Omega, c.Omega, 1e-12);
        EXPECT_NEAR(got.omega, c.omega, 1e-10);
        EXPECT_NEAR(got.M, c.M, 1e-10);
    }
}

TEST(KTZTwoBody, ConicFormsAgree)
{
    double c1, c2, c3;
    // For x = 0.49, √x = 0.7, and the three functions have these closed forms.
    StumpffFunctions(0.49, c1, c2, c3);
    EXPECT_NEAR(c1, std::sin(0.7) / 0.7, 1e-14);
    EXPECT_NEAR(c2, (1.0 - std::cos(0.7)) / 0.49, 1e-14);
    EXPECT_NEAR(c3, (0.7 - std::sin(0.7)) / (0.49 * 0.7), 1e-14);

    // Near e = 1 the near-parabolic form matches the elliptic and the
    // hyperbolic one.
    const double q = 0.8, t0 = 100.0;
    // e = 0.95 gives a = 0.8/0.05 = 16 AU and mean anomaly sqrt(GM/a³)(t - t0). e = 1.05 passes a
    // negative a = -16 to HyperbolicOrbit. NearParabolicOrbit returns false on each of these.
    for (double e : {0.95, 0.999, 1.001, 1.05})
        for (double t : {t0 - 30.0, t0 + 5.0, t0 + 60.0}) {
            KTZVector rn(0, 0, 0), vn(0, 0, 0), rc(0, 0, 0), vc(0, 0, 0);
            EXPECT_FALSE(NearParabolicOrbit(rn, vn, kGMSun, t0, t, q, e));
            if (e < 1.0) {
                const double a = q / (1.0 - e);
                EllipticOrbit(rc, vc, kGMSun, std::sqrt(kGMSun / (a * a * a)) * (t - t0), a, e);
            } else {
                HyperbolicOrbit(rc, vc, kGMSun, t0, t, q / (1.0 - e), e);
            }
            ExpectVectorNear(rn, rc, 1e-9);
            ExpectVectorNear(vn, vc, 1e-11);
        }

    // KeplerOrbit rotates the orbital-plane state by PQR.
    const KTZMatrix pqr = GaussVectors(0.5, 0.6, 0.7);
    KTZVector r(0, 0, 0), v(0, 0, 0), rp(0, 0, 0), vp(0, 0, 0);
    EXPECT_EQ(KeplerOrbit(kGMSun, t0, t0 + 200.0, q, 0.5, pqr, r, v), 0);
    // e = 0.5 and q = 0.8 give a = 1.6 AU.
    const double a = q / 0.5;
    EllipticOrbit(rp, vp, kGMSun, std::sqrt(kGMSun / (a * a * a)) * 200.0, a, 0.5);
    ExpectVectorNear(r, pqr * rp, 1e-15);
    ExpectVectorNear(v, pqr * vp, 1e-17);
}

TEST(KTZTwoBody, ElementsFromTwoPositions)
{
    // Two positions 40 days apart on a known ellipse.
    const double a = 2.5, e = 0.2, inc = 0.3, Omega = 1.0, omega = 2.0, tp = 1000.0;
    const KTZMatrix pqr = GaussVectors(Omega, inc, omega);
    const double n = std::sqrt(kGMSun / (a * a * a));
    // The position at time t comes from the mean anomaly n(t - tp), rotated out of the orbital
    // plane by PQR.
    auto position = [&](double t) {
        KTZVector r(0, 0, 0), v(0, 0, 0);
        EllipticOrbit(r, v, kGMSun, n * (t - tp), a, e);
        return pqr * r;
    };
    const double ta = 1130.0, tb = 1170.0;
    double gotTp, q, ge, gi, gOmega, gomega;
    ElementsFromTwoPositions(kGMSun, ta, tb, position(ta), position(tb), gotTp, q, ge, gi, gOmega,
                             gomega);
    EXPECT_NEAR(q, a * (1.0 - e), 1e-9);
    EXPECT_NEAR(ge, e, 1e-9);
    EXPECT_NEAR(gi, inc, 1e-12);
    EXPECT_NEAR(gOmega, Omega, 1e-12);
    EXPECT_NEAR(gomega, omega, 1e-8);
    // The perihelion time must come back within 1e-5 day from two positions only 40 days apart.
    EXPECT_NEAR(gotTp, tp, 1e-5);
}
