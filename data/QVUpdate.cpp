/*
 * Holds one orbit update without converting it. Updates chain through Next, which the caller
 * supplies, and destroying one leaves the rest of the chain alone.
 */
#include "QVUpdate.h"

namespace ktz {
namespace ktzquorvel {

QVUpdate::QVUpdate(std::int32_t id, QVUpdate* next, double epoch, double m, double w, double o,
                   double i, double e, double a, double major, double minor, double pa)
    : ID(id),
      Epoch(epoch),
      M(m),
      W(w),
      O(o),
      I(i),
      E(e),
      A(a),
      Major(major),
      Minor(minor),
      PA(pa),
      Next(next) {}

QVUpdate::~QVUpdate() = default;

}  // namespace ktzquorvel
}  // namespace ktz
