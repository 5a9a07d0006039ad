/*
 * Wraps the low-level ephemeris reader. Open hands the path to OpenEphemerisFile, turns its
 * refusal into text, copies the header's constant names and values into a name-keyed map, and
 * rejects a file whose known positive constants are damaged. The queries convert MJD to JD and
 * call EphemerisPair or EphemerisBodiesFromSun through the single handle pData. Failures throw
 * KTZJPLERR, except in GetState, which returns 1 instead. Open must succeed before any query,
 * except one whose target equals its centre; the destructor closes the handle.
 */
#include "KTZJPLEph.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

#include "EphemerisData.h"
#include "KTZFile.h"

namespace ktz {
namespace ktzastrodata {

using ktzmathlib::KTZVector;

namespace {

// JD = MJD + 2400000.5; every query adds this before calling the reader.
constexpr double kMjdToJd = 2400000.5;

// Used by both RefusalText and Open's own constant check, so the two refusals read alike.
const char* const kNotPositiveText = "a constant that is not a positive number";

// Constants this system reads, each positive by nature: the AU, the
// Earth/Moon mass ratio and the masses (GM) of the Sun, the planets, Pluto and
// the Earth-Moon barycentre.
const char* const kPositiveConstants[] = {"AU",  "EMRAT", "GMS", "GM1", "GM2", "GMB",
                                          "GM4", "GM5",   "GM6", "GM7", "GM8", "GM9"};

// The words of OpenFailure for each refusal of the file at path; error: the
// errno of a failed open or read, told with the path as for any other file.
std::string RefusalText(EphemerisRefusal refusal, const std::string& path, int error)
{
    switch (refusal) {
    case EphemerisRefusal::kNone: break;
    case EphemerisRefusal::kCannotOpen:
    case EphemerisRefusal::kReadFailed:
        return ktzlib::KTZFile::FailureText(path, ktzlib::KTZFileError::System(error));
    case EphemerisRefusal::kNoMemory: return "not enough memory";
    case EphemerisRefusal::kCutShort: return "the file ends before its header or records do";
    case EphemerisRefusal::kNotAHeader: return "not an ephemeris header";
    case EphemerisRefusal::kTooManyConstants:
        return "more than " + std::to_string(kMaxConstants) + " constants";
    case EphemerisRefusal::kRecordTooLong:
        return "more than " + std::to_string(kMaxRecordDoubles) + " coefficients a record";
    case EphemerisRefusal::kItemTooLong:
        return "more than " + std::to_string(kMaxChebCoeffs) + " coefficients an item";
    case EphemerisRefusal::kBodyMissing: return "a body missing";
    case EphemerisRefusal::kOutsideRecord: return "coefficients outside the record";
    case EphemerisRefusal::kNotPositive: return kNotPositiveText;
    }
    // Reached for kNone, through the break, or for a value outside the enum; the empty text marks
    // that nothing went wrong.
    return std::string();
}

const char* const kBeginConstants = "================ Begin of JPL constants ===================";
const char* const kEndConstants = "================== End of JPL constants ===================";

}  // namespace

KTZJPLEph::KTZJPLEph() : pData(nullptr) {}

KTZJPLEph::~KTZJPLEph()
{
    CloseEphemerisFile(pData);
    pData = nullptr;
}

int KTZJPLEph::Open(const std::string& path)
{
    // A second Open is refused without touching the open handle or the stored constants.
    if (pData) {
        openFailure = "a file already open";
        return kOpenAlreadyOpen;
    }
    // Buffers for the reader to fill: kMaxConstants zero-filled name fields of fixed width, and
    // one value for each.
    std::vector<char> names(static_cast<size_t>(kMaxConstants) * kConstantNameWidth, '\0');
    std::vector<double> values(kMaxConstants, 0.0);
    EphemerisRefusal refusal = EphemerisRefusal::kNone;
    pData = OpenEphemerisFile(path.c_str(), names.data(), values.data(), &refusal);
    // errno is read right after the call, before anything else can change it; a kNone refusal
    // gives empty text, which clears an earlier failure.
    openFailure = RefusalText(refusal, path, errno);
    if (!pData)
        return kOpenFailed;

    int result = kOpenOk;
    // The header's own count says how many of the name fields are filled.
    const int ncon = static_cast<int>(EphemerisGetInt(pData, kHeaderNcon));
    for (int i = 0; i < ncon; ++i) {
        const char* field = &names[static_cast<size_t>(i) * kConstantNameWidth];
        // A name may fill its whole field with no terminator, so its length is bounded; extraction
        // with >> then drops the blanks around it.
        std::istringstream in(std::string(field, strnlen(field, kConstantNameWidth)));
        std::string name;
        // A blank name is skipped and remembered as kOpenBadName, but the loop goes on storing the
        // remaining constants.
        if (!(in >> name)) {
            result = kOpenBadName;
            openFailure = "a constant without a name";
            continue;
        }
        // emplace keeps the first value when a name appears twice.
        constants.emplace(name, values[i]);
    }
    // A damaged value would give positions and forces that are no numbers;
    // a missing one is reported where it is asked for.
    for (const char* name : kPositiveConstants) {
        const auto it = constants.find(name);
        // The test is negated so that NaN, which fails every comparison, is rejected too; a
        // constant absent from the header passes.
        if (it != constants.end() && !(it->second > 0.0 && std::isfinite(it->second))) {
            // The refusal leaves no handle and no constants, so Open may be called again.
            CloseEphemerisFile(pData);
            pData = nullptr;
            constants.clear();
            openFailure = kNotPositiveText;
            return kOpenFailed;
        }
    }
    return result;
}

double KTZJPLEph::GetConstant(const std::string& name) const
{
    const auto it = constants.find(name);
    if (it == constants.end())
        throw KTZJPLERR(KTZJPLERR::kMissingConstant);
    return it->second;
}

double KTZJPLEph::GetAU() const { return GetConstant("AU"); }

KTZVector KTZJPLEph::GetPosition(int target, int centre, double mjd)
{
    double rrd[6];
    // Target equal to centre needs no file (and no open one).
    if (target == centre && target >= 1 && target <= kEarthMoonBarycentre)
        return KTZVector(0.0, 0.0, 0.0);
    // false asks the reader for no velocity; only rrd[0..2] are used.
    if (!pData || EphemerisPair(pData, target, centre, rrd, false, mjd + kMjdToJd) != 0)
        throw KTZJPLERR(KTZJPLERR::kNoPosition);
    return KTZVector(rrd[0], rrd[1], rrd[2]);
}

void KTZJPLEph::GetBodiesFromSun(double mjd, double positions[kMoon][3])
{
    // kMoon also serves as the array length, so it must equal the reader's body count.
    static_assert(kMoon == kBodiesFromSun, "bodies 1 to 10");
    if (!pData || EphemerisBodiesFromSun(pData, mjd + kMjdToJd, positions) != 0)
        throw KTZJPLERR(KTZJPLERR::kNoPosition);
}

KTZVector KTZJPLEph::GetSunGeocentric(double mjd) { return GetPosition(kSun, kEarth, mjd); }

KTZVector KTZJPLEph::GetEarthBarycentric(double mjd) { return GetPosition(kEarth, kBarycentre, mjd); }

KTZVector KTZJPLEph::GetMoonGeocentric(double mjd) { return GetPosition(kMoon, kEarth, mjd); }

int KTZJPLEph::GetState(int target, int centre, KTZVector& position, KTZVector& velocity,
                        double mjd)
{
    double rrd[6];
    // Same call as GetPosition with velocities requested, but failure is a return code and the
    // outputs are written only on success; here a target equal to its centre still needs an open
    // file.
    if (!pData || EphemerisPair(pData, target, centre, rrd, true, mjd + kMjdToJd) != 0)
        return 1;
    position = KTZVector(rrd[0], rrd[1], rrd[2]);
    velocity = KTZVector(rrd[3], rrd[4], rrd[5]);
    return 0;
}

void KTZJPLEph::PrintConstants() const
{
    // The map gives the constants in ascending name order, printed in the stream's default number
    // format.
    std::cout << kBeginConstants << std::endl;
    for (const auto& c : constants)
        std::cout << c.first << ' ' << c.second << std::endl;
    std::cout << kEndConstants << std::endl;
}

}  // namespace ktzastrodata
}  // namespace ktz
