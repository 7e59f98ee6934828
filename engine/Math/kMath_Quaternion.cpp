#include "engine/Math/kMath_Quaternion.h"

kQuatF4 kQuatF4::slerped(const kQuatF4& o, float t) const
{
    // The dot is deliberately not clamped: a rounding error that pushes it past
    // 1 gives a NaN angle, which falls to the "no rotation between them" case.
    const float dot = x * o.x + y * o.y + z * o.z + w * o.w;
    const float theta = kMath::arcCos(dot);
    if (!(std::fabs(theta) >= kMath::K_ZERO_MARGIN))
    {
        return *this;
    }
    const float k = 1.0f / kMath::sin(theta);
    return (*this * kMath::sin((1.0f - t) * theta)) * k + (o * kMath::sin(t * theta)) * k;
}
