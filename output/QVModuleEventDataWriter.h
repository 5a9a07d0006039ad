#ifndef QVMODULEEVENTDATAWRITER_H
#define QVMODULEEVENTDATAWRITER_H

#include <string>

#include "QVDateWindowModule.h"

namespace ktz {
namespace ktzquorvel {

// Message module of the events-file writer; its parent is the application's
// QVEventDataWriterSubModule, which serves the date window.
class QVModuleEventDataWriter : public QVDateWindowModule {
public:
    explicit QVModuleEventDataWriter(ktzlib::KTZSubModule* parent);

    std::string MessageText(int code) const override;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
