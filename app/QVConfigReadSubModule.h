#ifndef QVCONFIGREADSUBMODULE_H
#define QVCONFIGREADSUBMODULE_H

#include "KTZModule.h"
#include "KTZSubModule.h"

namespace ktz {
namespace ktzquorvel {

// Parent of the configuration readers' module.
class QVConfigReadSubModule : public ktzlib::KTZSubModule {
public:
    explicit QVConfigReadSubModule(ktzlib::KTZModule* owner) : KTZSubModule(owner) {}
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
