#ifndef QVMODULEEVENTDATAREADER_H
#define QVMODULEEVENTDATAREADER_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzquorvel {

class QVEventDataReaderSubModule;

// Message module of the events-file reader. Its parent is the application's
// QVEventDataReaderSubModule, through which it reads the date window.
class QVModuleEventDataReader : public ktzlib::KTZModule {
public:
    explicit QVModuleEventDataReader(ktzlib::KTZSubModule* parent);

    std::string MessageText(int code) const override;

    // The configured StartYear .. EndDay, from the parent submodule.
    int GetStartYear() const;
    int GetStartMonth() const;
    int GetStartDay() const;
    int GetEndYear() const;
    int GetEndMonth() const;
    int GetEndDay() const;

private:
    QVEventDataReaderSubModule* Settings() const;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
