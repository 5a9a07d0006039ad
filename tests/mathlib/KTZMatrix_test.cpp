/*
 * Checks KTZMatrix rotations, transposes, row and column access, products with vectors and with
 * matrices, and elementwise arithmetic. Rotations are judged by where they send the basis vectors,
 * which fixes their sign: RotationZ(pi/2) takes x to -y, so they turn the frame rather than the
 * vector. Results are compared exactly where the arithmetic is exact and within small tolerances
 * where sines and cosines bring rounding.
 */
#include "KTZMatrix.h"

#include <gtest/gtest.h>

#include "KTZMathConst.h"

using namespace ktz::ktzmathlib;

namespace {

// Compares element by element and reports the failing index pair.
void ExpectNear(const KTZMatrix& a, const KTZMatrix& b, double tol)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << i << "," << j;
}

void ExpectNear(const KTZVector& a, const KTZVector& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

KTZMatrix Sample()
{
    // The constructor takes columns, so Row(1) is (4, 5, 6) and Column(0) is (1, 4, 7).
    return KTZMatrix(KTZVector(1, 4, 7), KTZVector(2, 5, 8), KTZVector(3, 6, 10));
}

}  // namespace

TEST(KTZMatrix, RotationsTurnTheFrame)
{
    const KTZVector ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
    const struct {
        KTZMatrix rot;
        KTZVector in, out;
    } cases[] = {
        {RotationZ(kHalfPi), ex, KTZVector(0, -1, 0)},
        {RotationZ(kHalfPi), ey, ex},
        {RotationX(kHalfPi), ey, KTZVector(0, 0, -1)},
        {RotationX(kHalfPi), ez, ey},
        {RotationY(kHalfPi), ez, KTZVector(-1, 0, 0)},
        {RotationY(kHalfPi), ex, ez},
    };
    for (const auto& c : cases) ExpectNear(c.rot * c.in, c.out, 1e-16);

    // Equatorial pole to ecliptic coordinates by the obliquity.
    const double eps = 0.40909280422232897;
    // Turning the frame by eps about x takes z to (0, sin eps, cos eps). That gives longitude pi/2
    // and latitude pi/2 - eps.
    const KTZVector pole = RotationX(eps) * ez;
    EXPECT_NEAR(pole.GetPolar(1), kHalfPi - eps, 1e-15);
    EXPECT_NEAR(pole.GetPolar(0), kHalfPi, 1e-15);
}

TEST(KTZMatrix, InversesAndTranspose)
{
    for (double phi : {0.3, -1.2, 2.9}) {
        ExpectNear(RotationX(phi) * RotationX(-phi), IdentityMatrix(), 1e-16);
        ExpectNear(RotationZ(phi) * Transpose(RotationZ(phi)), IdentityMatrix(), 1e-16);
        // cos is even and sin is odd, so the transpose and the negative angle agree bit for bit.
        EXPECT_EQ(Transpose(RotationY(phi)), RotationY(-phi));
    }
    const KTZMatrix t = Transpose(Sample());
    EXPECT_EQ(t.Row(0), KTZVector(1, 4, 7));
    EXPECT_EQ(t.Column(2), KTZVector(7, 8, 10));
}

TEST(KTZMatrix, ProductsAndArithmetic)
{
    const KTZMatrix a = Sample();
    EXPECT_EQ(a.Row(1), KTZVector(4, 5, 6));
    EXPECT_EQ(a.Column(0), KTZVector(1, 4, 7));
    const KTZVector v(1, -1, 2);
    // Each row dotted with (1, -1, 2): 1-2+6 = 5, 4-5+12 = 11, 7-8+20 = 19. For v * a, each
    // column: 1-4+14 = 11, 2-5+16 = 13, 3-6+20 = 17.
    EXPECT_EQ(a * v, KTZVector(5, 11, 19));
    EXPECT_EQ(v * a, Transpose(a) * v);
    EXPECT_EQ(v * a, KTZVector(11, 13, 17));
    // The product is a new vector without a filled polar cache.
    EXPECT_FALSE((a * v).valid);

    const KTZMatrix b = RotationZ(0.7) * RotationX(-0.4);
    // (A*B)*v applies B first.
    ExpectNear((a * b) * v, a * (b * v), 1e-14);
    const KTZMatrix ab = a * b;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(ab.m[i][k], a.m[i][0] * b.m[0][k] + a.m[i][1] * b.m[1][k] + a.m[i][2] * b.m[2][k]);

    EXPECT_EQ(a * 2.0, 2.0 * a);
    EXPECT_EQ(a * 2.0, a + a);
    EXPECT_EQ(a - a, KTZMatrix());
    EXPECT_EQ(-a + a, KTZMatrix());
    EXPECT_EQ((a * 4.0) / 4.0, a);
    EXPECT_NE(a, IdentityMatrix());
    EXPECT_EQ(IdentityMatrix() * v, v);
}
