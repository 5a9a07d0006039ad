// Value thrown by the JPL ephemeris reader (KTZJPLEph).
#ifndef KTZJPLERR_H
#define KTZJPLERR_H

namespace ktz {
namespace ktzastrodata {

class KTZJPLERR {
public:
    // A named header constant is missing.
    static constexpr int kMissingConstant = 4;
    // No position can be computed: no file open, a time outside the file,
    // a body number out of range, or a record that cannot be read or holds
    // coefficients that are not finite.
    static constexpr int kNoPosition = 5;

    explicit KTZJPLERR(int errorCode) : code(errorCode) {}

    int code;
};

}  // namespace ktzastrodata
}  // namespace ktz

#endif
