#ifndef QVDATEWINDOWMODULE_H
#define QVDATEWINDOWMODULE_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzquorvel {

class QVDateWindowSubModule;

// A worker's module whose parent is one of the application's date-window
// submodules (QVCalcSubModule, QVEventDataReaderSubModule,
// QVEventDataWriterSubModule): the search's and the events-file reader's and
// writer's modules read the configured dates through it.
class QVDateWindowModule : public ktzlib::KTZModule {
public:
    QVDateWindowModule(const std::string& name, ktzlib::KTZSubModule* parent);

    // The configured StartYear .. EndDay, from the parent submodule.
    int GetStartYear() const;
    int GetStartMonth() const;
    int GetStartDay() const;
    int GetEndYear() const;
    int GetEndMonth() const;
    int GetEndDay() const;

private:
    QVDateWindowSubModule* Settings() const;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
