// Cost of the ephemeris reader, the asteroid force model and a year of orbit
// integration driven the way the daily Chebyshev fits of the search drive it.
#include <benchmark/benchmark.h>

#include <string>

#include "KTZAbsChebMaker.h"
#include "KTZAstOrbCalc.h"
#include "KTZAstOrbIntegFunction.h"
#include "KTZJPLEph.h"
#include "KTZMainModule.h"
#include "KTZSubModule.h"
#include "KTZTwoBody.h"

using namespace ktz;

namespace {

// DE405 records of MJD 59888 to 60304.
const std::string kEphemeris = QUORVEL_TEST_DATA "/jpl_de405-2023.bin";
constexpr double kStart = 59900.0;
constexpr double kRecordDays = 32.0;
constexpr unsigned kSearchDegree = 11;

class Root : public ktzlib::KTZMainModule {
public:
    Root() : KTZMainModule("bench", 1, 0, 0, 2004, 2014, 0) {}
    int InitModule() override { return 0; }
};

ktzastrodata::KTZJPLEph& Ephemeris()
{
    static ktzastrodata::KTZJPLEph eph;
    static const int opened = eph.Open(kEphemeris);
    (void)opened;
    return eph;
}

// Ceres' initial state at kStart (elements of MJD 59800 taken as of kStart).
void CeresState(double gm, ktzmathlib::KTZVector& r, ktzmathlib::KTZVector& v)
{
    constexpr double deg = 0.017453292519943295;
    ktzastroalg::EllipticOrbit(r, v, gm, 334.3271698971151 * deg, 2.766619044655007,
                               0.07863575691875528);
    const ktzmathlib::KTZMatrix pqr =
        ktzastroalg::GaussVectors(80.2664361119415 * deg, 10.58679512153367 * deg, 73.53162522557164 * deg);
    r = pqr * r;
    v = pqr * v;
}

// Fitted function that integrates the orbit to every node, as the search's
// series maker does.
class OrbitMaker : public ktzmathlib::KTZAbsChebMaker {
public:
    explicit OrbitMaker(ktzastroalg::KTZAstOrbCalc* orbit) : pOrbit(orbit) {}
    ktzmathlib::KTZVector Evaluate(double t) override
    {
        pOrbit->IntegrateTo(t);
        return pOrbit->GetPosition();
    }
    ktzastroalg::KTZAstOrbCalc* pOrbit;
};

void BM_PositionWithinRecord(benchmark::State& state)
{
    ktzastrodata::KTZJPLEph& eph = Ephemeris();
    double t = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eph.GetPosition(5, 11, t));
        t += 0.001;
        if (t > kStart + 30.0)
            t = kStart;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PositionWithinRecord);

void BM_PositionAcrossRecords(benchmark::State& state)
{
    ktzastrodata::KTZJPLEph& eph = Ephemeris();
    double t = kStart;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eph.GetPosition(5, 11, t));
        t += kRecordDays + 0.3;
        if (t > kStart + 360.0)
            t -= 360.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PositionAcrossRecords);

void BM_ForceModelDerivatives(benchmark::State& state)
{
    ktzastroalg::KTZAstOrbIntegFunction model(&Ephemeris());
    const double y[7] = {0.0, 2.0, 1.0, 0.1, -0.004, 0.009, 0.0003};
    double dy[7];
    double t = kStart;
    for (auto _ : state) {
        model.Derivatives(y, dy, t);
        benchmark::DoNotOptimize(dy);
        t += 0.01;
        if (t > kStart + 30.0)
            t = kStart;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForceModelDerivatives);

// One asteroid over one year: a degree-11 fit per day, the orbit restarted
// at each of its 12 nodes.
void BM_YearOfDailyFits(benchmark::State& state)
{
    Root root;
    ktzlib::KTZSubModule sub(&root);
    ktzastroalg::KTZAstOrbIntegFunction model(&Ephemeris());
    const double gm = Ephemeris().GetConstant("GMS");
    double cx[kSearchDegree + 1], cy[kSearchDegree + 1], cz[kSearchDegree + 1];
    for (auto _ : state) {
        ktzmathlib::KTZVector r(0, 0, 0), v(0, 0, 0);
        CeresState(gm, r, v);
        ktzastroalg::KTZAstOrbCalc orbit(&sub, 0, &model, r, v, kStart, 1e-10, 0.0);
        OrbitMaker maker(&orbit);
        for (int day = 0; day < 365; ++day)
            maker.Fit(kSearchDegree, cx, cy, cz, kStart + day, kStart + day + 1.0);
        benchmark::DoNotOptimize(cx);
    }
}
BENCHMARK(BM_YearOfDailyFits)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
