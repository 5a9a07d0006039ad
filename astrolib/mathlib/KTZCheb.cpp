/*
 * Holds copies of a fitted series' coefficients and evaluates the series by Clenshaw's recurrence,
 * reporting times outside the fit interval through its own KTZModuleCheb.
 */
#include "KTZCheb.h"

namespace ktz {
namespace ktzmathlib {

KTZCheb::KTZCheb(ktzlib::KTZSubModule* parent, unsigned degree, const double* x, const double* y,
                 const double* z, double begin, double end)
    : pModule(new KTZModuleCheb(parent)),
      n(degree),
      cx(x, x + degree + 1),
      cy(y, y + degree + 1),
      cz(z, z + degree + 1),
      ta(begin),
      tb(end)
{
}

KTZCheb::~KTZCheb() { delete pModule; }

int KTZCheb::Value1(KTZVector& out, double t) const
{
    // Written as a negation so that a NaN t fails the test too.
    if (!(t >= ta && t <= tb)) {
        pModule->Error(KTZModuleCheb::kWrongInterval, "", nullptr);
        return 1;
    }
    const double tau = (2.0 * t - ta - tb) / (tb - ta);
    KTZVector f1(0.0, 0.0, 0.0), f2(0.0, 0.0, 0.0);
    // Unsigned loop: after i = 1 the decrement gives 0 and ends it. For n = 0 it does not run, and
    // the result is c0/2.
    for (unsigned i = n; i >= 1; --i) {
        const KTZVector next = 2.0 * tau * f1 - f2 + KTZVector(cx[i], cy[i], cz[i]);
        f2 = f1;
        f1 = next;
    }
    out = tau * f1 - f2 + KTZVector(cx[0], cy[0], cz[0]) / 2.0;
    return 0;
}

}  // namespace ktzmathlib
}  // namespace ktz
