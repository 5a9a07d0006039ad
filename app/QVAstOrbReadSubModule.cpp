#include "QVAstOrbReadSubModule.h"

namespace ktz {
namespace ktzquorvel {

namespace {
// The orbit reader's field warnings "Asteroid ID", "Color" and "Diameter".
const int kDroppedWarnings[] = {15, 20, 21};
}  // namespace

int QVAstOrbReadSubModule::Warning(int code, const std::string& extra,
                                   ktzlib::KTZAbsModule* source) {
    for (int dropped : kDroppedWarnings) {
        if (code == dropped) {
            return 0;
        }
    }
    return KTZSubModule::Warning(code, extra, source);
}

}  // namespace ktzquorvel
}  // namespace ktz
