#pragma once

// A 3x3 rotation held as three rows: row i is axis i after the rotation.

#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Vector.h"

class kOrthoBasis3
{
public:
    kVectorF3 row[3];

    // All nine elements zero (not a rotation until set).
    kOrthoBasis3() = default;

    // The rows of the rotation of a unit quaternion, as kMatrixF44 builds them.
    void set(const kQuatF4& q);

    // The rotation applied: v.x row0 + v.y row1 + v.z row2.
    kVectorF3 transform(const kVectorF3& v) const { return row[0] * v.x + row[1] * v.y + row[2] * v.z; }
    kVectorF3 operator*(const kVectorF3& v) const { return transform(v); }
    // The inverse rotation: (row0.v, row1.v, row2.v).
    kVectorF3 invTransform(const kVectorF3& v) const
    {
        return kVectorF3(row[0].dot(v), row[1].dot(v), row[2].dot(v));
    }
};
