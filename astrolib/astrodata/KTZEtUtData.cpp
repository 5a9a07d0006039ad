/*
 * Keeps ET-UT points in an MJD-ordered map and answers a look-up by linear interpolation between
 * the two points around the time. The search for those points and its error reporting go through
 * the shared time-table helpers, using the message module this object owns.
 */
#include "KTZEtUtData.h"

#include <cmath>
#include <iterator>

#include "KTZTimeTable.h"

namespace ktz {
namespace ktzastrodata {

KTZEtUtData::KTZEtUtData(ktzlib::KTZSubModule* parent) : Module(new KTZModuleEtUtData(parent)) {}

KTZEtUtData::~KTZEtUtData()
{
    // Module is owned here alone; copying is deleted so it is deleted exactly once.
    delete Module;
}

void KTZEtUtData::AddPoint(double mjd, double etMinusUtSec)
{
    if (!std::isnan(mjd)) Table.emplace(mjd, etMinusUtSec);
}

int KTZEtUtData::GetValue(double mjd, double* etMinusUtSec) const
{
    std::map<double, double>::const_iterator after;
    const int code = FindTimeBracket(Table, mjd, *Module, after);
    if (code != 0) return code;
    const auto before = std::prev(after);
    // f is the weight of the earlier point: for points (100, 60) and (110, 70), mjd 104 gives f =
    // 0.6 and 60*0.6 + 0.4*70 = 64. The divisor cannot be zero because map keys are distinct.
    const double f = (after->first - mjd) / (after->first - before->first);
    *etMinusUtSec = before->second * f + (1.0 - f) * after->second;
    return 0;
}

std::ostream& KTZEtUtData::PrintTable(std::ostream& os) const
{
    return PrintTimeTable(os, Table, "EtUtData");
}

}  // namespace ktzastrodata
}  // namespace ktz
