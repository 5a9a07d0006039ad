/*
 * Stores one asteroid's identity, orbital elements, size and brightness exactly as passed, and
 * prints them for tracing.
 */
#include "QVAsteroid.h"

#include <iostream>

namespace ktz {
namespace ktzquorvel {

// Name is copied from the caller's string. All other values are taken as given with no range
// checks, so the caller's units carry through unchanged.
QVAsteroid::QVAsteroid(std::int32_t id, const std::string& name, double observationEpoch,
                       double m, double w, double o, double i, double e, double a,
                       double diameter, double brightness, double slope,
                       double ephemerisUncertainty)
    : ID(id),
      Name(name),
      ObservationEpoch(observationEpoch),
      M(m),
      W(w),
      O(o),
      I(i),
      E(e),
      A(a),
      Diameter(diameter),
      Brightness(brightness),
      Slope(slope),
      EphemerisUncertainty(ephemerisUncertainty) {}

QVAsteroid::~QVAsteroid() = default;

// Numbers go out in std::cout's current format, so a caller that changed its precision or its
// fixed or scientific mode sees that change here. The explicit flush pushes the line out at once.
void QVAsteroid::Print() {
    std::cout << "ID = " << ID << " Name = " << Name << " ObservationEpoch = " << ObservationEpoch
              << " M = " << M << " W = " << W << " O = " << O << " I = " << I << " E = " << E
              << " A = " << A << " Diameter = " << Diameter << " Brigteness = " << Brightness
              << " Slope = " << Slope << " EphemerisUncertainty = " << EphemerisUncertainty
              << "\n"
              << std::flush;
}

}  // namespace ktzquorvel
}  // namespace ktz
