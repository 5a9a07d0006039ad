// A vector function of time that can fit its own Chebyshev series by
// interpolation at the Chebyshev nodes.
#ifndef KTZABSCHEBMAKER_H
#define KTZABSCHEBMAKER_H

#include "KTZVector.h"

namespace ktz {
namespace ktzmathlib {

class KTZAbsChebMaker {
public:
    virtual ~KTZAbsChebMaker() = default;

    // The function to fit at time t (the caller's unit, MJD here).
    virtual KTZVector Evaluate(double t) = 0;

    // Coefficients cx, cy, cz[0..n] of the degree-n series of Evaluate on
    // [ta, tb], scaled so that the series is c0/2 + sum c_j T_j(tau). Calls
    // Evaluate n + 1 times, from the node nearest ta to the one nearest tb.
    // Result 0.
    int Fit(unsigned n, double* cx, double* cy, double* cz, double ta, double tb);
};

}  // namespace ktzmathlib
}  // namespace ktz

#endif
