#include "EphemerisData.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <new>

#include "KTZByteOrder.h"

namespace ktz {
namespace ktzastrodata {

namespace {

// Header layout of the file (byte offsets).
constexpr long kTitleBytes = 84;
constexpr long kNamesOffset = 252;
constexpr long kHeaderOffset = 2652;
constexpr int kEphemerisNumberColumn = 26;
// ncon read in the wrong byte order falls outside this range.
constexpr int32_t kMaxPlausibleNcon = 65536;
// Sub-interval counts of the evaluation passes; consecutive items with the
// same count reuse the Chebyshev values of one normalised time.
constexpr int kPassCounts[] = {1, 2, 4, 8};
constexpr int kSunItem = 10;     // 0-based rows of the pointer table
constexpr int kBodyItems = 11;   // Mercury .. Pluto, Moon, Sun
constexpr double kJdHalfDay = 0.5;
// Whole steps from the start that a record index (int, plus 2) can hold.
constexpr double kMaxRecordSteps = std::numeric_limits<int32_t>::max() - 2;

// The 204 header bytes from kHeaderOffset, in file order.
#pragma pack(push, 1)
struct RawHeader {
    double start, end, step;
    int32_t ncon;
    double au, emrat;
    int32_t ipt[12][3];
    int32_t number;
    int32_t libration[3];
};
#pragma pack(pop)
static_assert(sizeof(RawHeader) == 204, "header layout");

// How a read of the file ended: with its bytes, at the end of the file, or
// at a call that failed, errno telling why.
enum class ReadResult { kRead, kEnded, kFailed };

ReadResult ReadAt(std::FILE* f, long offset, void* buffer, size_t bytes)
{
    if (std::fseek(f, offset, SEEK_SET) != 0)
        return ReadResult::kFailed;
    if (std::fread(buffer, 1, bytes, f) == bytes)
        return ReadResult::kRead;
    return std::ferror(f) ? ReadResult::kFailed : ReadResult::kEnded;
}

// Components per item: 2 for the nutations, 3 for every other.
int Components(int item) { return item == kNutationItem ? 2 : 3; }

bool HasItem(const EphemerisData* d, int item)
{
    return d->ipt[item][1] > 0 && d->ipt[item][2] > 0;
}

bool IsPositiveNumber(double v) { return v > 0.0 && std::isfinite(v); }

// Header sanity: counts that a reader can trust before it sizes anything on
// them. Absent items have zero counts.
EphemerisRefusal HeaderRefusal(const EphemerisData* d)
{
    if (!(d->step > 0.0) || !(d->start <= d->end) || !std::isfinite(d->end - d->start))
        return EphemerisRefusal::kNotAHeader;
    // A negative count (a swapped header can give one) would size the reads
    // of the names and values beyond their buffers; a count still
    // implausible in either byte order is no ephemeris's.
    if (d->ncon < 0 || d->ncon > kMaxPlausibleNcon)
        return EphemerisRefusal::kNotAHeader;
    if (d->ncon > kMaxConstants)
        return EphemerisRefusal::kTooManyConstants;
    // The AU scales every position, the mass ratio every Earth and Moon.
    if (!IsPositiveNumber(d->au) || !IsPositiveNumber(d->emrat))
        return EphemerisRefusal::kNotPositive;
    long kernel = 4;
    for (int i = 0; i < kItems; ++i) {
        const int32_t ncf = d->ipt[i][1], na = d->ipt[i][2];
        if (ncf < 0 || na < 0)
            return EphemerisRefusal::kNotAHeader;
        if (ncf > kMaxChebCoeffs)
            return EphemerisRefusal::kItemTooLong;
        kernel += static_cast<long>(ncf) * na * (i == kNutationItem ? 4 : 6);
        if (na > kMaxRecordDoubles || kernel > 2L * kMaxRecordDoubles)
            return EphemerisRefusal::kRecordTooLong;
    }
    return EphemerisRefusal::kNone;
}

// Every body the queries evaluate (Mercury .. Pluto, the Earth-Moon
// barycentre, the Moon, the Sun) is there, and every item's coefficients lie
// within the record after its two dates: an absent body would give zeros for
// its place, and coefficients beyond the record are none of its own.
EphemerisRefusal ItemsRefusal(const EphemerisData* d)
{
    for (int i = 0; i < kItems; ++i) {
        if (!HasItem(d, i)) {
            if (i < kBodyItems)
                return EphemerisRefusal::kBodyMissing;
            continue;
        }
        const long first = d->ipt[i][0];
        const long count = static_cast<long>(d->ipt[i][1]) * d->ipt[i][2] * Components(i);
        if (first < 3 || first - 1 + count > d->ncoeff)
            return EphemerisRefusal::kOutsideRecord;
    }
    return EphemerisRefusal::kNone;
}

// Bytes the file must hold: header and constants records, then one record
// per step from start to end.
bool FileIsLongEnough(std::FILE* f, const EphemerisData* d)
{
    const double records = std::ceil((d->end - d->start) / d->step);
    if (std::fseek(f, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(f);
    return size >= 0 && static_cast<double>(size) >= (records + 2.0) * d->recordSize;
}

// Reads record n into the cache; the cache is empty after a failure.
bool ReadRecord(EphemerisData* d, int n)
{
    if (n == d->currentRecord)
        return true;
    d->currentRecord = -1;
    d->sunRecord = -1;
    d->bodies.record = -1;
    const size_t bytes = sizeof(double) * static_cast<size_t>(d->ncoeff);
    if (ReadAt(d->file, static_cast<long>(n) * d->recordSize, d->cache, bytes) != ReadResult::kRead)
        return false;
    if (d->swap)
        Swap64(d->cache, d->ncoeff);
    // Coefficients that are not numbers would give positions that are none.
    if (!std::all_of(d->cache, d->cache + d->ncoeff, [](double v) { return std::isfinite(v); }))
        return false;
    d->currentRecord = n;
    return true;
}

void EvaluateItem(EphemerisData* d, int item, const double t[2], int ifl, double* out)
{
    ChebyshevInterpolate(d->interpolation, d->cache + (d->ipt[item][0] - 1), t, d->ipt[item][1],
                         Components(item), d->ipt[item][2], ifl, out);
}

// Sub-interval l of na and the time tc within it in [-1, 1] for the
// normalised time t in [0, 1]; t = 1 falls in the last sub-interval at tc = 1.
// The fraction of na t is exact, as fmod(na t, 1) is.
void SubInterval(double t, int na, int& l, double& tc)
{
    const double dt1 = static_cast<int>(t);
    const double temp = na * t;
    l = static_cast<int>(temp - dt1);
    tc = 2.0 * ((temp - static_cast<int>(temp)) + dt1) - 1.0;
}

// Chebyshev values from..to-1 by the recurrence, twot twice the time.
void ExtendChebyshev(double* values, double twot, int from, int to)
{
    for (int i = from; i < to; ++i)
        values[i] = twot * values[i - 1] - values[i - 2];
}

// Sums of values[j] a[c n + j] over j = n-1 down to lowest into out[c] for
// the components c < Components, side by side (each in the same order as
// alone, so that several components cost little more than one).
template <int Components>
void ChebyshevSums(const double* values, const double* a, int n, int lowest, double* out)
{
    double sum[Components] = {};
    for (int j = n - 1; j >= lowest; --j)
        for (int c = 0; c < Components; ++c)
            sum[c] += values[j] * a[c * n + j];
    for (int c = 0; c < Components; ++c)
        out[c] = sum[c];
}

// Record number and normalised time [t, span] of jd; reads the record.
// False when the time lies outside the file or the record cannot be read.
bool LocateRecord(EphemerisData* d, double jd, int& n, double t[2])
{
    // Written so that a NaN time fails too.
    if (!(jd >= d->start && jd <= d->end))
        return false;
    const double s = jd - kJdHalfDay;
    const double j0 = std::floor(s) + kJdHalfDay;
    const double f = s - std::floor(s);
    // A header off the half-day grid can put j0 before the start, and a tiny
    // step can make the count of steps overflow the record index.
    const double steps = (j0 - d->start) / d->step;
    if (!(steps > -1.0 && steps < kMaxRecordSteps))
        return false;
    n = static_cast<int>(steps) + 2;
    if (j0 == d->end)
        --n;
    t[0] = ((j0 - ((n - 2) * d->step + d->start)) + f) / d->step;
    t[1] = d->step;
    // Off the grid the time can also fall outside the record found, and the
    // coefficients read would lie beyond it.
    return n >= 2 && t[0] >= 0.0 && t[0] <= 1.0 && ReadRecord(d, n);
}

// Items of one sub-interval count share the Chebyshev values of the first.
void PrepareBodies(EphemerisData* d)
{
    EphemerisBodies& b = d->bodies;
    for (int item = 0; item < kBodyItems; ++item) {
        int first = 0;
        while (first < item && !(HasItem(d, first) && d->ipt[first][2] == d->ipt[item][2]))
            ++first;
        b.sharesValuesWith[item] = first;
        b.valueTerms[item] = 0;
    }
    for (int item = 0; item < kBodyItems; ++item) {
        int& terms = b.valueTerms[b.sharesValuesWith[item]];
        if (HasItem(d, item) && d->ipt[item][1] > terms)
            terms = d->ipt[item][1];
    }
    b.record = -1;
}

// Heliocentric positions of bodies 1 to 10 at normalised time t of the
// cached record: the operations of EphemerisState and EphemerisPair, in
// their order, for each body once.
void EvaluateBodiesFromSun(EphemerisData* d, const double t[2],
                           double positions[kBodiesFromSun][3])
{
    constexpr int kEmbItem = 2, kMoonItem = 9;
    const EphemerisBodies& b = d->bodies;
    double values[kBodyItems][kMaxChebCoeffs];
    int sub[kBodyItems] = {};
    double km[kBodyItems][3] = {};
    for (int item = 0; item < kBodyItems; ++item) {
        if (!HasItem(d, item))
            continue;
        const int ncf = d->ipt[item][1];
        const int first = b.sharesValuesWith[item];
        double* pc = values[first];
        if (first == item) {
            double tc;
            SubInterval(t[0], d->ipt[item][2], sub[item], tc);
            pc[0] = 1.0;
            pc[1] = tc;
            ExtendChebyshev(pc, tc + tc, 2, b.valueTerms[item]);
        }
        const double* a = d->cache + (d->ipt[item][0] - 1) + static_cast<long>(sub[first]) * 3 * ncf;
        ChebyshevSums<3>(pc, a, ncf, 0, km[item]);
    }
    const double aufac = 1.0 / d->au;
    for (int i = 0; i < 3; ++i) {
        const double sun = km[kSunItem][i] * aufac;
        for (int body = 0; body < 9; ++body)
            if (body != kEmbItem)
                positions[body][i] = km[body][i] * aufac - sun;
        const double moon = km[kMoonItem][i] * aufac;
        const double earth = km[kEmbItem][i] * aufac - moon / (1.0 + d->emrat);
        positions[kEmbItem][i] = earth - sun;
        positions[kMoonItem][i] = (moon + earth) - sun;
    }
}

}  // namespace

int32_t Swap32(int32_t value) { return ktzlib::KTZByteOrder::Swap32(value); }

void Swap64(double* values, int n)
{
    for (int i = 0; i < n; ++i)
        values[i] = ktzlib::KTZByteOrder::SwapDouble(values[i]);
}

EphemerisData* OpenEphemerisFile(const char* path, char* names, double* values,
                                 EphemerisRefusal* refusal)
{
    EphemerisRefusal unused;
    EphemerisRefusal& why = refusal ? *refusal : unused;
    why = EphemerisRefusal::kNone;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        why = EphemerisRefusal::kCannotOpen;
        return nullptr;
    }
    EphemerisData* d = new (std::nothrow) EphemerisData();
    if (!d) {
        std::fclose(f);
        why = EphemerisRefusal::kNoMemory;
        return nullptr;
    }
    d->file = f;
    d->cache = d->record;
    d->interpolation = &d->interp;
    auto refuse = [d, &why](EphemerisRefusal reason) -> EphemerisData* {
        // A failed read's errno outlives the close.
        const int error = errno;
        CloseEphemerisFile(d);
        errno = error;
        why = reason;
        return nullptr;
    };
    // A read without its bytes: a cut file, or the system's refusal.
    auto refuseRead = [&refuse](ReadResult read) {
        return refuse(read == ReadResult::kFailed ? EphemerisRefusal::kReadFailed
                                                  : EphemerisRefusal::kCutShort);
    };

    char title[kTitleBytes + 1] = {};
    RawHeader h;
    ReadResult read = ReadAt(f, 0, title, kTitleBytes);
    if (read == ReadResult::kRead)
        read = ReadAt(f, kHeaderOffset, &h, sizeof h);
    if (read != ReadResult::kRead)
        return refuseRead(read);
    d->ephemerisNumber = std::atoi(title + kEphemerisNumberColumn);

    double doubles[5] = {h.start, h.end, h.step, h.au, h.emrat};
    int32_t ncon = h.ncon;
    if (ncon < 0 || ncon > kMaxPlausibleNcon) {
        d->swap = 1;
        Swap64(doubles, 5);
        ncon = Swap32(ncon);
    }
    d->start = doubles[0];
    d->end = doubles[1];
    d->step = doubles[2];
    d->au = doubles[3];
    d->emrat = doubles[4];
    d->ncon = ncon;
    for (int i = 0; i < kItems; ++i)
        for (int j = 0; j < 3; ++j) {
            const int32_t v = i < 12 ? h.ipt[i][j] : h.libration[j];
            d->ipt[i][j] = d->swap ? Swap32(v) : v;
        }

    const EphemerisRefusal header = HeaderRefusal(d);
    if (header != EphemerisRefusal::kNone)
        return refuse(header);
    d->kernelSize = 4;
    for (int i = 0; i < kItems; ++i)
        d->kernelSize += d->ipt[i][1] * d->ipt[i][2] * (i == kNutationItem ? 4 : 6);
    d->recordSize = 4 * d->kernelSize;
    d->ncoeff = d->kernelSize / 2;
    const EphemerisRefusal items = ItemsRefusal(d);
    if (items != EphemerisRefusal::kNone)
        return refuse(items);
    if (!FileIsLongEnough(f, d))
        return refuse(EphemerisRefusal::kCutShort);

    d->interp.pc[0] = 1.0;
    d->interp.pc[1] = 0.0;
    d->interp.vc[1] = 1.0;
    d->interp.np = 2;
    d->interp.nv = 3;
    d->currentRecord = -1;
    d->sunRecord = -1;
    PrepareBodies(d);

    if (values) {
        read = ReadAt(f, d->recordSize, values, sizeof(double) * static_cast<size_t>(d->ncon));
        if (read != ReadResult::kRead)
            return refuseRead(read);
        if (d->swap)
            Swap64(values, d->ncon);
    }
    if (names) {
        read = ReadAt(f, kNamesOffset, names, static_cast<size_t>(kConstantNameWidth) * d->ncon);
        if (read != ReadResult::kRead)
            return refuseRead(read);
    }
    return d;
}

void CloseEphemerisFile(EphemerisData* data)
{
    if (!data)
        return;
    if (data->file)
        std::fclose(data->file);
    delete data;
}

double EphemerisGetInt(const EphemerisData* data, EphemerisHeaderInt which)
{
    switch (which) {
    case kHeaderNcon: return data->ncon;
    case kHeaderNumber: return data->ephemerisNumber;
    case kHeaderKernelSize: return data->kernelSize;
    case kHeaderRecordSize: return data->recordSize;
    case kHeaderNcoeff: return data->ncoeff;
    }
    return 0.0;
}

double EphemerisGetDouble(const EphemerisData* data, EphemerisHeaderDouble which)
{
    switch (which) {
    case kHeaderStart: return data->start;
    case kHeaderEnd: return data->end;
    case kHeaderStep: return data->step;
    case kHeaderAU: return data->au;
    case kHeaderEmrat: return data->emrat;
    }
    return 0.0;
}

void ChebyshevInterpolate(EphemerisInterpolation* in, const double* coeffs, const double t[2],
                          int ncf, int ncm, int na, int ifl, double* out)
{
    int l;
    double tc;
    SubInterval(t[0], na, l, tc);

    double* pc = in->pc;
    double* vc = in->vc;
    if (tc != pc[1]) {
        in->np = 2;
        in->nv = 3;
        pc[1] = tc;
        in->twot = tc + tc;
    }
    if (in->np < ncf) {
        ExtendChebyshev(pc, in->twot, in->np, ncf);
        in->np = ncf;
    }
    const double* a = coeffs + static_cast<long>(l) * ncm * ncf;
    for (int i = 0; i < ncm; ++i)
        ChebyshevSums<1>(pc, a + i * ncf, ncf, 0, out + i);
    if (ifl <= 1)
        return;

    const double vfac = (na + na) / t[1];
    vc[2] = in->twot + in->twot;
    if (in->nv < ncf) {
        for (int i = in->nv; i < ncf; ++i)
            vc[i] = in->twot * vc[i - 1] + pc[i - 1] + pc[i - 1] - vc[i - 2];
        in->nv = ncf;
    }
    for (int i = 0; i < ncm; ++i) {
        ChebyshevSums<1>(vc, a + i * ncf, ncf, 1, out + ncm + i);
        out[ncm + i] *= vfac;
    }
}

int EphemerisState(EphemerisData* d, const int list[13], double pv[13][6], double nut[4],
                   bool barycentric, double jd)
{
    int n;
    double t[2];
    if (!LocateRecord(d, jd, n, t))
        return -1;

    const double aufac = 1.0 / d->au;
    auto evaluate = [&](int item) {
        if (item == kSunItem) {
            // The force model asks for every body at one time, each against
            // the Sun: evaluate the Sun once per record and time.
            if (d->sunRecord == n && d->sunTime == t[0])
                return;
            EvaluateItem(d, item, t, 2, d->pvsun);
            for (double& v : d->pvsun)
                v *= aufac;
            d->sunRecord = n;
            d->sunTime = t[0];
        } else if (list[item + 1] > 0) {
            EvaluateItem(d, item, t, list[item + 1], pv[item]);
            for (int j = 0; j < 6; ++j)
                pv[item][j] *= aufac;
        }
    };
    // Items with a sub-interval count outside the passes are evaluated after
    // them rather than left at zero.
    bool done[kBodyItems] = {};
    for (int count : kPassCounts)
        for (int item = 0; item < kBodyItems; ++item)
            if (d->ipt[item][2] == count && HasItem(d, item)) {
                evaluate(item);
                done[item] = true;
            }
    for (int item = 0; item < kBodyItems; ++item)
        if (!done[item] && HasItem(d, item))
            evaluate(item);

    if (!barycentric)
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 6; ++j)
                pv[i][j] -= d->pvsun[j];

    if (list[11] > 0 && HasItem(d, kNutationItem))
        EvaluateItem(d, kNutationItem, t, list[11], nut);
    if (list[12] > 0 && HasItem(d, kLibrationItem))
        EvaluateItem(d, kLibrationItem, t, list[12], pv[10]);
    return 0;
}

int EphemerisBodiesFromSun(EphemerisData* d, double jd, double positions[kBodiesFromSun][3])
{
    EphemerisBodies& b = d->bodies;
    if (!(b.record >= 0 && b.record == d->currentRecord && b.jd == jd)) {
        int n;
        double t[2];
        if (!LocateRecord(d, jd, n, t))
            return -1;
        EvaluateBodiesFromSun(d, t, b.positions);
        b.record = n;
        b.jd = jd;
    }
    for (int body = 0; body < kBodiesFromSun; ++body)
        for (int i = 0; i < 3; ++i)
            positions[body][i] = b.positions[body][i];
    return 0;
}

int EphemerisPair(EphemerisData* d, int target, int centre, double rrd[6], bool velocities,
                  double jd)
{
    constexpr int kEarth = 3, kMoon = 10, kSun = 11, kSsb = 12, kEmb = 13, kNut = 14, kLib = 15;
    for (int i = 0; i < 6; ++i)
        rrd[i] = 0.0;
    if (target == centre)
        return 0;
    const int k = velocities ? 2 : 1;
    int list[13] = {};
    double pv[13][6] = {};
    double nut[4] = {};

    // Nutations and librations have no centre; it is ignored.
    if (target == kNut || target == kLib) {
        const int item = target == kNut ? kNutationItem : kLibrationItem;
        if (!HasItem(d, item))
            return target == kNut ? -2 : -4;
        list[item] = k;
        if (EphemerisState(d, list, pv, nut, true, jd) != 0)
            return target == kNut ? -1 : -3;
        const double* src = target == kNut ? nut : pv[10];
        const int count = target == kNut ? 4 : 6;
        for (int i = 0; i < count; ++i)
            rrd[i] = src[i];
        return 0;
    }
    if (target < 1 || target > kEmb || centre < 1 || centre > kEmb)
        return -6;

    for (int body : {target, centre}) {
        if (body <= kMoon)
            list[body] = k;
        if (body == kEarth)
            list[kMoon] = k;
        if (body == kMoon || body == kEmb)
            list[kEarth] = k;
    }
    if (EphemerisState(d, list, pv, nut, true, jd) != 0)
        return -5;

    auto involved = [&](int body) { return target == body || centre == body; };
    if (involved(kSun))
        for (int i = 0; i < 6; ++i)
            pv[kSun - 1][i] = d->pvsun[i];
    if (involved(kSsb))
        for (int i = 0; i < 6; ++i)
            pv[kSsb - 1][i] = 0.0;
    if (involved(kEmb))
        for (int i = 0; i < 6; ++i)
            pv[kEmb - 1][i] = pv[kEarth - 1][i];
    if (involved(kEarth) && involved(kMoon)) {
        for (int i = 0; i < 6; ++i)
            pv[kEarth - 1][i] = 0.0;
    } else {
        // Earth from the Earth-Moon barycentre, then the barycentric Moon.
        if (list[kEarth] > 0)
            for (int i = 0; i < 6; ++i)
                pv[kEarth - 1][i] -= pv[kMoon - 1][i] / (1.0 + d->emrat);
        if (list[kMoon] > 0)
            for (int i = 0; i < 6; ++i)
                pv[kMoon - 1][i] += pv[kEarth - 1][i];
    }
    for (int i = 0; i < 3 * k; ++i)
        rrd[i] = pv[target - 1][i] - pv[centre - 1][i];
    return 0;
}

}  // namespace ktzastrodata
}  // namespace ktz
