/*
 * Interpolates rotations by a normalised lerp with a corrected parameter.
 */
#include "engine/AnimationSystem/kAnimationSystem_Slerp.h"

namespace
{
// The fit of the warp's strength to the cosine between the ends.
constexpr float K_WARP_SCALE = 0.5854922f;
constexpr float K_WARP_COSINE = 0.8227969f;
} // namespace

float kAnimationSlerp::CounterWarp(float t, float cosine)
{
    const float d = 1.0f - K_WARP_COSINE * cosine;
    const float k = K_WARP_SCALE * d * d;
    return t * (1.0f + k * (2.0f * t * t - 3.0f * t + 1.0f));
}

kQuatF4 kAnimationSlerp::slerp(const kQuatF4& a, const kQuatF4& b, float t)
{
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    kQuatF4 e = b;
    if (c < 0.0f)
    {
        // q and -q are the same rotation; flipping one end takes the shorter arc.
        e = kQuatF4(-b.x, -b.y, -b.z, -b.w);
        c = -c;
    }
    // The correction is zero at 0.5, so the mirrored halves meet: CounterWarp(0.5, c) is 0.5 for
    // any c.
    const float warped = t <= 0.5f ? CounterWarp(t, c) : 1.0f - CounterWarp(1.0f - t, c);
    kQuatF4 q(Lerp(a.x, e.x, warped), Lerp(a.y, e.y, warped), Lerp(a.z, e.z, warped), Lerp(a.w, e.w, warped));
    q.normalizeExact();
    return q;
}
