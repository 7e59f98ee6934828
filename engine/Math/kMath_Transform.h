#pragma once

// A rigid transform with uniform scale: p -> rotate(rotation, scale p) + position.

#include "engine/Math/kMath_Matrix.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Vector.h"

class alignas(16) kTransform
{
public:
    // Position, scale and rotation, in this order: eight words.
    float x;
    float y;
    float z;
    float scale;
    kQuatF4 rotation;

    kTransform() : x(0.0f), y(0.0f), z(0.0f), scale(1.0f), rotation(0.0f, 0.0f, 0.0f, 1.0f) {}
    kTransform(const kVectorF3& position, float scale_, const kQuatF4& rotation_)
        : x(position.x), y(position.y), z(position.z), scale(scale_), rotation(rotation_)
    {
    }

    float getScale() const { return scale; }
    kQuatF4 getRotate() const { return rotation; }
    kVectorF3 getTranslate() const { return kVectorF3(x, y, z); }
    void setScale(float s) { scale = s; }
    void setRotate(const kQuatF4& q) { rotation = q; }
    void setTranslate(const kVectorF3& p)
    {
        x = p.x;
        y = p.y;
        z = p.z;
    }

    // This transform followed by b: for every point p, (a * b)(p) = b(a(p)).
    // The rotation product is not renormalised.
    kTransform operator*(const kTransform& b) const;

    // In place. A zero scale gives an infinite one; nothing guards it.
    void invert();

    // Rows 0 to 2 are the rotation rows times the scale, row 3 the position.
    kMatrixF44 toMatrixF44() const;

    // Bit for bit over all eight words.
    bool operator==(const kTransform& o) const;
    bool operator!=(const kTransform& o) const { return !(*this == o); }
};

// The transform applied to a point.
inline kVectorF3 operator*(const kVectorF3& p, const kTransform& T)
{
    return T.rotation.rotate(p * T.scale) + T.getTranslate();
}

static_assert(sizeof(kTransform) == 32 && alignof(kTransform) == 16);
