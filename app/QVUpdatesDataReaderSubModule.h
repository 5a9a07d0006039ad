#ifndef QVUPDATESDATAREADERSUBMODULE_H
#define QVUPDATESDATAREADERSUBMODULE_H

#include "KTZModule.h"
#include "KTZSubModule.h"

namespace ktz {
namespace ktzquorvel {

// Parent of the orbit-updates reader's module.
class QVUpdatesDataReaderSubModule : public ktzlib::KTZSubModule {
public:
    explicit QVUpdatesDataReaderSubModule(ktzlib::KTZModule* owner) : KTZSubModule(owner) {}
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
