/*
 * Plays a clip's material and texture tracks onto a renderer model. kPropertyAnimation::reset
 * gives each track in use one interpolator and collects the groups that share it; update then
 * samples the interpolators and passes the values on. The groups are registered with the renderer
 * in the first update after binding, so reset must come before update.
 */
#include "engine/AnimationSystem/kAnimationSystem_PropertyAnimation.h"

// Keeps the clip's address, not a copy, so the clip must outlive its use here.
void kPropertyInterpolatorBase::reset(kAnimation& clip, unsigned long track)
{
    m_clip = &clip;
    m_track = static_cast<std::uint32_t>(track);
}

// Clearing the list makes this a one-time step: later updates find it empty and reuse the id. That
// id came from the model of the first call, so later calls need the same model.
void kPropertyInterpolatorBase::generateGroupId(kABCModel& model)
{
    if (m_groups.isEmpty())
        return;
    m_groupId = static_cast<std::uint32_t>(model.registerGroup(m_groups));
    m_groups.clear();
}

void kMaterialInterpolator::update(float seconds, kABCModel& model)
{
    generateGroupId(model);
    // For example, 1 second into a 4-second clip gives 16383, the truncated 16383.75.
    const unsigned short time = kAnimationKeyTime(seconds, m_clip->getDuration());
    float value = 0.0f;
    // A false result means no keys or an unchanged constant, so the renderer keeps what it was
    // last given. The bone argument is 0 because property channels ignore it.
    if (m_value.getValue(*m_clip, 0, m_track, time, value))
        model.setValue(MATERIAL_VALUE_ALPHA, m_groupId, value);
    kColour colour;
    if (m_colour0.getValue(*m_clip, 0, m_track, time, colour))
        model.setColour(static_cast<keMaterialColour>(0), m_groupId, colour);
    if (m_colour1.getValue(*m_clip, 0, m_track, time, colour))
        model.setColour(static_cast<keMaterialColour>(1), m_groupId, colour);
    if (m_colour2.getValue(*m_clip, 0, m_track, time, colour))
        model.setColour(static_cast<keMaterialColour>(2), m_groupId, colour);
    if (m_colour3.getValue(*m_clip, 0, m_track, time, colour))
        model.setColour(static_cast<keMaterialColour>(3), m_groupId, colour);
}

void kTextureInterpolator::update(float seconds, kABCModel& model)
{
    generateGroupId(model);
    const unsigned short time = kAnimationKeyTime(seconds, m_clip->getDuration());
    float value = 0.0f;
    // The renderer's transform types: 0 U offset, 1 V offset, 2 U scale,
    // 3 V scale, 4 rotation.
    if (m_rotation.getValue(*m_clip, 0, m_track, time, value))
        model.setTextureTransform(m_groupId, 4, value);
    if (m_offsetU.getValue(*m_clip, 0, m_track, time, value))
        model.setTextureTransform(m_groupId, 0, value);
    if (m_offsetV.getValue(*m_clip, 0, m_track, time, value))
        model.setTextureTransform(m_groupId, 1, value);
    if (m_scaleU.getValue(*m_clip, 0, m_track, time, value))
        model.setTextureTransform(m_groupId, 2, value);
    if (m_scaleV.getValue(*m_clip, 0, m_track, time, value))
        model.setTextureTransform(m_groupId, 3, value);
}

kPropertyAnimation::~kPropertyAnimation()
{
    m_materials.clear();
    m_textures.clear();
}

namespace
{
// The interpolator bound to track, else the next unbound one bound to it
// (bound tracks come first, in binding order); null when all are taken.
template <class INTERPOLATOR>
INTERPOLATOR* bindTrack(ktArray<INTERPOLATOR>& interpolators, std::int32_t& bound, kAnimation& clip,
                        std::uint32_t track)
{
    for (std::int32_t i = 0; i < bound; ++i)
        if (interpolators[i].getTrack() == track)
            return &interpolators[i];
    if (bound >= interpolators.getCount())
        return nullptr;
    // The array is not resized while binding, so the returned pointer stays usable.
    INTERPOLATOR& next = interpolators[bound++];
    next.reset(clip, track);
    return &next;
}
} // namespace

bool kPropertyAnimation::reset(kAnimation& clip)
{
    m_materials.clear();
    m_textures.clear();
    // The track counts size the arrays up front; if either cannot be sized, nothing is bound.
    if (!m_materials.setCount(static_cast<std::int32_t>(clip.getMaterialTrackCount())) ||
        !m_textures.setCount(static_cast<std::int32_t>(clip.getTextureTrackCount())))
        return false;
    std::int32_t materials = 0, textures = 0;
    const std::uint32_t groups = m_model.getGroupCount();
    // If groups 0, 1 and 2 map to material tracks 3, 3 and 5, slot 0 takes track 3 with groups 0
    // and 1, and slot 1 takes track 5 with group 2.
    for (std::uint32_t k = 0; k < groups; ++k)
    {
        const std::uint8_t m = clip.getMaterialTrack(k);
        if (m != kAnimation::NO_TRACK)
            if (kMaterialInterpolator* bound = bindTrack(m_materials, materials, clip, m))
                bound->addGroup(k);
        const std::uint8_t t = clip.getTextureTrack(k);
        if (t != kAnimation::NO_TRACK)
            if (kTextureInterpolator* bound = bindTrack(m_textures, textures, clip, t))
                bound->addGroup(k);
    }
    return true;
}

bool kPropertyAnimation::update(float seconds, kABCModel& model)
{
    // Tracks that no group uses leave slots at the end unbound; the clip test skips them, as the
    // interpolator's update dereferences its clip.
    for (kMaterialInterpolator& material : m_materials)
        if (material.getClip())
            material.update(seconds, model);
    for (kTextureInterpolator& texture : m_textures)
        if (texture.getClip())
            texture.update(seconds, model);
    return true;
}
