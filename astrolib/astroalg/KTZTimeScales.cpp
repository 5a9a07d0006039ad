/*
 * Moves a time, given as an MJD day number plus seconds, along the chain UT1 - ET - TAI - UTC one
 * neighbour at a time and keeps it normalised into its day. cnvtim drives the walk: it normalises
 * with timnf, then applies a table offset (ET-UT from EtUtData, TAI-UTC from TaiUtcData), the
 * fixed ET - TAI constant, or, for the two inverse directions, an iteration that repeats the
 * forward step until it reproduces the input. UTC days take their length from consecutive TAI-UTC
 * values, so leap seconds lengthen or shorten them. Each failure is reported through Module and
 * returned as a KTZModuleTime code.
 */
#include "KTZTimeScales.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "KTZMathConst.h"

namespace ktz {
namespace ktzastroalg {

namespace {

const double kDaySec = ktzmathlib::kSecondsPerDay;
// ET - TAI, seconds.
const double kEtMinusTaiSec = 32.184;
// Backward day steps of a UTC normalisation before it gives up.
const int kMaxUtcBackSteps = 20;
// Passes of the normalisation in uniform days.
const int kMaxUniformPasses = 6;
// Passes and tolerance (seconds) of the inverse iterations.
const int kMaxInversePasses = 6;
const double kInverseToleranceSec = 1e-10;
// Whole seconds kept exactly in a double (2^53).
const double kMaxWholeSec = 9007199254740992.0;

}  // namespace

KTZTimeScales::KTZTimeScales(ktzlib::KTZSubModule* parent)
    : Module(new KTZModuleTime(parent)), TaiUtcData(nullptr), EtUtData(nullptr)
{
    EtUtData = new ktzastrodata::KTZEtUtData(Module->EtUtSubModule);
    TaiUtcData = new ktzastrodata::KTZTaiUtcData(Module->TaiUtcSubModule);
}

KTZTimeScales::~KTZTimeScales()
{
    // The tables are deleted before Module, under whose submodules they were created.
    delete TaiUtcData;
    delete EtUtData;
    delete Module;
}

int KTZTimeScales::Fail(int code)
{
    // Reports with no extra text and returns the code, so callers can return Fail(...) in one
    // statement.
    Module->Error(code, "", nullptr);
    return code;
}

int KTZTimeScales::UtcDayLength(int day, double* lengthSec)
{
    int32_t next, current;
    int code = TaiUtcData->GetValue(static_cast<double>(day) + 1.0, &next);
    if (code == 0) code = TaiUtcData->GetValue(static_cast<double>(day), &current);
    // Next day's value minus this day's is the change across the day; e.g. 36 then 37 gives a day
    // of 86401 s.
    if (code == 0) *lengthSec = kDaySec + (static_cast<double>(next) - static_cast<double>(current));
    return code;
}

int KTZTimeScales::NormaliseUtc(int* day, double* sec)
{
    double lengthSec;
    // Negative seconds borrow whole previous days, each of its own UTC length, at most
    // kMaxUtcBackSteps of them; the INT_MIN test keeps --day from overflowing.
    for (int steps = 0; *sec < 0.0; ++steps) {
        if (steps == kMaxUtcBackSteps || *day == INT_MIN || UtcDayLength(*day - 1, &lengthSec) != 0)
            return Fail(KTZModuleTime::kTimnfPreviousDay);
        *sec += lengthSec;
        --*day;
    }
    // NaN, infinite or huge seconds cannot be split into whole seconds.
    if (!(*sec <= kMaxWholeSec)) return Fail(KTZModuleTime::kTimnfRenormalization);
    // Whole seconds and fraction are split once, so subtracting day lengths, which are whole
    // seconds, leaves the fraction untouched; e.g. 86401.5 s on an 86400 s day gives the next day
    // and 1.5 s.
    double wholeSec = std::floor(*sec);
    const double fraction = *sec - wholeSec;
    for (;;) {
        if (UtcDayLength(*day, &lengthSec) != 0 || (wholeSec >= lengthSec && *day == INT_MAX))
            return Fail(KTZModuleTime::kTimnfRenormalization);
        // Succeeds only once this day's length is known and the whole seconds are below it.
        if (wholeSec < lengthSec) return 0;
        wholeSec -= lengthSec;
        ++*day;
        *sec = wholeSec + fraction;  // a failure later leaves a consistent time
    }
}

int KTZTimeScales::NormaliseUniform(int* day, double* sec)
{
    // Each pass moves whole days; later passes absorb any remainder still outside [0, 86400) after
    // the subtraction.
    for (int pass = 0; pass < kMaxUniformPasses; ++pass) {
        double n = std::floor(*sec / kDaySec);
        if (*sec < 0.0) n -= 1.0;
        // n == 0 means sec already lies in [0, 86400); this is the only successful exit.
        if (n == 0.0) return 0;
        // NaN seconds, or a day number that would leave the int range.
        if (!(std::fabs(n) <= static_cast<double>(INT_MAX)) ||
            !(static_cast<double>(*day) + n >= INT_MIN && static_cast<double>(*day) + n <= INT_MAX))
            break;
        *day += static_cast<int>(n);
        *sec -= kDaySec * n;
    }
    // Reached after NaN seconds, a day beyond the int range, or kMaxUniformPasses passes that do
    // not settle.
    return Fail(KTZModuleTime::kTimnfTrivialCase);
}

int KTZTimeScales::timnf(int* day, double* sec, int scale)
{
    return scale == kScaleUtc ? NormaliseUtc(day, sec) : NormaliseUniform(day, sec);
}

int KTZTimeScales::EtToUt1(int* day, double* sec)
{
    double deltaTSec;
    // First guess subtracts the ET-UT value looked up at the ET time itself, treating day plus
    // sec/86400 as a fractional MJD.
    if (EtUtData->GetValue(*day + *sec / kDaySec, &deltaTSec) != 0) return Fail(KTZModuleTime::kCnvtimDeltaT2);
    int d = *day;
    double u = *sec - deltaTSec;
    for (int pass = 0; pass < kMaxInversePasses; ++pass) {
        // Each pass runs the forward UT1 -> ET step on the guess and corrects the guess by the
        // miss, measured across days as the day difference times 86400 plus the seconds
        // difference.
        if (timnf(&d, &u, kScaleUt1) != 0 || EtUtData->GetValue(d + u / kDaySec, &deltaTSec) != 0) break;
        int etDay = d;
        double etSec = u + deltaTSec;
        if (timnf(&etDay, &etSec, kScaleEt) != 0) break;
        const double differenceSec = static_cast<double>(etDay - *day) * kDaySec + etSec - *sec;
        if (std::fabs(differenceSec) <= kInverseToleranceSec) {
            *day = d;
            *sec = u;
            // *day and *sec change only on success, so a failure leaves the input time as it was.
            return 0;
        }
        u -= differenceSec;
    }
    return Fail(KTZModuleTime::kCnvtimEtToUt1);
}

int KTZTimeScales::TaiToUtc(int* day, double* sec)
{
    int32_t w0, w, wEnd;
    // First guess is TAI minus the table value for the TAI day; the loop refines it with the value
    // for the guessed UTC day.
    if (TaiUtcData->GetValue(*day, &w0) != 0) return Fail(KTZModuleTime::kCnvtimTaiToUtc1);
    int d = *day;
    double u = *sec - w0;
    for (int pass = 0; pass < kMaxInversePasses; ++pass) {
        if (timnf(&d, &u, kScaleUtc) != 0 || TaiUtcData->GetValue(d, &w) != 0) break;
        int taiDay = d;
        // Forward UTC -> TAI step on the guess, as in cnvtim, followed by normalisation into 86400
        // s TAI days.
        double taiSec = u + w;
        if (timnf(&taiDay, &taiSec, kScaleTai) != 0 || TaiUtcData->GetValue(taiDay, &wEnd) != 0) break;
        const double differenceSec = static_cast<double>(taiDay - *day) * kDaySec + taiSec - *sec +
                                     (static_cast<double>(wEnd) - static_cast<double>(w0));
        if (std::fabs(differenceSec) <= kInverseToleranceSec) {
            *day = d;
            *sec = u;
            return 0;
        }
        u -= differenceSec;
    }
    return Fail(KTZModuleTime::kCnvtimTaiToUtc2);
}

int KTZTimeScales::cnvtim(int day1, double sec1, int scale1, int* day2, double* sec2, int scale2)
{
    *day2 = day1;
    *sec2 = sec1;
    int scale = scale1;
    // Three moves reach any scale of the chain; the bound only guards the loop.
    for (int step = 0; step < 8; ++step) {
        // Each intermediate time is normalised in its current scale before the next offset, so
        // each lookup sees seconds inside their day.
        if (timnf(day2, sec2, scale) != 0) return Fail(KTZModuleTime::kCnvtimNormalization);
        // This test runs before the scale2 range check, so scale1 equal to scale2 only normalises.
        if (scale == scale2) return 0;
        // A target off the chain would never be reached.
        if (scale2 < kScaleUt1 || scale2 > kScaleUtc) return Fail(KTZModuleTime::kCnvtimWrongScale);
        switch (scale) {
        // UT1 is the end of the chain, so the only move is up: adding ET-UT gives ET.
        case kScaleUt1: {
            double deltaTSec;
            if (EtUtData->GetValue(*day2 + *sec2 / kDaySec, &deltaTSec) != 0)
                return Fail(KTZModuleTime::kCnvtimDeltaT1);
            *sec2 += deltaTSec;
            scale = kScaleEt;
            break;
        }
        case kScaleEt:
            // ET moves down to UT1 through the inverse iteration, or up by subtracting 32.184 s;
            // e.g. UTC -> UT1 passes UTC, TAI, ET, UT1 in three moves.
            if (scale2 == kScaleUt1) {
                const int code = EtToUt1(day2, sec2);
                if (code != 0) return code;
                scale = kScaleUt1;
            } else {
                *sec2 -= kEtMinusTaiSec;
                scale = kScaleTai;
            }
            break;
        case kScaleTai:
            // TAI moves up to UTC only when that is the target; otherwise it moves down to ET by
            // adding 32.184 s.
            if (scale2 == kScaleUtc) {
                const int code = TaiToUtc(day2, sec2);
                if (code != 0) return code;
                scale = kScaleUtc;
            } else {
                *sec2 += kEtMinusTaiSec;
                scale = kScaleEt;
            }
            break;
        case kScaleUtc: {
            int32_t w;
            // UTC plus the TAI-UTC value of its day gives TAI.
            if (TaiUtcData->GetValue(*day2, &w) != 0) return Fail(KTZModuleTime::kCnvtimUtcToTai);
            *sec2 += w;
            scale = kScaleTai;
            break;
        }
        default:
            return Fail(KTZModuleTime::kCnvtimWrongScale);
        }
    }
    return 0;
}

}  // namespace ktzastroalg
}  // namespace ktz
