#ifndef QVMODULETYCHOREADER_H
#define QVMODULETYCHOREADER_H

#include <string>

#include "KTZModule.h"

namespace ktz {
namespace ktzquorvel {

class QVTychoReadSubModule;

// Message module of the star-catalogue reader, named "QVTychoReader". Its
// getters return the configuration values served by the parent submodule.
class QVModuleTychoReader : public ktzlib::KTZModule {
public:
    enum {
        kCantOpen = 1, kWrongFileLength = 2, kStart = 3, kDone = 4, kProgress = 5,
        kTooManyStars = 6, kNotEnoughData = 7, kWrongStarsNumber = 8, kEndOfMarks = 9,
        kFirstField = 10,  // 10-18: the record's fields in record order
        kReadError = 19
    };

    explicit QVModuleTychoReader(QVTychoReadSubModule* parent);

    std::string MessageText(int code) const override;

    QVTychoReadSubModule* GetParent() const;

    double GetMaxMv() const;
    int GetIfOneStar() const;
    int GetRA_Hour() const;
    int GetRA_Min() const;
    double GetRA_Sec() const;
    int GetDec_Deg() const;
    int GetDec_Min() const;
    double GetDec_Sec() const;
    double GetpmRA() const;
    double GetpmDec() const;
    int GetOneStarCatalog() const;
    double GetOneStarMv() const;
    double GetOneStarParallax() const;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
