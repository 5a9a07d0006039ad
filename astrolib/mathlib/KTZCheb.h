// A fitted Chebyshev series of a vector function of time on [ta, tb]:
// c0/2 + sum_{j=1..n} c_j T_j(tau), tau the time mapped to [-1, 1].
#ifndef KTZCHEB_H
#define KTZCHEB_H

#include <vector>

#include "KTZModuleCheb.h"
#include "KTZSubModule.h"
#include "KTZVector.h"

namespace ktz {
namespace ktzmathlib {

class KTZCheb {
public:
    // Copies the n + 1 coefficients of each coordinate; the module reports
    // to parent.
    KTZCheb(ktzlib::KTZSubModule* parent, unsigned n, const double* cx, const double* cy,
            const double* cz, double ta, double tb);
    virtual ~KTZCheb();

    KTZCheb(const KTZCheb&) = delete;
    KTZCheb& operator=(const KTZCheb&) = delete;

    // Series value at t by Clenshaw's recurrence. Result 0, or 1 (after the
    // error "Wrong time interval.", out unchanged) when t is outside
    // [ta, tb] or not a number.
    int Value1(KTZVector& out, double t) const;

private:
    KTZModuleCheb* pModule;
    unsigned n;
    std::vector<double> cx, cy, cz;
    double ta, tb;
};

}  // namespace ktzmathlib
}  // namespace ktz

#endif
