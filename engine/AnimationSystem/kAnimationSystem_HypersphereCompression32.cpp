/*
 * Rebuilds a quaternion from three angles as a point on the unit sphere in four dimensions, so its
 * length is one, up to rounding, without normalising.
 */
#include "engine/AnimationSystem/kAnimationSystem_HypersphereCompression32.h"

#include "engine/Math/kMath.h"

kQuatF4 kHypersphereCompression32::decompress(unsigned long word)
{
    const float a = static_cast<float>((word >> 19) & 0x3FFu);
    const float b = static_cast<float>((word >> 9) & 0x3FFu);
    const float c = static_cast<float>(word & 0x1FFu);
    float s0, c0, s1, c1, s2, c2;
    // With a at 0, s0 is 0 and the result is the identity; with a at 1023 the angle is a quarter
    // turn and w is practically 0.
    kMath::sinCos(kMath::K_HALF_PI * a / 1023.0f, s0, c0);
    kMath::sinCos(kMath::K_HALF_PI * b / 1023.0f, s1, c1);
    kMath::sinCos(kMath::K_HALF_PI * c / 511.0f, s2, c2);
    float x = s0 * s1 * s2;
    float y = s0 * s1 * c2;
    float z = s0 * c1;
    // The angles lie in the first quadrant, so only the signs are stored.
    if (!(word & 0x80000000u))
        x = -x;
    if (!(word & 0x40000000u))
        y = -y;
    if (!(word & 0x20000000u))
        z = -z;
    return kQuatF4(x, y, z, c0);
}
