// Star index: build time and memory for a catalogue-sized table, reading and
// indexing a catalogue file of that size, and the query rate for boxes of the
// size one day of an asteroid's path makes.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "QVData.h"
#include "QVModuleAppl.h"
#include "QVStarData.h"
#include "QVTychoReader.h"

namespace {

using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVModuleAppl;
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

// A catalogue file of n uniform stars in the 27-byte little-endian record
// layout (the host is assumed little-endian, as every supported one is).
// Empty when the file cannot be created.
std::string WriteCatalogue(std::uint32_t n) {
    const std::string path = "/tmp/bench_stars_" + std::to_string(getpid()) + ".dat";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return "";
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> ra(0.0, 360.0);
    std::uniform_real_distribution<double> z(-1.0, 1.0);
    unsigned char record[27];
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::int32_t raField = static_cast<std::int32_t>((ra(gen) - 180.0) * 1e7);
        const std::int32_t decField = static_cast<std::int32_t>(std::asin(z(gen)) / kDegree * 1e7);
        const float pm = 0.01f;
        const std::int16_t parallax = 10, mv = 1000, mp = 1100;
        const std::uint8_t catalogue = 1;
        const std::int32_t number = static_cast<std::int32_t>(i + 1);
        std::memcpy(record + 0, &raField, 4);
        std::memcpy(record + 4, &pm, 4);
        std::memcpy(record + 8, &decField, 4);
        std::memcpy(record + 12, &pm, 4);
        std::memcpy(record + 16, &parallax, 2);
        std::memcpy(record + 18, &mv, 2);
        std::memcpy(record + 20, &mp, 2);
        std::memcpy(record + 22, &catalogue, 1);
        std::memcpy(record + 23, &number, 4);
        std::fwrite(record, sizeof record, 1, f);
    }
    std::fclose(f);
    return path;
}

// The search's start: read the whole catalogue file into the table, then
// build the index.
void BM_ReadAndIndexCatalogue(benchmark::State& state) {
    const std::string path = WriteCatalogue(kCatalogueStars);
    if (path.empty()) {
        state.SkipWithError("cannot write the catalogue file");
        return;
    }
    QVModuleAppl appl("bench.config", "Quorvel", 2, 2, 0, 2004, 2014, 1);
    for (auto _ : state) {
        QVData data;
        ktz::ktzquorvel::QVTychoReader reader(appl.pQVTychoReadSubModule, path);
        if (reader.Read(&data) != 0 || data.BuildStarIndex() != 0) {
            state.SkipWithError("reading or indexing failed");
            break;
        }
        state.counters["stars"] = data.StarData->Count;
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadAndIndexCatalogue)->Unit(benchmark::kSecond)->Iterations(2);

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
