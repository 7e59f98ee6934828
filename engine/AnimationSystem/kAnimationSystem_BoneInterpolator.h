#pragma once
// Samples the position, rotation and scale channels of one bone track into
// a transform, and blends two transforms. A channel without keys leaves the
// incoming value, so callers pass the bind pose in.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_InterpolatorCache.h"
#include "engine/Math/kMath_Transform.h"

class kBoneInterpolator
{
public:
    static constexpr std::uint32_t UNSET = 255;

    kBoneInterpolator() = default;

    // Rebinds clip, track and bone; the caches keep their segments and look
    // up afresh when the next time falls outside them.
    void reset(kAnimation& clip, unsigned long track, unsigned long bone);
    // seconds is clamped to the clip's 0 ... duration.
    void update(float seconds, kTransform& inOut);
    // a moves toward b by weight: 0 keeps a, 1 gives b.
    static void blend(kTransform& a, const kTransform& b, float weight);

    kAnimation* getClip() const { return m_clip; }
    std::uint32_t getTrack() const { return m_track; }
    std::uint32_t getBone() const { return m_bone; }

private:
    ktInterpolatorCache<kVectorF3> m_position;
    ktInterpolatorCache<kQuatF4, 1> m_rotation;
    ktInterpolatorCache<float, 2> m_scale;
    kAnimation* m_clip = nullptr;
    std::uint32_t m_track = UNSET;
    std::uint32_t m_bone = UNSET;
};
