/*
 * Checks that a transform of position, single scale factor and rotation gives the same answer
 * whether it is applied to a point, composed with another transform or turned into a matrix. A
 * point is scaled, rotated, then moved, and a product applies its left operand first, as with
 * matrices. The shared samples are combined in pairs and tried on the shared points. The last test
 * ties kOrthoBasis3 to the matrix and quaternion forms.
 */
#include "engine/Math/kMath_OrthoBasis.h"
#include "engine/Math/kMath_Transform.h"

#include "kMath_TestSupport.h"

#include <cmath>
#include <limits>

namespace
{
// A few transforms with every part non-trivial, unit rotations.
const kTransform samples[] = {
    kTransform(kVectorF3(1, 2, 3), 2.0f, axisAngleQuat(0, 0, 1, kMath::K_HALF_PI)),
    kTransform(kVectorF3(-4, 0, 1), 0.5f, axisAngleQuat(1, 0, 0, 0.5f)),
    kTransform(kVectorF3(0.25f, -7, 2), 1.5f, axisAngleQuat(0.48f, 0.6f, -0.64f, -2.2f)),
    kTransform(),
};
const kVectorF3 points[] = {kVectorF3(0, 0, 0), kVectorF3(1, 0, 0), kVectorF3(-2, 3, 0.5f)};
} // namespace

TEST(kTransform, DefaultIsTheIdentity)
{
    const kTransform t;
    EXPECT_EQ(t.getTranslate(), kVectorF3(0, 0, 0));
    EXPECT_EQ(t.getScale(), 1.0f);
    EXPECT_EQ(t.getRotate(), kQuatF4(0, 0, 0, 1));
    EXPECT_EQ(kVectorF3(1, 2, 3) * t, kVectorF3(1, 2, 3));
}

TEST(kTransform, AppliesScaleThenRotationThenPosition)
{
    const kTransform t(kVectorF3(10, 0, 0), 2.0f, axisAngleQuat(0, 0, 1, kMath::K_HALF_PI));
    // Scaling gives (2, 0, 0), the quarter turn (0, 2, 0), and the move (10, 2, 0).
    EXPECT_TRUE(vecNear(kVectorF3(1, 0, 0) * t, kVectorF3(10, 2, 0)));
}

TEST(kTransform, ProductAppliesLeftThenRight)
{
    const kTransform move(kVectorF3(1, 0, 0), 1.0f, kQuatF4());
    const kTransform turn(kVectorF3(0, 0, 0), 1.0f, axisAngleQuat(0, 0, 1, kMath::K_HALF_PI));
    const kVectorF3 origin(0, 0, 0);
    // The origin moves to (1, 0, 0) and is then swung onto Y; in the other order the turn leaves
    // it in place and only the move shows.
    EXPECT_TRUE(vecNear(origin * (move * turn), kVectorF3(0, 1, 0)));
    EXPECT_TRUE(vecNear(origin * (turn * move), kVectorF3(1, 0, 0)));

    for (const kTransform& a : samples)
    {
        for (const kTransform& b : samples)
        {
            const kTransform ab = a * b;
            // A quaternion product applies its right operand first, so a transform product that
            // applies a first needs b's rotation on the left.
            EXPECT_EQ(ab.getRotate(), b.getRotate() * a.getRotate()) << "rotation is qb x qa";
            EXPECT_EQ(ab.getScale(), a.getScale() * b.getScale());
            for (const kVectorF3& p : points)
            {
                EXPECT_TRUE(vecNear(p * ab, (p * a) * b, 1e-4f));
            }
        }
    }
}

TEST(kTransform, MatrixFormComposesInTheSameOrder)
{
    for (const kTransform& a : samples)
    {
        for (const kVectorF3& p : points)
        {
            EXPECT_TRUE(vecNear(p * a.toMatrixF44(), p * a, 1e-5f));
        }
        for (const kTransform& b : samples)
        {
            EXPECT_TRUE(matNear((a * b).toMatrixF44(), a.toMatrixF44() * b.toMatrixF44(), 1e-4f));
        }
        const kMatrixF44 m = a.toMatrixF44();
        EXPECT_EQ(m.m[0][3], 0.0f);
        EXPECT_EQ(m.m[3][3], 1.0f);
        // The translation is copied unscaled into row 3, so exact equality holds.
        EXPECT_EQ(m.m[3][1], a.y);
    }
    // With scale 1, the rotation comes back out of the matrix.
    const kTransform r(kVectorF3(3, 3, 3), 1.0f, axisAngleQuat(0.6f, 0.0f, 0.8f, 1.1f));
    EXPECT_TRUE(sameRotation(r.toMatrixF44().toQuaternion(), r.getRotate(), 1e-6f));
}

TEST(kTransform, InvertUndoes)
{
    for (const kTransform& a : samples)
    {
        kTransform inv = a;
        inv.invert();
        // Both orders are checked, since transform products do not commute.
        for (const kTransform& id : {a * inv, inv * a})
        {
            EXPECT_TRUE(vecNear(id.getTranslate(), kVectorF3(0, 0, 0), 1e-5f));
            EXPECT_NEAR(id.getScale(), 1.0f, 1e-6f);
            EXPECT_TRUE(sameRotation(id.getRotate(), kQuatF4(), 1e-6f));
        }
        for (const kVectorF3& p : points)
        {
            EXPECT_TRUE(vecNear((p * a) * inv, p, 1e-5f));
        }
    }
    // The inverse scale is 1 / 0, which is infinity in IEEE arithmetic.
    kTransform flat(kVectorF3(0, 0, 0), 0.0f, kQuatF4());
    flat.invert();
    EXPECT_EQ(flat.getScale(), std::numeric_limits<float>::infinity()) << "no guard against scale 0";
}

TEST(kTransform, EqualityIsBitwiseOverEightWords)
{
    const kTransform a = samples[2];
    kTransform b = a;
    EXPECT_EQ(a, b);
    // After the next three lines b and c differ only in the sign of a zero, which float comparison
    // would overlook.
    b.z = -0.0f;
    kTransform c = a;
    c.z = 0.0f;
    EXPECT_NE(b, c);
    c.rotation.w = -c.rotation.w;
    EXPECT_NE(a, c) << "the rotation words take part";
    kTransform n1 = a;
    n1.scale = std::nanf("");
    kTransform n2 = n1;
    EXPECT_EQ(n1, n2) << "identical NaNs are equal";
    b = a;
    b.setScale(a.getScale() + 1.0f);
    EXPECT_NE(a, b);
}

TEST(kOrthoBasis3, RowsAreTheRotatedAxes)
{
    // A default basis sends points to the origin, unlike the default matrix, which is the
    // identity; set must be called before it represents a rotation.
    kOrthoBasis3 zero;
    EXPECT_EQ(zero.transform(kVectorF3(1, 2, 3)), kVectorF3(0, 0, 0));

    const kQuatF4 q = axisAngleQuat(0.48f, 0.6f, -0.64f, 1.2f);
    kOrthoBasis3 basis;
    basis.set(q);
    const kMatrixF44 m(q);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(basis.row[i], kVectorF3(m.m[i][0], m.m[i][1], m.m[i][2]));
    }
    for (const kVectorF3& p : points)
    {
        EXPECT_TRUE(vecNear(basis.transform(p), q.rotate(p)));
        EXPECT_EQ(basis * p, basis.transform(p));
        // For a unit quaternion the conjugate is the inverse rotation, so this checks invTransform
        // against a route that does not use the basis.
        EXPECT_TRUE(vecNear(basis.invTransform(p), q.conjugated().rotate(p)));
        EXPECT_TRUE(vecNear(basis.invTransform(basis.transform(p)), p));
    }
}
