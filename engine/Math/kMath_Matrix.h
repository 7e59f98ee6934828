#pragma once

// 4x4 matrix stored row by row; m[R][C] is row R, column C. Vectors are rows:
// a point transforms as p' = p x M, the translation is row 3 and, for an
// affine matrix, column 3 is (0, 0, 0, 1). A x B applies A first, then B.

#include "engine/Math/kMath.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Raw128.h"
#include "engine/Math/kMath_Vector.h"

class alignas(16) kMatrixF44
{
public:
    float m[4][4];

    // The identity.
    kMatrixF44() { makeIdentity(); }
    // The rotation of q (see fromQuaternion).
    explicit kMatrixF44(const kQuatF4& q) { fromQuaternion(q); }

    kVectorF4 getRow(int r) const { return kVectorF4(m[r][0], m[r][1], m[r][2], m[r][3]); }
    void setRow(int r, const kVectorF4& v)
    {
        m[r][0] = v.x;
        m[r][1] = v.y;
        m[r][2] = v.z;
        m[r][3] = v.w;
    }
    kRaw128 getRow128(int r) const { return getRow(r).toRaw(); }
    void setRow128(int r, const kRaw128& raw) { setRow(r, kVectorF4(raw)); }

    void makeIdentity();

    // Rows 0 to 2 become the X, Y and Z axes rotated by q; row 3 and column 3
    // become identity. q is used as given, not normalised.
    void fromQuaternion(const kQuatF4& q);

    // Rotations by a positive angle turn +Y towards +Z (X), +Z towards +X (Y)
    // and +X towards +Y (Z). The whole matrix is rebuilt.
    void makeRotationX(float angle);
    void makeRotationY(float angle);
    void makeRotationZ(float angle);

    // Axis (x, y, z) taken as given, angle w. This matrix turns the opposite
    // way to every other rotation builder: it is the transpose of
    // fromQuaternion for the same axis and angle. Callers rely on that sense.
    void fromAxisAngle(const kVectorF4& axisAngle);

    kMatrixF44 operator*(const kMatrixF44& b) const;
    kMatrixF44& operator*=(const kMatrixF44& b)
    {
        *this = *this * b;
        return *this;
    }

    // Upper 3x3 replaced by its classical adjugate; row 3 and column 3
    // identity.
    kMatrixF44 adjointed33() const;

    // The rotation of the upper 3x3 as a unit quaternion; the inverse of
    // fromQuaternion for unit quaternions (up to sign).
    kQuatF4 toQuaternion() const;

    bool operator==(const kMatrixF44& o) const;
    bool operator!=(const kMatrixF44& o) const { return !(*this == o); }
};

// p taken as the point (x, y, z, 1): p x M, column 3 ignored.
inline kVectorF3 operator*(const kVectorF3& p, const kMatrixF44& M)
{
    return kVectorF3(p.x * M.m[0][0] + p.y * M.m[1][0] + p.z * M.m[2][0] + M.m[3][0],
                     p.x * M.m[0][1] + p.y * M.m[1][1] + p.z * M.m[2][1] + M.m[3][1],
                     p.x * M.m[0][2] + p.y * M.m[1][2] + p.z * M.m[2][2] + M.m[3][2]);
}

static_assert(sizeof(kMatrixF44) == 64 && alignof(kMatrixF44) == 16);
