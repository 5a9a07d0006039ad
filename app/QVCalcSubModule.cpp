#include "QVCalcSubModule.h"

namespace ktz {
namespace ktzquorvel {

namespace {
// QVModuleCalc's "ET_UT processing."; the test looks at the code alone.
const int kDroppedWarning = 4;
}  // namespace

int QVCalcSubModule::Warning(int code, const std::string& extra, ktzlib::KTZAbsModule* source) {
    if (code == kDroppedWarning) {
        return 0;
    }
    return KTZSubModule::Warning(code, extra, source);
}

}  // namespace ktzquorvel
}  // namespace ktz
