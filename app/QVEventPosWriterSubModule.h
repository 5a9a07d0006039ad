#ifndef QVEVENTPOSWRITERSUBMODULE_H
#define QVEVENTPOSWRITERSUBMODULE_H

#include "QVApplSubModule.h"

namespace ktz {
namespace ktzquorvel {

// Parent of the site-report writer's module.
class QVEventPosWriterSubModule : public QVApplSubModule {
public:
    explicit QVEventPosWriterSubModule(QVModuleAppl* owner) : QVApplSubModule(owner) {}
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
