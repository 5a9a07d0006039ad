#ifndef QVMODULEEVENTDATAWRITER_H
#define QVMODULEEVENTDATAWRITER_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzquorvel {

class QVEventDataWriterSubModule;

// Message module of the events-file writer. Its parent is the application's
// QVEventDataWriterSubModule, through which it reads the date window.
class QVModuleEventDataWriter : public ktzlib::KTZModule {
public:
    explicit QVModuleEventDataWriter(ktzlib::KTZSubModule* parent);

    std::string MessageText(int code) const override;

    // The configured StartYear .. EndDay, from the parent submodule.
    int GetStartYear() const;
    int GetStartMonth() const;
    int GetStartDay() const;
    int GetEndYear() const;
    int GetEndMonth() const;
    int GetEndDay() const;

private:
    QVEventDataWriterSubModule* Settings() const;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
