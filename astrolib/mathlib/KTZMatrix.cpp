/*
 * Implements the 3x3 matrix operations. Elementwise results go through a helper that starts from a
 * zero matrix and sets each element from a lambda given the element, its row and its column.
 * Matrix-vector and matrix-matrix products sum explicitly in j order. The axis rotations share one
 * builder that places cos and sin by cyclic axis indices. Component maps an index to x, y or z so
 * the product loops can index a vector.
 */
#include "KTZMatrix.h"

#include "KTZMathConst.h"

namespace ktz {
namespace ktzmathlib {

namespace {

// Component k (0 x, 1 y, 2 z) of a vector.
double Component(const KTZVector& v, int k)
{
    // Any index other than 0 or 1 yields z.
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

// Applies f elementwise to a matrix (and a second one).
template <class F>
KTZMatrix Elementwise(const KTZMatrix& a, F f)
{
    // Each of the nine elements of the zero matrix is overwritten, so a reads only its own values
    // and never the result.
    KTZMatrix t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t.m[i][j] = f(a.m[i][j], i, j);
    return t;
}

}  // namespace

KTZMatrix::KTZMatrix() : rows(3), cols(3), m{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}} {}

KTZMatrix::KTZMatrix(const KTZVector& a, const KTZVector& b, const KTZVector& c)
    : rows(3), cols(3), m{{a.x, b.x, c.x}, {a.y, b.y, c.y}, {a.z, b.z, c.z}}
{
}

KTZVector KTZMatrix::Column(int j) const
{
    return KTZVector(m[0][j], m[1][j], m[2][j]);
}

KTZVector KTZMatrix::Row(int i) const
{
    return KTZVector(m[i][0], m[i][1], m[i][2]);
}

KTZVector KTZMatrix::operator*(const KTZVector& v) const
{
    double s[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = 0.0;
        for (int j = 0; j < 3; ++j) s[i] += m[i][j] * Component(v, j);
    }
    return KTZVector(s[0], s[1], s[2]);
}

// Uses column i of a (a.m[j][i]), so the result equals Transpose(a)*v.
KTZVector operator*(const KTZVector& v, const KTZMatrix& a)
{
    double s[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = 0.0;
        for (int j = 0; j < 3; ++j) s[i] += Component(v, j) * a.m[j][i];
    }
    return KTZVector(s[0], s[1], s[2]);
}

// t.m[i][k] = sum over j of m[i][j]*b.m[j][k], so (A*B)*v = A*(B*v): B acts first.
KTZMatrix KTZMatrix::operator*(const KTZMatrix& b) const
{
    KTZMatrix t;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            double s = 0.0;
            for (int j = 0; j < 3; ++j) s += m[i][j] * b.m[j][k];
            t.m[i][k] = s;
        }
    return t;
}

KTZMatrix KTZMatrix::operator*(double s) const
{
    return Elementwise(*this, [s](double e, int, int) { return e * s; });
}

KTZMatrix operator*(double s, const KTZMatrix& a)
{
    return Elementwise(a, [s](double e, int, int) { return s * e; });
}

KTZMatrix KTZMatrix::operator/(double s) const
{
    // A zero divisor is not tested and gives infinities or NaNs.
    return Elementwise(*this, [s](double e, int, int) { return e / s; });
}

KTZMatrix KTZMatrix::operator-() const
{
    return Elementwise(*this, [](double e, int, int) { return -e; });
}

KTZMatrix KTZMatrix::operator+(const KTZMatrix& b) const
{
    return Elementwise(*this, [&b](double e, int i, int j) { return e + b.m[i][j]; });
}

KTZMatrix KTZMatrix::operator-(const KTZMatrix& b) const
{
    return Elementwise(*this, [&b](double e, int i, int j) { return e - b.m[i][j]; });
}

// A NaN element makes two matrices unequal, even a matrix compared with itself.
bool KTZMatrix::operator==(const KTZMatrix& b) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != b.m[i][j]) return false;
    return true;
}

KTZMatrix IdentityMatrix()
{
    KTZMatrix t;
    t.m[0][0] = t.m[1][1] = t.m[2][2] = 1.0;
    return t;
}

namespace {

// Frame rotation by phi about axis k (0 x, 1 y, 2 z): with the next two axes
// i, j in cyclic order, rows i and j are (c, s) and (-s, c) in columns i, j.
KTZMatrix Rotation(int k, double phi)
{
    double s, c;
    SinCos(phi, s, c);
    // For k = 2 (z) this gives i = 0, j = 1; with phi = pi/2 the vector (1, 0, 0) maps to (c, -s,
    // 0) = (0, -1, 0).
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    KTZMatrix t;
    // Row and column k keep 0 off the diagonal from the default constructor.
    t.m[k][k] = 1.0;
    t.m[i][i] = c;
    t.m[i][j] = s;
    t.m[j][i] = -s;
    t.m[j][j] = c;
    return t;
}

}  // namespace

KTZMatrix RotationX(double phi)
{
    return Rotation(0, phi);
}

KTZMatrix RotationY(double phi)
{
    return Rotation(1, phi);
}

KTZMatrix RotationZ(double phi)
{
    return Rotation(2, phi);
}

KTZMatrix Transpose(const KTZMatrix& a)
{
    // The values are read from a and written into a fresh matrix, so a source element is never
    // overwritten before it is read.
    return Elementwise(a, [&a](double, int i, int j) { return a.m[j][i]; });
}

}  // namespace ktzmathlib
}  // namespace ktz
