#pragma once
// Quaternion interpolation for sampling and blending bones: a normalised
// linear interpolation whose parameter is counter-warped so that the speed
// along the arc stays close to even. It takes the shorter arc, uses one
// square root and no trigonometry, and has no special case for quaternions
// close together.
#include "engine/Math/kMath_Quaternion.h"

class kAnimationSlerp
{
public:
    kAnimationSlerp() = delete;

    static kQuatF4 slerp(const kQuatF4& a, const kQuatF4& b, float t);
    // t x (1 + k x (2t^2 - 3t + 1)) with k from the cosine between the ends.
    static float CounterWarp(float t, float cosine);
    static float Lerp(float a, float b, float t) { return a + t * (b - a); }
};
