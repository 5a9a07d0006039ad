/*
 * Stores one catalogue star's position, motion and magnitude, and turns a catalogue code into its
 * printed name.
 */
#include "QVStar.h"

namespace ktz {
namespace ktzquorvel {

QVStar::QVStar(std::uint8_t catalogue, std::int32_t starNumber, std::int16_t mv, double ra,
               float pmRA, double dec, float pmDec, float parallax)
    : RA(ra),
      pmRA(pmRA),
      Dec(dec),
      pmDec(pmDec),
      Parallax(parallax),
      Catalogue(catalogue),
      StarNumber(starNumber),
      Mv(mv) {}

QVStar::~QVStar() = default;

std::string CatalogueName(int catalogue) {
    // The mask folds codes above 255 into range: 258 gives 2 and so HIP, and -1 gives 255 and so
    // TYC.
    switch (catalogue & 0xFF) {
        case 0:
            return "UNKNOWN";
        case 2:
            return "HIP";
        case 130:
            return "UCAC2";
        default:
            return "TYC";
    }
}

}  // namespace ktzquorvel
}  // namespace ktz
