// Adams integrator: accuracy against closed forms (exponential, harmonic
// oscillator, Kepler orbits), its outcomes 2 to 6 and the passing rule.
#include "KTZDE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

#include "KTZTwoBody.h"

using ktz::ktzmathlib::KTZAbsIntegFunction;
using ktz::ktzmathlib::KTZDE;
using ktz::ktzmathlib::KTZMatrix;
using ktz::ktzmathlib::KTZVector;

namespace {

constexpr double kPi = 3.141592653589793;

// f(t, y) from a lambda, counting evaluations and the times asked for.
class Function : public KTZAbsIntegFunction {
public:
    using Rhs = std::function<void(const double*, double*, double)>;
    Function(int n, Rhs rhs) : KTZAbsIntegFunction(n), f(std::move(rhs)) {}
    void Derivatives(const double* y, double* dy, double t) override
    {
        ++evaluations;
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
        f(y, dy, t);
    }
    Rhs f;
    long evaluations = 0;
    double tMin = 1e300, tMax = -1e300;
};

Function Exponential()
{
    return Function(1, [](const double* y, double* dy, double) { dy[1] = y[1]; });
}

Function Oscillator()
{
    return Function(2, [](const double* y, double* dy, double) {
        dy[1] = y[2];
        dy[2] = -y[1];
    });
}

// Kepler problem with GM = 1: a = 1 gives a period of 2 pi.
Function Kepler()
{
    return Function(6, [](const double* y, double* dy, double) {
        const double r2 = y[1] * y[1] + y[2] * y[2] + y[3] * y[3];
        const double k = -1.0 / (r2 * std::sqrt(r2));
        for (int i = 1; i <= 3; ++i) {
            dy[i] = y[i + 3];
            dy[i + 3] = k * y[i];
        }
    });
}

struct Call {
    double t, relerr, abserr;
    int iflag;
};

}  // namespace

TEST(KTZDE, ExponentialToTolerance)
{
    Function f = Exponential();
    KTZDE de(&f);
    double y[2] = {0.0, 1.0};
    Call r{0.0, 1e-10, 0.0, 1};
    de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, 1.0, true);
    EXPECT_EQ(r.iflag, 2);
    EXPECT_EQ(r.t, 1.0);
    EXPECT_NEAR(y[1], std::exp(1.0), 1e-8);
    EXPECT_EQ(r.relerr, 1e-10);

    // Continued to later output times, and backwards after a restart.
    for (double tout = 2.0; tout <= 10.0; tout += 1.0) {
        de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, tout, true);
        ASSERT_EQ(r.iflag, 2);
        EXPECT_NEAR(y[1] / std::exp(tout), 1.0, 1e-8 * tout) << tout;
    }
    r.iflag = 1;
    de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, 0.0, true);
    EXPECT_EQ(r.iflag, 2);
    EXPECT_NEAR(y[1], 1.0, 1e-7);
}

TEST(KTZDE, HarmonicOscillatorToTolerance)
{
    struct Case {
        double relerr, abserr, bound;
    } cases[] = {{1e-8, 1e-8, 3e-6}, {1e-10, 1e-10, 5e-9}, {1e-12, 1e-12, 2e-10}};
    for (const Case& c : cases) {
        Function f = Oscillator();
        KTZDE de(&f);
        const double phase = 0.3;
        double y[3] = {0.0, std::cos(phase), -std::sin(phase)};
        Call r{0.0, c.relerr, c.abserr, 1};
        double worst = 0.0;
        for (int i = 1; i <= 100; ++i) {  // 100 output times over 16 periods
            const double tout = i;
            de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, tout, true);
            ASSERT_EQ(r.iflag, 2);
            worst = std::max({worst, std::fabs(y[1] - std::cos(tout + phase)),
                              std::fabs(y[2] + std::sin(tout + phase))});
        }
        EXPECT_LT(worst, c.bound) << c.relerr;
        std::cout << "oscillator tol " << c.relerr << ": error " << worst << ", "
                  << f.evaluations << " evaluations\n";
    }
}

TEST(KTZDE, KeplerOrbitsAgainstClosedForm)
{
    // Orbit tilted out of every coordinate plane so that no component is
    // identically zero.
    const KTZMatrix pqr = ktz::ktzastroalg::GaussVectors(0.7, 0.4, 1.1);
    struct Case {
        double e, relerr, bound;
    } cases[] = {{0.1, 1e-10, 3e-7}, {0.1, 1e-12, 2e-8}, {0.6, 1e-10, 1e-5}, {0.6, 1e-12, 5e-8}};
    for (const Case& c : cases) {
        Function f = Kepler();
        KTZDE de(&f);
        KTZVector r0(0, 0, 0), v0(0, 0, 0);
        ktz::ktzastroalg::EllipticOrbit(r0, v0, 1.0, 0.0, 1.0, c.e);
        r0 = pqr * r0;
        v0 = pqr * v0;
        double y[7] = {0.0, r0.x, r0.y, r0.z, v0.x, v0.y, v0.z};
        Call r{0.0, c.relerr, 0.0, 1};
        double worst = 0.0;
        for (int rev = 1; rev <= 50; ++rev) {
            const double tout = 2.0 * kPi * rev + 1.0;  // one radian past perihelion
            de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, tout, true);
            ASSERT_EQ(r.iflag, 2);
            KTZVector rc(0, 0, 0), vc(0, 0, 0);
            ktz::ktzastroalg::EllipticOrbit(rc, vc, 1.0, tout, 1.0, c.e);
            rc = pqr * rc;
            worst = std::max(worst, (KTZVector(y[1], y[2], y[3]) - rc).Length());
        }
        EXPECT_LT(worst, c.bound) << "e " << c.e << " relerr " << c.relerr;
        std::cout << "Kepler e " << c.e << " relerr " << c.relerr << ": position error "
                  << worst << " (a = 1) after 50 revolutions, " << f.evaluations
                  << " evaluations\n";
    }
}

TEST(KTZDE, ToleranceTooSmallIsRaised)
{
    Function f = Exponential();
    KTZDE de(&f);
    double y[2] = {0.0, 1.0};
    Call r{0.0, 1e-20, 0.0, 1};
    de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, 1.0, true);
    EXPECT_EQ(r.iflag, 3);
    EXPECT_GT(r.relerr, 1e-20);
    EXPECT_LT(r.relerr, 1e-14);
    EXPECT_EQ(r.abserr, 0.0);
    // Continued with the raised tolerance, it reaches tout.
    while (r.iflag == 3)
        de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, 1.0, true);
    EXPECT_EQ(r.iflag, 2);
    EXPECT_NEAR(y[1], std::exp(1.0), 1e-12);
}

TEST(KTZDE, StepLimitAndStiffness)
{
    // 500 steps do not cover 2000 periods; the state is where it stopped.
    Function osc = Oscillator();
    KTZDE de(&osc);
    double y[3] = {0.0, 1.0, 0.1};
    Call r{0.0, 1e-12, 1e-12, 1};
    const double tout = 4000.0 * kPi;
    de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, tout, true);
    EXPECT_EQ(r.iflag, 4);
    EXPECT_GT(r.t, 0.0);
    EXPECT_LT(r.t, tout);
    EXPECT_NEAR(y[1], std::cos(r.t) + 0.1 * std::sin(r.t), 1e-8);
    de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, tout, true);
    EXPECT_EQ(r.iflag, 4);
    EXPECT_LT(r.t, tout);

    // A stiff equation keeps the order low and is reported as such.
    Function stiff(1, [](const double* v, double* dv, double t) { dv[1] = -1e4 * (v[1] - std::cos(t)); });
    KTZDE des(&stiff);
    double z[2] = {0.0, 0.0};
    Call s{0.0, 1e-6, 1e-6, 1};
    des.Integrate(z, &s.t, &s.relerr, &s.abserr, &s.iflag, 100.0, true);
    EXPECT_EQ(s.iflag, 5);
    EXPECT_LT(s.t, 100.0);
    EXPECT_NEAR(z[1], std::cos(s.t), 1e-3);
}

TEST(KTZDE, InvalidInputChangesNothing)
{
    struct Case {
        const char* what;
        double relerr, abserr;
        int iflag;
    } cases[] = {{"negative relerr", -1e-10, 0.0, 1}, {"negative abserr", 1e-10, -1.0, 1},
                 {"zero tolerances", 0.0, 0.0, 1},     {"iflag 7", 1e-10, 0.0, 7},
                 {"iflag 0", 1e-10, 0.0, 0},           {"continuation never started", 1e-10, 0.0, 2}};
    for (const Case& c : cases) {
        Function f = Exponential();
        KTZDE de(&f);
        double y[2] = {0.0, 1.0};
        Call r{0.5, c.relerr, c.abserr, c.iflag};
        de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, 1.0, true);
        EXPECT_EQ(r.iflag, 6) << c.what;
        EXPECT_EQ(r.t, 0.5) << c.what;
        EXPECT_EQ(y[1], 1.0) << c.what;
        EXPECT_EQ(f.evaluations, 0) << c.what;
    }

    // A continuation from another time than the last output.
    Function f = Exponential();
    KTZDE de(&f);
    double y[2] = {0.0, 1.0};
    Call r{0.0, 1e-10, 0.0, 1};
    de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, 1.0, true);
    ASSERT_EQ(r.iflag, 2);
    r.t = 1.5;
    de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, 2.0, true);
    EXPECT_EQ(r.iflag, 6);
    EXPECT_EQ(r.t, 1.5);

    // tout equal to t returns at once, whatever iflag holds.
    r.iflag = 7;
    de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, 1.5, true);
    EXPECT_EQ(r.iflag, 7);

    // A pure relative test cannot weight a state that is 0 in every component.
    Function osc = Oscillator();
    KTZDE deo(&osc);
    double z[3] = {0.0, 0.0, 0.0};
    Call s{0.0, 1e-10, 0.0, 1};
    deo.Integrate(z, &s.t, &s.relerr, &s.abserr, &s.iflag, 1.0, true);
    EXPECT_EQ(s.iflag, 6);
    EXPECT_EQ(s.t, 0.0);
    EXPECT_EQ(z[1], 0.0);
    EXPECT_EQ(osc.evaluations, 0);
}

TEST(KTZDE, ZeroComponentUnderPureRelativeTest)
{
    // y = (cos t, -sin t) starts with y2 exactly 0; the pure relative test
    // still reaches tout, to the accuracy of the nonzero start.
    for (double tout : {1.0, -1.0}) {
        Function osc = Oscillator();
        KTZDE de(&osc);
        double y[3] = {0.0, 1.0, 0.0};
        Call r{0.0, 1e-10, 0.0, 1};
        de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, tout, true);
        EXPECT_EQ(r.iflag, 2) << tout;
        EXPECT_EQ(r.t, tout);
        // 1e-9: ten times the tolerance, the global error of a one-radian arc.
        EXPECT_NEAR(y[1], std::cos(tout), 1e-9) << tout;
        EXPECT_NEAR(y[2], -std::sin(tout), 1e-9) << tout;
    }
}

TEST(KTZDE, PassingRule)
{
    // mayPass: steps go beyond tout (up to 100 times the interval) and are
    // interpolated back; a continuation carries on without a restart.
    Function f = Oscillator();
    KTZDE de(&f);
    double y[3] = {0.0, 1.0, 0.2};
    Call r{0.0, 1e-10, 1e-10, 1};
    de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, 1.0, true);
    ASSERT_EQ(r.iflag, 2);
    EXPECT_GT(f.tMax, 1.0);
    EXPECT_LE(f.tMax, 100.0);
    const long first = f.evaluations;
    de.Integrate(y, &r.t, &r.relerr, &r.abserr, &r.iflag, 2.0, true);
    ASSERT_EQ(r.iflag, 2);
    EXPECT_LT(f.evaluations - first, first);
    EXPECT_NEAR(y[1], std::cos(2.0) + 0.2 * std::sin(2.0), 1e-9);

    // Without passing no derivative is asked for beyond tout, and the last
    // step ends on tout by extrapolation.
    Function g = Oscillator();
    KTZDE dg(&g);
    double z[3] = {0.0, 1.0, 0.2};
    Call s{0.0, 1e-10, 1e-10, 1};
    for (double tout : {0.7, 1.9, 3.3}) {
        dg.Integrate(z, &s.t, &s.relerr, &s.abserr, &s.iflag, tout, false);
        ASSERT_EQ(s.iflag, 2);
        EXPECT_EQ(s.t, tout);
        EXPECT_LE(g.tMax, tout);
        EXPECT_NEAR(z[1], std::cos(tout) + 0.2 * std::sin(tout), 1e-9);
    }
}
