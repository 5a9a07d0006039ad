#ifndef QVMODULEEVENTPOSWRITER_H
#define QVMODULEEVENTPOSWRITER_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzquorvel {

// Message module of the site report writer QVWritePositionData.
class QVModuleEventPosWriter : public ktzlib::KTZModule {
public:
    explicit QVModuleEventPosWriter(ktzlib::KTZSubModule* parent);

    std::string MessageText(int code) const override;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
