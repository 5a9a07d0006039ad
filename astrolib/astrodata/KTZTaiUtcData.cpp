/*
 * Keeps TAI-UTC steps in an MJD-ordered map and answers a look-up with the step in force, found by
 * the shared bracket search.
 */
#include "KTZTaiUtcData.h"

#include <cmath>
#include <iterator>

#include "KTZTimeTable.h"

namespace ktz {
namespace ktzastrodata {

KTZTaiUtcData::KTZTaiUtcData(ktzlib::KTZSubModule* parent) : Module(new KTZModuleTaiUtcData(parent)) {}

KTZTaiUtcData::~KTZTaiUtcData()
{
    delete Module;
}

void KTZTaiUtcData::AddPoint(double mjd, int32_t taiMinusUtcSec)
{
    if (!std::isnan(mjd)) Table.emplace(mjd, taiMinusUtcSec);
}

int KTZTaiUtcData::GetValue(double mjd, int32_t* taiMinusUtcSec) const
{
    std::map<double, int32_t>::const_iterator after;
    const int code = FindTimeBracket(Table, mjd, *Module, after);
    if (code != 0) return code;
    *taiMinusUtcSec = std::prev(after)->second;
    return 0;
}

std::ostream& KTZTaiUtcData::PrintTable(std::ostream& os) const
{
    return PrintTimeTable(os, Table, "TaiUtcData");
}

}  // namespace ktzastrodata
}  // namespace ktz
