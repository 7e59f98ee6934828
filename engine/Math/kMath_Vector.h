#pragma once

// Three- and four-float vectors. Vectors are row vectors: a point is
// transformed as p x M (see kMatrixF44).

#include "engine/Math/kMath.h"
#include "engine/Math/kMath_Raw128.h"

#include <bit>

// A 3-D vector stored in four words. Only x, y, z take part in its
// operations; the fourth word rides along with copies (and with results that
// start as a copy of this vector).
struct alignas(16) kVectorF3
{
    float x;
    float y;
    float z;
    float w;

    kVectorF3() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    kVectorF3(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}

    kVectorF3 operator+(const kVectorF3& o) const
    {
        kVectorF3 r(*this);
        r += o;
        return r;
    }
    kVectorF3 operator-(const kVectorF3& o) const
    {
        kVectorF3 r(*this);
        r -= o;
        return r;
    }
    kVectorF3 operator*(float f) const
    {
        kVectorF3 r(*this);
        r *= f;
        return r;
    }
    // One reciprocal, three products: cheaper than three divisions, and the
    // result is what the rest of the engine expects bit for bit.
    kVectorF3 operator/(float f) const
    {
        const float r = 1.0f / f;
        return *this * r;
    }
    kVectorF3& operator+=(const kVectorF3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    kVectorF3& operator-=(const kVectorF3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    kVectorF3& operator*=(float f)
    {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }

    kVectorF3 negated() const
    {
        kVectorF3 r(*this);
        r.negate();
        return r;
    }
    void negate()
    {
        x = -x;
        y = -y;
        z = -z;
    }

    float squaredLength() const { return x * x + y * y + z * z; }
    float length() const { return kMath::sqrt(squaredLength()); }

    // The guarded normalise: a vector whose squared length is below
    // K_ZERO_MARGIN has no usable direction and becomes zero.
    void normalize()
    {
        const float sq = squaredLength();
        if (sq < kMath::K_ZERO_MARGIN)
        {
            x = y = z = 0.0f;
            return;
        }
        *this *= 1.0f / kMath::sqrt(sq);
    }
    kVectorF3 normalized() const
    {
        kVectorF3 r(*this);
        r.normalize();
        return r;
    }

    void abs()
    {
        x = std::fabs(x);
        y = std::fabs(y);
        z = std::fabs(z);
    }

    // Per component: this component when strictly smaller (larger), else o's.
    kVectorF3 minimum(const kVectorF3& o) const
    {
        kVectorF3 r(*this);
        r.x = x < o.x ? x : o.x;
        r.y = y < o.y ? y : o.y;
        r.z = z < o.z ? z : o.z;
        return r;
    }
    kVectorF3 maximum(const kVectorF3& o) const
    {
        kVectorF3 r(*this);
        r.x = x > o.x ? x : o.x;
        r.y = y > o.y ? y : o.y;
        r.z = z > o.z ? z : o.z;
        return r;
    }

    // True when every component differs by strictly less than the tolerance
    // (so a tolerance of 0 never matches).
    bool equal(const kVectorF3& o, float tolerance) const
    {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance &&
               std::fabs(z - o.z) < tolerance;
    }

    float dot(const kVectorF3& o) const { return x * o.x + y * o.y + z * o.z; }
    kVectorF3 cross(const kVectorF3& o) const
    {
        return kVectorF3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }

    // Bitwise over x, y, z (the fourth word is not part of the vector).
    bool operator==(const kVectorF3& o) const
    {
        return kMath::sameBits(x, o.x) && kMath::sameBits(y, o.y) && kMath::sameBits(z, o.z);
    }
    bool operator!=(const kVectorF3& o) const { return !(*this == o); }
};

// A four-float vector; all four components take part in its operations.
struct alignas(16) kVectorF4
{
    float x;
    float y;
    float z;
    float w;

    kVectorF4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    kVectorF4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit kVectorF4(const kRaw128& raw) { *this = std::bit_cast<kVectorF4>(raw); }

    kRaw128 toRaw() const { return std::bit_cast<kRaw128>(*this); }

    float dot(const kVectorF4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    void clear() { x = y = z = w = 0.0f; }

    bool operator==(const kVectorF4& o) const
    {
        return kMath::sameBits(x, o.x) && kMath::sameBits(y, o.y) && kMath::sameBits(z, o.z) &&
               kMath::sameBits(w, o.w);
    }
    bool operator!=(const kVectorF4& o) const { return !(*this == o); }
};

static_assert(sizeof(kVectorF3) == 16 && alignof(kVectorF3) == 16);
static_assert(sizeof(kVectorF4) == 16 && alignof(kVectorF4) == 16);
