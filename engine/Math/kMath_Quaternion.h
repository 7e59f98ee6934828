#pragma once

// Rotation quaternion (x, y, z, w), w the scalar part. The rotation by angle a
// about the unit axis n is (n sin(a/2), cos(a/2)); with a > 0 about +Z it
// turns +X towards +Y.

#include "engine/Math/kMath.h"
#include "engine/Math/kMath_Raw128.h"
#include "engine/Math/kMath_Vector.h"

#include <bit>

struct alignas(16) kQuatF4
{
    float x;
    float y;
    float z;
    float w;

    // The identity rotation.
    kQuatF4() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    kQuatF4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    kQuatF4(const kQuatF4&) = default;
    kQuatF4& operator=(const kQuatF4&) = default;
    explicit kQuatF4(const kRaw128& raw) { *this = std::bit_cast<kQuatF4>(raw); }

    kRaw128 toRaw() const { return std::bit_cast<kRaw128>(*this); }

    float squaredLength() const { return x * x + y * y + z * z + w * w; }

    // Divides by the length with no guard: a zero quaternion becomes NaNs.
    // Use only where the quaternion is known to be a rotation.
    void normalizeExact()
    {
        const float len = kMath::sqrt(squaredLength());
        x /= len;
        y /= len;
        z /= len;
        w /= len;
    }

    kQuatF4 operator+(const kQuatF4& o) const { return kQuatF4(x + o.x, y + o.y, z + o.z, w + o.w); }
    kQuatF4 operator*(float f) const { return kQuatF4(x * f, y * f, z * f, w * f); }

    // Hamilton product this x o. As rotations, the result applies o first,
    // then this (so "a then b" is b * a).
    kQuatF4 operator*(const kQuatF4& o) const
    {
        return kQuatF4(w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                       w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z);
    }

    kQuatF4 conjugated() const { return kQuatF4(-x, -y, -z, w); }

    // The sandwich product q (v, 0) conj(q). A non-unit quaternion scales the
    // result by its squared length.
    kVectorF3 rotate(const kVectorF3& v) const
    {
        const kQuatF4 r = (*this * kQuatF4(v.x, v.y, v.z, 0.0f)) * conjugated();
        return kVectorF3(r.x, r.y, r.z);
    }

    // Spherical interpolation from this (t = 0) to o (t = 1). There is no
    // shortest-path flip: with a negative dot the path takes the long way.
    kQuatF4 slerped(const kQuatF4& o, float t) const;

    bool operator==(const kQuatF4& o) const
    {
        return kMath::sameBits(x, o.x) && kMath::sameBits(y, o.y) && kMath::sameBits(z, o.z) &&
               kMath::sameBits(w, o.w);
    }
    bool operator!=(const kQuatF4& o) const { return !(*this == o); }
};

static_assert(sizeof(kQuatF4) == 16 && alignof(kQuatF4) == 16);
