// Reading speed and peak memory of the catalogue readers on generated files:
// a star catalogue of 2.5 million records and an orbit file of 100000 lines.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "QVAstOrbReadSubModule.h"
#include "QVAstOrbReader.h"
#include "QVData.h"
#include "QVModuleAppl.h"
#include "QVTychoReadSubModule.h"
#include "QVTychoReader.h"

namespace {

using ktz::ktzquorvel::QVAstOrbReader;
using ktz::ktzquorvel::QVData;
using ktz::ktzquorvel::QVModuleAppl;
using ktz::ktzquorvel::QVTychoReader;

// Each record is 27 bytes (four 4-byte fields, three 2-byte fields, one byte, one 4-byte number),
// so the generated catalogue is about 67.5 MB.
const int kStarRecords = 2500000;
const int kOrbitLines = 100000;

std::string TempPath(const char* name)
{
    // The process id keeps the temporary files of runs going on at the same time apart.
    return "/tmp/quorvel-bench-" + std::to_string(::getpid()) + "-" + name;
}

// Stars spread over the sky with magnitudes 0 to 15 (little-endian host).
std::string MakeCatalogue()
{
    const std::string path = TempPath("stars.dat");
    std::ofstream out(path, std::ios::binary);
    for (int k = 0; k < kStarRecords; ++k) {
        // The product is taken in double so it cannot overflow int: the largest record, k =
        // 2499999, gives about -1.8e9 + 3.597e9 ≈ 1.797e9, still within int32.
        const std::int32_t ra = static_cast<std::int32_t>(-1800000000 + 1439.0 * k);
        // The product needs 64 bits, up to about 1.98e10. 7919 shares no factor with 2500000
        // (2^5·5^7), so spread takes each value from 0 to 2499999 exactly once. The declinations
        // then cover the range evenly and not in the order of the right ascensions.
        const std::int64_t spread = (static_cast<std::int64_t>(k) * 7919) % kStarRecords;
        const std::int32_t dec = static_cast<std::int32_t>(-900000000 + 719.0 * spread);
        const float pm = 0.001f * (k % 100);
        const std::int16_t parallax = static_cast<std::int16_t>(k % 1000);
        const std::int16_t mv = static_cast<std::int16_t>(k % 1500);
        const char catalogue = 0;
        const std::int32_t number = k + 1;
        // The fields go out in the order ra, pm, dec, pm, parallax, mv, mv, catalogue byte,
        // number, with no padding, as raw host bytes.
        out.write(reinterpret_cast<const char*>(&ra), 4);
        out.write(reinterpret_cast<const char*>(&pm), 4);
        out.write(reinterpret_cast<const char*>(&dec), 4);
        out.write(reinterpret_cast<const char*>(&pm), 4);
        out.write(reinterpret_cast<const char*>(&parallax), 2);
        out.write(reinterpret_cast<const char*>(&mv), 2);
        out.write(reinterpret_cast<const char*>(&mv), 2);
        out.write(&catalogue, 1);
        out.write(reinterpret_cast<const char*>(&number), 4);
    }
    return path;
}

// The first line of the committed orbit excerpt, renumbered line by line.
std::string MakeOrbitFile()
{
    std::ifstream in(std::string(QUORVEL_TEST_DATA) + "/astorb_sample.dat");
    std::string line;
    std::getline(in, line);
    const std::string path = TempPath("astorb.dat");
    std::ofstream out(path);
    for (int k = 1; k <= kOrbitLines; ++k) {
        std::string id = std::to_string(k);
        // The first six columns get the right-aligned line number; 100000 has six digits, so the
        // padding length never goes negative.
        line.replace(0, 6, std::string(6 - id.size(), ' ') + id);
        out << line << '\n';
    }
    return path;
}

double PeakRssMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// Sends std::cout to a string for the life of the object (the readers log).
class QuietCout {
public:
    // sink is declared before saved, so it already exists when its buffer is handed to std::cout
    // here.
    QuietCout() : saved(std::cout.rdbuf(sink.rdbuf())) {}
    ~QuietCout() { std::cout.rdbuf(saved); }

private:
    std::ostringstream sink;
    std::streambuf* saved;
};

void BM_TychoReaderRead(benchmark::State& state)
{
    const std::string path = MakeCatalogue();
    QVModuleAppl appl("p.config", "Quorvel", 2, 2, 0, 2004, 2014, 1);
    // The peak resident size only ever grows, so taking it after the catalogue is written limits
    // the growth to what the reading adds.
    const double rssBefore = PeakRssMegabytes();
    std::uint32_t stars = 0;
    for (auto _ : state) {
        QuietCout quiet;
        QVData data;
        QVTychoReader reader(appl.pQVTychoReadSubModule, path);
        if (reader.Read(&data) != 0) state.SkipWithError("read failed");
        // Only the last iteration's count is kept; each iteration reads the same file.
        stars = data.StarData->Count;
    }
    state.counters["stars"] = stars;
    // This is the process-wide high-water mark, so it also includes whatever earlier benchmarks in
    // the same run used.
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
    state.counters["rss_growth_MB"] = PeakRssMegabytes() - rssBefore;
    state.SetItemsProcessed(state.iterations() * kStarRecords);
    std::remove(path.c_str());
}
BENCHMARK(BM_TychoReaderRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AstOrbReaderRead(benchmark::State& state)
{
    const std::string path = MakeOrbitFile();
    QVModuleAppl appl("p.config", "Quorvel", 2, 2, 0, 2004, 2014, 1);
    for (auto _ : state) {
        QuietCout quiet;
        QVData data;
        // The update part of the container is created before the read, the same order
        // bench_search's ReadOrbits uses.
        data.GetUpdateData();
        QVAstOrbReader reader(appl.pQVAstOrbReadSubModule, path);
        if (reader.Read(&data) != 0) state.SkipWithError("read failed");
    }
    // The rate is counted in orbit lines: 100000 per read.
    state.SetItemsProcessed(state.iterations() * kOrbitLines);
    std::remove(path.c_str());
}
BENCHMARK(BM_AstOrbReaderRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
