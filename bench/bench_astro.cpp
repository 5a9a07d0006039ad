// Cost of the Earth-orientation routines the search calls for every matrix
// of date.
#include <benchmark/benchmark.h>

#include "KTZEarthOrientation.h"

using namespace ktz::ktzastroalg;

namespace {

// T advances by 1e-7 each iteration, so successive calls never get the same argument and the
// result cannot be reused.
void BM_NutationMatrix(benchmark::State& state)
{
    double T = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NutationMatrix(T));
        T += 1e-7;
    }
}
BENCHMARK(BM_NutationMatrix);

void BM_NutationAngles(benchmark::State& state)
{
    double T = 0.1, dpsi, deps;
    for (auto _ : state) {
        NutationAngles(dpsi, deps, T);
        // Both outputs are passed through DoNotOptimize so that neither half of the computation
        // can be dropped.
        benchmark::DoNotOptimize(dpsi);
        benchmark::DoNotOptimize(deps);
        T += 1e-7;
    }
}
BENCHMARK(BM_NutationAngles);

void BM_MatrixOfDate(benchmark::State& state)
{
    double T = 0.1;
    for (auto _ : state) {
        // This measures both routines plus one matrix product, the full matrix of date.
        benchmark::DoNotOptimize(NutationMatrix(T) * PrecessionMatrixEquatorial(0.0, T));
        T += 1e-7;
    }
}
BENCHMARK(BM_MatrixOfDate);

void BM_Gmst(benchmark::State& state)
{
    double mjd = 56000.3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Gmst(mjd));
        // The MJD moves by 1e-3 days per call.
        mjd += 1e-3;
    }
}
BENCHMARK(BM_Gmst);

}  // namespace

BENCHMARK_MAIN();
