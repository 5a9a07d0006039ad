/*
 * Integrates dy/dt = f(t, y) with a predictor-corrector of variable order and step size. It holds
 * the recent derivative history as scaled differences in phi, together with step-size sums in psi.
 * Integrate checks the arguments, restarts or continues from the state of the last call, and
 * repeats Step until the internal point x reaches tout; the value at tout then comes from
 * Interpolate. Step predicts, evaluates and estimates local errors, then either rejects and
 * shrinks h or corrects and picks the next order and step. x, h, k, the differences and told
 * persist between calls, so a continuing call must pass back t as it was left.
 */
#include "KTZDE.h"

#include <algorithm>
#include <cmath>

namespace ktz {
namespace ktzmathlib {

namespace {

// 4 and 2 times the unit roundoff 2^-52.
constexpr double kFourU = 8.881784197001252e-16;
constexpr double kTwoU = 4.440892098500626e-16;
constexpr double kOnePlusFourU = 1.0000000000000009;
constexpr int kMaxSteps = 500;
// Consecutive steps of order <= 4 that mark the problem as stiff.
constexpr int kStiffSteps = 50;
// Furthest point a step may reach, in units of tout - t, when passing.
constexpr double kPassFactor = 100.0;
// two[k] = 2^k.
constexpr double kTwo[14] = {1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0,
                             256.0, 512.0, 1024.0, 2048.0, 4096.0, 8192.0};
// Error constants of the orders.
constexpr double kGstr[14] = {1.0, 0.5, 0.0833, 0.0417, 0.0264, 0.0188, 0.0143,
                              0.0114, 0.00936, 0.00789, 0.00679, 0.00592, 0.00524, 0.00468};
// Columns of phi kept for round-off control of predictor and corrector.
constexpr int kRoundCorr = 15;
constexpr int kRoundPred = 16;

// A sign of 0 or -0.0 counts as positive.
double WithSign(double magnitude, double sign) { return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude); }

}  // namespace

// Every vector is 1-based with element 0 unused, matching Derivatives; phi holds 17 columns per
// equation.
KTZDE::KTZDE(KTZAbsIntegFunction* function)
    : pFunction(function),
      neqn(function->neqn),
      yy(neqn + 1, 0.0),
      wt(neqn + 1, 0.0),
      p(neqn + 1, 0.0),
      yp(neqn + 1, 0.0),
      ypout(neqn + 1, 0.0),
      phi(static_cast<size_t>(neqn + 1) * 17, 0.0),
      alpha(), beta(), v(), w(), psi(), sig(), g(),
      x(0.0), h(0.0), hold(0.0), told(0.0), delsgn(1.0),
      ns(0), k(1), kold(0),
      isnold(false), start(true), nornd(true), phase1(true)
{
}

void KTZDE::Integrate(double* y, double* t, double* relerr, double* abserr, int* iflag, double tout,
                      bool mayPass)
{
    // An empty interval returns at once, with iflag and all state untouched.
    if (tout == *t)
        return;
    double eps = std::max(*relerr, *abserr);
    // !(eps > 0) also rejects NaN tolerances. A continuing call must hand back the t left by the
    // last call (told).
    if (neqn <= 0 || *relerr < 0.0 || *abserr < 0.0 || !(eps > 0.0) || *iflag < 1 ||
        *iflag > kInvalid || (*iflag != kStart && *t != told)) {
        *iflag = kInvalid;
        return;
    }

    const double del = tout - *t;
    const double absdel = std::fabs(del);
    // With mayPass, steps may run up to 100 |tout - t| beyond t, so later calls can be answered by
    // interpolation; otherwise no step goes past tout.
    const double tend = mayPass ? *t + kPassFactor * del : tout;
    int nostep = 0;
    int kle4 = 0;
    bool stiff = false;
    // The tolerances are scaled by eps, so Step can raise eps alone and the ratio between them is
    // kept.
    const double releps = *relerr / eps;
    const double abseps = *abserr / eps;

    // Restarts from y at the first call, when the last call left no state to continue, or when the
    // direction reverses. The first h is tout - x, but at least kFourU |x| in size.
    if (*iflag == kStart || !isnold || delsgn * del <= 0.0) {
        start = true;
        x = *t;
        for (int l = 1; l <= neqn; ++l)
            yy[l] = y[l];
        delsgn = del >= 0.0 ? 1.0 : -1.0;
        h = WithSign(std::max(std::fabs(tout - x), kFourU * std::fabs(x)), tout - x);
    }

    // Leaves the state at the point reached.
    auto stopAtX = [&](int outcome) {
        for (int l = 1; l <= neqn; ++l)
            y[l] = yy[l];
        *t = x;
        told = x;
        isnold = true;
        *iflag = outcome;
    };

    for (;;) {
        // x has reached or passed tout, so the value comes from interpolation rather than a step
        // to tout. Only with mayPass is the state kept for continuing, as x may then lie beyond
        // tout.
        if (std::fabs(x - *t) >= absdel) {
            Interpolate(tout, y, ypout.data());
            *iflag = kReached;
            *t = tout;
            told = tout;
            isnold = mayPass;
            return;
        }
        // The next call then restarts, as isnold is cleared.
        if (!mayPass && std::fabs(tout - x) < kFourU * std::fabs(x)) {
            // Close enough to tout for one extrapolating Euler step.
            h = tout - x;
            pFunction->Derivatives(yy.data(), yp.data(), x);
            for (int l = 1; l <= neqn; ++l)
                y[l] = yy[l] + h * yp[l];
            *iflag = kReached;
            *t = tout;
            told = tout;
            isnold = false;
            return;
        }
        // At most 500 steps per call. Stiffness is reported only after 50 consecutive steps at
        // order 4 or less; once set, it stays for the call.
        if (nostep >= kMaxSteps) {
            stopAtX(stiff ? kStiff : kTooManySteps);
            return;
        }
        // h keeps its sign but is clipped so the step ends at tend at the latest.
        h = WithSign(std::min(std::fabs(h), std::fabs(tend - x)), h);
        if (!SetWeights(releps, abseps)) {
            stopAtX(kInvalid);
            return;
        }
        // Step fails with eps raised when the tolerance is below round-off, or with h at its
        // floor. The raised tolerance goes back to the caller split in the original ratio.
        if (!Step(eps)) {
            *relerr = eps * releps;
            *abserr = eps * abseps;
            stopAtX(kTolTooSmall);
            return;
        }
        ++nostep;
        // kle4 counts consecutive steps whose order stayed at 4 or less.
        kle4 = kold > 4 ? 0 : kle4 + 1;
        if (kle4 >= kStiffSteps)
            stiff = true;
    }
}

bool KTZDE::SetWeights(double releps, double abseps)
{
    // A pure relative test gives a component that is exactly 0 (the height of
    // an orbit in its reference plane) no weight at all. Such a component is
    // held to the smallest weight of the others instead; every other state
    // keeps the weights of the method unchanged.
    double smallest = 0.0;
    bool zero = false;
    for (int l = 1; l <= neqn; ++l) {
        // Example: releps 1, abseps 0 and yy = (1000, 0, 2) give weights 1000, 0, 2, and the zero
        // becomes 2. A negative or NaN weight, or all weights zero, returns false, which Integrate
        // reports as kInvalid.
        wt[l] = releps * std::fabs(yy[l]) + abseps;
        if (wt[l] == 0.0) {
            zero = true;
        } else if (!(wt[l] > 0.0)) {
            return false;
        } else if (smallest == 0.0 || wt[l] < smallest) {
            smallest = wt[l];
        }
    }
    if (!zero) {
        return true;
    }
    if (smallest == 0.0) {
        return false;
    }
    for (int l = 1; l <= neqn; ++l) {
        if (wt[l] == 0.0)
            wt[l] = smallest;
    }
    return true;
}

bool KTZDE::Step(double& eps)
{
    // Step size and tolerance within what the arithmetic can resolve.
    if (std::fabs(h) < kFourU * std::fabs(x)) {
        // A step below kFourU |x| would not change x, so h is set to that floor and the caller
        // reports kTolTooSmall with the tolerance unchanged.
        h = WithSign(kFourU * std::fabs(x), h);
        return false;
    }
    const double p5eps = 0.5 * eps;
    double round = 0.0;
    for (int l = 1; l <= neqn; ++l)
        round += (yy[l] / wt[l]) * (yy[l] / wt[l]);
    // round is 2u times the weighted size of the solution. Half the tolerance below that cannot be
    // met, so eps is raised just above twice round.
    round = kTwoU * std::sqrt(round);
    if (p5eps < round) {
        eps = 2.0 * round * kOnePlusFourU;
        return false;
    }
    g[1] = 1.0;
    g[2] = 0.5;
    sig[1] = 1.0;

    if (start) {
        // First step: derivative, initial step size, order 1.
        pFunction->Derivatives(yy.data(), yp.data(), x);
        double sum = 0.0;
        for (int l = 1; l <= neqn; ++l) {
            Phi(l, 1) = yp[l];
            Phi(l, 2) = 0.0;
            sum += (yp[l] / wt[l]) * (yp[l] / wt[l]);
        }
        sum = std::sqrt(sum);
        double absh = std::fabs(h);
        // Example: eps 1e-8, weighted derivative norm 1 and h 1 give 1e-8 < 16, so the first step
        // is 0.25 * sqrt(1e-8) = 2.5e-5.
        if (eps < 16.0 * sum * h * h)
            absh = 0.25 * std::sqrt(eps / sum);
        h = WithSign(std::max(absh, kFourU * std::fabs(x)), h);
        hold = 0.0;
        k = 1;
        kold = 0;
        start = false;
        phase1 = true;
        nornd = true;
        // When the tolerance is within 100 times round-off, sums are compensated. Column
        // kRoundCorr carries what the last correction lost into the next prediction, and column
        // kRoundPred carries what the prediction lost into the correction.
        if (p5eps <= 100.0 * round) {
            nornd = false;
            for (int l = 1; l <= neqn; ++l)
                Phi(l, kRoundCorr) = 0.0;
        }
    }

    int ifail = 0;
    double erk, erkm1, erkm2, err, absh;
    int knew;
    const double xold = x;
    for (;;) {
        // Coefficients of the current step from the step-size history.
        const int kp1 = k + 1, kp2 = k + 2, km1 = k - 1, km2 = k - 2;
        // ns counts steps taken with the same h, up to kold + 1. Coefficients with index up to ns
        // are unchanged from the last step, and only the rest are recomputed.
        if (h != hold)
            ns = 0;
        if (ns <= kold)
            ++ns;
        const int nsp1 = ns + 1;
        if (k >= ns) {
            beta[ns] = 1.0;
            alpha[ns] = 1.0 / ns;
            double temp1 = h * ns;
            sig[nsp1] = 1.0;
            for (int i = nsp1; i <= k; ++i) {
                const double temp2 = psi[i - 1];
                psi[i - 1] = temp1;
                beta[i] = beta[i - 1] * psi[i - 1] / temp2;
                temp1 = temp2 + h;
                alpha[i] = h / temp1;
                sig[i + 1] = i * alpha[i] * sig[i];
            }
            psi[k] = temp1;

            // Integration coefficients g[i] for i > ns.
            if (ns <= 1) {
                for (int iq = 1; iq <= k; ++iq) {
                    v[iq] = 1.0 / (iq * (iq + 1.0));
                    w[iq] = v[iq];
                }
            } else {
                if (k > kold) {
                    v[k] = 1.0 / (k * (k + 1.0));
                    for (int j = 1; j <= ns - 2; ++j) {
                        const int i = k - j;
                        v[i] -= alpha[j + 1] * v[i + 1];
                    }
                }
                const double temp5 = alpha[ns];
                for (int iq = 1; iq <= kp1 - ns; ++iq) {
                    v[iq] -= temp5 * v[iq + 1];
                    w[iq] = v[iq];
                }
                g[nsp1] = w[1];
            }
            // Each pass reduces w by the next alpha, and g[i] is read off w[1] after the pass.
            for (int i = ns + 2; i <= kp1; ++i) {
                const double temp6 = alpha[i - 1];
                for (int iq = 1; iq <= kp2 - i; ++iq)
                    w[iq] -= temp6 * w[iq + 1];
                g[i] = w[1];
            }
        }

        // Predict: differences to the new step size, then the solution.
        for (int i = nsp1; i <= k; ++i)
            for (int l = 1; l <= neqn; ++l)
                Phi(l, i) *= beta[i];
        // Phi(kp2) keeps the old column kp1, which the correction uses to form the next difference
        // of differences.
        for (int l = 1; l <= neqn; ++l) {
            Phi(l, kp2) = Phi(l, kp1);
            Phi(l, kp1) = 0.0;
            p[l] = 0.0;
        }
        // The prediction sums g[i] Phi(i) from the highest difference down, while turning each
        // column into itself plus the next; the rejection branch undoes this.
        for (int j = 1; j <= k; ++j) {
            const int i = kp1 - j;
            const double temp2 = g[i];
            for (int l = 1; l <= neqn; ++l) {
                p[l] += temp2 * Phi(l, i);
                Phi(l, i) += Phi(l, i + 1);
            }
        }
        if (nornd) {
            for (int l = 1; l <= neqn; ++l)
                p[l] = yy[l] + h * p[l];
        } else {
            for (int l = 1; l <= neqn; ++l) {
                const double tau = h * p[l] - Phi(l, kRoundCorr);
                p[l] = yy[l] + tau;
                Phi(l, kRoundPred) = (p[l] - yy[l]) - tau;
            }
        }
        // x advances before the evaluation, so a rejection must restore it from xold.
        x = xold + h;
        absh = std::fabs(h);
        pFunction->Derivatives(p.data(), yp.data(), x);

        // Local error estimates at orders k - 2, k - 1 and k.
        erkm2 = 0.0;
        erkm1 = 0.0;
        erk = 0.0;
        // Each estimate compares the derivative at the prediction with the predicted difference;
        // erkm2 needs k >= 3 and erkm1 needs k >= 2.
        for (int l = 1; l <= neqn; ++l) {
            const double temp3 = 1.0 / wt[l];
            const double temp4 = yp[l] - Phi(l, 1);
            if (km2 > 0)
                erkm2 += ((Phi(l, km1) + temp4) * temp3) * ((Phi(l, km1) + temp4) * temp3);
            if (km2 >= 0)
                erkm1 += ((Phi(l, k) + temp4) * temp3) * ((Phi(l, k) + temp4) * temp3);
            erk += (temp4 * temp3) * (temp4 * temp3);
        }
        if (km2 > 0)
            erkm2 = absh * sig[km1] * kGstr[km2] * std::sqrt(erkm2);
        if (km2 >= 0)
            erkm1 = absh * sig[k] * kGstr[km1] * std::sqrt(erkm1);
        const double temp5 = absh * std::sqrt(erk);
        err = temp5 * (g[k] - g[kp1]);
        erk = temp5 * sig[kp1] * kGstr[k];
        knew = k;
        // The order is lowered when the lower-order estimates are no larger than erk, or for k = 2
        // when erkm1 is at most half of it.
        if (km2 > 0 && std::max(erkm1, erkm2) <= erk)
            knew = km1;
        if (km2 == 0 && erkm1 <= 0.5 * erk)
            knew = km1;
        // A step with err <= eps is accepted.
        if (err <= eps)
            break;

        // Rejected: restore x and the differences, then retry with a smaller
        // step (order 1 from the third failure on).
        phase1 = false;
        x = xold;
        for (int i = 1; i <= k; ++i) {
            const double temp1 = 1.0 / beta[i];
            for (int l = 1; l <= neqn; ++l)
                Phi(l, i) = temp1 * (Phi(l, i) - Phi(l, i + 1));
        }
        for (int i = 2; i <= k; ++i)
            psi[i - 1] = psi[i] - h;
        ++ifail;
        double temp2 = 0.5;
        // Example: the first two failures halve h, and the third also drops to order 1. From the
        // fourth on, when p5eps < erk/4, h is scaled by sqrt(p5eps/erk), which is then below 0.5.
        if (ifail > 3 && p5eps < 0.25 * erk)
            temp2 = std::sqrt(p5eps / erk);
        if (ifail >= 3)
            knew = 1;
        h *= temp2;
        k = knew;
        // When h can shrink no further, eps is doubled and the caller reports kTolTooSmall.
        if (std::fabs(h) < kFourU * std::fabs(x)) {
            h = WithSign(kFourU * std::fabs(x), h);
            eps += eps;
            return false;
        }
    }

    // Accepted: correct, evaluate, update the differences.
    const int kp1 = k + 1, kp2 = k + 2, km1 = k - 1;
    // kold and hold now describe the accepted step, which the next Step and Interpolate read.
    kold = k;
    hold = h;
    const double temp1 = h * g[kp1];
    if (nornd) {
        for (int l = 1; l <= neqn; ++l)
            yy[l] = p[l] + temp1 * (yp[l] - Phi(l, 1));
    } else {
        for (int l = 1; l <= neqn; ++l) {
            const double rho = temp1 * (yp[l] - Phi(l, 1)) - Phi(l, kRoundPred);
            yy[l] = p[l] + rho;
            Phi(l, kRoundCorr) = (yy[l] - p[l]) - rho;
        }
    }
    // The derivative at the corrected point gives the newest difference; Phi(kp2) becomes its
    // change from the previous one and feeds the order k + 1 estimate.
    pFunction->Derivatives(yy.data(), yp.data(), x);
    for (int l = 1; l <= neqn; ++l) {
        Phi(l, kp1) = yp[l] - Phi(l, 1);
        Phi(l, kp2) = Phi(l, kp1) - Phi(l, kp2);
    }
    for (int i = 1; i <= k; ++i)
        for (int l = 1; l <= neqn; ++l)
            Phi(l, i) += Phi(l, kp1);

    // Order for the next step: the error at order k + 1 is estimated only
    // after k + 1 steps of constant size, outside the starting phase, and
    // when the order is not being lowered anyway.
    if (knew == km1 || k == kMaxOrder)
        phase1 = false;
    // In the starting phase the order rises by one each step until a lowering is indicated or
    // kMaxOrder is reached.
    bool raise = phase1;
    bool lower = !raise && knew == km1;
    // For k > 1, lower when erkm1 is at most both other estimates, and raise when erkp1 is below
    // erk. For k = 1, raise when erkp1 is below half of erk.
    if (!raise && !lower && kp1 <= ns) {
        double erkp1 = 0.0;
        for (int l = 1; l <= neqn; ++l)
            erkp1 += (Phi(l, kp2) / wt[l]) * (Phi(l, kp2) / wt[l]);
        erkp1 = absh * kGstr[kp1] * std::sqrt(erkp1);
        if (k > 1) {
            if (erkm1 <= std::min(erk, erkp1))
                lower = true;
            else if (!(erkp1 >= erk || k == kMaxOrder))
                raise = true;
        } else if (!(erkp1 >= 0.5 * erk)) {
            raise = true;
        }
        if (raise)
            erk = erkp1;
    }
    if (raise && phase1) {
        k = kp1;
        erk = 0.0;
    } else if (raise) {
        k = kp1;
    } else if (lower) {
        k = km1;
        erk = erkm1;
    }

    // Step size for the next step.
    double hnew = h + h;
    // h doubles in the starting phase or when erk is at most p5eps/2^(k+1). It stays when erk lies
    // between that and p5eps; otherwise it shrinks by r, clamped to [0.5, 0.9]. Example for k = 4:
    // p5eps/erk = 0.5 gives r = 0.5^(1/5) = 0.87, while 0.01 gives 0.40, raised to 0.5.
    if (!phase1 && p5eps < erk * kTwo[k + 1]) {
        hnew = h;
        if (p5eps < erk) {
            const double r = std::pow(p5eps / erk, 1.0 / (k + 1));
            hnew = absh * std::max(0.5, std::min(0.9, r));
            hnew = WithSign(std::max(hnew, kFourU * std::fabs(x)), h);
        }
    }
    h = hnew;
    return true;
}

// Evaluates the polynomial of the last accepted step, of order kold + 1, at xout from the stored
// differences and psi, and fills yout and the derivative ypoutv; it changes no state of the
// integrator.
void KTZDE::Interpolate(double xout, double* yout, double* ypoutv)
{
    double gi[14], rho[14], wi[14];
    const double hi = xout - x;
    const int ki = kold + 1;
    const int kip1 = ki + 1;
    for (int i = 1; i <= ki; ++i)
        wi[i] = 1.0 / i;
    gi[1] = 1.0;
    rho[1] = 1.0;
    double term = 0.0;
    // gi holds the weights for the solution and rho those for the derivative, built order by order
    // from hi measured against the past step sums in psi.
    for (int j = 2; j <= ki; ++j) {
        const double psijm1 = psi[j - 1];
        const double gamma = (hi + term) / psijm1;
        const double eta = hi / psijm1;
        for (int i = 1; i <= kip1 - j; ++i)
            wi[i] = gamma * wi[i] - eta * wi[i + 1];
        gi[j] = wi[1];
        rho[j] = gamma * rho[j - 1];
        term = psijm1;
    }
    for (int l = 1; l <= neqn; ++l) {
        ypoutv[l] = 0.0;
        yout[l] = 0.0;
    }
    for (int j = 1; j <= ki; ++j) {
        const int i = kip1 - j;
        for (int l = 1; l <= neqn; ++l) {
            yout[l] += gi[i] * Phi(l, i);
            ypoutv[l] += rho[i] * Phi(l, i);
        }
    }
    // yout is a correction added to the solution at x, so xout = x gives yy exactly.
    for (int l = 1; l <= neqn; ++l)
        yout[l] = yy[l] + hi * yout[l];
}

}  // namespace ktzmathlib
}  // namespace ktz
