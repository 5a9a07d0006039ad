#ifndef CGLA_ARITHVEC_H
#define CGLA_ARITHVEC_H

namespace CGLA {

// A fixed-size vector of N scalars of type T, zero-initialised; the key type
// of the spatial index (KDTree.h), which needs only component access.
template <class T, unsigned int N>
class ArithVec {
public:
    using ScalarType = T;
    static constexpr unsigned int dimension = N;

    ArithVec() : data{} {}

    T& operator[](unsigned int i) { return data[i]; }
    const T& operator[](unsigned int i) const { return data[i]; }

    bool operator==(const ArithVec& other) const {
        for (unsigned int i = 0; i < N; ++i) {
            if (!(data[i] == other.data[i])) return false;
        }
        return true;
    }
    bool operator!=(const ArithVec& other) const { return !(*this == other); }

protected:
    T data[N];
};

// Two doubles: a sky position as (right ascension, declination) in radians.
class Vec2f : public ArithVec<double, 2> {
public:
    Vec2f() = default;
    Vec2f(double c0, double c1) {
        data[0] = c0;
        data[1] = c1;
    }
};

}  // namespace CGLA

#endif
