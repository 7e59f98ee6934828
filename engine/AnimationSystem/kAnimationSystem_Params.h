#pragma once
// kAnimationParams: how one animation is to be played, copied into every
// request (the state engine's owners, game objects and the instances that
// queue them).
#include <cstdint>

struct kAnimationParams
{
    static constexpr float m_defaultTimeScale = 1.0f;
    static constexpr float m_defaultBlendLength = 0.1f;
    static constexpr float m_defaultBezierPointShift = 0.0f;

    // The clip loops instead of finishing.
    bool m_loop = false;
    // The owner drives the clip's time instead of the clock.
    bool m_manual = false;
    // Clip seconds per second of animation clock.
    float m_timeScale = m_defaultTimeScale;
    // 0 cut, 1 cross-fade on a second layer, 2 fade from a pose snapshot
    // (only actors blend).
    std::int32_t m_blendMode = 0;
    // 0 linear blend weight, otherwise the Bezier weight curve.
    std::int32_t m_blendCurve = 0;
    // Seconds; negative: a held blend whose weight the owner sets.
    float m_blendLength = m_defaultBlendLength;
    float m_bezierPointShift = m_defaultBezierPointShift;
};
