// Asteroid orbit file reader on arbitrary bytes, in both of its selections:
// every line (with orbit updates for the first asteroids at hand), a range of
// one line from inside the file, and one line taking the configured orbit.
#include <limits>

#include "FuzzInput.h"
#include "QVAstOrbReadSubModule.h"
#include "QVAstOrbReader.h"
#include "QVData.h"
#include "QVModuleAppl.h"

using namespace ktz::ktzquorvel;

namespace {

const int kOneAsteroid = 2;
const int kRangeLine = 3;

QVModuleAppl* NewRoot(int asteroidNumber, int firstLine, int lastLine) {
    auto* appl = new QVModuleAppl("project.config", "Quorvel", 2, 2, 0, 2004, 2014, 1);
    appl->AsteroidNumber = asteroidNumber;
    appl->IfOneAsteroid = asteroidNumber != 0 ? asteroidNumber : firstLine == lastLine;
    appl->StartAsteroidNumber = firstLine;
    appl->EndAsteroidNumber = lastLine;
    appl->ObservationEpoch = 60000.0;
    appl->OrbitA = 2.5;
    return appl;
}

void Read(QVModuleAppl* appl, const std::string& path) {
    QVData data;
    QVUpdateData* updates = data.GetUpdateData();
    // Epochs on both sides of the expiry bound of a 2022 orbit epoch.
    updates->AddUpdate(1, 59900.0, 10.0, 20.0, 30.0, 5.0, 0.1, 2.7, 0.2, 0.1, 45.0);
    updates->AddUpdate(1, 50000.0, 11.0, 21.0, 31.0, 6.0, 0.2, 2.8, 0.0, 0.0, 0.0);
    updates->AddUpdate(kOneAsteroid, 59800.0, 1.0, 2.0, 3.0, 4.0, 0.05, 1.5, 0.0, 0.3, 10.0);
    QVAstOrbReader reader(appl->pQVAstOrbReadSubModule, path);
    const int result = reader.Read(&data);
    fuzz::Require(result == 0 || result == 2 || result == 3, "orbit result 0, 2 or 3");
    const QVAstOrbData* asteroids = data.AstOrbData;
    fuzz::Require(asteroids == nullptr || asteroids->Count <= asteroids->Capacity,
                  "asteroid table within its capacity");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static QVModuleAppl* everyLine = NewRoot(0, 1, std::numeric_limits<int>::max());
    static QVModuleAppl* rangeLine = NewRoot(0, kRangeLine, kRangeLine);
    static QVModuleAppl* oneLine = NewRoot(kOneAsteroid, 1, 1);
    const std::string path = fuzz::WriteInput(bytes, size);
    fuzz::QuietStdout quiet;
    Read(everyLine, path);
    Read(rangeLine, path);
    Read(oneLine, path);
    return 0;
}
