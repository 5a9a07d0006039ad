// An opened planetary and lunar ephemeris in the JPL binary export format
// (either byte order) with the named constants of its header.
#ifndef KTZJPLEPH_H
#define KTZJPLEPH_H

#include <map>
#include <string>

#include "KTZJPLERR.h"
#include "KTZVector.h"

namespace ktz {
namespace ktzastrodata {

struct EphemerisData;

// Body numbers of target and centre: 1-9 Mercury to Pluto (3 the Earth),
// 10 Moon, 11 Sun, 12 solar-system barycentre, 13 Earth-Moon barycentre,
// 14 nutations and 15 lunar librations (as target only).
class KTZJPLEph {
public:
    static constexpr int kEarth = 3;
    static constexpr int kMoon = 10;
    static constexpr int kSun = 11;
    static constexpr int kBarycentre = 12;
    static constexpr int kEarthMoonBarycentre = 13;
    static constexpr int kNutations = 14;
    static constexpr int kLibrations = 15;

    // Result codes of Open.
    static constexpr int kOpenOk = 0;
    static constexpr int kOpenFailed = 1;       // cannot open, short, impossible or damaged header
    static constexpr int kOpenBadName = 2;      // a constant name is blank (others stored)
    static constexpr int kOpenAlreadyOpen = 3;

    // No file open, no constants.
    KTZJPLEph();
    // Closes the file when one is open.
    virtual ~KTZJPLEph();

    KTZJPLEph(const KTZJPLEph&) = delete;
    KTZJPLEph& operator=(const KTZJPLEph&) = delete;

    // Opens the file at path and reads its header constants. Result: one of
    // the kOpen codes above; writes nothing. A file that lacks one of the
    // bodies (Mercury .. Pluto, the Earth-Moon barycentre, the Moon, the Sun)
    // or whose AU, mass ratio or masses are not positive numbers is refused
    // (kOpenFailed), as is any header a reader cannot trust.
    int Open(const std::string& path);

    // Why the last Open did not return kOpenOk, in words for its user
    // (such as "more than 400 constants", or "<path>: <the system's reason>"
    // when the file cannot be opened or read); empty after a success.
    const std::string& OpenFailure() const { return openFailure; }

    // Value of a header constant (name without trailing blanks).
    // Throws KTZJPLERR 4 when the header lacks it.
    double GetConstant(const std::string& name) const;

    // km per AU (constant "AU"); throws KTZJPLERR 4 when absent.
    double GetAU() const;

    // Position of target relative to centre at mjd (the file's time scale,
    // JD = mjd + 2400000.5), AU, in the file's equatorial frame (J2000 for
    // DE405). For 14 the nutations (dpsi, deps, 0) and for 15 the three
    // libration angles, in radians. Throws KTZJPLERR 5 when no position can
    // be computed.
    ktzmathlib::KTZVector GetPosition(int target, int centre, double mjd);

    // Bodies 1 to 10 (Mercury .. Pluto, Moon) relative to the Sun at mjd:
    // positions[b-1] is GetPosition(b, 11, mjd) to the last bit, all from one
    // pass over the record. Throws KTZJPLERR 5 as GetPosition does.
    void GetBodiesFromSun(double mjd, double positions[kMoon][3]);

    // GetPosition(11, 3, mjd), GetPosition(3, 12, mjd), GetPosition(10, 3, mjd).
    ktzmathlib::KTZVector GetSunGeocentric(double mjd);
    ktzmathlib::KTZVector GetEarthBarycentric(double mjd);
    ktzmathlib::KTZVector GetMoonGeocentric(double mjd);

    // Position (AU) and velocity (AU/day) of target relative to centre.
    // For 14: position (dpsi, deps, dpsi rate), velocity (deps rate, 0, 0);
    // for 15: the angles and their rates. Result 0, or 1 on failure
    // (outputs then unchanged); never throws.
    int GetState(int target, int centre, ktzmathlib::KTZVector& position,
                 ktzmathlib::KTZVector& velocity, double mjd);

    // Writes the constants, in ascending name order, to standard output.
    void PrintConstants() const;

private:
    EphemerisData* pData;
    std::map<std::string, double> constants;
    std::string openFailure;
};

}  // namespace ktzastrodata
}  // namespace ktz

#endif
