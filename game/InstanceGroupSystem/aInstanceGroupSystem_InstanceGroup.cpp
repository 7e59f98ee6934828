/*
 * Keeps a set of level instances in a fixed arrangement around one game object and passes messages
 * on to them. Initialising fills two parallel lists, handles and local transforms, which are
 * paired by index and walked together whenever the group's transform is finalized. Each pass asks
 * the handles again for their instances, and the visibility, collision and animation calls reach
 * just the instances of the fitting type.
 */
#include "game/InstanceGroupSystem/aInstanceGroupSystem_InstanceGroup.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/InstanceGroupSystem/aInstanceGroupSystem_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aInstanceGroup, kGameObject)

aInstanceGroup::~aInstanceGroup()
{
    // The instances are the level's: only the lists go.
    m_instances.clear();
    m_localTransforms.clear();
}

bool aInstanceGroup::initialise(const kGameObjectRecord& record, const aInstanceGroupArchetype& archetype,
                                kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    ktArray<kInstanceHandle> instances;
    if (!aReadRecordItem(record, kToken("instances"), instances, err))
        return false;
    // Instance times inverse group gives the local transform, and local times group gives the
    // instance back. Without rotation or scale, a group at x = 10 and an instance at x = 12 give a
    // local x of 2; a group moved to x = 15 then puts the instance at x = 17.
    kTransform inverse = getTransform();
    inverse.invert();
    // An instance destroyed since the level named it (its owner went) is
    // passed over, as a null one.
    for (const kInstanceHandle& named : instances)
    {
        kInstance* instance = named.get();
        if (!instance)
            continue;
        // The local transform goes in first. If the second add fails, the transforms are the
        // longer list, and the loop in onFinalizeTransform, which counts the handles, stays within
        // both.
        if (!m_localTransforms.add(instance->getTransform() * inverse) || !m_instances.add(named))
        {
            err = "Out of memory for the instances of an instance group";
            return false;
        }
    }
    return true;
}

void aInstanceGroup::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    for (std::int32_t i = 0; i < m_instances.getCount(); ++i)
        if (kInstance* instance = m_instances[i].get())
            instance->submitTransformTransaction(m_localTransforms[i] * transform);
}

void aInstanceGroup::onActivate()
{
    kGameObject::onActivate();
    kABCHeap& heap = getHeap();
    aInstanceGroup* self = this;
    // Links and scripts find the handlers by these names, so a renamed message still compiles but
    // no longer reaches its handler.
    registerMessage(kToken("showVisuals"), ktMessageFunc(self, &aInstanceGroup::showVisuals, heap));
    registerMessage(kToken("hideVisuals"), ktMessageFunc(self, &aInstanceGroup::hideVisuals, heap));
    registerMessage(kToken("enableCollisions"), ktMessageFunc(self, &aInstanceGroup::enableCollisions, heap));
    registerMessage(kToken("disableCollisions"),
                    ktMessageFunc(self, &aInstanceGroup::disableCollisions, heap));
    registerMessage(kToken("playAnimation"), ktMessageFunc(self, &aInstanceGroup::playAnimation, heap));
    registerMessage(kToken("stopAnimation"), ktMessageFunc(self, &aInstanceGroup::stopAnimation, heap));
    registerMessage(kToken("setAnimationTimeScale"),
                    ktMessageFunc(self, &aInstanceGroup::setAnimationTimeScale, heap));
}

void aInstanceGroup::setVisible(bool visible)
{
    // The cast serves only as a filter; the change itself is submitted through the kInstance
    // pointer.
    for (const kInstanceHandle& handle : m_instances)
        if (kInstance* instance = handle.get(); tessan_cast<kRenderableInstance>(instance))
            instance->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, visible);
}

void aInstanceGroup::setCollisionEnabled(bool enabled)
{
    for (const kInstanceHandle& handle : m_instances)
        if (auto* collision = tessan_cast<kCollisionInstance>(handle.get()))
            collision->setEnabled(enabled);
}

void aInstanceGroup::playAnimation(const kToken& name, bool loop, float timeScale)
{
    // All the instances share one set of parameters, with a blend length of 0.1 seconds.
    const kAnimationParams params{.m_loop = loop, .m_timeScale = timeScale, .m_blendLength = BLEND_SECONDS};
    for (const kInstanceHandle& handle : m_instances)
        if (auto* animated = tessan_cast<kAnimationInstance>(handle.get()))
            animated->playAnimation(name, params);
}

void aInstanceGroup::setAnimationTimeScale(float timeScale)
{
    // Writes the speed straight into the instance without starting an animation; a later
    // playAnimation brings its own time scale.
    for (const kInstanceHandle& handle : m_instances)
        if (auto* animated = tessan_cast<kAnimationInstance>(handle.get()))
            animated->m_speed = timeScale;
}
