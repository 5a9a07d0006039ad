#ifndef QVSTARDATA_H
#define QVSTARDATA_H

#include <cstdint>

#include "CGLA/ArithVec.h"
#include "KDTree/KDTree.h"
#include "QVStar.h"

namespace ktz {
namespace ktzquorvel {

// The star table of fixed capacity, filled once by the catalogue reader, and
// its KD-tree index on (right ascension, declination), built once before the
// search queries it.
class QVStarData {
public:
    using StarTree = Spatial::KDTree<CGLA::Vec2f, const QVStar*>;

    // Allocates room for capacity stars; the table and the tree are empty.
    explicit QVStarData(std::uint32_t capacity);
    virtual ~QVStarData();
    QVStarData(const QVStarData&) = delete;
    QVStarData& operator=(const QVStarData&) = delete;

    // Appends a star (arguments as QVStar::QVStar). Returns it, or null when
    // the table is full (nothing is created).
    QVStar* AddStar(std::uint8_t catalogue, std::int32_t starNumber, std::int16_t mv, double ra,
                    float pmRA, double dec, float pmDec, float parallax);

    // The star at index; null when index >= Count.
    QVStar* GetStar(std::uint32_t index) const;

    // The first star held with this number; null when none.
    QVStar* FindStarByNumber(std::int32_t starNumber) const;

    // Builds the index from every star held, in table order. Always 0.
    int BuildIndex();

    // Stores into stars, in tree order, every indexed star strictly inside
    // raMin < RA < raMax, decMin < Dec < decMax (radians). count: on entry
    // the capacity of stars, on return the number stored. Returns 0, or 1
    // after printing a warning when more stars qualify than the capacity
    // (the first capacity stars are kept). Allocates nothing.
    int FastFindStars(QVStar** stars, std::uint32_t& count, double raMin, double decMin,
                      double raMax, double decMax) const;

    QVStar** Items;          // Capacity entries, the first Count filled; owned
    std::uint32_t Capacity;
    std::uint32_t Count;
    StarTree Tree;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
