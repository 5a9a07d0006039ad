// Chebyshev series: fits reproduce polynomials, node order, evaluation at and
// beyond the interval ends with the module's error line.
#include "KTZCheb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KTZAbsChebMaker.h"
#include "KTZMainModule.h"
#include "KTZSubModule.h"

using ktz::ktzlib::KTZMainModule;
using ktz::ktzlib::KTZSubModule;
using ktz::ktzmathlib::KTZAbsChebMaker;
using ktz::ktzmathlib::KTZCheb;
using ktz::ktzmathlib::KTZVector;

namespace {

// A minimal main module whose InitModule reports success. It serves only as the parent of the
// submodule that each series is built with.
class Root : public KTZMainModule {
public:
    Root() : KTZMainModule("Root", 1, 0, 0, 2004, 2014, 0) {}
    int InitModule() override { return 0; }
};

// Polynomials of degree `degree` in each coordinate, recording the times asked.
class PolynomialMaker : public KTZAbsChebMaker {
public:
    explicit PolynomialMaker(int d) : degree(d) {}
    // Horner evaluation of the sum over j of s(j + 1)(-0.7)^j (t - 60000.3)^j. For degree 1 this
    // is s(1 - 1.4(t - 60000.3)), which equals s at t = 60000.3. The three scales s give three
    // distinct coordinates.
    static double P(int degree, double s, double t)
    {
        double v = 0.0;
        for (int j = degree; j >= 0; --j)
            v = v * (t - 60000.3) + s * (j + 1) * std::pow(-0.7, j);
        return v;
    }
    KTZVector Evaluate(double t) override
    {
        // Each requested time is kept so the fit's node count and node order can be checked.
        times.push_back(t);
        return KTZVector(P(degree, 1.0, t), P(degree, -2.0, t), P(degree, 0.5, t));
    }
    int degree;
    std::vector<double> times;
};

struct Fixture {
    Root root;
    // root is declared first, so it is built before sub takes its address.
    KTZSubModule sub{&root};
};

}  // namespace

TEST(KTZCheb, FitReproducesPolynomials)
{
    Fixture f;
    const double ta = 60000.0, tb = 60001.0;
    struct Case {
        unsigned n;
        int degree;
    } cases[] = {{0, 0}, {1, 1}, {3, 2}, {5, 5}, {11, 11}};
    for (const Case& c : cases) {
        PolynomialMaker maker(c.degree);
        // The arrays are prefilled with 9.0, so any coefficient that Fit leaves unwritten shows up
        // in the values.
        std::vector<double> cx(c.n + 1, 9.0), cy(c.n + 1, 9.0), cz(c.n + 1, 9.0);
        EXPECT_EQ(maker.Fit(c.n, cx.data(), cy.data(), cz.data(), ta, tb), 0);
        // n + 1 nodes from the one nearest ta to the one nearest tb.
        ASSERT_EQ(maker.times.size(), c.n + 1);
        for (size_t k = 1; k < maker.times.size(); ++k)
            EXPECT_GT(maker.times[k], maker.times[k - 1]);
        const KTZCheb series(&f.sub, c.n, cx.data(), cy.data(), cz.data(), ta, tb);
        // Times near 60000 carry a rounding of about 1e-11 into tau.
        for (double t = ta; t <= tb; t += 1.0 / 64) {
            KTZVector v(0, 0, 0);
            ASSERT_EQ(series.Value1(v, t), 0);
            EXPECT_NEAR(v.x, PolynomialMaker::P(c.degree, 1.0, t), 1e-10) << c.n << " " << t;
            EXPECT_NEAR(v.y, PolynomialMaker::P(c.degree, -2.0, t), 2e-10) << c.n << " " << t;
            EXPECT_NEAR(v.z, PolynomialMaker::P(c.degree, 0.5, t), 1e-10) << c.n << " " << t;
        }
    }
}

TEST(KTZCheb, CoefficientScalingAndInterval)
{
    Fixture f;
    // The first coefficient counts half: 2, 4 and 6 give the constant vector (1, 2, 3) everywhere
    // in [10, 12].
    const double c0[] = {2.0, 0.0}, c1[] = {4.0, 0.0}, c2[] = {6.0, 0.0};
    const KTZCheb constant(&f.sub, 1, c0, c1, c2, 10.0, 12.0);
    for (double t : {10.0, 11.3, 12.0}) {
        KTZVector v(0, 0, 0);
        ASSERT_EQ(constant.Value1(v, t), 0);
        EXPECT_EQ(v, KTZVector(1.0, 2.0, 3.0));
    }
    const double x[] = {0.0, 1.0}, zero[] = {0.0, 0.0};
    // A single coefficient 1 on the linear term gives the scaled time itself, -1 at ta and +1 at
    // tb.
    const KTZCheb linear(&f.sub, 1, x, zero, zero, 10.0, 12.0);
    KTZVector v(0, 0, 0);
    ASSERT_EQ(linear.Value1(v, 10.0), 0);
    EXPECT_EQ(v.x, -1.0);
    ASSERT_EQ(linear.Value1(v, 12.0), 0);
    EXPECT_EQ(v.x, 1.0);
    const double only[] = {5.0};
    // With degree 0 the sole coefficient is still halved: 5 gives 2.5.
    const KTZCheb degree0(&f.sub, 0, only, only, only, 10.0, 12.0);
    ASSERT_EQ(degree0.Value1(v, 11.0), 0);
    EXPECT_EQ(v, KTZVector(2.5, 2.5, 2.5));
}

TEST(KTZCheb, TimeOutsideIntervalIsAnError)
{
    Fixture f;
    const double c[] = {2.0, 1.0};
    const KTZCheb series(&f.sub, 1, c, c, c, 10.0, 12.0);
    // A time 1e-9 beyond either end, or NaN, is rejected with return 1 and the error line printed
    // to stdout.
    for (double t : {12.0 + 1e-9, 10.0 - 1e-9, std::nan("")}) {
        KTZVector v(7.0, 8.0, 9.0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(series.Value1(v, t), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: KTZModuleCheb Wrong time interval.\n");
        // On failure the output vector keeps whatever it held before.
        EXPECT_EQ(v, KTZVector(7.0, 8.0, 9.0));
    }
}
