// Unperturbed (two-body) motion: Kepler's equation, orbital-plane states of
// elliptic, hyperbolic and near-parabolic orbits, the Gauss vectors, elements
// from a state and orbit determination from two positions.
// Angles in radians, lengths in AU, times in days, GM in AU^3/day^2 (any
// consistent units work). Iterations converge to kTwoBodyTolerance.
#ifndef KTZTWOBODY_H
#define KTZTWOBODY_H

#include "KTZMatrix.h"
#include "KTZVector.h"

namespace ktz {
namespace ktzastroalg {

// 100 times the double-precision epsilon.
constexpr double kTwoBodyTolerance = 2.220446049250313e-14;

// Eccentric anomaly E of E - e*sin(E) = M (e < 1) by Newton's method; error
// 1 when 15 steps do not converge (the last E is returned all the same).
double EccentricAnomaly(double M, double e, int& error);

// Position r (AU) and velocity v (AU/day) in the orbital plane, x towards
// perihelion, for mean anomaly M, semimajor axis a and eccentricity e < 1.
// Result: the error flag of EccentricAnomaly.
int EllipticOrbit(ktzmathlib::KTZVector& r, ktzmathlib::KTZVector& v, double GM, double M,
                  double a, double e);

// Rotation from orbital-plane to reference coordinates for the longitude of
// the node, inclination and argument of perihelion; its columns are P, Q, R.
ktzmathlib::KTZMatrix GaussVectors(double Omega, double i, double omega);

// Hyperbolic anomaly H of e*sinh(H) - H = M (e > 1); error 1 without
// convergence.
double HyperbolicAnomaly(double M, double e, int& error);

// Orbital-plane state of a hyperbolic orbit at t, perihelion at t0, semimajor
// axis a (its magnitude is used).
void HyperbolicOrbit(ktzmathlib::KTZVector& r, ktzmathlib::KTZVector& v, double GM, double t0,
                     double t, double a, double e);

// Stumpff functions c1, c2, c3 of x = E^2.
void StumpffFunctions(double E2, double& c1, double& c2, double& c3);

// Orbital-plane state of an orbit with e near 1 at t, perihelion distance q
// at t0. Result true when the iteration did not converge.
bool NearParabolicOrbit(ktzmathlib::KTZVector& r, ktzmathlib::KTZVector& v, double GM, double t0,
                        double t, double q, double e);

// State in the frame of PQR (GaussVectors) of any conic at t; the
// near-parabolic form serves |M| < 0.1 with |1 - e| < 0.1. Result: the error
// flag of the form used (0 for the hyperbolic form).
int KeplerOrbit(double GM, double t0, double t, double q, double e,
                const ktzmathlib::KTZMatrix& PQR, ktzmathlib::KTZVector& r,
                ktzmathlib::KTZVector& v);

// Elliptic elements of the state r, v: a, e, i, Omega, omega, M (the last
// three in [0, 2pi)).
void ElementsFromState(double GM, const ktzmathlib::KTZVector& r, const ktzmathlib::KTZVector& v,
                       double& a, double& e, double& i, double& Omega, double& omega, double& M);

// Ratio of sector to triangle between positions ra and rb for the scaled time
// tau = sqrt(GM)*(tb - ta). Writes a warning to standard error when the
// secant iteration does not converge in 30 steps.
double FindEta(const ktzmathlib::KTZVector& ra, const ktzmathlib::KTZVector& rb, double tau);

// 1 - eta + (m/eta^2)*W(m/eta^2 - l), whose root FindEta seeks.
double SectorTriangleFunction(double eta, double m, double l);

// Elements of the conic through ra at time ta and rb at tb: perihelion time
// tp, perihelion distance q, e, i, Omega, omega.
void ElementsFromTwoPositions(double GM, double ta, double tb, const ktzmathlib::KTZVector& ra,
                              const ktzmathlib::KTZVector& rb, double& tp, double& q, double& e,
                              double& i, double& Omega, double& omega);

}  // namespace ktzastroalg
}  // namespace ktz

#endif
