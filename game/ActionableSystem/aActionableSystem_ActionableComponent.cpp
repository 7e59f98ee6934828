/*
 * Turns collision contacts around an object into enter and leave calls on its owner, and into
 * prompts for the actors allowed to act on it. The archetype component reads the record and loads
 * the shared box and indicator; each component makes its own instances of them. Between ticks
 * onCollide gathers contacts, and tick compares them with those of the tick before, then asks the
 * owner's permission for each candidate. Objects held in the lists are registered with the
 * manager, whose detachReference call takes them out when they end.
 */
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

// An exact comparison: a single non-zero component, as in (0, 0, 1), already counts as bounds.
bool isZero(const kVectorF3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

bool aActionableArchetypeComponent::initialise(const kArchetypeRecord& record, kWorld& world, kString& error)
{
    // Zero bounds leave this false: no triggers are read and no box is loaded, and the components
    // built from this data skip their tick.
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
        // A world without a collision component ends in the same error as a box that could not be
        // loaded.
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
    // A failed indicator does not return at once; the result is carried past the offsets so that
    // they are still filled in.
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
    // Undoes the preload of onLoad for the same element, so the two have to stay a pair.
    archetype.unPreloadAssets(m_indicator);
}

kTransform aActionableComponent::boxTransform(const kTransform& owner, const kVectorF3& offset)
{
    // The offset goes through the owner's whole transform, so the box turns and scales with the
    // object and keeps its place relative to it.
    return kTransform(offset * owner, owner.getScale(), owner.getRotate());
}

kTransform aActionableComponent::indicatorTransform(const kTransform& owner, const kVectorF3& offset)
{
    // The offset is added along the world's axes, with scale 1 and no rotation. For an owner at
    // (10, 0, 0) and an offset of (0, 2, 0) the indicator stands at (10, 2, 0), however the owner
    // is turned or scaled.
    return kTransform(owner.getTranslate() + offset, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
}

aActionableComponent::~aActionableComponent()
{
    if (m_indicator)
        m_indicator->submitDestroyTransaction();
    if (m_box)
    {
        // The destruction is only submitted here, so the listener is taken off first; a contact
        // reported in the meantime would otherwise reach a component that no longer exists.
        m_box->setListener(nullptr);
        m_box->submitDestroyTransaction();
    }
    kGameObject* owner = ownerObject();
    kiGameLevel* level = owner ? owner->getGameLevel() : nullptr;
    // Clears the dialog for each candidate still alive, whether or not it had been given
    // permission.
    for (const auto& candidate : m_candidates)
    {
        kGameObject* actor = candidate.key().get();
        if (level && actor)
        {
            kMessageVariantArray args;
            args.add(actor->getID());
            level->broadcastLevelEvent(EVENT_CLEAR_DIALOG, args);
        }
    }
    // Every object collected holds this component as a referent; none may
    // keep it past its end.
    if (m_manager)
    {
        const auto deregister = [this](const kGameObjectHandle& handle)
        {
            if (kGameObject* object = handle.get())
                m_manager->deregisterReference(*object, *this);
        };
        // An object can be waiting in the contacts without being a candidate yet, so the three
        // lists are gone through separately.
        for (const auto& candidate : m_candidates)
            deregister(candidate.key());
        for (const kGameObjectHandle& object : m_inside)
            deregister(object);
        for (const kGameObjectHandle& object : m_contacts)
            deregister(object);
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
        // A box that could not be made fails the call, while a missing indicator instance does
        // not.
        result = m_box != nullptr;
    }
    if (kPropElement* indicator = data.getIndicator())
    {
        m_indicator = indicator->createInstance(transform);
        if (m_indicator)
        {
            // Switched off before the activation is submitted, so the indicator starts out hidden.
            m_indicator->submitPropertyChangeTransaction(
                kInstance::PROPERTY_VISIBLE | kInstance::PROPERTY_SHADOW_CASTER |
                    kInstance::PROPERTY_RESERVED_10 | kInstance::PROPERTY_LIT,
                false);
            // The instance was created at the owner's own transform; this moves it to its offset
            // and sets it upright.
            m_indicator->submitTransformTransaction(indicatorTransform(transform, data.getIndicatorOffset()));
            m_indicator->submitActivationTransaction();
        }
    }
    return result;
}

void aActionableComponent::forgetGone()
{
    const auto gone = [](const kGameObjectHandle& handle) { return !handle.get(); };
    // Walked from the end, so a removal moves only entries that were already checked: taking out
    // index 1 of 3 shifts index 2, which has been seen.
    for (std::int32_t i = m_contacts.getCount() - 1; i >= 0; --i)
        if (gone(m_contacts[i]))
            m_contacts.remove(m_contacts.begin() + i);
    for (std::int32_t i = m_inside.getCount() - 1; i >= 0; --i)
        if (gone(m_inside[i]))
            m_inside.remove(m_inside.begin() + i);
    for (std::int32_t i = m_candidates.getCount() - 1; i >= 0; --i)
        if (gone(m_candidates[i].key()))
        {
            // No onRemoveActionee can run for an object that is gone, so its share of the count is
            // taken off here.
            if (m_candidates[i].data())
                --m_actioneeCount;
            m_candidates.remove(m_candidates.begin() + i);
        }
}

void aActionableComponent::tick(float)
{
    if (!m_hasAction || !m_owner)
        return;
    // Runs before the comparison, so dead handles are reported neither as entering nor as leaving.
    forgetGone();
    m_entered.setCount(0);
    m_left.setCount(0);
    // With A and B inside from the last tick and contacts B and C in this one, C is listed as
    // entered and A as left; B is in both and causes no call.
    for (const kGameObjectHandle& contact : m_contacts)
        if (!m_inside.exists(contact))
        {
            m_entered.add(contact);
            // Starts without permission, so that a first yes from the owner further down counts as
            // a change and sends the prompt.
            m_candidates.insert(contact, false);
        }
    for (const kGameObjectHandle& inside : m_inside)
        if (!m_contacts.exists(inside))
            m_left.add(inside);
    // Each callback may destroy an object listed after it: every handle is
    // asked again before use, and the lists are looked up, not walked.
    for (const kGameObjectHandle& inside : m_left)
    {
        auto* candidate = m_candidates.find(inside);
        if (candidate == m_candidates.end())
            continue;
        // Read out before the removal, which invalidates the pointer to the entry. The entry goes
        // before the callback, so code called from there no longer finds the actor among the
        // candidates.
        const bool wasActionee = candidate->data();
        m_candidates.remove(candidate);
        if (kGameObject* actor = inside.get(); actor && wasActionee)
            onRemoveActionee(*actor);
    }
    // The order is fixed: permissions of leavers are withdrawn first, then arrivals are announced,
    // then departures.
    for (const kGameObjectHandle& actor : m_entered)
        if (kGameObject* live = actor.get())
            onEnterRadius(*live);
    for (const kGameObjectHandle& actor : m_left)
        if (kGameObject* live = actor.get())
            onExitRadius(*live);
    // Permission is asked afresh for everyone in the box each tick.
    m_asked.setCount(0);
    // Asks from a copy of the keys, because shouldAllowAction is the owner's code and may change
    // the candidates while they are being walked.
    for (const auto& candidate : m_candidates)
        m_asked.add(candidate.key());
    for (const kGameObjectHandle& handle : m_asked)
    {
        kGameObject* actor = handle.get();
        if (!actor || m_candidates.find(handle) == m_candidates.end())
            continue;
        const bool allowed = m_owner->shouldAllowAction(*actor);
        // Looked up again after the owner's answer, since that call may have removed the entry,
        // moved it or ended the actor.
        auto* candidate = m_candidates.find(handle);
        if (candidate == m_candidates.end() || !handle.get())
            continue;
        const bool was = candidate->data();
        candidate->data() = allowed;
        // Only a change of the answer is passed on. Answers of no, yes, yes, no over four ticks
        // give one add in the second and one remove in the fourth.
        if (allowed && !was)
            onAddActionee(*actor);
        else if (!allowed && was)
            onRemoveActionee(*actor);
    }
    // This tick's contacts become the set the next tick compares with. The contact list then
    // starts empty, so an actor that onCollide does not report again before the next tick counts
    // as having left.
    m_inside.setCount(0);
    for (const kGameObjectHandle& contact : m_contacts)
        m_inside.add(contact);
    m_contacts.setCount(0);
}

void aActionableComponent::onFinalizeTransform(const kTransform& transform)
{
    // Uses the same helpers as initialise, so the box and indicator keep the placement they
    // started with as the owner moves.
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
    // From here onCollide refuses new contacts, but nobody is dropped at once: those inside leave
    // through the usual comparison in a later tick, once no contacts are left.
    m_actionEnabled = false;
    if (m_box)
        m_box->setEnabled(false);
}

void aActionableComponent::onDeactivate()
{
    // Copies: the owner's callbacks see a settled component.
    const ktArrayMap<kGameObjectHandle, bool> candidates = m_candidates;
    for (const auto& candidate : candidates)
    {
        if (kGameObject* actor = candidate.key().get())
            onExitRadius(*actor);
        // The handle is asked a second time because the exit callback may have ended the actor.
        if (kGameObject* actor = candidate.key().get(); actor && candidate.data())
            onRemoveActionee(*actor);
    }
    // Actors reported since the last tick are held too: forgotten unheld,
    // their end would later reach this component after it is gone.
    if (m_manager)
    {
        for (const kGameObjectHandle& object : m_contacts)
            if (kGameObject* live = object.get())
                m_manager->deregisterReference(*live, *this);
        for (const kGameObjectHandle& object : m_inside)
            if (kGameObject* live = object.get())
                m_manager->deregisterReference(*live, *this);
    }
    // Emptied after the references are released, since these lists are what tells which objects to
    // release.
    m_inside.setCount(0);
    m_contacts.setCount(0);
    m_candidates.clear();
}

void aActionableComponent::onCollide(kCollisionInstance&, kCollisionInstance&,
                                     kABCCollisionListener* otherListener, const kContactData&)
{
    if (!m_manager)
        return;
    // Goes from the other side's listener to the game object behind it; a listener that belongs to
    // none gives null and is ignored.
    kGameObject* object =
        internal_query_concrete<kGameObject, kABCCollisionListener>("kABCCollisionListener", otherListener);
    // An actor may touch the box several times between two ticks; the exists check keeps it listed
    // once.
    if (!object || !m_actionEnabled || m_contacts.exists(kGameObjectHandle(object)))
        return;
    // Listed only while the manager will tell us of its end.
    if (m_manager->registerReference(*object, *this))
        m_contacts.add(object);
}

// Drops an object that is going away from the three lists at once, without waiting for the next
// tick. Unlike onRemoveActionee it sends the object itself no message.
void aActionableComponent::detachReference(kGameObject& object)
{
    const kGameObjectHandle handle(&object);
    m_inside.del(handle);
    m_contacts.del(handle);
    auto* candidate = m_candidates.find(handle);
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
        // The entry is removed last, as the permission flag above is read through this pointer.
        m_candidates.remove(candidate);
    }
    // The owner hears of the departure here, because the object is gone from m_inside and a later
    // tick cannot find it as having left.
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
    // The reference is given up before the owner is told, so the manager no longer ties the actor
    // to this component when the owner's code runs.
    if (m_manager)
        m_manager->deregisterReference(actor, *this);
    m_owner->onExitedActionableRadius(actor);
}

kGameObject* aActionableComponent::ownerObject() const
{
    // The component knows its owner only as an aiActionable; the level and the object ID needed
    // for events come from the game object behind that interface.
    return internal_query_concrete<kGameObject, aiActionable>(aiActionable::INTERFACE_NAME, m_owner);
}

void aActionableComponent::onAddActionee(kGameObject& actor)
{
    kGameObject* owner = ownerObject();
    if (!owner)
        return;
    // Counted only once an owner object is found, as in onRemoveActionee, which takes the count
    // down under the same condition.
    ++m_actioneeCount;
    if (kiGameLevel* level = owner->getGameLevel())
    {
        // The level event carries the actor's ID, the text and the duration, in that order, so the
        // prompt is addressed to one actor.
        kMessageVariantArray args;
        args.add(actor.getID());
        args.add(PROMPT_TEXT);
        args.add(PROMPT_SECONDS);
        level->broadcastLevelEvent(EVENT_PUT_DIALOG, args);
    }
    kMessageVariantArray message;
    // The message to the actor carries the owner's ID instead, telling it which object it may now
    // act on.
    message.add(owner->getID());
    actor.processMessage(MESSAGE_ADD_ACTIONABLE, message);
}

void aActionableComponent::onRemoveActionee(kGameObject& actor)
{
    kGameObject* owner = ownerObject();
    if (!owner)
        return;
    // Callers come here only for a candidate whose flag was true, so each decrease answers an
    // earlier onAddActionee.
    --m_actioneeCount;
    if (kiGameLevel* level = owner->getGameLevel())
    {
        kMessageVariantArray args;
        args.add(actor.getID());
        level->broadcastLevelEvent(EVENT_CLEAR_DIALOG, args);
    }
    kMessageVariantArray message;
    // The same ID that was sent with the add message, so the actor can tell which object is
    // withdrawn.
    message.add(owner->getID());
    actor.processMessage(MESSAGE_REMOVE_ACTIONABLE, message);
}
