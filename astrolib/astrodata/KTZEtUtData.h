// ET - UT in seconds at given MJDs, linearly interpolated between them.
#ifndef KTZETUTDATA_H
#define KTZETUTDATA_H

#include <map>
#include <ostream>

#include "KTZModuleEtUtData.h"

namespace ktz {
namespace ktzastrodata {

class KTZEtUtData {
public:
    // Empty table; its messages go to parent.
    explicit KTZEtUtData(ktzlib::KTZSubModule* parent);
    virtual ~KTZEtUtData();
    KTZEtUtData(const KTZEtUtData&) = delete;
    KTZEtUtData& operator=(const KTZEtUtData&) = delete;

    // Adds a point; a point already at that MJD keeps its value. A NaN MJD,
    // which has no place in the order, is dropped.
    void AddPoint(double mjd, double etMinusUtSec);

    // ET - UT at mjd, interpolated between the points around it. Returns 0,
    // or 1 before the first point, 2 at or after the last one (reported as
    // errors; the value is then unchanged).
    int GetValue(double mjd, double* etMinusUtSec) const;

    // The points between frame lines, in the stream's number format.
    std::ostream& PrintTable(std::ostream& os) const;

    KTZModuleEtUtData* Module;
    std::map<double, double> Table;
};

}  // namespace ktzastrodata
}  // namespace ktz

#endif
