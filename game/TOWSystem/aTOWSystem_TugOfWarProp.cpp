#include "game/TOWSystem/aTOWSystem_TugOfWarProp.h"

#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/InterfaceSystem/aInterfaceSystem_TOWParticipant.h"
#include "game/TOWSystem/aTOWSystem.h"
#include "game/TOWSystem/aTOWSystem_Archetypes.h"
#include "game/TOWSystem/aTOWSystem_TOWComponent.h"

const kToken aTugOfWarProp::EVENT_TOW_SUCCEED("onTugOfWarWin");
const kToken aTugOfWarProp::EVENT_TOW_FAIL("onTugOfWarLose");

aTugOfWarProp::~aTugOfWarProp()
{
    // A running contest holds this prop as its trigger.
    if (aTOWSystem* system = aTOWSystem::get())
        system->abandonTrigger(*this);
    if (m_triggerSphereInstance)
    {
        m_triggerSphereInstance->setListener(nullptr);
        m_triggerSphereInstance->submitDestroyTransaction();
    }
}

std::ptrdiff_t aTugOfWarProp::getThunk(const char* name) const
{
    if (std::strcmp(name, "aiTOWTrigger") == 0)
        return interfaceOffset<aiTOWTrigger>(this);
    return aProp::getThunk(name);
}

kTransform aTugOfWarProp::sphereTransform(const kTransform& propTransform) const
{
    // The offset is in the prop's own frame.
    const kTransform offset(m_towArchetype->getTriggerSphereOffset(), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
    return offset * propTransform;
}

bool aTugOfWarProp::initialise(const kGameObjectRecord& record, const aTugOfWarPropArchetype& archetype,
                               kString& err)
{
    m_towArchetype = &archetype;
    if (!aProp::initialise(record, archetype, err))
        return false;
    if (archetype.getTriggerMethod() == aTugOfWarPropArchetype::TRIGGER_COLLIDE &&
        archetype.getTriggerSphere())
    {
        m_triggerSphereInstance = static_cast<kCollisionInstance*>(
            archetype.getTriggerSphere()->createInstance(sphereTransform(getTransform())));
        if (m_triggerSphereInstance)
        {
            m_triggerSphereInstance->setListener(this);
            m_triggerSphereInstance->submitActivationTransaction();
        }
    }
    return true;
}

void aTugOfWarProp::onFinalizeTransform(const kTransform& transform)
{
    aProp::onFinalizeTransform(transform);
    if (m_triggerSphereInstance)
        m_triggerSphereInstance->submitTransformTransaction(sphereTransform(transform));
}

// ------------------------------------------------------------ triggers

void aTugOfWarProp::onAction(kGameObject& actor)
{
    startTugOfWar(actor);
}

bool aTugOfWarProp::shouldAllowAction(kGameObject&) const
{
    return m_towArchetype->getTriggerMethod() == aTugOfWarPropArchetype::TRIGGER_ACTION;
}

void aTugOfWarProp::sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& position,
                                 float amount, const kToken& bodyPart)
{
    if (m_towArchetype->getTriggerMethod() != aTugOfWarPropArchetype::TRIGGER_WHACK)
    {
        aProp::sufferDamage(attackerId, mask, position, amount, bodyPart);
        return;
    }
    // A whack prop takes no damage: the hit only starts a contest.
    kGameObjectManager* manager = getGameObjectManager();
    if (kGameObject* attacker = manager ? manager->getGameObject(attackerId) : nullptr)
        startTugOfWar(*attacker);
}

void aTugOfWarProp::onCollide(kCollisionInstance& self, kCollisionInstance&,
                              kABCCollisionListener* otherListener, const kContactData&)
{
    if (&self != m_triggerSphereInstance)
        return;
    kGameObject* object = internal_query_concrete<kGameObject>("kABCCollisionListener", otherListener);
    // The contacts come before the objects on the kill list are deleted and
    // the prop ticks: a dying object would be gone by the time it is used,
    // and one that another shape's listener destroys later in this pass is
    // too, so the object is kept by handle and looked up when the prop ticks.
    const kGameObjectHandle handle(object);
    if (object && object != this && !object->isDying() && !m_touchingNow.exists(handle))
        m_touchingNow.add(handle);
}

void aTugOfWarProp::tick(float dt)
{
    aProp::tick(dt);
    if (m_triggerSphereInstance)
        updateActionCollision();
}

void aTugOfWarProp::updateActionCollision()
{
    // Copies: starting a contest may reach back into these lists. An object
    // that left (or was deleted) is simply not in the new list: a handle
    // needs no giving back, and a deleted object's never matches another.
    const ktArray<kGameObjectHandle> now = m_touchingNow;
    const ktArray<kGameObjectHandle> before = m_touchingBefore;
    m_touchingBefore = now;
    m_touchingNow.clear();
    for (const kGameObjectHandle& handle : now)
    {
        if (before.exists(handle))
            continue;
        // Deleted since the collision pass listed it, or dying since.
        kGameObject* object = handle.get();
        if (!object || object->isDying())
            continue;
        startTugOfWar(*object);
    }
}

void aTugOfWarProp::startTugOfWar(kGameObject& object)
{
    ktArray<kTransform> transforms;
    if (kPropInstance* model = getModel())
    {
        const ktArray<kToken>& bones = m_towArchetype->getParticipantBones();
        if (!m_bonesResolved)
        {
            for (const kToken& bone : bones)
                m_boneIds.add(model->getBoneId(kString(bone.str())));
            m_bonesResolved = true;
        }
        // In bone order, so that the n-th participant stands where it is
        // attached, at the n-th bone.
        for (std::uint32_t id : m_boneIds)
        {
            kTransform bone;
            model->getModelSpaceBoneTransform(id, bone);
            transforms.add(bone * getTransform());
        }
    }
    ktArray<kGameObject*> participants;
    participants.add(&object);
    if (const aiTOWComponent* component = m_towArchetype->getTOWComponent())
        component->startTOW(this, participants, transforms);
}

// ------------------------------------------------------------ trigger side

void aTugOfWarProp::transformOverTime(const kTransform& transform, float)
{
    setTransform(transform);
}

bool aTugOfWarProp::hasAttachmentBones()
{
    return !m_towArchetype->getParticipantBones().isEmpty();
}

const kToken& aTugOfWarProp::getAttachmentBoneName(std::int32_t n)
{
    return m_towArchetype->getParticipantAttachmentBone(n);
}

namespace
{
kGameObject* objectOf(aiTOWParticipant& participant)
{
    return internal_query_concrete<kGameObject>("aiTOWParticipant", &participant);
}
} // namespace

void aTugOfWarProp::onParticipantSucceed(aiTOWParticipant& participant)
{
    broadcastEvent(EVENT_TOW_SUCCEED, objectOf(participant));
}

void aTugOfWarProp::onParticipantFail(aiTOWParticipant& participant)
{
    broadcastEvent(EVENT_TOW_FAIL, objectOf(participant));
}

void aTugOfWarProp::startTOWAnim(const kToken& animation, bool manual)
{
    kPropInstance* model = getModel();
    if (!model)
        return;
    kAnimationParams params;
    params.m_manual = manual;
    model->playAnimation(animation, params);
}

void aTugOfWarProp::setTOWAnimPercent(float percent)
{
    kPropInstance* model = getModel();
    if (model && model->getCurrentParams().m_manual)
        model->manualUpdateAnimationPercent(percent);
}
