/*
 * Composes, inverts and compares scale-rotate-translate transforms, and expands them to matrices.
 */
#include "engine/Math/kMath_Transform.h"

kTransform kTransform::operator*(const kTransform& b) const
{
    kTransform r;
    // The left position is a point to b, so b scales, rotates and shifts it.
    r.setTranslate(b.rotation.rotate(getTranslate() * b.scale) + b.getTranslate());
    r.scale = scale * b.scale;
    r.rotation = b.rotation * rotation;
    return r;
}

void kTransform::invert()
{
    scale = 1.0f / scale;
    rotation = rotation.conjugated();
    // Needs the scale and rotation already inverted above; the conjugate is the inverse only for a
    // unit quaternion.
    setTranslate(rotation.rotate(getTranslate() * scale).negated());
}

kMatrixF44 kTransform::toMatrixF44() const
{
    kMatrixF44 r(rotation);
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            r.m[i][j] *= scale;
        }
    }
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

bool kTransform::operator==(const kTransform& o) const
{
    return kMath::sameBits(x, o.x) && kMath::sameBits(y, o.y) && kMath::sameBits(z, o.z) &&
           kMath::sameBits(scale, o.scale) && rotation == o.rotation;
}
