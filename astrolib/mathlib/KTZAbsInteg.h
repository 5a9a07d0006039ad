// Base of the integrators of this library.
#ifndef KTZABSINTEG_H
#define KTZABSINTEG_H

namespace ktz {
namespace ktzmathlib {

class KTZAbsInteg {
public:
    virtual ~KTZAbsInteg() = default;
};

}  // namespace ktzmathlib
}  // namespace ktz

#endif
