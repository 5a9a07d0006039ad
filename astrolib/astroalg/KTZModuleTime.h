// Message module of the time-scale conversions, with the two submodules that
// parent the modules of the ET-UT and TAI-UTC tables.
#ifndef KTZMODULETIME_H
#define KTZMODULETIME_H

#include <string>

#include "KTZModule.h"
#include "KTZSubModule.h"

namespace ktz {
namespace ktzastroalg {

class KTZModuleTime;

// Parent of the ET-UT table's module.
class KTZTimeEtUtSubModule : public ktzlib::KTZSubModule {
public:
    explicit KTZTimeEtUtSubModule(KTZModuleTime* owner);
    KTZModuleTime* GetOwner() const;
};

// Parent of the TAI-UTC table's module.
class KTZTimeTaiUtcSubModule : public ktzlib::KTZSubModule {
public:
    explicit KTZTimeTaiUtcSubModule(KTZModuleTime* owner);
    KTZModuleTime* GetOwner() const;
};

class KTZModuleTime : public ktzlib::KTZModule {
public:
    // Failures of timnf (1-3) and cnvtim (4-11).
    enum {
        kTimnfPreviousDay = 1,
        kTimnfRenormalization = 2,
        kTimnfTrivialCase = 3,
        kCnvtimNormalization = 4,
        kCnvtimDeltaT1 = 5,
        kCnvtimDeltaT2 = 6,
        kCnvtimEtToUt1 = 7,
        kCnvtimTaiToUtc1 = 8,
        kCnvtimTaiToUtc2 = 9,
        kCnvtimUtcToTai = 10,
        kCnvtimWrongScale = 11
    };

    explicit KTZModuleTime(ktzlib::KTZSubModule* parent);
    ~KTZModuleTime() override;
    KTZModuleTime(const KTZModuleTime&) = delete;
    KTZModuleTime& operator=(const KTZModuleTime&) = delete;

    std::string MessageText(int code) const override;

    KTZTimeTaiUtcSubModule* TaiUtcSubModule;
    KTZTimeEtUtSubModule* EtUtSubModule;
};

}  // namespace ktzastroalg
}  // namespace ktz

#endif
