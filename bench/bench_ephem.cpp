// Cost of the ephemeris reader, the asteroid force model and a year of orbit
// integration driven the way the daily Chebyshev fits of the search drive it;
// the ten bodies of the force model and one derivative evaluation also by a
// compact evaluator of the same record written here, as the measure of what
// the reader's evaluation could cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "KTZAbsChebMaker.h"
#include "KTZAstOrbCalc.h"
#include "KTZAstOrbIntegFunction.h"
#include "KTZJPLEph.h"
#include "KTZMatrix.h"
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

// Ten bodies Mercury .. Pluto, Moon against the Sun at JD jd from the record
// alone, by the published method: the record of the time, the sub-interval
// and Chebyshev values of each sub-interval count once, each body's three
// sums, km to AU, the Earth and Moon from the Earth-Moon barycentre. The
// operations are those of the reader, in its order, so the results agree to
// the last bit. Little-endian files only.
class CompactEphemeris {
public:
    explicit CompactEphemeris(const std::string& path) : file(std::fopen(path.c_str(), "rb"))
    {
        double range[3], constants[2];
        std::fseek(file, 2652, SEEK_SET);
        ok = std::fread(range, 8, 3, file) == 3 && std::fseek(file, 4, SEEK_CUR) == 0 &&
             std::fread(constants, 8, 2, file) == 2 && std::fread(ipt, 4, 36, file) == 36 &&
             std::fseek(file, 4, SEEK_CUR) == 0 && std::fread(ipt[12], 4, 3, file) == 3;
        start = range[0];
        step = range[2];
        au = constants[0];
        emrat = constants[1];
        // Words per record: 6 per coefficient and sub-interval, 4 for the
        // two-component nutations.
        int words = 4;
        for (int i = 0; i < 13; ++i)
            words += (i == 11 ? 4 : 6) * ipt[i][1] * ipt[i][2];
        recordBytes = 4 * words;
    }
    ~CompactEphemeris() { std::fclose(file); }

    void Bodies(double jd, double out[10][3])
    {
        const double s = jd - 0.5, j0 = std::floor(s) + 0.5, f = s - std::floor(s);
        const int n = static_cast<int>((j0 - start) / step) + 2;
        if (n != current) {
            std::fseek(file, static_cast<long>(n) * recordBytes, SEEK_SET);
            ok = ok && std::fread(record, 8, recordBytes / 8, file) == size_t(recordBytes / 8);
            current = n;
        }
        const double t = ((j0 - ((n - 2) * step + start)) + f) / step;
        double pc[9][18], km[11][3];
        for (int na = 1; na <= 8; na *= 2) {
            const double x = na * t;
            pc[na][0] = 1.0;
            pc[na][1] = 2.0 * (x - static_cast<int>(x)) - 1.0;
            for (int j = 2; j < 18; ++j)
                pc[na][j] = 2.0 * pc[na][1] * pc[na][j - 1] - pc[na][j - 2];
        }
        for (int b = 0; b < 11; ++b) {
            const int ncf = ipt[b][1], na = ipt[b][2];
            const double* a = record + ipt[b][0] - 1 + static_cast<int>(na * t) * 3 * ncf;
            for (int i = 0; i < 3; ++i, a += ncf) {
                double sum = 0.0;
                for (int j = ncf - 1; j >= 0; --j)
                    sum += pc[na][j] * a[j];
                km[b][i] = sum;
            }
        }
        const double aufac = 1.0 / au;
        for (int i = 0; i < 3; ++i) {
            const double sun = km[10][i] * aufac, moon = km[9][i] * aufac;
            const double earth = km[2][i] * aufac - moon / (1.0 + emrat);
            for (int b = 0; b < 9; ++b)
                out[b][i] = km[b][i] * aufac - sun;
            out[2][i] = earth - sun;
            out[9][i] = (moon + earth) - sun;
        }
    }

    bool ok;

private:
    std::FILE* file;
    int32_t ipt[13][3];
    double start, step, au, emrat;
    int recordBytes;
    int current = -1;
    double record[1018];
};

// Whether the compact evaluator agrees with the reader's one-body positions
// to the last bit at a thousand times over the benchmarks' range.
bool CompactAgrees(CompactEphemeris& compact)
{
    for (double t = kStart; t < kStart + 30.0; t += 0.0317) {
        double all[10][3];
        compact.Bodies(t + 2400000.5, all);
        for (int b = 1; b <= 10; ++b) {
            const ktzmathlib::KTZVector p = Ephemeris().GetPosition(b, 11, t);
            if (p.x != all[b - 1][0] || p.y != all[b - 1][1] || p.z != all[b - 1][2])
                return false;
        }
    }
    return compact.ok;
}

// Times of the ten-body benchmarks: 0.01 days apart, within a few records.
double NextTime(double t)
{
    t += 0.01;
    return t > kStart + 30.0 ? kStart : t;
}

void BM_TenBodiesOneByOne(benchmark::State& state)
{
    ktzastrodata::KTZJPLEph& eph = Ephemeris();
    double t = kStart;
    for (auto _ : state) {
        for (int b = 1; b <= 10; ++b)
            benchmark::DoNotOptimize(eph.GetPosition(b, 11, t));
        t = NextTime(t);
    }
    state.SetItemsProcessed(10 * state.iterations());
}
BENCHMARK(BM_TenBodiesOneByOne);

void BM_TenBodiesFromSun(benchmark::State& state)
{
    ktzastrodata::KTZJPLEph& eph = Ephemeris();
    double all[10][3];
    double t = kStart;
    for (auto _ : state) {
        eph.GetBodiesFromSun(t, all);
        benchmark::DoNotOptimize(all);
        t = NextTime(t);
    }
    state.SetItemsProcessed(10 * state.iterations());
}
BENCHMARK(BM_TenBodiesFromSun);

void BM_TenBodiesCompact(benchmark::State& state)
{
    CompactEphemeris compact(kEphemeris);
    if (!CompactAgrees(compact))
        state.SkipWithError("compact evaluator disagrees with the reader");
    double all[10][3];
    double t = kStart;
    for (auto _ : state) {
        compact.Bodies(t + 2400000.5, all);
        benchmark::DoNotOptimize(all);
        t = NextTime(t);
    }
    state.SetItemsProcessed(10 * state.iterations());
}
BENCHMARK(BM_TenBodiesCompact);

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

// The force model's derivatives from the compact evaluator, with the model's
// operations in its order: the Sun's pull, then each body's direct and
// indirect pull, the bodies turned to the ecliptic.
class CompactForces {
public:
    CompactForces() : compact(kEphemeris)
    {
        ktzastrodata::KTZJPLEph& eph = Ephemeris();
        const double emrat = eph.GetConstant("EMRAT"), gmb = eph.GetConstant("GMB");
        const char* const names[] = {"GMS", "GM1", "GM2", "", "GM4", "GM5", "GM6", "GM7", "GM8", "GM9"};
        for (int i = 0; i < 10; ++i)
            gm[i] = i == 3 ? emrat * gmb / (1.0 + emrat) : eph.GetConstant(names[i]);
        gm[10] = gmb / (1.0 + emrat);
        const ktzmathlib::KTZMatrix m = ktzmathlib::RotationX(ktzastroalg::kObliquityJ2000);
        c = m.m[1][1];
        s = m.m[1][2];
    }

    void Derivatives(const double* y, double* dy, double t)
    {
        double from[10][3];
        compact.Bodies(t + 2400000.5, from);
        double a[3];
        Pull(gm[0], y + 1, a);
        for (int b = 0; b < 10; ++b) {
            const double R[3] = {from[b][0], c * from[b][1] + s * from[b][2],
                                 -s * from[b][1] + c * from[b][2]};
            const double d[3] = {y[1] - R[0], y[2] - R[1], y[3] - R[2]};
            double direct[3], indirect[3];
            Pull(gm[b + 1], d, direct);
            Pull(gm[b + 1], R, indirect);
            for (int i = 0; i < 3; ++i)
                a[i] = a[i] + direct[i] + indirect[i];
        }
        dy[0] = 0.0;
        for (int i = 0; i < 3; ++i) {
            dy[1 + i] = y[4 + i];
            dy[4 + i] = a[i];
        }
    }

private:
    CompactEphemeris compact;
    // out = -g d/|d|^3.
    static void Pull(double g, const double* d, double* out)
    {
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double cube = len * len * len;
        for (int i = 0; i < 3; ++i)
            out[i] = -g * d[i] / cube;
    }

    double gm[11];
    double c, s;
};

// The compact derivatives, checked against the model's to the last bit first.
void BM_ForceModelDerivativesCompact(benchmark::State& state)
{
    ktzastroalg::KTZAstOrbIntegFunction model(&Ephemeris());
    CompactForces compact;
    const double y[7] = {0.0, 2.0, 1.0, 0.1, -0.004, 0.009, 0.0003};
    double dy[7], check[7];
    for (double t = kStart; t < kStart + 30.0; t += 0.0317) {
        model.Derivatives(y, check, t);
        compact.Derivatives(y, dy, t);
        for (int i = 0; i < 7; ++i)
            if (dy[i] != check[i]) {
                state.SkipWithError("compact derivatives disagree with the model");
                return;
            }
    }
    double t = kStart;
    for (auto _ : state) {
        compact.Derivatives(y, dy, t);
        benchmark::DoNotOptimize(dy);
        t += 0.01;
        if (t > kStart + 30.0)
            t = kStart;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForceModelDerivativesCompact);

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
