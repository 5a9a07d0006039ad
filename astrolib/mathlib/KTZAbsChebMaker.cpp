/*
 * Fits a vector function by sampling Evaluate at the n + 1 Chebyshev nodes of [ta, tb] and summing
 * the samples against T_j at each node.
 */
#include "KTZAbsChebMaker.h"

#include <cmath>
#include <vector>

#include "KTZMathConst.h"

namespace ktz {
namespace ktzmathlib {

int KTZAbsChebMaker::Fit(unsigned n, double* cx, double* cy, double* cz, double ta, double tb)
{
    // cx, cy and cz need n + 1 entries each; they are zeroed because the node loop only adds to
    // them.
    for (unsigned j = 0; j <= n; ++j)
        cx[j] = cy[j] = cz[j] = 0.0;
    std::vector<double> T(n + 1);
    const double halfSpan = (tb - ta) / 2.0;
    const double mid = (ta + tb) / 2.0;
    // Node k = n lies nearest ta.
    for (unsigned k = n + 1; k-- > 0;) {
        const double tau = std::cos((2.0 * k + 1.0) * kPi / (2.0 * n + 2.0));
        const KTZVector f = Evaluate(halfSpan * tau + mid);
        // T_j(tau) comes from the recurrence T_j = 2 tau T_{j-1} - T_{j-2}, starting from 1 and
        // tau.
        T[0] = 1.0;
        if (n >= 1)
            T[1] = tau;
        for (unsigned j = 2; j <= n; ++j)
            T[j] = 2.0 * tau * T[j - 1] - T[j - 2];
        for (unsigned j = 0; j <= n; ++j) {
            cx[j] += f.x * T[j];
            cy[j] += f.y * T[j];
            cz[j] += f.z * T[j];
        }
    }
    // Example n = 0: the single node is tau = cos(pi/2) = 0, the midpoint, so c0 = 2 f(mid) and
    // the series c0/2 gives back f(mid).
    const double scale = 2.0 / (n + 1.0);
    for (unsigned j = 0; j <= n; ++j) {
        cx[j] *= scale;
        cy[j] *= scale;
        cz[j] *= scale;
    }
    return 0;
}

}  // namespace ktzmathlib
}  // namespace ktz
