#include "KTZAbsModule.h"

namespace ktz {
namespace ktzlib {

KTZAbsModule::~KTZAbsModule() = default;

}  // namespace ktzlib
}  // namespace ktz
