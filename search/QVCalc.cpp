// Search engine object, search-mode entry and the loop over all asteroids.
#include "QVCalc.h"

#include <iostream>

#include "KTZAllocError.h"
#include "KTZDateTime.h"
#include "KTZJPLEph.h"
#include "QVData.h"
#include "QVModuleCalc.h"

namespace ktz {
namespace ktzquorvel {

using ktzastrodata::KTZJPLEph;

namespace {

// Empty extra text for every message that carries no detail.
const std::string kNoExtra;

// Deletes the engine's ephemeris when an entry ends, also when the ephemeris
// reader throws.
class EphemerisScope {
public:
    // Declared in Calculate, so Ephemeris lives only for one entry.
    explicit EphemerisScope(QVCalc& calc) : calc(calc) {}
    ~EphemerisScope()
    {
        // This also runs after OpenEphemeris returns 11 (Ephemeris is still set then) and when the
        // reader throws. Resetting to null leaves no dangling pointer for a later entry.
        delete calc.Ephemeris;
        calc.Ephemeris = nullptr;
    }
    EphemerisScope(const EphemerisScope&) = delete;
    EphemerisScope& operator=(const EphemerisScope&) = delete;

private:
    QVCalc& calc;
};

}  // namespace

QVCalc::QVCalc(QVCalcSubModule* parent)
    : Module(new QVModuleCalc(parent)),
      Ephemeris(nullptr),
      StartMJD(0.0),
      EndMJD(0.0),
      CandidateCount(0),
      TraceStarNumber(-1),
      Positions(nullptr),
      AU(0.0),
      positionCount(0)
{
    const int scanStep = Module->GetScanStep();
    // A ScanStep below 1 is refused by the entries; nothing is allocated.
    if (scanStep < 1) return;
    // The destructor frees by this count, so it must equal the number of vectors in Positions.
    positionCount = scanStep;
    Positions = ktzlib::AllocateNamed("the positions of one day's scan (ScanStep)", [this] {
        KTZVector** positions = new KTZVector*[positionCount];
        for (int i = 0; i < positionCount; ++i) positions[i] = new KTZVector(0.0, 0.0, 0.0);
        return positions;
    });
}

QVCalc::~QVCalc()
{
    // With ScanStep below 1 the count is 0 and Positions is null, and deleting a null array does
    // nothing.
    for (int i = 0; i < positionCount; ++i) delete Positions[i];
    delete[] Positions;
    delete Module;
}

int QVCalc::CheckScanStep()
{
    // The count is at least 1 only when the constructor saw ScanStep >= 1. ScanStep is read again
    // here only for the message.
    if (positionCount >= 1) return 0;
    Module->Error(QVModuleCalc::kBadScanStep, std::to_string(Module->GetScanStep()) + "\n",
                  nullptr);
    return 1;
}

int QVCalc::OpenEphemeris()
{
    Ephemeris = new KTZJPLEph();
    if (Ephemeris->Open(Module->GetJPLEphemFilePath()) == 0) return 0;
    Module->Error(QVModuleCalc::kInitJpl, Ephemeris->OpenFailure() + "\n", nullptr);
    return 11;
}

int QVCalc::AddCandidateStar(QVStar* star)
{
    // When the list is full the star is refused and the list stays unchanged: the 100001st add
    // gives 1.
    if (CandidateCount >= kMaxCandidates) return 1;
    Candidates[CandidateCount++] = star;
    return 0;
}

QVStar* QVCalc::GetCandidateStar(uint32_t index) const
{
    return index < CandidateCount ? Candidates[index] : nullptr;
}

int QVCalc::Calculate(QVData* data)
{
    if (CheckScanStep() != 0) return 1;
    Module->Info(QVModuleCalc::kStartCalculation, kNoExtra, nullptr);

    // Placed after CheckScanStep, which touches no ephemeris, and before OpenEphemeris, so a
    // failed open is still freed.
    EphemerisScope scope(*this);
    if (OpenEphemeris() != 0) return 11;
    AU = Ephemeris->GetAU();
    StartMJD = ktzmathlib::MjdFromDate(Module->GetStartYear(), Module->GetStartMonth(),
                                       Module->GetStartDay(), 0, 0, 0);
    // The end is 0h of the day after the end date, so that date is searched in full. Equal start
    // and end dates give a one-day span.
    EndMJD = ktzmathlib::MjdFromDate(Module->GetEndYear(), Module->GetEndMonth(),
                                     Module->GetEndDay(), 0, 0, 0) +
             1;

    int result = 0;
    // An AsteroidNumber of 1 or more selects the trace, which uses the asteroid at index 0. Only
    // search mode builds the star index.
    if (Module->GetAsteroidNumber() >= 1) {
        QVAsteroid* asteroid = data->AstOrbData ? data->AstOrbData->GetAsteroid(0) : nullptr;
        if (asteroid == nullptr) {
            Module->Error(QVModuleCalc::kNoTraceAsteroid, kNoExtra, nullptr);
            result = 1;
        } else {
            result = TraceOneAsteroid(asteroid, data->StarData);
        }
    } else {
        Module->Info(QVModuleCalc::kStartKdtree, kNoExtra, nullptr);
        if (data->BuildStarIndex() != 0) {
            Module->Error(QVModuleCalc::kKdtreeFailed, kNoExtra, nullptr);
            result = 1;
        } else {
            Module->Info(QVModuleCalc::kKdtreeFinished, kNoExtra, nullptr);
            QVEventData* events = data->GetEventData();
            result = SearchAllAsteroids(data->AstOrbData, data->StarData, events);
            // This runs even when the search stopped on a failure, so the events already added are
            // still arrayed.
            events->MakeArray();
        }
    }
    // Any failure, including SearchAsteroid's 1000, is reported once and gives 1. The early return
    // 11 skips the finish message.
    if (result != 0) {
        Module->Error(QVModuleCalc::kProcessAsteroid, kNoExtra, nullptr);
        result = 1;
    }
    Module->Info(QVModuleCalc::kCalculationFinished, kNoExtra, nullptr);
    return result;
}

int QVCalc::SearchAllAsteroids(QVAstOrbData* asteroids, QVStarData* stars, QVEventData* events)
{
    // Null data gives a count of 0: the total is printed as 0 and the result is 0.
    const uint32_t count = asteroids ? asteroids->Count : 0;
    uint32_t selected = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (IsAsteroidSelected(asteroids->GetAsteroid(i))) ++selected;
    }
    std::cout << "TotalAsteroids = " << selected << "\n" << std::flush;

    // The same filter as the counting pass, so the printed total matches the asteroids searched
    // unless a failure stops the loop early.
    for (uint32_t i = 0; i < count; ++i) {
        QVAsteroid* asteroid = asteroids->GetAsteroid(i);
        if (!IsAsteroidSelected(asteroid)) continue;
        const int result = SearchAsteroid(asteroid, stars, events);
        if (result != 0) return result;
    }
    return 0;
}

// All four bounds are inclusive: with MinA = 2, an asteroid of A = 2 is selected.
bool QVCalc::IsAsteroidSelected(const QVAsteroid* asteroid) const
{
    // Written so that a NaN fails every bound.
    return Module->GetMinA() <= asteroid->A && asteroid->A <= Module->GetMaxA() &&
           Module->GetMinDiameter() <= asteroid->Diameter &&
           asteroid->Diameter <= Module->GetMaxDiameter();
}

}  // namespace ktzquorvel
}  // namespace ktz
