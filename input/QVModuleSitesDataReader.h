#ifndef QVMODULESITESDATAREADER_H
#define QVMODULESITESDATAREADER_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzquorvel {

class QVSitesDataReaderSubModule;

// Message module of the sites reader, named "QVModuleSitesDataReader".
class QVModuleSitesDataReader : public ktzlib::KTZModule {
public:
    enum {
        kCantOpen = 1, kReadError = 2, kCantReadSite = 3, kStart = 4, kDone = 5,
        kEndOfMarks = 7, kFirstNumberField = 8,  // 8-19: fields 3 to 14
        kRepeatedName = 20  // Warning; the extra text names the site and its line
    };

    explicit QVModuleSitesDataReader(QVSitesDataReaderSubModule* parent);

    std::string MessageText(int code) const override;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
