// Asteroid orbit integration on the real DE405 file: the force model against
// an independent sum of its terms and against the ephemeris' own planetary
// motion, the two-body limit against the closed form, real asteroids, and the
// object's failure paths.
#include "KTZAstOrbCalc.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "KTZAstOrbIntegFunction.h"
#include "KTZJPLEph.h"
#include "KTZMainModule.h"
#include "KTZSubModule.h"
#include "KTZTwoBody.h"
#include "support/SampleRun.h"

using namespace ktz::ktzastroalg;
using ktz::ktzastrodata::KTZJPLEph;
using ktz::ktzastrodata::KTZJPLERR;
using ktz::ktzlib::KTZMainModule;
using ktz::ktzlib::KTZSubModule;
using ktz::ktzmathlib::KTZMatrix;
using ktz::ktzmathlib::KTZVector;

namespace {

const std::string kFull = QUORVEL_SAMPLE_DIR "/de405.bin";
const std::string kExcerpt = QUORVEL_TEST_DATA "/jpl_de405-2023.bin";  // MJD 59888 to 60304
constexpr double kRadPerDeg = 0.017453292519943295;

class Root : public KTZMainModule {
public:
    Root() : KTZMainModule("Root", 1, 0, 0, 2004, 2014, 0) {}
    int InitModule() override { return 0; }
};

// Force model with the chosen bodies' masses set to zero.
class MasslessBodies : public KTZAstOrbIntegFunction {
public:
    MasslessBodies(KTZJPLEph* eph, std::vector<int> bodies) : KTZAstOrbIntegFunction(eph)
    {
        for (int b : bodies)
            GM[b] = 0.0;
    }
    double Gms() const { return GMS; }
};

// Osculating elements, heliocentric ecliptic J2000, angles in degrees.
struct Elements {
    const char* name;
    double epoch, a, e, i, node, peri, M;
};

// JPL small-body database elements at MJD 59800 (TDB) as shipped in kstars-data,
// /usr/share/kstars/asteroids.dat.
const Elements kCeres = {"(1) Ceres", 59800.0, 2.766619044655007, 0.07863575691875528,
                         10.58679512153367, 80.2664361119415, 73.53162522557164, 334.3271698971151};
const Elements kVesta = {"(4) Vesta", 59800.0, 2.361987199696643, 0.08840189374260063,
                         7.140782834645754, 103.800809741353, 151.2577798334132, 61.19229900418838};
const Elements kLeona = {"(319) Leona", 59800.0, 3.411972248311784, 0.2160150167494187,
                         10.56514633343707, 184.8769707258831, 227.5062768159527, 304.7295955260672};

// Two-body state (AU, AU/day) dt days after the epoch, as the search starts it.
void TwoBodyState(const Elements& el, double gm, double dt, KTZVector& r, KTZVector& v)
{
    const double n = std::sqrt(gm / (el.a * el.a * el.a));
    EllipticOrbit(r, v, gm, el.M * kRadPerDeg + n * dt, el.a, el.e);
    const KTZMatrix pqr = GaussVectors(el.node * kRadPerDeg, el.i * kRadPerDeg, el.peri * kRadPerDeg);
    r = pqr * r;
    v = pqr * v;
}

// Integrates from the epoch to epoch + days with a restart every stepDays.
KTZVector Integrate(KTZSubModule* parent, KTZAstOrbIntegFunction* f, double gm, const Elements& el,
                    double days, double stepDays, double relErr)
{
    KTZVector r(0, 0, 0), v(0, 0, 0);
    TwoBodyState(el, gm, 0.0, r, v);
    KTZAstOrbCalc orbit(parent, 0, f, r, v, el.epoch, relErr, 0.0);
    for (double t = stepDays; t <= days + 1e-9; t += stepDays)
        EXPECT_EQ(orbit.IntegrateTo(el.epoch + t), 0);
    EXPECT_EQ(orbit.GetTime(), el.epoch + days);
    return orbit.GetPosition();
}

struct Fixture {
    Root root;
    KTZSubModule sub{&root};
    KTZJPLEph eph;
    double km = 0.0;  // per AU
    explicit Fixture(const std::string& path = kFull)
    {
        EXPECT_EQ(eph.Open(path), 0) << "missing " << path << " (run tools/make_sample.sh)";
        km = eph.GetAU();
    }
};

}  // namespace

TEST(KTZAstOrbCalc, ForceModelMatchesEphemerisPlanets)
{
    QUORVEL_SKIP_WITHOUT_SAMPLE("de405.bin");
    // Mars' heliocentric acceleration from the model (Mars itself massless)
    // against the second difference of its DE405 positions. The remainder is
    // what the model leaves out (relativity, asteroids): below 1e-6 relative,
    // while leaving out the Earth alone would already make 3e-5. The point
    // lies 1e-9 AU off Mars, where the massless Mars adds exactly 0.
    Fixture f;
    MasslessBodies model(&f.eph, {4});
    const KTZMatrix toEcliptic = ktz::ktzmathlib::RotationX(kObliquityJ2000);
    // Times and step are binary fractions, so that no time rounding enters
    // the difference.
    for (double t : {59800.0, 60123.5, 61000.75}) {
        auto mars = [&](double s) { return toEcliptic * f.eph.GetPosition(4, 11, s); };
        const double h = 0.25;
        const KTZVector expected = (mars(t + h) - 2.0 * mars(t) + mars(t - h)) / (h * h);
        const KTZVector got = model.HeliocentricAcceleration(mars(t) + KTZVector(1e-9, 0, 0), t);
        EXPECT_LT((got - expected).Length() / expected.Length(), 1e-6) << t;
    }
}

TEST(KTZAstOrbCalc, ForceModelSumsEveryBodysTerm)
{
    // The model's acceleration against a sum written here: the published
    // DE405 masses, body positions from the ephemeris' state interface, the
    // ecliptic rotation from ERFA. The points lie near the Earth (large Earth
    // and Moon terms), in the main belt and at Jupiter's distance (where even
    // Pluto's term is far above the rounding of the sum).
    Fixture f(kExcerpt);
    // DE405 constants, AU^3/day^2 (and the Earth/Moon mass ratio).
    struct Constant {
        const char* name;
        double value;
    } const published[] = {{"GMS", 2.95912208285591095e-04}, {"GM1", 4.91254745145081187e-11},
                           {"GM2", 7.24345248616270270e-10}, {"GMB", 8.99701134671249882e-10},
                           {"GM4", 9.54953510577925806e-11}, {"GM5", 2.82534590952422643e-07},
                           {"GM6", 8.45971518568065874e-08}, {"GM7", 1.29202491678196939e-08},
                           {"GM8", 1.52435890078427628e-08}, {"GM9", 2.18869976542596968e-12},
                           {"EMRAT", 81.3005600000000044}};
    for (const Constant& c : published)
        ASSERT_EQ(f.eph.GetConstant(c.name), c.value) << c.name;
    const double gms = published[0].value, gmb = published[3].value, emrat = published[10].value;
    // Bodies 1 to 10 in the ephemeris' numbering: Mercury .. Pluto, Moon.
    const double gm[11] = {0.0,
                           published[1].value,
                           published[2].value,
                           emrat * gmb / (1.0 + emrat),
                           published[4].value,
                           published[5].value,
                           published[6].value,
                           published[7].value,
                           published[8].value,
                           published[9].value,
                           gmb / (1.0 + emrat)};
    double toEcliptic[3][3];
    eraIr(toEcliptic);
    eraRx(0.40909280420293637, toEcliptic);  // obliquity 23.43929111 degrees

    KTZAstOrbIntegFunction model(&f.eph);
    for (double t : {59900.25, 60100.5, 60290.0}) {
        KTZVector earth(0, 0, 0), v(0, 0, 0);
        ASSERT_EQ(f.eph.GetState(3, 11, earth, v, t), 0);
        double e[3] = {earth.x, earth.y, earth.z};
        eraRxp(toEcliptic, e, e);
        // 0.02 AU from the Earth (eight lunar distances), main belt, Jupiter's distance.
        double points[3][3] = {
            {e[0] + 0.015, e[1] - 0.01, e[2] + 0.008}, {2.1, -1.6, 0.25}, {-4.4, 2.7, -0.35}};
        double seen[11] = {};  // per body, the largest 1 % of its term over the tolerance
        for (double* r : points) {
            double sum[3];
            eraSxp(-gms / std::pow(eraPm(r), 3), r, sum);
            double terms[11][3] = {};
            for (int i = 1; i <= 10; ++i) {
                KTZVector body(0, 0, 0);
                ASSERT_EQ(f.eph.GetState(i, 11, body, v, t), 0);
                double R[3] = {body.x, body.y, body.z}, d[3], direct[3], indirect[3];
                eraRxp(toEcliptic, R, R);
                eraPmp(r, R, d);
                eraSxp(-gm[i] / std::pow(eraPm(d), 3), d, direct);
                eraSxp(-gm[i] / std::pow(eraPm(R), 3), R, indirect);
                eraPpp(direct, indirect, terms[i]);
                eraPpp(sum, terms[i], sum);
            }
            const KTZVector got = model.HeliocentricAcceleration(KTZVector(r[0], r[1], r[2]), t);
            double diff[3] = {got.x - sum[0], got.y - sum[1], got.z - sum[2]};
            // The Sun's term dominates; its cube taken another way here gives
            // differences of up to 6e-16 of the total.
            const double tolerance = 1e-15 * eraPm(sum);
            EXPECT_LT(eraPm(diff), tolerance)
                << "t " << t << " r " << r[0] << " " << r[1] << " " << r[2];
            for (int i = 1; i <= 10; ++i)
                seen[i] = std::max(seen[i], 0.01 * eraPm(terms[i]) / tolerance);
        }
        // Every body's term is seen at one point at least: 1 % of it (a mass
        // off by 1 %, a body left out) is beyond the tolerance. Pluto's, the
        // weakest, is 7e-12 of the total in the main belt.
        for (int i = 1; i <= 10; ++i)
            EXPECT_GT(seen[i], 1.0) << "body " << i << " t " << t;
    }
}

TEST(KTZAstOrbCalc, DerivativesLayout)
{
    Fixture f(kExcerpt);
    KTZAstOrbIntegFunction model(&f.eph);
    EXPECT_EQ(model.neqn, 6);
    const double y[7] = {5.0, 2.0, 1.0, 0.1, 0.001, -0.01, 0.002};
    double dy[7] = {9, 9, 9, 9, 9, 9, 9};
    model.Derivatives(y, dy, 60000.0);
    EXPECT_EQ(dy[0], 0.0);
    EXPECT_EQ(dy[1], 0.001);
    EXPECT_EQ(dy[2], -0.01);
    EXPECT_EQ(dy[3], 0.002);
    const KTZVector a = model.HeliocentricAcceleration(KTZVector(2.0, 1.0, 0.1), 60000.0);
    EXPECT_EQ(KTZVector(dy[4], dy[5], dy[6]), a);
}

TEST(KTZAstOrbCalc, TwoBodyLimitFollowsEllipticOrbit)
{
    QUORVEL_SKIP_WITHOUT_SAMPLE("de405.bin");
    // All ten bodies massless, against the closed form after a year: in one
    // call the error follows the tolerance; with a restart every day, as the
    // search integrates, it stays at the rounding level.
    Fixture f;
    MasslessBodies sunOnly(&f.eph, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const double gm = sunOnly.Gms();
    KTZVector r(0, 0, 0), v(0, 0, 0);
    TwoBodyState(kVesta, gm, 365.0, r, v);
    double previous = 1e300;
    for (double tol : {1e-6, 1e-8, 1e-10}) {
        const double errorKm = (Integrate(&f.sub, &sunOnly, gm, kVesta, 365.0, 365.0, tol) - r).Length() * f.km;
        std::cout << "two-body limit, one call, relErr " << tol << ": " << errorKm << " km\n";
        EXPECT_LT(errorKm, previous);
        previous = errorKm;
    }
    for (double tol : {1e-10, 1e-12}) {
        const double errorKm = (Integrate(&f.sub, &sunOnly, gm, kVesta, 365.0, 1.0, tol) - r).Length() * f.km;
        std::cout << "two-body limit, daily restarts, relErr " << tol << ": " << errorKm << " km\n";
        EXPECT_LT(errorKm, 0.001);
    }
}

TEST(KTZAstOrbCalc, RealAsteroidsPerturbationAndTolerance)
{
    QUORVEL_SKIP_WITHOUT_SAMPLE("de405.bin");
    Fixture f;
    KTZAstOrbIntegFunction model(&f.eph);
    const double gm = f.eph.GetConstant("GMS");
    for (const Elements& el : {kCeres, kVesta, kLeona}) {
        KTZVector twoBody(0, 0, 0), v(0, 0, 0);
        TwoBodyState(el, gm, 500.0, twoBody, v);
        const KTZVector search = Integrate(&f.sub, &model, gm, el, 500.0, 1.0, 1e-10);
        const KTZVector tight = Integrate(&f.sub, &model, gm, el, 500.0, 1.0, 1e-12);
        const double perturbationKm = (search - twoBody).Length() * f.km;
        const double toleranceKm = (search - tight).Length() * f.km;
        std::cout << el.name << ": perturbed - two-body " << perturbationKm
                  << " km after 500 days; relErr 1e-10 - 1e-12: " << toleranceKm << " km\n";
        // Jupiter moves main-belt orbits by 1e4 to 1e6 km in 500 days.
        EXPECT_GT(perturbationKm, 1e3);
        EXPECT_LT(perturbationKm, 1e7);
        EXPECT_LT(toleranceKm, 0.1);
    }
}

TEST(KTZAstOrbCalc, OrbitInTheEclipticPlane)
{
    // Inclination 0 starts with z and vz exactly 0, which the pure relative
    // error test cannot weigh by themselves. The orbit must come out as that
    // of a tilt of 1e-9 degrees, which itself moves the asteroid by at most
    // a sin(1e-9 deg) = 7 m; 1 m more allows for the tolerance.
    Fixture f(kExcerpt);
    KTZAstOrbIntegFunction model(&f.eph);
    const double gm = f.eph.GetConstant("GMS");
    Elements flat = kCeres;
    flat.epoch = 60000.0;
    flat.i = 0.0;
    Elements tilted = flat;
    tilted.i = 1e-9;
    const KTZVector r0 = Integrate(&f.sub, &model, gm, flat, 200.0, 1.0, 1e-10);
    const KTZVector r1 = Integrate(&f.sub, &model, gm, tilted, 200.0, 1.0, 1e-10);
    const double tiltKm = flat.a * std::sin(1e-9 * kRadPerDeg) * f.km;
    EXPECT_LT((r0 - r1).Length() * f.km, tiltKm + 0.001);
    std::cout << "inclination 0 - 1e-9 deg after 200 days: " << (r0 - r1).Length() * f.km * 1000
              << " m\n";
}

TEST(KTZAstOrbCalc, ContractOfIntegrateTo)
{
    Fixture f(kExcerpt);
    KTZAstOrbIntegFunction model(&f.eph);
    const KTZVector r(2.0, 1.0, 0.1), v(-0.004, 0.009, 0.0003);

    // tout equal to t changes nothing.
    KTZAstOrbCalc orbit(&f.sub, 0, &model, r, v, 60000.0, 1e-10, 0.0);
    EXPECT_EQ(orbit.IntegrateTo(60000.0), 0);
    EXPECT_EQ(orbit.GetPosition(), r);
    EXPECT_EQ(orbit.GetVelocity(), v);
    EXPECT_EQ(orbit.GetTime(), 60000.0);

    // Method 1 logs once and integrates as method 0.
    testing::internal::CaptureStdout();
    KTZAstOrbCalc other(&f.sub, 1, &model, r, v, 60000.0, 1e-10, 0.0);
    EXPECT_EQ(other.IntegrateTo(60010.0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: KTZAstOrbCalc Wrong integration method.\n");
    EXPECT_EQ(orbit.IntegrateTo(60010.0), 0);
    EXPECT_EQ(other.GetPosition(), orbit.GetPosition());
    EXPECT_EQ(other.GetVelocity(), orbit.GetVelocity());

    // Invalid tolerances: an error line, result 1, state unchanged.
    KTZAstOrbCalc bad(&f.sub, 0, &model, r, v, 60000.0, -1e-10, 0.0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(bad.IntegrateTo(60010.0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: KTZAstOrbCalc Wrong parameters.\n");
    EXPECT_EQ(bad.GetPosition(), r);
    EXPECT_EQ(bad.GetTime(), 60000.0);

    // A state that is not a number (a hyperbolic orbit's elliptic state), a
    // time that is not one, and a position whose distance overflows (a
    // semimajor axis of 1e308 AU) fail as invalid before the ephemeris is
    // asked, also at the state's own time where nothing is integrated.
    const double nan = std::nan("");
    const struct {
        KTZVector position, velocity;
        double t;
    } broken[] = {
        {r, KTZVector(nan, 0.0, 0.0), 60000.0},
        {r, v, nan},
        {KTZVector(9e307, -1.0, 0.0), KTZVector(0.0, 1e-160, 0.0), 60000.0},
    };
    for (const auto& b : broken) {
        KTZAstOrbCalc orbit(&f.sub, 0, &model, b.position, b.velocity, b.t, 1e-10, 0.0);
        for (double tout : {60000.0, 60010.0}) {
            SCOPED_TRACE(testing::Message() << b.position.x << " " << b.t << " to " << tout);
            int result = 0, thrown = 0;
            testing::internal::CaptureStdout();
            try {
                result = orbit.IntegrateTo(tout);
            } catch (const KTZJPLERR& e) {
                thrown = e.code;
            }
            EXPECT_EQ(testing::internal::GetCapturedStdout(),
                      "ERROR: KTZAstOrbCalc Wrong parameters.\n");
            EXPECT_EQ(thrown, 0) << "the ephemeris was asked";
            EXPECT_EQ(result, 1);
            EXPECT_EQ(orbit.GetPosition(), b.position);
            EXPECT_TRUE(orbit.GetTime() == b.t || (std::isnan(orbit.GetTime()) && std::isnan(b.t)));
        }
    }

    // Leaving the ephemeris throws its error out of IntegrateTo.
    try {
        orbit.IntegrateTo(60400.0);
        FAIL() << "no exception";
    } catch (const KTZJPLERR& e) {
        EXPECT_EQ(e.code, 5);
    }
}

TEST(KTZAstOrbCalc, MissingMassConstantThrows)
{
    std::ifstream in(kExcerpt, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Rename the constant "GMB" (name slot 10) to "GMX".
    ASSERT_EQ(std::string(&bytes[252 + 10 * 6], 3), "GMB");
    bytes[252 + 10 * 6 + 2] = 'X';
    const std::string path = QUORVEL_BINARY_DIR "/astorb_no_gmb.bin";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    KTZJPLEph eph;
    ASSERT_EQ(eph.Open(path), 0);
    try {
        KTZAstOrbIntegFunction model(&eph);
        FAIL() << "no exception";
    } catch (const KTZJPLERR& e) {
        EXPECT_EQ(e.code, 4);
    }
}
