#ifndef QVASTORBDATA_H
#define QVASTORBDATA_H

#include <cstdint>
#include <string>

#include "QVAsteroid.h"

namespace ktz {
namespace ktzquorvel {

// The asteroid table: fixed capacity, filled in order by the orbit reader.
class QVAstOrbData {
public:
    explicit QVAstOrbData(std::uint32_t capacity);
    virtual ~QVAstOrbData();
    QVAstOrbData(const QVAstOrbData&) = delete;
    QVAstOrbData& operator=(const QVAstOrbData&) = delete;

    // Appends an asteroid (arguments as QVAsteroid::QVAsteroid). Returns it,
    // or null when the table is full (nothing is created).
    QVAsteroid* AddAsteroid(std::int32_t id, const std::string& name, double observationEpoch,
                            double m, double w, double o, double i, double e, double a,
                            double diameter, double brightness, double slope,
                            double ephemerisUncertainty);

    // The asteroid at index; null when index >= Count.
    QVAsteroid* GetAsteroid(std::uint32_t index) const;

    QVAsteroid** Items;      // Capacity entries, the first Count filled; owned
    std::uint32_t Capacity;
    std::uint32_t Count;
};

}  // namespace ktzquorvel
}  // namespace ktz

#endif
