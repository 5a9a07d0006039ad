#ifndef QVSITESDATAREADERSUBMODULE_H
#define QVSITESDATAREADERSUBMODULE_H

#include "KTZModule.h"
#include "KTZSubModule.h"

namespace ktz {
namespace ktzquorvel {

// Parent of the sites reader's module.
class QVSitesDataReaderSubModule : public ktzlib::KTZSubModule {
public:
    explicit QVSitesDataReaderSubModule(ktzlib::KTZModule* owner) : KTZSubModule(owner) {}
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
