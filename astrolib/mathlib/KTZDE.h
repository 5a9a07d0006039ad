// Variable-order (1 to 12), variable-step Adams predictor-corrector after
// Shampine and Gordon's DE/STEP/INTRP, for dy/dt = f(t, y).
#ifndef KTZDE_H
#define KTZDE_H

#include <vector>

#include "KTZAbsInteg.h"
#include "KTZAbsIntegFunction.h"

namespace ktz {
namespace ktzmathlib {

class KTZDE : public KTZAbsInteg {
public:
    // Outcomes in iflag.
    static constexpr int kStart = 1;
    static constexpr int kReached = 2;        // t = tout, y = y(tout)
    static constexpr int kTolTooSmall = 3;    // relerr, abserr returned raised
    static constexpr int kTooManySteps = 4;   // 500 steps in this call
    static constexpr int kStiff = 5;          // as 4, and the problem looks stiff
    static constexpr int kInvalid = 6;        // invalid input, nothing done

    // function: not owned; gives neqn. All work arrays are allocated here.
    explicit KTZDE(KTZAbsIntegFunction* function);
    ~KTZDE() override = default;

    // Integrates y (1-based, neqn + 1 elements) from *t towards tout with the
    // error test |local error of y[l]| <= relerr*|y[l]| + abserr. iflag 1
    // starts, 2 to 5 (as returned) continue. mayPass lets steps go past tout
    // (then interpolated back); otherwise every step stays within [t, tout].
    // Results in y, t, relerr, abserr, iflag (see the k constants).
    // A component that is exactly 0 under a pure relative test (abserr 0)
    // is weighted like the most tightly held other component; a state that
    // is 0 in every component gives iflag 6 with y, t at the point reached.
    void Integrate(double* y, double* t, double* relerr, double* abserr, int* iflag, double tout,
                   bool mayPass);

private:
    static constexpr int kMaxOrder = 12;

    // One step of the method from x with step h; false and raised eps, or a
    // step set to the smallest allowed, when it cannot be taken (crash).
    bool Step(double& eps);
    // Error weights wt of the state yy; false when no valid weight exists
    // (every component 0 under a pure relative test, or not a number).
    bool SetWeights(double releps, double abseps);
    // Solution and derivative at xout from the differences of the last step.
    void Interpolate(double xout, double* yout, double* ypout);
    double& Phi(int l, int i) { return phi[l * 17 + i]; }

    KTZAbsIntegFunction* pFunction;
    int neqn;
    std::vector<double> yy, wt, p, yp, ypout;
    std::vector<double> phi;
    double alpha[13], beta[13], v[13], w[13], psi[13];
    double sig[14], g[14];
    double x, h, hold, told, delsgn;
    int ns, k, kold;
    bool isnold, start, nornd, phase1;
};

}  // namespace ktzmathlib
}  // namespace ktz

#endif
