// Adams integrator: reference runs of the method (exact counts of
// evaluations and returned flags), accuracy against closed forms
// (exponential, harmonic oscillator, Kepler orbits), its outcomes 2 to 6 and
// the passing rule.
#include "KTZDE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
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

// A kink at every multiple of pi/3: y1' = |sin 3t|, y2' = y1.
Function AbsSin3()
{
    return Function(2, [](const double* y, double* dy, double t) {
        dy[1] = std::fabs(std::sin(3.0 * t));
        dy[2] = y[1];
    });
}

Function Stiff()
{
    return Function(1, [](const double* y, double* dy, double t) {
        dy[1] = -10000.0 * (y[1] - std::cos(t));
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
    Function stiff = Stiff();
    KTZDE des(&stiff);
    double z[2] = {0.0, 0.0};
    Call s{0.0, 1e-6, 1e-6, 1};
    des.Integrate(z, &s.t, &s.relerr, &s.abserr, &s.iflag, 100.0, true);
    EXPECT_EQ(s.iflag, 5);
    EXPECT_LT(s.t, 100.0);
    EXPECT_NEAR(z[1], std::cos(s.t), 1e-3);

    // Stiffness takes 50 consecutive steps of order <= 4 within one call.
    // The kink problem's longest such stretches per call of 500 steps,
    // counted in an instrumented copy of this integrator: 48, 46, 44, 47 at
    // 1e-10 (so 4, not 5) and 62, 70, 53, 54 at 1e-12 (so 5).
    struct Case {
        double tol;
        int flag;
    } cases[] = {{1e-10, 4}, {1e-12, 5}};
    for (const Case& c : cases) {
        Function kink = AbsSin3();
        KTZDE dk(&kink);
        double u[3] = {0.0, 1.0, 1.0};
        Call q{0.0, c.tol, c.tol, 1};
        for (int call = 1; call <= 4; ++call) {
            dk.Integrate(u, &q.t, &q.relerr, &q.abserr, &q.iflag, 1000.0, true);
            EXPECT_EQ(q.iflag, c.flag) << "tol " << c.tol << " call " << call;
        }
    }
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

namespace {

// True when got is want or one of its two neighbouring doubles.
bool WithinOneUlp(double got, double want)
{
    return got == want || std::nextafter(want, got) == got;
}

// Returned flags in the compressed form of the reference table: "2x20 4x1 2x2".
std::string Compress(const std::vector<int>& flags)
{
    std::string out;
    for (size_t i = 0; i < flags.size();) {
        size_t j = i;
        while (j < flags.size() && flags[j] == flags[i])
            ++j;
        out += (out.empty() ? "" : " ") + std::to_string(flags[i]) + "x" + std::to_string(j - i);
        i = j;
    }
    return out;
}

std::vector<double> Outputs(int n, const std::function<double(int)>& at)
{
    std::vector<double> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(at(i));
    return out;
}

}  // namespace

TEST(KTZDE, ReferenceRunsOfTheMethod)
{
    // Reference runs of the published method (double-precision DE, STEP and
    // INTRP) with this integrator's departures: the pass bound 100 (not 10)
    // times the interval, the may-pass argument instead of the sign of iflag,
    // and tout = t returning at once. Any difference in a count of evaluations
    // or a returned flag means the method differs; the final state may differ
    // from the reference by 1 ulp (contraction into fused multiply-adds).
    // The driving: iflag 1 at the start; for each output point one call, then
    // further calls while iflag is 3, 4 or 5, up to calls per output in all;
    // restart sets iflag 1 and the starting tolerances before every output.
    // Output points are computed as written, left to right.
    struct Case {
        const char* name;
        std::function<Function()> equations;
        std::vector<double> y0;  // at t = 0
        double relerr, abserr;
        std::vector<double> outputs;
        bool mayPass, restart;
        int callsPerOutput;
        long evaluations;
        const char* flags;
        double t;
        std::vector<double> y;
        double relerrReturned;
    };
    const std::vector<double> oscStart = {0.95533648912560598, -0.29552020666133955};
    const std::vector<double> unitSteps = Outputs(100, [](int i) { return double(i); });
    std::vector<double> kepBack = Outputs(20, [](int i) { return (-2.0 * kPi * i) / 4.0; });
    kepBack.push_back(-2.0);
    kepBack.push_back(3.0);
    const Case cases[] = {
        {"osc_cont_1e-10", Oscillator, oscStart, 1e-10, 1e-10, unitSteps, true, false, 1, 1663,
         "2x100", 100.0, {0.9734459621746212, 0.22891692116456436}, 1e-10},
        {"osc_restart_1e-10", Oscillator, oscStart, 1e-10, 1e-10, unitSteps, true, true, 1, 7184,
         "2x100", 100.0, {0.97344596002270445, 0.22891692525403398}, 1e-10},
        {"osc_dense_1e-6", Oscillator, oscStart, 1e-6, 1e-6,
         Outputs(2000, [](int i) { return 0.01 * i; }), true, false, 1, 177, "2x2000", 20.0,
         {0.12007000356163912, -0.99276730804733038}, 9.9999999999999995e-07},
        {"osc_nopass_1e-10", Oscillator, oscStart, 1e-10, 1e-10,
         Outputs(50, [](int i) { return 0.7 * i; }), false, false, 1, 3276, "2x50", 35.0,
         {-0.73679350675638156, 0.67611783526799463}, 1e-10},
        {"kep0.6_cont_1e-12", Kepler,
         {-0.072752288508267454, 0.36801608018466631, 0.13882099712335713, -1.9015609946411096,
          -0.50917672119994195, 0.35327729936636337},
         1e-12, 0.0, Outputs(160, [](int i) { return (2.0 * kPi * i) / 8.0; }), true, false, 20,
         11640, "2x160", 125.66370614359172,
         {-0.072752285202667202, 0.36801608106255507, 0.13882099650688962, -1.9015609966398981,
          -0.50917671124100872, 0.35327730313118871},
         9.9999999999999998e-13},
        {"kep0.1_back_1e-11", Kepler,
         {-0.16369264914360176, 0.82803618041549909, 0.31234724352755355, -1.0511273891999293,
          -0.28145802270060127, 0.19528137482471447},
         1e-11, 1e-13, kepBack, true, false, 20, 2598, "2x20 4x1 2x2", 3.0,
         {0.077097440057852296, -1.0369535016792328, -0.35631884414859943, 0.87478308007195582,
          0.12107716845924341, -0.19911269330698034},
         9.9999999999999994e-12},
        {"stiff_1e4_1e-6", Stiff, {0.0}, 1e-6, 1e-6, {100.0}, true, false, 3, 3319, "5x3",
         0.2568531477710323, {0.96721979776654277}, 9.9999999999999995e-07},
        {"exp_tol3_1e-20", Exponential, {1.0}, 1e-20, 0.0, {1.0}, true, false, 1000, 135,
         "3x1 2x1", 1.0, {2.7182818284590429}, 8.8817841970012602e-16},
        {"osc_flag4_1e-12", Oscillator, {1.0, 0.1}, 1e-12, 1e-12, {4000.0 * kPi}, true, false, 4,
         4001, "4x4", 186.48052641506627, {-0.52006249457092302, 0.85996220943128265},
         9.9999999999999998e-13},
        {"abssin3_1e-6", AbsSin3, {1.0, 1.0}, 1e-6, 1e-6,
         Outputs(20, [](int i) { return (10.0 * i) / 20.0; }), true, false, 3, 539, "2x20", 10.0,
         {7.3849428646562609, 42.808518510886763}, 9.9999999999999995e-07},
    };
    for (const Case& c : cases) {
        Function f = c.equations();
        KTZDE de(&f);
        std::vector<double> y = {0.0};
        y.insert(y.end(), c.y0.begin(), c.y0.end());
        Call r{0.0, c.relerr, c.abserr, 1};
        std::vector<int> flags;
        for (double tout : c.outputs) {
            if (c.restart)
                r = {r.t, c.relerr, c.abserr, 1};
            int calls = 0;
            do {
                de.Integrate(y.data(), &r.t, &r.relerr, &r.abserr, &r.iflag, tout, c.mayPass);
                flags.push_back(r.iflag);
            } while (++calls < c.callsPerOutput && r.iflag >= 3 && r.iflag <= 5);
        }
        EXPECT_EQ(f.evaluations, c.evaluations) << c.name;
        EXPECT_EQ(Compress(flags), c.flags) << c.name;
        EXPECT_PRED2(WithinOneUlp, r.t, c.t) << c.name;
        for (size_t l = 0; l < c.y.size(); ++l)
            EXPECT_PRED2(WithinOneUlp, y[l + 1], c.y[l]) << c.name << " y" << l + 1;
        EXPECT_PRED2(WithinOneUlp, r.relerr, c.relerrReturned) << c.name;
    }
}
