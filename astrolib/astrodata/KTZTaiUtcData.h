// TAI - UTC in whole seconds: each point gives the value in force from its
// MJD on; the last point only closes the range of the one before it.
#ifndef KTZTAIUTCDATA_H
#define KTZTAIUTCDATA_H

#include <cstdint>
#include <map>
#include <ostream>

#include "KTZModuleTaiUtcData.h"

namespace ktz {
namespace ktzastrodata {

class KTZTaiUtcData {
public:
    // Empty table; its messages go to parent.
    explicit KTZTaiUtcData(ktzlib::KTZSubModule* parent);
    virtual ~KTZTaiUtcData();
    KTZTaiUtcData(const KTZTaiUtcData&) = delete;
    KTZTaiUtcData& operator=(const KTZTaiUtcData&) = delete;

    // Adds a point; a point already at that MJD keeps its value. A NaN MJD,
    // which has no place in the order, is dropped.
    void AddPoint(double mjd, int32_t taiMinusUtcSec);

    // TAI - UTC in force at mjd (of the last point not after it). Returns 0,
    // or 1 before the first point, 2 at or after the last one (reported as
    // errors; the value is then unchanged).
    int GetValue(double mjd, int32_t* taiMinusUtcSec) const;

    // The points between frame lines.
    std::ostream& PrintTable(std::ostream& os) const;

    KTZModuleTaiUtcData* Module;
    std::map<double, int32_t> Table;
};

}  // namespace ktzastrodata
}  // namespace ktz

#endif
