#ifndef QVMODULEASTORBREADER_H
#define QVMODULEASTORBREADER_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzquorvel {

class QVAstOrbReadSubModule;

// Message module of the asteroid orbit file reader, named "QVAstOrbReader".
// Codes 15-59 name the 45 columns of an orbit-file line in column order. Its
// getters return the configuration values served by the parent submodule.
class QVModuleAstOrbReader : public ktzlib::KTZModule {
public:
    enum {
        kCantOpen = 1, kSeekError = 2, kReadError = 3, kWrongFileLength = 4, kStart = 5,
        kDone = 6, kProgress = 7, kStartOne = 8, kDoneOne = 9, kTooManyAsteroids = 10,
        kNotEnoughData = 11, kWrongAsteroidsNumber = 12, kNoDiameterAndBrightness = 13,
        kEndOfMarks = 14, kFirstColumn = 15
    };

    // parent: the run's QVAstOrbReadSubModule.
    explicit QVModuleAstOrbReader(ktzlib::KTZSubModule* parent);

    std::string MessageText(int code) const override;

    // A column warning: codes 15, 20 and 21 are dropped here when neither a
    // source nor a parent is set; every other call goes to KTZModule::Warning.
    virtual int FieldWarning(unsigned code, const std::string& extra,
                             ktzlib::KTZAbsModule* source);

    QVAstOrbReadSubModule* GetParent() const;

    int GetAsteroidNumber() const;
    int GetIfOneAsteroid() const;
    double GetObservationEpoch() const;  // MJD
    double GetOrbitM() const;            // degrees
    double GetOrbitW() const;            // degrees
    double GetOrbitO() const;            // degrees
    double GetOrbitI() const;            // degrees
    double GetOrbitE() const;
    double GetOrbitA() const;  // AU
    int GetStartAsteroidNumber() const;
    int GetEndAsteroidNumber() const;
    int GetUpdatesExpirePeriod() const;  // days
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
