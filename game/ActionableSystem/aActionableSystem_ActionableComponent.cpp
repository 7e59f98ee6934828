#include "game/ActionableSystem/aActionableSystem_ActionableComponent.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/ActionableSystem/aActionableSystem_Actionable.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"

const kToken aActionableArchetypeComponent::DDFVALUE_ACTION_BOUNDS("actionBounds");
const kToken aActionableArchetypeComponent::DDFVALUE_ACTION_TRIGGERS_MASK("actionTriggersMask");
const kToken aActionableArchetypeComponent::DDFVALUE_INDICATOR_MESH_NAME("indicatorMeshName");
const kToken aActionableArchetypeComponent::DDFVALUE_INDICATOR_OFFSET("indicatorOffset");
const kToken aActionableArchetypeComponent::DDFVALUE_ACTION_BOUNDS_OFFSET("actionBoundsOffset");
const char* const aActionableArchetypeComponent::ERROR_ACTION_BOX =
    "Failed to create an Action Collision Box Element.";
const char* const aActionableArchetypeComponent::ERROR_INDICATOR = "Failed to create the Prop Element.";

const kToken aActionableComponent::EVENT_PUT_DIALOG("message_putDialogInViewport");
const kToken aActionableComponent::EVENT_CLEAR_DIALOG("message_clearDialogInViewport");
const kToken aActionableComponent::MESSAGE_ADD_ACTIONABLE("message_addActionableObject");
const kToken aActionableComponent::MESSAGE_REMOVE_ACTIONABLE("message_removeActionableObject");
const kToken aActionableComponent::PROMPT_TEXT("\xBD - Press to Interact");

namespace
{
const kToken DEFAULT_ANIMATION("Default");

bool isZero(const kVectorF3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

bool aActionableArchetypeComponent::initialise(const kArchetypeRecord& record, kWorld& world, kString& error)
{
    m_hasAction = false;
    kVectorF3 bounds;
    if (!aReadRecordItem(record, DDFVALUE_ACTION_BOUNDS, bounds, error))
        return false;
    if (!isZero(bounds))
    {
        m_hasAction = true;
        ktArray<kToken> triggers;
        if (!aReadRecordItem(record, DDFVALUE_ACTION_TRIGGERS_MASK, triggers, error))
            return false;
        kCollisionComponent* collision = aCollisionComponentOfWorld(&world);
        m_actionBox =
            collision ? collision->loadCollisionBox(bounds, 0, aMaskOfNames<kObjectMask>(triggers)) : nullptr;
        if (!m_actionBox)
        {
            error = ERROR_ACTION_BOX;
            return false;
        }
    }
    kToken mesh;
    if (!aReadRecordItem(record, DDFVALUE_INDICATOR_MESH_NAME, mesh, error))
        return false;
    kAnimationComponent* animations = aAnimationComponentOfWorld(&world);
    m_indicator = animations ? animations->loadPropElement(kTokenPath(mesh), DEFAULT_ANIMATION) : nullptr;
    bool result = true;
    if (!m_indicator)
    {
        error = ERROR_INDICATOR;
        result = false;
    }
    // The offsets are read even after a failed indicator; a missing one
    // replaces its text.
    kString itemError;
    if (!aReadRecordItem(record, DDFVALUE_INDICATOR_OFFSET, m_indicatorOffset, itemError) ||
        !aReadRecordItem(record, DDFVALUE_ACTION_BOUNDS_OFFSET, m_actionBoxOffset, itemError))
    {
        error = itemError;
        return false;
    }
    return result;
}

void aActionableArchetypeComponent::onLoad(const kGameObjectArchetype& archetype) const
{
    archetype.preloadAssets(m_indicator);
}

void aActionableArchetypeComponent::onDeload(const kGameObjectArchetype& archetype) const
{
    archetype.unPreloadAssets(m_indicator);
}

kTransform aActionableComponent::boxTransform(const kTransform& owner, const kVectorF3& offset)
{
    return kTransform(offset * owner, owner.getScale(), owner.getRotate());
}

kTransform aActionableComponent::indicatorTransform(const kTransform& owner, const kVectorF3& offset)
{
    return kTransform(owner.getTranslate() + offset, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
}

aActionableComponent::~aActionableComponent()
{
    if (m_indicator)
        m_indicator->submitDestroyTransaction();
    if (m_box)
    {
        m_box->setListener(nullptr);
        m_box->submitDestroyTransaction();
    }
    kGameObject* owner = ownerObject();
    kiGameLevel* level = owner ? owner->getGameLevel() : nullptr;
    for (const auto& candidate : m_candidates)
    {
        if (level)
        {
            kMessageVariantArray args;
            args.add(candidate.key()->getID());
            level->broadcastLevelEvent(EVENT_CLEAR_DIALOG, args);
        }
    }
    // Every object collected holds this component as a referent; none may
    // keep it past its end.
    if (m_manager)
    {
        for (const auto& candidate : m_candidates)
            m_manager->deregisterReference(*candidate.key(), *this);
        for (kGameObject* object : m_inside)
            m_manager->deregisterReference(*object, *this);
        for (kGameObject* object : m_contacts)
            m_manager->deregisterReference(*object, *this);
    }
}

bool aActionableComponent::initialise(aiActionable& owner, const kTransform& transform,
                                      kGameObjectManager& manager, const aActionableArchetypeComponent& data)
{
    m_owner = &owner;
    m_manager = &manager;
    m_data = &data;
    m_hasAction = data.hasAction();
    bool result = true;
    if (m_hasAction)
    {
        kCollisionBox* box = data.getActionBox();
        m_box = box ? static_cast<kCollisionInstance*>(
                          box->createInstance(boxTransform(transform, data.getActionBoxOffset())))
                    : nullptr;
        if (m_box)
        {
            m_box->setListener(this);
            m_box->submitActivationTransaction();
        }
        result = m_box != nullptr;
    }
    if (kPropElement* indicator = data.getIndicator())
    {
        m_indicator = indicator->createInstance(transform);
        if (m_indicator)
        {
            m_indicator->submitPropertyChangeTransaction(
                kInstance::PROPERTY_VISIBLE | kInstance::PROPERTY_SHADOW_CASTER |
                    kInstance::PROPERTY_RESERVED_10 | kInstance::PROPERTY_LIT,
                false);
            m_indicator->submitTransformTransaction(indicatorTransform(transform, data.getIndicatorOffset()));
            m_indicator->submitActivationTransaction();
        }
    }
    return result;
}

void aActionableComponent::tick(float)
{
    if (!m_hasAction || !m_owner)
        return;
    m_entered.setCount(0);
    m_left.setCount(0);
    for (kGameObject* contact : m_contacts)
        if (!m_inside.exists(contact))
        {
            m_entered.add(contact);
            m_candidates.insert(contact, false);
        }
    for (kGameObject* inside : m_inside)
        if (!m_contacts.exists(inside))
        {
            m_left.add(inside);
            auto* candidate = m_candidates.find(inside);
            if (candidate != m_candidates.end())
            {
                if (candidate->data())
                    onRemoveActionee(*inside);
                m_candidates.remove(candidate);
            }
        }
    for (kGameObject* actor : m_entered)
        onEnterRadius(*actor);
    for (kGameObject* actor : m_left)
        onExitRadius(*actor);
    // Permission is asked afresh for everyone in the box each tick.
    for (auto& candidate : m_candidates)
    {
        kGameObject* actor = candidate.key();
        const bool allowed = m_owner->shouldAllowAction(*actor);
        if (allowed && !candidate.data())
            onAddActionee(*actor);
        else if (!allowed && candidate.data())
            onRemoveActionee(*actor);
        candidate.data() = allowed;
    }
    m_inside.setCount(0);
    for (kGameObject* contact : m_contacts)
        m_inside.add(contact);
    m_contacts.setCount(0);
}

void aActionableComponent::onFinalizeTransform(const kTransform& transform)
{
    if (m_box && m_data)
        m_box->submitTransformTransaction(boxTransform(transform, m_data->getActionBoxOffset()));
    if (m_indicator && m_data)
        m_indicator->submitTransformTransaction(indicatorTransform(transform, m_data->getIndicatorOffset()));
}

void aActionableComponent::enableAction()
{
    m_actionEnabled = true;
    if (m_box)
        m_box->setEnabled(true);
}

void aActionableComponent::disableAction()
{
    m_actionEnabled = false;
    if (m_box)
        m_box->setEnabled(false);
}

void aActionableComponent::onDeactivate()
{
    // Copies: the owner's callbacks see a settled component.
    const ktArrayMap<kGameObject*, bool> candidates = m_candidates;
    for (const auto& candidate : candidates)
    {
        onExitRadius(*candidate.key());
        if (candidate.data())
            onRemoveActionee(*candidate.key());
    }
    // Actors reported since the last tick are held too: forgotten unheld,
    // their end would later reach this component after it is gone.
    if (m_manager)
    {
        for (kGameObject* object : m_contacts)
            m_manager->deregisterReference(*object, *this);
        for (kGameObject* object : m_inside)
            m_manager->deregisterReference(*object, *this);
    }
    m_inside.setCount(0);
    m_contacts.setCount(0);
    m_candidates.clear();
}

void aActionableComponent::onCollide(kCollisionInstance&, kCollisionInstance&,
                                     kABCCollisionListener* otherListener, const kContactData&)
{
    if (!m_manager)
        return;
    kGameObject* object =
        internal_query_concrete<kGameObject, kABCCollisionListener>("kABCCollisionListener", otherListener);
    if (!object || !m_actionEnabled || m_contacts.exists(object))
        return;
    // Listed only while the manager will tell us of its end.
    if (m_manager->registerReference(*object, *this))
        m_contacts.add(object);
}

void aActionableComponent::detachReference(kGameObject& object)
{
    m_inside.del(&object);
    m_contacts.del(&object);
    auto* candidate = m_candidates.find(&object);
    if (candidate != m_candidates.end())
    {
        if (candidate->data())
        {
            --m_actioneeCount;
            if (m_actioneeCount == 0)
            {
                kGameObject* owner = ownerObject();
                if (kiGameLevel* level = owner ? owner->getGameLevel() : nullptr)
                {
                    kMessageVariantArray args;
                    args.add(object.getID());
                    level->broadcastLevelEvent(EVENT_CLEAR_DIALOG, args);
                }
                if (m_indicator)
                    m_indicator->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, false);
            }
        }
        m_candidates.remove(candidate);
    }
    if (m_owner)
        m_owner->onExitedActionableRadius(object);
}

void aActionableComponent::onEnterRadius(kGameObject& actor)
{
    if (m_manager)
        m_manager->registerReference(actor, *this);
    m_owner->onEnteredActionableRadius(actor);
}

void aActionableComponent::onExitRadius(kGameObject& actor)
{
    if (m_manager)
        m_manager->deregisterReference(actor, *this);
    m_owner->onExitedActionableRadius(actor);
}

kGameObject* aActionableComponent::ownerObject() const
{
    return internal_query_concrete<kGameObject, aiActionable>(aiActionable::INTERFACE_NAME, m_owner);
}

void aActionableComponent::onAddActionee(kGameObject& actor)
{
    kGameObject* owner = ownerObject();
    if (!owner)
        return;
    ++m_actioneeCount;
    if (kiGameLevel* level = owner->getGameLevel())
    {
        kMessageVariantArray args;
        args.add(actor.getID());
        args.add(PROMPT_TEXT);
        args.add(PROMPT_SECONDS);
        level->broadcastLevelEvent(EVENT_PUT_DIALOG, args);
    }
    kMessageVariantArray message;
    message.add(owner->getID());
    actor.processMessage(MESSAGE_ADD_ACTIONABLE, message);
}

void aActionableComponent::onRemoveActionee(kGameObject& actor)
{
    kGameObject* owner = ownerObject();
    if (!owner)
        return;
    --m_actioneeCount;
    if (kiGameLevel* level = owner->getGameLevel())
    {
        kMessageVariantArray args;
        args.add(actor.getID());
        level->broadcastLevelEvent(EVENT_CLEAR_DIALOG, args);
    }
    kMessageVariantArray message;
    message.add(owner->getID());
    actor.processMessage(MESSAGE_REMOVE_ACTIONABLE, message);
}
