#include "engine/AnimationSystem/kAnimationSystem_Instance.h"

TESSAN_DEFINE_TYPEINFO(kAnimationInstance, kRenderableInstance)
TESSAN_DEFINE_FACTORY(kAnimationInstance, kRenderableInstance)

std::uint32_t kAnimationInstance::getBoneId(const kString& name) const
{
    if (!m_active)
        return INVALID_BONE;
    for (std::int32_t i = 0; i < m_bones.getCount(); ++i)
        if (m_bones[i].name == name)
            return static_cast<std::uint32_t>(i);
    return INVALID_BONE;
}

void kAnimationInstance::getModelSpaceBoneTransform(std::uint32_t bone, kTransform& out) const
{
    if (m_active && bone < static_cast<std::uint32_t>(m_bones.getCount()))
        out = m_bones[static_cast<std::int32_t>(bone)].pose;
}

void kAnimationInstance::getModelSpaceBoneTransformAtTime(std::uint32_t bone, float, kTransform& out) const
{
    getModelSpaceBoneTransform(bone, out);
}

bool kAnimationInstance::addBone(const kToken& name, const kTransform& pose)
{
    if (m_bones.getCount() >= static_cast<std::int32_t>(INVALID_BONE))
        return false;
    return m_bones.add(tBone{name, pose});
}

void kAnimationInstance::setBonePose(std::uint32_t bone, const kTransform& pose)
{
    if (bone < static_cast<std::uint32_t>(m_bones.getCount()))
        m_bones[static_cast<std::int32_t>(bone)].pose = pose;
}

TESSAN_DEFINE_TYPEINFO(kActorInstance, kAnimationInstance)
TESSAN_DEFINE_FACTORY_ALIGNED(kActorInstance, &kAnimationInstance::getFactory(), 64)

TESSAN_DEFINE_TYPEINFO(kPropInstance, kAnimationInstance)
TESSAN_DEFINE_FACTORY_ALIGNED(kPropInstance, &kAnimationInstance::getFactory(), 64)

void kAnimationInstance::playAnimation(const kToken& name, const kAnimationParams& params)
{
    m_currentAnimation = name;
    m_currentParams = params;
    m_manualFraction = 0.0f;
    m_playbackTime = 0.0f;
    m_animating = true;
}

void kAnimationInstance::addAnimationListener(kABCAnimationListener& listener)
{
    m_listeners.addUnique(&listener);
}

void kAnimationInstance::removeAnimationListener(kABCAnimationListener& listener)
{
    m_listeners.del(&listener);
}
