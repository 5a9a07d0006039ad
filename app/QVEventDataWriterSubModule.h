#ifndef QVEVENTDATAWRITERSUBMODULE_H
#define QVEVENTDATAWRITERSUBMODULE_H

#include "QVApplSubModule.h"

namespace ktz {
namespace ktzquorvel {

// Parent of the events-file writer's module; serves the date window of the events written.
class QVEventDataWriterSubModule : public QVDateWindowSubModule {
public:
    explicit QVEventDataWriterSubModule(QVModuleAppl* owner) : QVDateWindowSubModule(owner) {}
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
