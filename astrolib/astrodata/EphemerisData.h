// Reading engine of the JPL binary export ephemeris: the open file's header,
// record cache and Chebyshev state, and the routines that read a record and
// evaluate bodies from it (after JPL's published PLEPH, STATE and INTERP).
#ifndef EPHEMERISDATA_H
#define EPHEMERISDATA_H

#include <cstdint>
#include <cstdio>

namespace ktz {
namespace ktzastrodata {

// Limits of this reader: doubles per record, header constants, Chebyshev
// coefficients per component.
constexpr int kMaxRecordDoubles = 1018;
constexpr int kMaxConstants = 400;
constexpr int kMaxChebCoeffs = 18;
// Characters per constant name in the header.
constexpr int kConstantNameWidth = 6;
// Items of the pointer table: Mercury .. Pluto, Moon, Sun, nutations, librations.
constexpr int kItems = 13;
constexpr int kNutationItem = 11;   // 0-based rows of the pointer table
constexpr int kLibrationItem = 12;
// Bodies of the evaluation of all against the Sun: Mercury .. Pluto, Moon.
constexpr int kBodiesFromSun = 10;

// Chebyshev polynomial values (pc) and their derivatives (vc) at the last
// normalised time, kept for the next body with the same sub-interval count.
struct EphemerisInterpolation {
    double pc[kMaxChebCoeffs];
    double vc[kMaxChebCoeffs];
    double twot;
    int32_t np;
    int32_t nv;
};

// What the evaluation of all bodies against the Sun keeps: the items that
// share a sub-interval count with an earlier one (whose Chebyshev values they
// reuse), fixed at open, and the last time's positions, so that a repeated
// time costs nothing.
struct EphemerisBodies {
    int32_t sharesValuesWith[kItems];  // per item 0..10: first item of its count
    int32_t valueTerms[kItems];        // per such first item: terms its count needs
    int32_t record;                    // record and time of positions, -1 for none
    double jd;
    double positions[kBodiesFromSun][3];
};

struct EphemerisData {
    double start, end, step;      // JD covered, days per record
    int32_t ncon;
    double au, emrat;             // km per AU, Earth/Moon mass ratio
    int32_t ipt[kItems][3];       // 1-based first coefficient, coefficients, sub-intervals
    int32_t ephemerisNumber;      // from the first title line
    int32_t kernelSize, recordSize, ncoeff;  // 4-byte words, bytes, doubles
    int32_t swap;                 // 1: file byte order differs from the host's
    int32_t currentRecord;        // record in the cache, -1 for none
    double pvsun[6];              // barycentric Sun of the last evaluation, AU and AU/day
    int32_t sunRecord;            // record and normalised time pvsun belongs to,
    double sunTime;               // so that repeated requests at one time reuse it
    double* cache;                // -> record
    EphemerisInterpolation* interpolation;  // -> interp
    std::FILE* file;
    EphemerisInterpolation interp;
    EphemerisBodies bodies;
    double record[kMaxRecordDoubles];
};

// Positions of the header integers and doubles for EphemerisGetInt/GetDouble.
enum EphemerisHeaderInt { kHeaderNcon, kHeaderNumber, kHeaderKernelSize, kHeaderRecordSize, kHeaderNcoeff };
enum EphemerisHeaderDouble { kHeaderStart, kHeaderEnd, kHeaderStep, kHeaderAU, kHeaderEmrat };

// Reverses the bytes of a 32-bit value, of n 64-bit values in place.
int32_t Swap32(int32_t value);
void Swap64(double* values, int n);

// Why OpenEphemerisFile gave no result.
enum class EphemerisRefusal {
    kNone,
    kCannotOpen,
    kNoMemory,
    kCutShort,             // the file ends before its header or records do
    kReadFailed,           // a read of the header failed; errno tells why
    kNotAHeader,           // counts or a time span no ephemeris has
    kTooManyConstants,     // more than kMaxConstants
    kRecordTooLong,        // more than kMaxRecordDoubles
    kItemTooLong,          // more than kMaxChebCoeffs
    kBodyMissing,          // Mercury .. Pluto, the Earth-Moon barycentre, the Moon, the Sun
    kOutsideRecord,        // an item's coefficients on the dates or past the record
    kNotPositive,          // the header's AU or mass ratio
};

// Opens the file and reads its header; names (kMaxConstants x 6 characters)
// and values (kMaxConstants doubles) are filled when given. Null when the
// file cannot be opened or read, or its header is impossible, lacks a body,
// puts coefficients outside the record or breaks a limit of this reader;
// refusal, when given, then tells which, and errno the system's reason for
// kReadFailed.
EphemerisData* OpenEphemerisFile(const char* path, char* names, double* values,
                                 EphemerisRefusal* refusal = nullptr);

// Closes the file and releases the data (null accepted).
void CloseEphemerisFile(EphemerisData* data);

// A header integer (as a double) or double by its position.
double EphemerisGetInt(const EphemerisData* data, EphemerisHeaderInt which);
double EphemerisGetDouble(const EphemerisData* data, EphemerisHeaderDouble which);

// Chebyshev evaluation of one item: coefficients at record index first
// (0-based), ncf per component, ncm components, na sub-intervals; t
// normalised time in [0, 1] over span days; ifl 1 positions, 2 also rates
// (per day). Writes ncm values (then ncm rates) to out.
void ChebyshevInterpolate(EphemerisInterpolation* in, const double* coeffs, const double t[2],
                          int ncf, int ncm, int na, int ifl, double* out);

// Evaluates the requested items at jd. list[1..10] items Mercury .. Moon,
// list[11] nutations, list[12] librations: 0 none, 1 positions, 2 also rates.
// pv[b-1] receives body b (AU, AU/day), the librations pv[10]; nut the
// nutations and their rates. Heliocentric planets unless barycentric.
// Result 0, or -1 (time outside the file, record unreadable or not finite).
int EphemerisState(EphemerisData* data, const int list[13], double pv[13][6], double nut[4],
                   bool barycentric, double jd);

// Bodies 1 to 10 (Mercury .. Pluto, Moon) relative to the Sun at jd into
// positions[b-1] (AU), to the last bit as EphemerisPair(b, 11) gives them, from
// one pass over the record: each item's Chebyshev values once per time, the
// Earth and Moon from the Earth-Moon barycentre once. Result 0, or -1 (time
// outside the file, record unreadable or not finite).
int EphemerisBodiesFromSun(EphemerisData* data, double jd, double positions[kBodiesFromSun][3]);

// Target relative to centre (body numbers 1..15, see KTZJPLEph) at jd into
// rrd[6] (positions, then rates when velocities). Result 0, or negative:
// -1/-3 nutations/librations failed, -2/-4 not in the file, -5 failed
// evaluation, -6 body number out of range.
int EphemerisPair(EphemerisData* data, int target, int centre, double rrd[6], bool velocities,
                  double jd);

}  // namespace ktzastrodata
}  // namespace ktz

#endif
