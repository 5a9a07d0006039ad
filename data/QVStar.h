#ifndef QVSTAR_H
#define QVSTAR_H

#include <cstdint>
#include <string>

namespace ktz {
namespace ktzquorvel {

// One catalogue star. Positions are mean J2000 at the catalogue epoch.
class QVStar {
public:
    // Stores the values as given (angles in radians, rates in radians per
    // year, magnitude in hundredths).
    QVStar(std::uint8_t catalogue, std::int32_t starNumber, std::int16_t mv, double ra, float pmRA,
           double dec, float pmDec, float parallax);
    virtual ~QVStar();

    double RA;               // right ascension, radians, [0, 2 pi)
    float pmRA;              // yearly change of RA itself (not times cos Dec), radians per year
    double Dec;              // declination, radians
    float pmDec;             // radians per year
    float Parallax;          // radians
    std::uint8_t Catalogue;  // catalogue code, see CatalogueName
    std::int32_t StarNumber; // number within the catalogue
    std::int16_t Mv;         // visual magnitude, 0.01 mag
};

// Name of a catalogue code (only its low 8 bits count): "UNKNOWN" for 0,
// "HIP" for 2, "UCAC2" for 130, "TYC" for any other.
std::string CatalogueName(int catalogue);

}  // namespace ktzquorvel
}  // namespace ktz

#endif
