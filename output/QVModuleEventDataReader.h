#ifndef QVMODULEEVENTDATAREADER_H
#define QVMODULEEVENTDATAREADER_H

#include <string>

#include "QVDateWindowModule.h"

namespace ktz {
namespace ktzquorvel {

// Message module of the events-file reader; its parent is the application's
// QVEventDataReaderSubModule, which serves the date window.
class QVModuleEventDataReader : public QVDateWindowModule {
public:
    explicit QVModuleEventDataReader(ktzlib::KTZSubModule* parent);

    std::string MessageText(int code) const override;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
