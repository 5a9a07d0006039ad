// Right-hand side f(t, y) of a system of first-order differential equations
// dy/dt = f(t, y), as the integrators of this library call it.
#ifndef KTZABSINTEGFUNCTION_H
#define KTZABSINTEGFUNCTION_H

namespace ktz {
namespace ktzmathlib {

class KTZAbsIntegFunction {
public:
    explicit KTZAbsIntegFunction(int equations) : neqn(equations) {}
    virtual ~KTZAbsIntegFunction() = default;

    // Fills dy[1..neqn] from y[1..neqn] at time t (1-based arrays of
    // neqn + 1 elements; element 0 carries no value).
    virtual void Derivatives(const double* y, double* dy, double t) = 0;

    // Number of equations.
    int neqn;
};

}  // namespace ktzmathlib
}  // namespace ktz

#endif
