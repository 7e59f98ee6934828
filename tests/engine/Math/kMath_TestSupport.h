/*
 * Compares vectors, matrices and quaternions component by component with an absolute, inclusive
 * tolerance, and returns a GoogleTest AssertionResult so that EXPECT_TRUE prints the values that
 * differed. Reference rotations come from the standard library's sine and cosine, and
 * parameterised tests take their names from table rows.
 */
#pragma once

// Comparison helpers shared by the maths tests.

#include "engine/Math/kMath_Matrix.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Vector.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

// Comparing bits tells 0 from -0 and lets a NaN match itself, neither of which float equality
// does.
inline std::uint32_t bitsOf(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

inline ::testing::AssertionResult vecNear(const kVectorF3& v, const kVectorF3& e, float tol = 1e-5f)
{
    if (std::fabs(v.x - e.x) <= tol && std::fabs(v.y - e.y) <= tol && std::fabs(v.z - e.z) <= tol)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") is not within " << tol
                                         << " of (" << e.x << ", " << e.y << ", " << e.z << ")";
}

inline ::testing::AssertionResult matNear(const kMatrixF44& a, const kMatrixF44& b, float tol = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            // Written as a negated <= so that a NaN on either side counts as a mismatch; a plain >
            // would let it pass.
            if (!(std::fabs(a.m[i][j] - b.m[i][j]) <= tol))
            {
                return ::testing::AssertionFailure()
                       << "element " << i << j << ": " << a.m[i][j] << " vs " << b.m[i][j];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult quatNear(const kQuatF4& q, const kQuatF4& e, float tol = 1e-5f)
{
    if (std::fabs(q.x - e.x) <= tol && std::fabs(q.y - e.y) <= tol && std::fabs(q.z - e.z) <= tol &&
        std::fabs(q.w - e.w) <= tol)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w
                                         << ") is not within " << tol << " of (" << e.x << ", " << e.y << ", "
                                         << e.z << ", " << e.w << ")";
}

// q and -q are the same rotation.
inline ::testing::AssertionResult sameRotation(const kQuatF4& q, const kQuatF4& e, float tol = 1e-5f)
{
    if (quatNear(q, e, tol))
    {
        return ::testing::AssertionSuccess();
    }
    return quatNear(q * -1.0f, e, tol);
}

// The rotation by angle about a unit axis.
inline kQuatF4 axisAngleQuat(float ax, float ay, float az, float angle)
{
    // The literal 0.5 is a double, so the half angle and its sine are computed in double and
    // rounded once. The result has unit length only if the axis does.
    const float s = static_cast<float>(std::sin(angle * 0.5));
    const float c = static_cast<float>(std::cos(angle * 0.5));
    return kQuatF4(ax * s, ay * s, az * s, c);
}

// Test names for parameterised tables from each row's name field.
template <typename ROW>
std::string rowName(const ::testing::TestParamInfo<ROW>& info)
{
    std::string n = info.param.name;
    for (char& c : n)
    {
        // std::isalnum is undefined for negative char values, hence the cast. GoogleTest wants
        // letters, digits and underscores, so "long way" becomes long_way.
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return n;
}
