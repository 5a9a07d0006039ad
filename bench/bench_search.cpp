// Cost of the occultation search: the whole sample orbit file over 30 days
// against the sample star catalogue, and over 3 days against a generated
// catalogue of 2.5 million stars (Tycho-2 size, uniform over the sky); and the
// four parts of an asteroid-day (the daily fit by orbit integration, the
// ScanStep series evaluations, the day's star box and its query, the coarse
// scan).
//
// Needs the sample data (tools/make_sample.sh). Console output of the search
// is discarded while it runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "KTZCheb.h"
#include "KTZJPLEph.h"
#include "QVAstOrbChebMaker.h"
#include "QVAstOrbReader.h"
#include "QVAstOrbReadSubModule.h"
#include "QVCalc.h"
#include "QVCalcSubModule.h"
#include "QVData.h"
#include "QVModuleAppl.h"
#include "QVModuleCalc.h"
#include "QVTychoReadSubModule.h"
#include "QVTychoReader.h"

using namespace ktz;
using ktzquorvel::QVCalc;
using ktzquorvel::QVData;
using ktzquorvel::QVModuleAppl;

namespace {

const std::string kSample = QUORVEL_TEST_DATA "/../../sample";
constexpr double kFirstDay = 60279.0;  // 2023-12-01

// Standard output goes nowhere while it lives.
class Silence {
public:
    Silence() : old(std::cout.rdbuf(sink.rdbuf())) {}
    ~Silence() { std::cout.rdbuf(old); }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

private:
    std::ostringstream sink;
    std::streambuf* old;
};

std::unique_ptr<QVModuleAppl> MakeAppl(int days)
{
    std::unique_ptr<QVModuleAppl> appl(new QVModuleAppl("", "Quorvel", 2, 2, 0, 2004, 2014, 1));
    appl->JPLEphemFilePath = kSample + "/de405.bin";
    appl->ET_UT = 69.184;
    appl->StartYear = appl->EndYear = 2023;
    appl->StartMonth = appl->EndMonth = 12;
    appl->StartDay = 1;
    appl->EndDay = days;
    return appl;
}

void ReadOrbits(QVModuleAppl& appl, QVData& data)
{
    Silence quiet;
    data.GetUpdateData();
    data.GetEventData();
    ktzquorvel::QVAstOrbReader orbits(appl.pQVAstOrbReadSubModule, kSample + "/astorb.dat");
    orbits.Read(&data);
}

long PeakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void RunSearch(benchmark::State& state, QVModuleAppl& appl, QVData& data, int days)
{
    for (auto _ : state) {
        Silence quiet;
        // On the heap, as the run driver has it: the candidate list is 800 kB.
        const std::unique_ptr<QVCalc> calc(new QVCalc(appl.pQVCalcSubModule));
        benchmark::DoNotOptimize(calc->Calculate(&data));
    }
    const double asteroidDays = double(data.AstOrbData->Count) * days;
    state.counters["asteroid_days_per_s"] =
        benchmark::Counter(asteroidDays * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["events"] = data.EventData->Count;
    state.counters["peak_MB"] = PeakMemoryKb() / 1024.0;
}

// The sample orbit file (about 7100 asteroids) over 30 days, sample stars.
void BM_SearchSample30Days(benchmark::State& state)
{
    const int days = 30;
    std::unique_ptr<QVModuleAppl> appl = MakeAppl(days);
    QVData data;
    ReadOrbits(*appl, data);
    {
        Silence quiet;
        ktzquorvel::QVTychoReader stars(appl->pQVTychoReadSubModule, kSample + "/Tycho2.dat");
        stars.Read(&data);
    }
    RunSearch(state, *appl, data, days);
}
BENCHMARK(BM_SearchSample30Days)->Unit(benchmark::kSecond)->Iterations(1);

// 2.5 million stars spread evenly over the sphere (the average density of
// Tycho-2, 61 stars per square degree), magnitudes 6 to 12.
void FillGeneratedStars(QVData& data, uint32_t count)
{
    ktzquorvel::QVStarData* stars = data.GetStarData(count);
    std::mt19937_64 random(20231212);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (uint32_t i = 0; i < count; ++i) {
        const double ra = 2 * M_PI * unit(random);
        const double dec = std::asin(2 * unit(random) - 1);
        const auto mv = static_cast<int16_t>(600 + 600 * unit(random));
        stars->AddStar(1, static_cast<int32_t>(i + 1), mv, ra, 0.0f, dec, 0.0f, 0.0f);
    }
}

void BM_SearchGenerated3Days(benchmark::State& state)
{
    const int days = 3;
    std::unique_ptr<QVModuleAppl> appl = MakeAppl(days);
    QVData data;
    ReadOrbits(*appl, data);
    FillGeneratedStars(data, 2500000);
    RunSearch(state, *appl, data, days);
}
BENCHMARK(BM_SearchGenerated3Days)->Unit(benchmark::kSecond)->Iterations(1);

// ---- The parts of one asteroid-day -----------------------------------------

struct DayParts {
    DayParts() : appl(MakeAppl(1))
    {
        ReadOrbits(*appl, data);
        FillGeneratedStars(data, 2500000);
        data.BuildStarIndex();
        calc.reset(new QVCalc(appl->pQVCalcSubModule));
        calc->Ephemeris = new ktzastrodata::KTZJPLEph();
        calc->Ephemeris->Open(appl->JPLEphemFilePath);
        calc->AU = calc->Ephemeris->GetAU();
    }
    ~DayParts() { delete calc->Ephemeris; }

    std::unique_ptr<QVModuleAppl> appl;
    QVData data;
    std::unique_ptr<QVCalc> calc;
};

DayParts& Parts()
{
    static DayParts parts;
    return parts;
}

// Daily fit of asteroid i's geocentric path (12 integrated nodes) on day d.
void FitDay(ktzquorvel::QVAstOrbChebMaker& maker, double day, double* cx, double* cy, double* cz)
{
    maker.Fit(11, cx, cy, cz, day, day + 1);
}

ktzquorvel::QVAstOrbChebMaker* MakeMaker(DayParts& p, uint32_t index)
{
    const ktzquorvel::QVAsteroid* a = p.data.AstOrbData->GetAsteroid(index);
    return new ktzquorvel::QVAstOrbChebMaker(p.calc->Module->ChebMakerSubModule,
                                             p.calc->Ephemeris, a->ObservationEpoch, a->M, a->W,
                                             a->O, a->I, a->E, a->A, 69.184, 0.0, 0.0);
}

// First fit of an asteroid: the integration from its epoch to the search.
void BM_FirstDayFit(benchmark::State& state)
{
    DayParts& p = Parts();
    double cx[12], cy[12], cz[12];
    uint32_t index = 0;
    for (auto _ : state) {
        std::unique_ptr<ktzquorvel::QVAstOrbChebMaker> maker(MakeMaker(p, index));
        FitDay(*maker, kFirstDay, cx, cy, cz);
        index = (index + 1) % p.data.AstOrbData->Count;
    }
}
BENCHMARK(BM_FirstDayFit)->Unit(benchmark::kMillisecond);

// A later day's fit: the integration moves on by one day.
void BM_NextDayFit(benchmark::State& state)
{
    DayParts& p = Parts();
    double cx[12], cy[12], cz[12];
    std::unique_ptr<ktzquorvel::QVAstOrbChebMaker> maker(MakeMaker(p, 0));
    double day = kFirstDay;
    FitDay(*maker, day, cx, cy, cz);
    for (auto _ : state) {
        day += 1.0;
        if (day > kFirstDay + 300) {
            state.PauseTiming();
            maker.reset(MakeMaker(p, 0));
            day = kFirstDay;
            FitDay(*maker, day, cx, cy, cz);
            day += 1.0;
            state.ResumeTiming();
        }
        FitDay(*maker, day, cx, cy, cz);
    }
}
BENCHMARK(BM_NextDayFit)->Unit(benchmark::kMillisecond);

// ScanStep (1440) evaluations of the day's series into the positions.
void BM_DaySampling(benchmark::State& state)
{
    DayParts& p = Parts();
    double cx[12], cy[12], cz[12];
    std::unique_ptr<ktzquorvel::QVAstOrbChebMaker> maker(MakeMaker(p, 0));
    FitDay(*maker, kFirstDay, cx, cy, cz);
    for (auto _ : state) {
        const ktzmathlib::KTZCheb series(p.calc->Module->ChebSubModule, 11, cx, cy, cz,
                                         kFirstDay, kFirstDay + 1);
        double t = kFirstDay;
        for (int i = 0; i < 1440; ++i) {
            series.Value1(*p.calc->Positions[i], t);
            t += 1.0 / 1440;
        }
    }
}
BENCHMARK(BM_DaySampling)->Unit(benchmark::kMicrosecond);

// The day's star box from the index, and the coarse scan of its stars.
void BM_DayStarsAndScan(benchmark::State& state)
{
    DayParts& p = Parts();
    double cx[12], cy[12], cz[12];
    const uint32_t index = static_cast<uint32_t>(state.range(0));
    std::unique_ptr<ktzquorvel::QVAstOrbChebMaker> maker(MakeMaker(p, index));
    ktzquorvel::QVAsteroid* asteroid = p.data.AstOrbData->GetAsteroid(index);
    FitDay(*maker, kFirstDay, cx, cy, cz);
    const ktzmathlib::KTZCheb series(p.calc->Module->ChebSubModule, 11, cx, cy, cz, kFirstDay,
                                     kFirstDay + 1);
    double t = kFirstDay;
    for (int i = 0; i < 1440; ++i) {
        series.Value1(*p.calc->Positions[i], t);
        t += 1.0 / 1440;
    }
    // Fresh copies each time, as the search's daily sampling gives them: no
    // spherical form computed yet.
    std::vector<ktzmathlib::KTZVector> day;
    for (int i = 0; i < 1440; ++i)
        day.push_back(*p.calc->Positions[i]);
    const bool scan = state.range(1) != 0;
    for (auto _ : state) {
        for (int i = 0; i < 1440; ++i)
            *p.calc->Positions[i] = ktzmathlib::KTZVector(day[i]);
        p.calc->SelectStarsForDay(p.data.StarData, 1440);
        if (!scan) continue;
        Silence quiet;
        for (uint32_t j = 0; j < p.calc->CandidateCount; ++j) {
            p.calc->ScanStarForDay(asteroid, p.calc->Candidates[j], p.data.EventData, 1440,
                                   kFirstDay, kFirstDay + 1, 69.184, 1.0 / 1440);
        }
    }
    state.counters["candidates"] = p.calc->CandidateCount;
}
BENCHMARK(BM_DayStarsAndScan)
    ->ArgsProduct({{0, 1000, 5000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
