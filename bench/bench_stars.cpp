// Star index: build time and memory for a catalogue-sized table, and query
// rate for boxes of the size one day of an asteroid's path makes.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "QVStarData.h"

namespace {

using ktz::ktzquorvel::QVStar;
using ktz::ktzquorvel::QVStarData;

const double kPi = 3.141592653589793;
const double kDegree = 0.017453292519943295;
const std::uint32_t kCatalogueStars = 2500000;

// Resident set size now and at its peak, in MB.
double CurrentRssMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Stars spread uniformly over the sky, as a whole-sky catalogue is to first
// order.
std::unique_ptr<QVStarData> MakeCatalogue(std::uint32_t n) {
    auto table = std::make_unique<QVStarData>(n);
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> ra(0.0, 2 * kPi);
    std::uniform_real_distribution<double> z(-1.0, 1.0);
    for (std::uint32_t i = 0; i < n; ++i) {
        table->AddStar(1, static_cast<std::int32_t>(i), 1000, ra(gen), 0.0f, std::asin(z(gen)),
                       0.0f, 0.0f);
    }
    return table;
}

QVStarData& BuiltCatalogue() {
    static std::unique_ptr<QVStarData> table = [] {
        auto t = MakeCatalogue(kCatalogueStars);
        t->BuildIndex();
        return t;
    }();
    return *table;
}

void BM_BuildIndex(benchmark::State& state) {
    auto table = MakeCatalogue(kCatalogueStars);
    const double tableMb = CurrentRssMb();
    for (auto _ : state) {
        table->BuildIndex();
        benchmark::ClobberMemory();
    }
    state.counters["stars"] = kCatalogueStars;
    state.counters["rss_table_MB"] = tableMb;
    state.counters["rss_built_MB"] = CurrentRssMb();
    state.counters["rss_peak_MB"] = PeakRssMb();
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kSecond)->Iterations(3);

// Boxes of 0.5 degree in right ascension by 0.1 degree in declination at
// random places.
void BM_FastFindStarsDayBox(benchmark::State& state) {
    const QVStarData& table = BuiltCatalogue();
    std::mt19937 gen(2);
    std::uniform_real_distribution<double> ra(0.0, 2 * kPi - 0.5 * kDegree);
    std::uniform_real_distribution<double> z(-0.99, 0.99);
    std::vector<double> corners;
    for (int i = 0; i < 4096; ++i) {
        corners.push_back(ra(gen));
        corners.push_back(std::asin(z(gen)));
    }
    std::vector<QVStar*> found(100000);
    std::size_t k = 0;
    double stars = 0;
    for (auto _ : state) {
        const double r = corners[2 * k], d = corners[2 * k + 1];
        k = (k + 1) % 4096;
        std::uint32_t count = 100000;
        benchmark::DoNotOptimize(
            table.FastFindStars(found.data(), count, r, d, r + 0.5 * kDegree, d + 0.1 * kDegree));
        stars += count;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["stars_per_box"] = stars / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FastFindStarsDayBox);

}  // namespace

BENCHMARK_MAIN();
