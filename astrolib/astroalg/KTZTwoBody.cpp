/*
 * Solves the two-body problem in both directions. Forward, KeplerOrbit picks a near-parabolic form
 * (NearParabolicOrbit with StumpffFunctions), the elliptic form (EllipticOrbit, with Newton's
 * method on Kepler's equation in EccentricAnomaly) or the hyperbolic form (HyperbolicOrbit and
 * HyperbolicAnomaly). Each form gives position and velocity in the orbital plane with x toward
 * pericentre, and the caller's PQR matrix, such as one from GaussVectors, rotates them into the
 * reference frame. Backward, ElementsFromState derives elliptic elements from one state vector,
 * and ElementsFromTwoPositions fits an orbit through two positions by solving for the
 * sector-to-triangle ratio with FindEta and SectorTriangleFunction.
 */
#include "KTZTwoBody.h"

#include <cmath>
#include <iostream>

#include "KTZAngle.h"
#include "KTZMathConst.h"

namespace ktz {
namespace ktzastroalg {

using ktzmathlib::KTZMatrix;
using ktzmathlib::KTZVector;
using ktzmathlib::kHalfPi;
using ktzmathlib::kPi;
using ktzmathlib::kTwoPi;
using ktzmathlib::Modulo;

namespace {

// Newton steps after the first for the anomalies, iterations of the
// near-parabolic form and of FindEta.
constexpr int kMaxNewtonSteps = 14;
constexpr int kMaxNearParabolicIterations = 15;
constexpr int kMaxEtaIterations = 30;
// Start value pi instead of M for eccentricities from this one on.
constexpr double kHighEccentricity = 0.8;
// Bounds of the near-parabolic form in KeplerOrbit, of the series for W.
constexpr double kNearParabolicM = 0.1;
constexpr double kNearParabolicE = 0.1;
constexpr double kSeriesLimit = 0.1;

double Dot(const KTZVector& a, const KTZVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

double EccentricAnomaly(double M, double e, int& error)
{
    error = 0;
    // M is reduced to [0, 2pi) so the start value lies within one turn.
    M = Modulo(M, kTwoPi);
    // With e = 0 the start M is already the root: f is 0, the first step changes nothing and the
    // loop never runs.
    double E = e < kHighEccentricity ? M : kPi;
    double f = E - e * std::sin(E) - M;
    // The first Newton step happens before the loop; the loop tests the residual of the previous
    // iterate and then steps again, so the returned E has one more step than the last residual
    // checked.
    E -= f / (1.0 - e * std::cos(E));
    int steps = 0;
    while (std::fabs(f) > kTwoBodyTolerance) {
        // After kMaxNewtonSteps further steps without reaching the tolerance, error is set and the
        // latest E is still returned.
        if (steps == kMaxNewtonSteps) {
            error = 1;
            break;
        }
        f = E - e * std::sin(E) - M;
        E -= f / (1.0 - e * std::cos(E));
        ++steps;
    }
    return E;
}

int EllipticOrbit(KTZVector& r, KTZVector& v, double GM, double M, double a, double e)
{
    // k = sqrt(GM/a) scales the velocity; a must be positive, as it is when KeplerOrbit calls this
    // for e < 1 with positive q.
    const double k = std::sqrt(GM / a);
    int error;
    const double E = EccentricAnomaly(M, e, error);
    double s, c;
    ktzmathlib::SinCos(E, s, c);
    const double f = std::sqrt((1.0 - e) * (1.0 + e));
    // d = 1 - e cos E equals r/a and is the denominator of both velocity components.
    const double d = 1.0 - e * c;
    r = KTZVector(a * (c - e), a * f * s, 0.0);
    v = KTZVector(-k * s / d, k * f * c / d, 0.0);
    return error;
}

KTZMatrix GaussVectors(double Omega, double i, double omega)
{
    // Right to left: rotates by -omega about z, -i about x, then -Omega about z; KeplerOrbit
    // multiplies its plane vectors by such a matrix as PQR.
    return ktzmathlib::RotationZ(-Omega) * ktzmathlib::RotationX(-i) * ktzmathlib::RotationZ(-omega);
}

double HyperbolicAnomaly(double M, double e, int& error)
{
    error = 0;
    // Start value grows like ln(2|M|/e), the large-|M| solution of e sinh H = M, and takes the
    // sign of M.
    double H = std::log(2.0 * std::fabs(M) / e + 1.8);
    if (M < 0.0)
        H = -H;
    double f = e * std::sinh(H) - H - M;
    H -= f / (e * std::cosh(H) - 1.0);
    int steps = 0;
    // Tolerance is relative to 1 + |H + M|, because for large |M| the terms e sinh H and M are
    // themselves large.
    while (std::fabs(f) > kTwoBodyTolerance * (1.0 + std::fabs(H + M))) {
        if (steps == kMaxNewtonSteps) {
            error = 1;
            break;
        }
        f = e * std::sinh(H) - H - M;
        H -= f / (e * std::cosh(H) - 1.0);
        ++steps;
    }
    return H;
}

void HyperbolicOrbit(KTZVector& r, KTZVector& v, double GM, double t0, double t, double a, double e)
{
    // a is taken as a magnitude, so a negative hyperbolic semi-major axis also works; k/a is then
    // the mean motion sqrt(GM/a^3).
    a = std::fabs(a);
    const double k = std::sqrt(GM / a);
    const double M = k * (t - t0) / a;
    int error;
    const double H = HyperbolicAnomaly(M, e, error);
    const double c = std::cosh(H), s = std::sinh(H);
    const double f = std::sqrt((e + 1.0) * (e - 1.0));
    // d = e cosh H - 1 equals r/a and is the velocity denominator.
    const double d = e * c - 1.0;
    r = KTZVector(a * (e - c), a * f * s, 0.0);
    v = KTZVector(-k * s / d, k * f * c / d, 0.0);
}

void StumpffFunctions(double E2, double& c1, double& c2, double& c3)
{
    c1 = c2 = c3 = 0.0;
    double term = 1.0;  // (-E2)^k / (2k + 1)!
    for (int n = 0;; ++n) {
        c1 += term;
        term /= 2 * n + 2;
        c2 += term;
        term /= 2 * n + 3;
        c3 += term;
        term *= -E2;
        // Stops once the next term is below the tolerance; e.g. E2 = 0 gives c1 = 1, c2 = 1/2, c3
        // = 1/6 after one pass.
        if (std::fabs(term) < kTwoBodyTolerance)
            break;
    }
}

bool NearParabolicOrbit(KTZVector& r, KTZVector& v, double GM, double t0, double t, double q, double e)
{
    // k = sqrt(GM/p), where p = q(1 + e), is the velocity scale.
    const double k = std::sqrt(GM / (q * (1.0 + e)));
    const double tau = std::sqrt(GM) * (t - t0);
    // fac starts at 0.5 e, which is 3 e c3 with c3 = 1/6, the value for E2 = 0.
    double E2 = 0.0, fac = 0.5 * e, u = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;
    bool converged = false;
    for (int i = 0; i < kMaxNearParabolicIterations && !converged; ++i) {
        const double E20 = E2;
        // Barker-type cubic u^3/3 + u = A, its coefficient corrected by c3.
        const double A = 1.5 * std::sqrt(fac / (q * q * q)) * tau;
        // u = B - 1/B is the real root of u^3 + 3u = 2A (Cardano), with B^3 = sqrt(A^2 + 1) + A.
        const double B = std::cbrt(std::sqrt(A * A + 1.0) + A);
        u = B - 1.0 / B;
        E2 = u * u * (1.0 - e) / fac;
        StumpffFunctions(E2, c1, c2, c3);
        fac = 3.0 * e * c3;
        // Converged when E2 changes by less than the tolerance between passes; c3, and with it
        // fac, is recomputed from each new E2.
        converged = std::fabs(E2 - E20) < kTwoBodyTolerance;
    }
    const double u2 = u * u;
    const double R = q * (1.0 + u2 * c2 * e / fac);
    r = KTZVector(q * (1.0 - u2 * c2 / fac), q * std::sqrt((1.0 + e) / fac) * u * c1, 0.0);
    v = KTZVector(-k * r.y / R, k * (r.x / R + e), 0.0);
    // True means no convergence; KeplerOrbit turns it into error 1.
    return !converged;
}

int KeplerOrbit(double GM, double t0, double t, double q, double e, const KTZMatrix& PQR, KTZVector& r,
                KTZVector& v)
{
    const double oneMinusE = std::fabs(1.0 - e);
    // With a = q / |1 - e| this is the mean anomaly n (t - t0), n = sqrt(GM / a^3); e = 1 gives M
    // = 0 and so always selects the near-parabolic form.
    const double M = (t - t0) * std::sqrt(GM) * std::sqrt(std::pow(oneMinusE / q, 3));
    int error = 0;
    if (std::fabs(M) < kNearParabolicM && oneMinusE < kNearParabolicE) {
        error = NearParabolicOrbit(r, v, GM, t0, t, q, e) ? 1 : 0;
    } else if (e < 1.0) {
        // q/(1 - e) is the semi-major axis; e is below 1 here, and near 1 only when |M| is at
        // least kNearParabolicM.
        error = EllipticOrbit(r, v, GM, M, q / (1.0 - e), e);
    } else {
        HyperbolicOrbit(r, v, GM, t0, t, q / (e - 1.0), e);
    }
    // Both vectors are rotated from the orbital plane into the frame of PQR.
    r = PQR * r;
    v = PQR * v;
    return error;
}

void ElementsFromState(double GM, const KTZVector& r, const KTZVector& v, double& a, double& e,
                       double& i, double& Omega, double& omega, double& M)
{
    // The orbit normal h gives node and inclination; u, the argument of latitude of r, is measured
    // from the node within the orbital plane.
    const KTZVector h = r.Cross(v);
    const double H = h.Length();
    Omega = std::atan2(h.x, -h.y);
    i = std::atan2(std::sqrt(h.x * h.x + h.y * h.y), h.z);
    const double u = std::atan2(H * r.z, r.y * h.x - r.x * h.y);
    const double R = r.Length();
    const double V = v.Length();
    // Vis-viva: 1/a = 2/R - V^2/GM; the later sqrt(GM a) and sqrt(1 - e2) need a > 0 and e < 1, so
    // only elliptic states are covered.
    a = 1.0 / (2.0 / R - V * V / GM);
    // From r = a(1 - e cos E) and r.v = sqrt(GM a) e sin E.
    const double eCosE = 1.0 - R / a;
    const double eSinE = Dot(r, v) / std::sqrt(GM * a);
    const double e2 = eCosE * eCosE + eSinE * eSinE;
    e = std::sqrt(e2);
    const double E = std::atan2(eSinE, eCosE);
    M = Modulo(E - eSinE, kTwoPi);
    // True anomaly from E: the ratio sqrt(1 - e2) e sin E over e cos E - e2 is the usual sqrt(1 -
    // e^2) sin E over cos E - e, scaled by e.
    const double nu = std::atan2(std::sqrt(1.0 - e2) * eSinE, eCosE - e2);
    omega = Modulo(u - nu, kTwoPi);
    Omega = Modulo(Omega, kTwoPi);
}

double SectorTriangleFunction(double eta, double m, double l)
{
    const double w = m / (eta * eta) - l;
    double W;
    // The series serves small |w|, where the closed forms below divide by a vanishing sin(g)^3 or
    // sinh(g)^3.
    if (std::fabs(w) < kSeriesLimit) {
        // 4/3 (1 + 6/5 w (1 + 8/7 w (1 + ...)))
        double term = 4.0 / 3.0;
        W = term;
        for (int n = 1; std::fabs(term) >= kTwoBodyTolerance; ++n) {
            term *= w * (n + 2.0) / (n + 1.5);
            W += term;
        }
    } else if (w > 0.0) {
        // Elliptic closed form for w > 0, with g = 2 asin(sqrt w), which needs w <= 1; w < 0 takes
        // the hyperbolic form.
        const double g = 2.0 * std::asin(std::sqrt(w));
        W = (2.0 * g - std::sin(2.0 * g)) / std::pow(std::sin(g), 3);
    } else {
        const double g = 2.0 * std::asinh(std::sqrt(-w));
        W = (std::sinh(2.0 * g) - 2.0 * g) / std::pow(std::sinh(g), 3);
    }
    // F(eta) = 1 - eta + (m / eta^2) W(w) vanishes at the sought ratio; FindEta drives it to zero.
    return 1.0 - eta + (m / (eta * eta)) * W;
}

double FindEta(const KTZVector& ra, const KTZVector& rb, double tau)
{
    const double sa = ra.Length(), sb = rb.Length();
    // kappa^2 = 2(sa sb + ra.rb); m and l are the dimensionless inputs of the sector-triangle
    // equation.
    const double kappa = std::sqrt(2.0 * (sa * sb + Dot(ra, rb)));
    const double m = tau * tau / std::pow(kappa, 3);
    const double l = (sa + sb) / (2.0 * kappa) - 0.5;
    // Keeping eta above etaMin keeps m/eta^2 below l + 1, hence w < 1 and asin(sqrt w) defined.
    const double etaMin = std::sqrt(m / (l + 1.0));
    // Starting pair for the secant method: an approximate eta2, and eta1 = eta2 + 0.1.
    double eta2 = (12.0 + 10.0 * std::sqrt(1.0 + (44.0 / 9.0) * m / (l + 5.0 / 6.0))) / 22.0;
    double eta1 = eta2 + 0.1;
    double F1 = SectorTriangleFunction(eta1, m, l);
    double F2 = SectorTriangleFunction(eta2, m, l);
    // Secant steps continue until successive F values agree to the tolerance; after
    // kMaxEtaIterations a message goes to std::cerr and the last eta2 is returned.
    for (int i = 0; std::fabs(F2 - F1) > kTwoBodyTolerance; ++i) {
        if (i == kMaxEtaIterations) {
            std::cerr << " Convergence problems in FindEta" << std::endl;
            break;
        }
        double dEta = -F2 * (eta2 - eta1) / (F2 - F1);
        eta1 = eta2;
        F1 = F2;
        // Halving the step keeps every iterate above etaMin.
        while (eta2 + dEta <= etaMin)
            dEta *= 0.5;
        eta2 += dEta;
        F2 = SectorTriangleFunction(eta2, m, l);
    }
    return eta2;
}

void ElementsFromTwoPositions(double GM, double ta, double tb, const KTZVector& ra,
                              const KTZVector& rb, double& tp, double& q, double& e, double& i,
                              double& Omega, double& omega)
{
    const double sa = ra.Length(), sb = rb.Length();
    const KTZVector ea = ra / sa;
    // r0 is rb without its component along ra, so e0 completes an orthonormal pair in the orbital
    // plane; ra and rb must not be parallel, or s0 is zero.
    const KTZVector r0 = rb - Dot(rb, ea) * ea;
    const double s0 = r0.Length();
    const KTZVector e0 = r0 / s0;

    // Orbital plane from the normal R.
    const KTZVector R = ea.Cross(e0);
    // Inclination and node follow from the polar angles of the normal R.
    i = kHalfPi - R.GetPolar(1);
    Omega = Modulo(kHalfPi + R.GetPolar(0), kTwoPi);
    double u;
    // For i = 0 the node is undefined, so u is measured from the x axis.
    if (i == 0.0) {
        u = std::atan2(ra.y, ra.x);
    } else {
        // Argument of latitude: sin(u) sin(i) = ea.z, cos(u) = node . ea.
        const double cosNodeEa = std::cos(Omega) * ea.x + std::sin(Omega) * ea.y;
        u = std::atan2(ea.z, std::sin(i) * cosNodeEa);
    }

    const double tau = std::sqrt(GM) * std::fabs(tb - ta);
    const double eta = FindEta(ra, rb, tau);
    // Semi-latus rectum from the sector-to-triangle ratio: p = (sa s0 eta / tau)^2, where sa s0 is
    // twice the triangle's area.
    const double p = std::pow(sa * s0 * eta / tau, 2);

    const double cosDnu = Dot(rb, ea) / sb;
    const double sinDnu = s0 / sb;
    // From r = p/(1 + e cos nu) at ra; the next line uses rb and the angle dnu between the two
    // positions.
    const double eCosNu = p / sa - 1.0;
    const double eSinNu = (eCosNu * cosDnu - (p / sb - 1.0)) / sinDnu;
    e = std::sqrt(eCosNu * eCosNu + eSinNu * eSinNu);
    const double nu = std::atan2(eSinNu, eCosNu);
    q = p / (1.0 + e);
    omega = Modulo(u - nu, kTwoPi);

    // Semi-major axis magnitude and mean motion serve either conic; M from E or H then gives the
    // pericentre time tp = ta - M/n.
    const double a = q / std::fabs(1.0 - e);
    const double n = std::sqrt(GM / (a * a * a));
    double M;
    if (e < 1.0) {
        const double E = 2.0 * std::atan(std::sqrt((1.0 - e) / (1.0 + e)) * std::tan(0.5 * nu));
        M = E - e * std::sin(E);
    } else {
        const double H = 2.0 * std::atanh(std::sqrt((e - 1.0) / (e + 1.0)) * std::tan(0.5 * nu));
        M = e * std::sinh(H) - H;
    }
    tp = ta - M / n;
}

}  // namespace ktzastroalg
}  // namespace ktz
