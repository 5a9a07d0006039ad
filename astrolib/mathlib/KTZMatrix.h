// 3x3 matrix of doubles: frame rotations about the coordinate axes, transpose
// and products. Products compose right to left: (A*B)*v applies B first.
#ifndef KTZMATRIX_H
#define KTZMATRIX_H

#include "KTZVector.h"

namespace ktz {
namespace ktzmathlib {

class KTZMatrix {
public:
    int rows;
    int cols;
    // Elements row by row: m[i][j] is row i, column j.
    double m[3][3];

    // All elements 0.
    KTZMatrix();
    // The three vectors become the columns.
    KTZMatrix(const KTZVector& a, const KTZVector& b, const KTZVector& c);

    // Column j or row i (0..2, not range-checked).
    KTZVector Column(int j) const;
    KTZVector Row(int i) const;

    // M*v, each row summed from 0.0 over x, y, z in that order.
    KTZVector operator*(const KTZVector& v) const;
    KTZMatrix operator*(const KTZMatrix& b) const;
    KTZMatrix operator*(double s) const;
    KTZMatrix operator/(double s) const;
    KTZMatrix operator-() const;
    KTZMatrix operator+(const KTZMatrix& b) const;
    KTZMatrix operator-(const KTZMatrix& b) const;

    // Exact equality of all nine elements.
    bool operator==(const KTZMatrix& b) const;
    bool operator!=(const KTZMatrix& b) const { return !(*this == b); }
};

KTZMatrix operator*(double s, const KTZMatrix& a);
// Row vector times matrix: (v*M)_i = sum_j v_j*m[j][i], i.e. transpose(M)*v.
KTZVector operator*(const KTZVector& v, const KTZMatrix& a);

KTZMatrix IdentityMatrix();
// Rotations of the coordinate frame by +phi (radians) about the x, y or z
// axis: applied to a vector they give its components in the turned frame.
KTZMatrix RotationX(double phi);
KTZMatrix RotationY(double phi);
KTZMatrix RotationZ(double phi);
KTZMatrix Transpose(const KTZMatrix& a);

}  // namespace ktzmathlib
}  // namespace ktz

#endif
