#ifndef QVMODULEUPDATESDATAREADER_H
#define QVMODULEUPDATESDATAREADER_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzquorvel {

class QVUpdatesDataReaderSubModule;

// Message module of the orbit-updates reader, named "QVModuleUpdatesDataReader".
class QVModuleUpdatesDataReader : public ktzlib::KTZModule {
public:
    enum {
        kCantOpen = 1, kReadError = 2, kCantReadUpdate = 3, kStart = 4, kDone = 5,
        kProgress = 6, kEndOfMarks = 7, kFirstField = 8  // 8-18: the fields in file order
    };

    explicit QVModuleUpdatesDataReader(QVUpdatesDataReaderSubModule* parent);

    std::string MessageText(int code) const override;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
