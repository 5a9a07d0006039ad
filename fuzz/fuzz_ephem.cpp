// JPL ephemeris reader on arbitrary bytes: the header, the constants, and
// positions and states of every body pair the reader accepts at a few times
// in and around the seed excerpt and at the ends and middle of the span the
// header claims.
#include <cstring>
#include <iterator>
#include <vector>

#include "FuzzInput.h"
#include "KTZJPLEph.h"

using ktz::ktzastrodata::KTZJPLEph;
using ktz::ktzastrodata::KTZJPLERR;
using ktz::ktzmathlib::KTZVector;

namespace {
// MJDs: inside the seed's one record, at its first day, before it.
const double kTimesMjd[] = {60010.25, 60000.0, 59000.0};
const int kCentres[] = {KTZJPLEph::kEarth, KTZJPLEph::kSun, KTZJPLEph::kBarycentre};
const int kLastTarget = KTZJPLEph::kLibrations;
// Where the header keeps the first and last Julian dates (host order).
const size_t kSpanOffset = 2652;
const double kMjdToJd = 2400000.5;

std::vector<double> QueryTimes(const uint8_t* bytes, size_t size) {
    std::vector<double> times(std::begin(kTimesMjd), std::end(kTimesMjd));
    if (size >= kSpanOffset + 2 * sizeof(double)) {
        double span[2];
        std::memcpy(span, bytes + kSpanOffset, sizeof span);
        times.push_back(span[0] - kMjdToJd);
        times.push_back(span[1] - kMjdToJd);
        times.push_back(0.5 * (span[0] + span[1]) - kMjdToJd);
    }
    return times;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = fuzz::WriteInput(bytes, size);
    fuzz::QuietStdout quiet;
    KTZJPLEph eph;
    const int opened = eph.Open(path);
    fuzz::Require(opened == KTZJPLEph::kOpenOk || opened == KTZJPLEph::kOpenFailed ||
                      opened == KTZJPLEph::kOpenBadName,
                  "ephemeris open result 0, 1 or 2");
    if (opened == KTZJPLEph::kOpenFailed) return 0;
    eph.PrintConstants();
    try {
        eph.GetAU();
    } catch (const KTZJPLERR&) {
    }
    for (double mjd : QueryTimes(bytes, size)) {
        try {
            eph.GetSunGeocentric(mjd);
            eph.GetEarthBarycentric(mjd);
            eph.GetMoonGeocentric(mjd);
        } catch (const KTZJPLERR&) {
        }
        for (int target = 1; target <= kLastTarget; ++target) {
            for (int centre : kCentres) {
                KTZVector position(0.0, 0.0, 0.0), velocity(0.0, 0.0, 0.0);
                eph.GetState(target, centre, position, velocity, mjd);
            }
        }
    }
    return 0;
}
