/*
 * Gives the star-catalogue reader's module the root's magnitude limit and single-star fields. Each
 * getter reads the root's current value through the owner pointer.
 */
#ifndef QVTYCHOREADSUBMODULE_H
#define QVTYCHOREADSUBMODULE_H

#include "QVApplSubModule.h"

namespace ktz {
namespace ktzquorvel {

// Parent of the star-catalogue reader's module; serves the magnitude limit
// and the configured single star.
class QVTychoReadSubModule : public QVApplSubModule {
public:
    explicit QVTychoReadSubModule(QVModuleAppl* owner) : QVApplSubModule(owner) {}

    // Returns the largest finite double unless a configuration file gave MaxMv.
    double GetMaxMv() const { return GetModuleAppl()->MaxMv; }
    int GetIfOneStar() const { return GetModuleAppl()->IfOneStar; }
    // The position fields follow the keys' types: hours, minutes and degrees are int, and only
    // RA_Sec and Dec_Sec are double.
    int GetRA_Hour() const { return GetModuleAppl()->RA_Hour; }
    int GetRA_Min() const { return GetModuleAppl()->RA_Min; }
    double GetRA_Sec() const { return GetModuleAppl()->RA_Sec; }
    int GetDec_Deg() const { return GetModuleAppl()->Dec_Deg; }
    int GetDec_Min() const { return GetModuleAppl()->Dec_Min; }
    double GetDec_Sec() const { return GetModuleAppl()->Dec_Sec; }
    double GetpmRA() const { return GetModuleAppl()->pmRA; }
    double GetpmDec() const { return GetModuleAppl()->pmDec; }
    int GetOneStarCatalog() const { return GetModuleAppl()->OneStarCatalog; }
    double GetOneStarMv() const { return GetModuleAppl()->OneStarMv; }
    double GetOneStarParallax() const { return GetModuleAppl()->OneStarParallax; }
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
