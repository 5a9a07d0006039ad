// Message module of an asteroid orbit integration (KTZAstOrbCalc).
#ifndef KTZMODULEASTORBCALC_H
#define KTZMODULEASTORBCALC_H

#include <string>

#include "KTZModule.h"
#include "KTZSubModule.h"

namespace ktz {
namespace ktzastroalg {

class KTZModuleAstOrbCalc : public ktzlib::KTZModule {
public:
    enum { kWrongMethod = 1, kWrongParameters = 2 };

    explicit KTZModuleAstOrbCalc(ktzlib::KTZSubModule* parent);

    std::string MessageText(int code) const override;
};

}  // namespace ktzastroalg
}  // namespace ktz

#endif
