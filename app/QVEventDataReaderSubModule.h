#ifndef QVEVENTDATAREADERSUBMODULE_H
#define QVEVENTDATAREADERSUBMODULE_H

#include "QVApplSubModule.h"

namespace ktz {
namespace ktzquorvel {

// Parent of the events-file reader's module; serves the date window of the events kept.
class QVEventDataReaderSubModule : public QVDateWindowSubModule {
public:
    explicit QVEventDataReaderSubModule(QVModuleAppl* owner) : QVDateWindowSubModule(owner) {}
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
