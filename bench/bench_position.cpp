// Position mode: sites against events derived from a real one, (319) Leona's
// passage in front of Betelgeuse on 2023 December 12 (18 minutes of path,
// tests/data/position_leona_events.bin from tools/make_position_events.sh).
// Every site accepts every event, so the figure is point events per second
// with a full one-second scan per pair.
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>
#include <string>

#include "QVCalc.h"
#include "QVData.h"
#include "QVEventDataReaderSubModule.h"
#include "QVModuleAppl.h"
#include "QVReadEventData.h"

using namespace ktz::ktzquorvel;

namespace {

const std::string kEvents = std::string(QUORVEL_TEST_DATA) + "/position_leona_events.bin";
const std::string kEphemeris = std::string(QUORVEL_TEST_DATA) + "/../../sample/de405.bin";

// A data container with n copies of the real event and m sites spread over
// Europe and the Mediterranean, all limits open.
QVData* MakeData(QVModuleAppl& appl, int events, int sites)
{
    QVData* data = new QVData;
    data->GetPointEventData();
    QVReadEventData reader(appl.pQVEventDataReaderSubModule, kEvents);
    if (reader.Read(data) != 0 || data->EventData->Head == nullptr) return data;
    const QVEvent* e = data->EventData->Head;
    for (int i = 1; i < events; ++i) {
        data->EventData->AddEvent(
            e->AsteroidNumber, e->AsteroidName, e->Catalogue, e->StarNumber, e->StarMv, e->Diameter,
            e->AngularUncertainty, e->ObservationEpoch, e->M, e->W, e->O, e->I, e->E, e->A,
            e->ChebDegree, e->ChebX.data(), e->ChebY.data(), e->ChebZ.data(), e->EtMinusUt,
            e->BeginOccTime, e->EndOccTime, e->AxisOnEarth, e->MaxDuration, e->StarRA, e->StarDec,
            e->MoonPhase, e->SunDistance, e->MoonDistance, e->AsteroidMagnitude, e->Drop,
            e->Uncertainty);
    }
    for (int i = 0; i < sites; ++i) {
        const float lon = -20.0f + 80.0f * (i % 40) / 40.0f;
        const float lat = 25.0f + 30.0f * (i / 40 % 25) / 25.0f;
        data->GetPosData()->AddPos("S" + std::to_string(i), "", 1, 1, lon, lat, 20000.0, 20.0f, 0.0,
                                   90.0, 0.0, 0.0, 0.0, -90.0);
    }
    return data;
}

void BM_ProcessAllPositions(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    const int sites = static_cast<int>(state.range(1));
    QVModuleAppl appl("unused.config", "Quorvel", 2, 2, 0, 2004, 2014, 1);
    appl.JPLEphemFilePath = kEphemeris;
    appl.StartYear = 2023;
    appl.StartMonth = 12;
    appl.StartDay = 10;
    appl.EndYear = 2023;
    appl.EndMonth = 12;
    appl.EndDay = 14;
    appl.ScanStep = 1440;
    std::stringstream sink;
    int64_t pointEvents = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
        QVData* data = MakeData(appl, events, sites);
        QVCalc calc(appl.pQVCalcSubModule);
        state.ResumeTiming();
        if (calc.ProcessAllPositions(data) != 0) state.SkipWithError("position mode failed");
        state.PauseTiming();
        for (QVPointEventItem* item = data->PointEventData->List->Head; item; item = item->Next) {
            ++pointEvents;
        }
        delete data;
        std::cout.rdbuf(old);
        sink.str("");
        state.ResumeTiming();
    }
    state.counters["point_events_per_s"] =
        benchmark::Counter(static_cast<double>(pointEvents), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessAllPositions)->Args({10, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessAllPositions)->Args({1000, 1000})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
