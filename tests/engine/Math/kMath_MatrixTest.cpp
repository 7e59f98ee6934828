/*
 * Pins down the conventions of the 4x4 matrix: a vector is a row multiplied from the left,
 * translation sits in row 3, and a product applies its left operand first. Expected results come
 * from hand-worked element lists or from a second route to the same rotation, mainly quaternions
 * built by axisAngleQuat. Small integers and raw words are compared exactly, while results that
 * pass through sines and cosines get a tolerance. The closing tests turn matrices back into
 * quaternions.
 */
#include "engine/Math/kMath_Matrix.h"

#include "kMath_TestSupport.h"

#include <cmath>

namespace
{
kMatrixF44 transposed(const kMatrixF44& a)
{
    kMatrixF44 r;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            r.m[i][j] = a.m[j][i];
        }
    }
    return r;
}

// Fills the matrix row by row, so the literals in the tests read as the matrix is written on
// paper. The iterator is not checked against the end, so a list must hold at least sixteen values.
kMatrixF44 fromRows(std::initializer_list<float> values)
{
    kMatrixF44 r;
    auto it = values.begin();
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            r.m[i][j] = *it++;
        }
    }
    return r;
}
} // namespace

TEST(kMatrixF44, DefaultIsIdentityAndRowsAreRawWords)
{
    const kMatrixF44 m;
    EXPECT_EQ(m, fromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    kMatrixF44 n;
    // The words are a NaN with a payload, negative zero, the smallest denormal and 2.0f. A copy
    // that went through arithmetic, or a float comparison, could lose or misjudge the first three.
    const kRaw128 raw = {{0x7FC00001u, 0x80000000u, 1u, 0x40000000u}};
    n.setRow128(2, raw);
    EXPECT_EQ(n.getRow128(2), raw);
    EXPECT_EQ(bitsOf(n.m[2][3]), 0x40000000u);
    EXPECT_EQ(n.getRow(2), kVectorF4(raw));
    n.makeIdentity();
    EXPECT_EQ(n, m);
}

TEST(kMatrixF44, RotationBuildersAgreeOnTheTurningSense)
{
    // Positive angles: X towards Y about Z, Y towards Z about X, Z towards X
    // about Y, for the quaternion form and the makeRotation forms alike.
    struct Row
    {
        float ax, ay, az;
        void (kMatrixF44::*make)(float);
        kVectorF3 from;
        kVectorF3 to;
    };
    const Row rows[] = {
        {0, 0, 1, &kMatrixF44::makeRotationZ, kVectorF3(1, 0, 0), kVectorF3(0, 1, 0)},
        {1, 0, 0, &kMatrixF44::makeRotationX, kVectorF3(0, 1, 0), kVectorF3(0, 0, 1)},
        {0, 1, 0, &kMatrixF44::makeRotationY, kVectorF3(0, 0, 1), kVectorF3(1, 0, 0)},
    };
    for (const Row& r : rows)
    {
        for (float angle : {0.3f, kMath::K_HALF_PI, -2.0f})
        {
            const kQuatF4 q = axisAngleQuat(r.ax, r.ay, r.az, angle);
            kMatrixF44 made;
            made.m[3][0] = 5.0f; // rebuilt completely
            (made.*r.make)(angle);
            EXPECT_TRUE(matNear(kMatrixF44(q), made)) << angle;
            EXPECT_TRUE(vecNear(r.from * made, q.rotate(r.from)));
            if (angle == kMath::K_HALF_PI)
            {
                EXPECT_TRUE(vecNear(r.from * made, r.to));
            }
        }
    }
}

TEST(kMatrixF44, FromAxisAngleTurnsTheOtherWay)
{
    const float axes[][3] = {{0, 0, 1}, {1, 0, 0}, {0.6f, 0.0f, 0.8f}, {0.48f, 0.6f, 0.64f}};
    for (const auto& a : axes)
    {
        for (float angle : {0.7f, kMath::K_HALF_PI, -2.5f})
        {
            kMatrixF44 m;
            m.fromAxisAngle(kVectorF4(a[0], a[1], a[2], angle));
            // The transpose of a rotation matrix is its inverse, so this states that the angle
            // acts with the opposite sign to the quaternion form.
            EXPECT_TRUE(matNear(m, transposed(kMatrixF44(axisAngleQuat(a[0], a[1], a[2], angle)))));
        }
    }
    kMatrixF44 z;
    z.fromAxisAngle(kVectorF4(0, 0, 1, kMath::K_HALF_PI));
    EXPECT_TRUE(vecNear(kVectorF3(1, 0, 0) * z, kVectorF3(0, -1, 0)));
    // The axis is used as given: a doubled axis is not a rotation.
    kMatrixF44 scaled;
    // At angle pi the cosine is -1, so the element z*z*(1 - cos) + cos becomes 4*2 - 1 = 7, where
    // a unit axis would give 1.
    scaled.fromAxisAngle(kVectorF4(0, 0, 2, kMath::K_PI));
    EXPECT_NEAR(scaled.m[2][2], 2.0f * 4.0f - 1.0f, 1e-5f);
}

TEST(kMatrixF44, FromQuaternionUsesTheQuaternionAsGiven)
{
    // A non-unit quaternion is not normalised.
    kMatrixF44 m;
    m.fromQuaternion(kQuatF4(0, 0, 2, 0));
    EXPECT_EQ(m.m[0][0], 1.0f - 8.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][3], 0.0f);
}

TEST(kMatrixF44, ProductAppliesLeftFirst)
{
    kMatrixF44 rotZ;
    rotZ.makeRotationZ(kMath::K_HALF_PI);
    kMatrixF44 move;
    move.m[3][0] = 10.0f;
    const kVectorF3 p(1, 0, 0);
    // Rotate then move: (0, 1) + (10, 0).
    EXPECT_TRUE(vecNear(p * (rotZ * move), kVectorF3(10, 1, 0)));
    // Move then rotate: (11, 0) turned to (0, 11).
    EXPECT_TRUE(vecNear(p * (move * rotZ), kVectorF3(0, 11, 0)));
    kMatrixF44 acc = rotZ;
    acc *= move;
    EXPECT_EQ(acc, rotZ * move);

    // Matrix products follow quaternion products: qb * qa applies qa first,
    // as M(qa) x M(qb) does.
    const kQuatF4 qa = axisAngleQuat(0.6f, 0.0f, 0.8f, 0.9f);
    const kQuatF4 qb = axisAngleQuat(0.0f, 1.0f, 0.0f, -1.3f);
    EXPECT_TRUE(matNear(kMatrixF44(qb * qa), kMatrixF44(qa) * kMatrixF44(qb)));
}

TEST(kMatrixF44, ProductIsTheFullFourByFourProduct)
{
    const kMatrixF44 a = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const kMatrixF44 b = fromRows({2, 0, 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 0, 0, 0, 2});
    // Row 0 worked out: 1*(2,0,0,1) + 2*(0,3,0,0) + 3*(1,0,1,0) + 4*(0,0,0,2) = (5,6,3,9). The
    // last columns are not (0,0,0,1), so a shortcut meant for affine matrices would fail here.
    EXPECT_EQ(a * b, fromRows({5, 6, 3, 9, 17, 18, 7, 21, 29, 30, 11, 33, 41, 42, 15, 45}));
}

TEST(kMatrixF44, AdjugateTimesMatrixIsDeterminant)
{
    // The sevens and nines lie outside the upper 3x3 block and must not reach the result. The
    // determinant of that block is 2*(3*4 - 1*0) - 1*(0*4 - 1*1) = 25, which is the diagonal
    // expected below.
    kMatrixF44 m = fromRows({2, 1, 0, 7, 0, 3, 1, 7, 1, 0, 4, 7, 9, 9, 9, 9});
    const kMatrixF44 adj = m.adjointed33();
    EXPECT_EQ(adj, fromRows({12, -4, 1, 0, 1, 8, -2, 0, -3, 1, 6, 0, 0, 0, 0, 1}));
    kMatrixF44 m3 = m;
    m3.m[0][3] = m3.m[1][3] = m3.m[2][3] = 0.0f;
    m3.m[3][0] = m3.m[3][1] = m3.m[3][2] = 0.0f;
    m3.m[3][3] = 1.0f;
    EXPECT_EQ(m3 * adj, fromRows({25, 0, 0, 0, 0, 25, 0, 0, 0, 0, 25, 0, 0, 0, 0, 1}));
}

namespace
{
struct ToQuatRow
{
    const char* name;
    kMatrixF44 m;
    kQuatF4 expected;
};

// A default matrix is the identity, so clearing the diagonal leaves zeros everywhere, including
// m[3][3].
kMatrixF44 zeroMatrix()
{
    kMatrixF44 z;
    z.m[0][0] = z.m[1][1] = z.m[2][2] = z.m[3][3] = 0.0f;
    return z;
}

kMatrixF44 diagonal(float a, float b, float c)
{
    return fromRows({a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, 1});
}
} // namespace

TEST(kMatrixF44ToQuaternion, TableOfBranches)
{
    const float r = 1.0f / std::sqrt(2.0f);
    const ToQuatRow rows[] = {
        {"identity", kMatrixF44(), kQuatF4(0, 0, 0, 1)},
        // Half turns have trace 1 + (1 - 1 - 1) = 0, not above epsilon: the
        // largest diagonal element picks the branch.
        {"half turn about X", diagonal(1, -1, -1), kQuatF4(1, 0, 0, 0)},
        {"half turn about Y", diagonal(-1, 1, -1), kQuatF4(0, 1, 0, 0)},
        {"half turn about Z", diagonal(-1, -1, 1), kQuatF4(0, 0, 1, 0)},
        // Diagonal (0, 0, -1): m00 is not strictly above m11, so the Y branch.
        {"half turn about X+Y", fromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}), kQuatF4(r, r, 0, 0)},
        // Trace 1 gives (0, 0, 0, 0.5), normalised to the identity.
        {"zero", zeroMatrix(), kQuatF4(0, 0, 0, 1)},
        {"quarter turn about Z", kMatrixF44(axisAngleQuat(0, 0, 1, kMath::K_HALF_PI)),
         axisAngleQuat(0, 0, 1, kMath::K_HALF_PI)},
    };
    for (const ToQuatRow& row : rows)
    {
        // quatNear tells q from -q, so the table also fixes which of the two signs the conversion
        // picks.
        EXPECT_TRUE(quatNear(row.m.toQuaternion(), row.expected, 1e-6f)) << row.name;
    }
    EXPECT_EQ(diagonal(1, -1, -1).toQuaternion(), kQuatF4(1, 0, 0, 0)) << "exact on the half-turn branch";
}

TEST(kMatrixF44ToQuaternion, InvertsFromQuaternion)
{
    const float axes[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, 0.0f, 0.8f}, {0.48f, 0.6f, -0.64f}};
    // At 5.0 the half angle 2.5 has a negative cosine. The matrix is the same for q and -q, so the
    // way back cannot recover that sign, and the check uses sameRotation.
    const float angles[] = {0.0f, 0.5f, 1.5f, 3.0f, kMath::K_PI, -3.1f, 5.0f};
    for (const auto& a : axes)
    {
        for (float angle : angles)
        {
            const kQuatF4 q = axisAngleQuat(a[0], a[1], a[2], angle);
            const kQuatF4 back = kMatrixF44(q).toQuaternion();
            EXPECT_TRUE(sameRotation(back, q, 1e-5f)) << angle;
            EXPECT_NEAR(back.squaredLength(), 1.0f, 1e-6f);
        }
    }
}
