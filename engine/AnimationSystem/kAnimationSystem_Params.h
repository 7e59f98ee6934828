#pragma once
// kAnimationParams: how one animation is to be played, passed by value to
// whatever plays it (the state engine's owners, among others).
#include <cstdint>

struct kAnimationParams
{
    static constexpr float m_defaultTimeScale = 1.0f;
    static constexpr float m_defaultBlendLength = 0.1f;
    static constexpr float m_defaultBezierPointShift = 0.0f;

    bool looping = false;
    bool secondFlag = false;
    float timeScale = m_defaultTimeScale;
    std::int32_t reserved = 0;
    std::int32_t blendType = 1; // 0 linear, 1 bezier
    float blendLength = m_defaultBlendLength;
    float bezierPointShift = m_defaultBezierPointShift;
};
