// Conversion of a time, an MJD day number plus seconds of that day, between
// the scales UT1, ET, TAI and UTC over an ET-UT and a TAI-UTC table, and its
// normalisation into its day (UTC days have 86400 s plus the leap seconds of
// the TAI-UTC table, other days 86400 s).
#ifndef KTZTIMESCALES_H
#define KTZTIMESCALES_H

#include "KTZEtUtData.h"
#include "KTZModuleTime.h"
#include "KTZTaiUtcData.h"

namespace ktz {
namespace ktzastroalg {

// Time scales, numbered as cnvtim and timnf take them.
enum { kScaleUt1 = 0, kScaleEt = 1, kScaleTai = 2, kScaleUtc = 3 };

class KTZTimeScales {
public:
    // Creates the message module under parent and the two empty tables.
    explicit KTZTimeScales(ktzlib::KTZSubModule* parent);
    ~KTZTimeScales();
    KTZTimeScales(const KTZTimeScales&) = delete;
    KTZTimeScales& operator=(const KTZTimeScales&) = delete;

    // Converts (day1, sec1) in scale1 to scale2 along UT1 - ET - TAI - UTC,
    // normalising at every step. Returns 0 or a KTZModuleTime code 4-11,
    // reported as an error; day2, sec2 then hold the time as far as it was
    // converted.
    int cnvtim(int day1, double sec1, int scale1, int* day2, double* sec2, int scale2);

    // Brings sec into [0, length of day) by moving whole days. Returns 0 or
    // a KTZModuleTime code 1-3, reported as an error; day and sec then hold
    // the time as far as it got.
    int timnf(int* day, double* sec, int scale);

    KTZModuleTime* Module;
    ktzastrodata::KTZTaiUtcData* TaiUtcData;
    ktzastrodata::KTZEtUtData* EtUtData;

private:
    int Fail(int code);
    // Length in seconds of UTC day `day`, 0 or the table's failure code.
    int UtcDayLength(int day, double* lengthSec);
    int NormaliseUtc(int* day, double* sec);
    int NormaliseUniform(int* day, double* sec);
    // The inverse steps ET -> UT1 and TAI -> UTC by iteration.
    int EtToUt1(int* day, double* sec);
    int TaiToUtc(int* day, double* sec);
};

}  // namespace ktzastroalg
}  // namespace ktz

#endif
