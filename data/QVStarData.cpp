#include "QVStarData.h"

#include <iostream>

#include "QVCollection.h"

namespace ktz {
namespace ktzquorvel {

namespace {
const char* const kTooManyStars = "WARNING: QVStarData :: FastFindStars: too many stars.\n";
}  // namespace

QVStarData::QVStarData(std::uint32_t capacity)
    : Items(new QVStar*[capacity]()), Capacity(capacity), Count(0) {}

QVStarData::~QVStarData() { DeleteArray(Items, Count); }

QVStar* QVStarData::AddStar(std::uint8_t catalogue, std::int32_t starNumber, std::int16_t mv,
                            double ra, float pmRA, double dec, float pmDec, float parallax) {
    if (Count >= Capacity) return nullptr;
    QVStar* star = new QVStar(catalogue, starNumber, mv, ra, pmRA, dec, pmDec, parallax);
    Items[Count++] = star;
    return star;
}

QVStar* QVStarData::GetStar(std::uint32_t index) const {
    return index < Count ? Items[index] : nullptr;
}

QVStar* QVStarData::FindStarByNumber(std::int32_t starNumber) const {
    for (std::uint32_t i = 0; i < Count; ++i) {
        if (Items[i]->StarNumber == starNumber) return Items[i];
    }
    return nullptr;
}

int QVStarData::BuildIndex() {
    for (std::uint32_t i = 0; i < Count; ++i) {
        Tree.insert(CGLA::Vec2f(Items[i]->RA, Items[i]->Dec), Items[i]);
    }
    Tree.build();
    return 0;
}

int QVStarData::FastFindStars(QVStar** stars, std::uint32_t& count, double raMin, double decMin,
                              double raMax, double decMax) const {
    const std::uint32_t capacity = count;
    count = 0;
    if (Tree.empty()) return 0;
    const CGLA::Vec2f centre((raMin + raMax) / 2, (decMin + decMax) / 2);
    // The whole diagonal as radius: the circle holds the box with room to spare.
    const double radius2 = (raMin - raMax) * (raMin - raMax) + (decMin - decMax) * (decMin - decMax);
    int result = 0;
    // The box test runs while the tree is walked, so a query needs no
    // temporary storage; the stars come out in the tree's pre-order.
    Tree.visit_sphere(1, centre, radius2, [&](const CGLA::Vec2f&, const QVStar* star) {
        if (!(raMin < star->RA && star->RA < raMax && decMin < star->Dec && star->Dec < decMax)) {
            return true;
        }
        if (count == capacity) {
            std::cout << kTooManyStars << std::flush;
            result = 1;
            return false;
        }
        // The table owns its stars as modifiable; the tree only refers to them.
        stars[count++] = const_cast<QVStar*>(star);
        return true;
    });
    return result;
}

}  // namespace ktzquorvel
}  // namespace ktz
