/*
 * Implements the fixed-capacity asteroid table. AddAsteroid appends new asteroids in order until
 * Capacity is reached, GetAsteroid reads them back by index, and the destructor frees them.
 */
#include "QVAstOrbData.h"

#include "QVCollection.h"

namespace ktz {
namespace ktzquorvel {

// The trailing () value-initializes every slot to null. Count marks how many slots are filled, so
// with a capacity of 0 every AddAsteroid returns null.
QVAstOrbData::QVAstOrbData(std::uint32_t capacity)
    : Items(new QVAsteroid*[capacity]()), Capacity(capacity), Count(0) {}

// Deletes only the Count filled entries, then the pointer array. The table owns every asteroid it
// created.
QVAstOrbData::~QVAstOrbData() { DeleteArray(Items, Count); }

QVAsteroid* QVAstOrbData::AddAsteroid(std::int32_t id, const std::string& name,
                                      double observationEpoch, double m, double w, double o,
                                      double i, double e, double a, double diameter,
                                      double brightness, double slope,
                                      double ephemerisUncertainty) {
    // The check comes before new, so a full table allocates nothing and leaves Count unchanged.
    if (Count >= Capacity) return nullptr;
    QVAsteroid* asteroid = new QVAsteroid(id, name, observationEpoch, m, w, o, i, e, a, diameter,
                                          brightness, slope, ephemerisUncertainty);
    Items[Count++] = asteroid;
    return asteroid;
}

QVAsteroid* QVAstOrbData::GetAsteroid(std::uint32_t index) const {
    return index < Count ? Items[index] : nullptr;
}

}  // namespace ktzquorvel
}  // namespace ktz
