/*
 * Converts seconds into one key time shared by the three channel caches, so position, scale and
 * rotation are sampled at the same moment, and writes the results back into the caller's
 * transform.
 */
#include "engine/AnimationSystem/kAnimationSystem_BoneInterpolator.h"

void kBoneInterpolator::reset(kAnimation& clip, unsigned long track, unsigned long bone)
{
    m_clip = &clip;
    m_track = static_cast<std::uint32_t>(track);
    m_bone = static_cast<std::uint32_t>(bone);
}

void kBoneInterpolator::update(float seconds, kTransform& inOut)
{
    if (!m_clip)
        return;
    const unsigned short time = kAnimationKeyTime(seconds, m_clip->getDuration());
    kVectorF3 position = inOut.getTranslate();
    float scale = inOut.scale;
    m_position.getValue(*m_clip, m_bone, m_track, time, position);
    m_scale.getValue(*m_clip, m_bone, m_track, time, scale);
    inOut.setTranslate(position);
    inOut.scale = scale;
    kQuatF4 rotation = inOut.rotation;
    m_rotation.getValue(*m_clip, m_bone, m_track, time, rotation);
    inOut.rotation = rotation;
}

void kBoneInterpolator::blend(kTransform& a, const kTransform& b, float weight)
{
    // The weight is not clamped here: from 2 toward 6, 0.25 gives 3 and 1.5 gives 8.
    a.x += (b.x - a.x) * weight;
    a.y += (b.y - a.y) * weight;
    a.z += (b.z - a.z) * weight;
    a.scale += (b.scale - a.scale) * weight;
    a.rotation = kAnimationSlerp::slerp(a.rotation, b.rotation, weight);
}
