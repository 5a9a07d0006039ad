#ifndef QVASTORBREADSUBMODULE_H
#define QVASTORBREADSUBMODULE_H

#include <string>

#include "QVApplSubModule.h"

namespace ktz {
namespace ktzquorvel {

// Parent of the orbit reader's module; serves the asteroid selection and the
// configured orbit, and keeps the reader's warnings about the asteroid id,
// colour and diameter fields off the console.
class QVAstOrbReadSubModule : public QVApplSubModule {
public:
    explicit QVAstOrbReadSubModule(QVModuleAppl* owner) : QVApplSubModule(owner) {}

    // Drops codes 15, 20 and 21 (returns 0); forwards the others.
    int Warning(int code, const std::string& extra, ktzlib::KTZAbsModule* source) override;

    int GetAsteroidNumber() const { return GetModuleAppl()->AsteroidNumber; }
    int GetIfOneAsteroid() const { return GetModuleAppl()->IfOneAsteroid; }
    double GetObservationEpoch() const { return GetModuleAppl()->ObservationEpoch; }
    double GetOrbitM() const { return GetModuleAppl()->OrbitM; }
    double GetOrbitW() const { return GetModuleAppl()->OrbitW; }
    double GetOrbitO() const { return GetModuleAppl()->OrbitO; }
    double GetOrbitI() const { return GetModuleAppl()->OrbitI; }
    double GetOrbitE() const { return GetModuleAppl()->OrbitE; }
    double GetOrbitA() const { return GetModuleAppl()->OrbitA; }
    int GetStartAsteroidNumber() const { return GetModuleAppl()->StartAsteroidNumber; }
    int GetEndAsteroidNumber() const { return GetModuleAppl()->EndAsteroidNumber; }
    int GetUpdatesExpirePeriod() const { return GetModuleAppl()->UpdatesExpirePeriod; }
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
