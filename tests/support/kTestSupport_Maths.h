#pragma once
// Near-equality checks of maths values, component by component, each
// failure naming the component; the turn about z.
#include <gtest/gtest.h>

#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Vector.h"

inline void expectVector(const kVectorF3& v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}
inline void expectVector(const kVectorF3& v, const kVectorF3& e, float tol = 1e-5f)
{
    expectVector(v, e.x, e.y, e.z, tol);
}
inline void expectQuat(const kQuatF4& q, float x, float y, float z, float w, float tol = 1e-5f)
{
    EXPECT_NEAR(q.x, x, tol);
    EXPECT_NEAR(q.y, y, tol);
    EXPECT_NEAR(q.z, z, tol);
    EXPECT_NEAR(q.w, w, tol);
}
inline void expectQuat(const kQuatF4& q, const kQuatF4& e, float tol = 1e-5f)
{
    expectQuat(q, e.x, e.y, e.z, e.w, tol);
}

// The rotation by angle about z (positive turns +x toward +y).
inline kQuatF4 yaw(float angle)
{
    return kQuatF4(0.0f, 0.0f, kMath::sin(angle * 0.5f), kMath::cos(angle * 0.5f));
}
