/*
 * Carries one throwable object through reaching, holding and letting go. pickUpThrowableObject
 * records the object and enters a REACHING state; callbacks then drive the rest: onReach moves the
 * hero, onObjectAttach turns REACHING into HOLDING and fixes the object to the hero, and onThrow,
 * onThrowDown, onDrop or onCancelPickUp end it. The state and the held reference are cleared
 * together, also by held() when it finds that the object has been destroyed. Throws and drops go
 * through doThrow, which turns a velocity from the foundation into world space.
 */
#include "game/HeroSystem/aHeroSystem_ThrowableComponent.h"

#include <algorithm>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AvatarSystem/aAvatarSystem_MovementComponent.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsComponent.h"
#include "game/ThrowableSystem/aThrowableSystem_ThrowableObjectInterface.h"

// Large objects hang from this node, which getWorldSpaceAttachmentPoint also measures; small ones
// are fixed to the hand node below.
const kToken aThrowableComponent::TOKEN_WEAPON_NODE("WeaponNode");
const kToken aThrowableComponent::TOKEN_HAND_NODE("Bip01 R Hand");
const kToken aThrowableComponent::EVENT_DROP_THROWABLE_OBJECT("DROP_THROWABLE_OBJECT");
const kToken aThrowableComponent::EVENT_PICKUP_LARGE_OBJECT("PICKUP_LARGE_OBJECT");
const kToken aThrowableComponent::EVENT_PICKUP_SMALL_OBJECT("PICKUP_SMALL_OBJECT");
const kToken aThrowableComponent::VAR_CAN_PICKUP_THROWABLE_OBJECT("canPickUpThrowableObject");

namespace
{
const kVectorF3 ZERO(0.0f, 0.0f, 0.0f);

// The game object behind a throwable, when it is one.
kGameObject* gameObjectOf(const aiThrowableObject* object)
{
    return internal_query_concrete<kGameObject>("aiThrowableObject", object);
}

kVectorF3 positionOf(const kTransform& transform)
{
    return kVectorF3(transform.x, transform.y, transform.z);
}
} // namespace

aThrowableComponent::~aThrowableComponent()
{
    // If the held object has been destroyed, this path runs forgetHeld, which may raise an event,
    // so the state engine must still exist here.
    reset();
}

void aThrowableComponent::initialise(const aThrowableComponentFoundation& foundation, kGameObject& hero,
                                     aVisualsComponent& visuals, kStateEngine& stateEngine,
                                     aMovementComponent& movement, float hoverHeight)
{
    // Only addresses are kept, so all five objects must outlive the component or at least its last
    // use of them.
    m_foundation = &foundation;
    m_hero = &hero;
    m_visuals = &visuals;
    m_stateEngine = &stateEngine;
    m_movement = &movement;
    m_hoverHeight = hoverHeight;
}

void aThrowableComponent::raise(const kToken& event) const
{
    if (m_stateEngine)
        m_stateEngine->setEvent(event);
}

float aThrowableComponent::getAnimationTimeLeft() const
{
    const kActorInstance* actor = m_visuals ? m_visuals->getActor() : nullptr;
    if (!actor)
        return 0.0f;
    // A length of 1.2 with playback at 0.5 leaves 0.7; playback at 1.3 would give -0.1 and is
    // clamped to 0.
    return std::max(actor->getAnimationLength() - actor->getPlaybackTime(), 0.0f);
}

bool aThrowableComponent::canPickUpThrowableObject(const aiThrowableObject& object) const
{
    // The REACHING states are not refused: a new pick-up may replace one still under way, and
    // pickUpThrowableObject releases the earlier object.
    if (m_state == STATE_HOLDING_SMALL || m_state == STATE_HOLDING_LARGE)
        return false;
    // Starts as false, so without a state engine the answer is no.
    bool allowed = false;
    if (m_stateEngine)
        m_stateEngine->getVariable(VAR_CAN_PICKUP_THROWABLE_OBJECT, allowed);
    if (!allowed)
        return false;
    const kGameObject* target = gameObjectOf(&object);
    // The hero may not lift the object it is itself attached to. onObjectAttach tests this again,
    // since the hero may have got onto the object while reaching.
    return !target || !m_hero || m_hero->getAttachee() != target;
}

aiThrowableObject* aThrowableComponent::held()
{
    // A handle that is set but answers null means the object was destroyed while held. Forgetting
    // it here also sets m_state to STATE_EMPTY, so callers that test the state after calling
    // held() see the corrected one.
    if (m_heldObject.isSet() && !m_heldObject.get())
        forgetHeld();
    return getHeldObject();
}

void aThrowableComponent::hold(aiThrowableObject* object)
{
    // Both references are cleared first, so at most one of them is ever set and getHeldObject can
    // choose by isSet alone.
    m_heldObject.reset();
    m_heldPlain = nullptr;
    if (kGameObject* target = gameObjectOf(object))
        m_heldObject.reset("aiThrowableObject", target);
    else
        m_heldPlain = object;
}

void aThrowableComponent::forgetHeld()
{
    // The drop event is raised only if a pick-up was under way or complete; with empty hands the
    // state machine has nothing to leave.
    if (m_state != STATE_EMPTY)
    {
        if (kGameObject* target = gameObjectOf(getHeldObject()))
            target->detach();
        raise(EVENT_DROP_THROWABLE_OBJECT);
    }
    hold(nullptr);
    m_state = STATE_EMPTY;
}

void aThrowableComponent::release()
{
    // Only tells the object that it is let go, at zero velocity. The held reference and m_state
    // stay as they were, so each caller sets them afterwards.
    if (aiThrowableObject* object = held())
        object->throwObject(ZERO);
}

void aThrowableComponent::pickUpThrowableObject(const kTransform& heroTransform, aiThrowableObject& object)
{
    if (const kGameObject* target = gameObjectOf(&object); target && m_movement)
        m_movement->turnToFace(target->getPosition() - positionOf(heroTransform), true);
    // Must come before hold, which overwrites the only reference to the previous object.
    release();
    hold(&object);
    if (object.isLarge())
    {
        // The state is set before the event, so a callback run from inside setEvent would already
        // find the reach under way.
        m_state = STATE_REACHING_LARGE;
        raise(EVENT_PICKUP_LARGE_OBJECT);
    }
    else
    {
        m_state = STATE_REACHING_SMALL;
        raise(EVENT_PICKUP_SMALL_OBJECT);
    }
}

void aThrowableComponent::onReach()
{
    // Called before the state test because it may change m_state.
    aiThrowableObject* object = held();
    if (m_state != STATE_REACHING_LARGE || !object || !m_hero || !m_movement)
        return;
    // The feet lie m_hoverHeight below the hero's origin along its own z axis. With no rotation,
    // an origin of (5, 0, 100) and a height of 40, they are at (5, 0, 60). The move lasts as long
    // as the animation has left, so both end together.
    const kTransform& hero = m_hero->getTransform();
    const kVectorF3 feet =
        positionOf(hero) - hero.rotation.rotate(kVectorF3(0.0f, 0.0f, 1.0f)) * m_hoverHeight;
    m_movement->translateOverTime(feet, object->getPickUpPoint(feet), getAnimationTimeLeft());
}

void aThrowableComponent::onObjectAttach()
{
    // Other states pass through unchanged, so a repeated attach does not alter a HOLDING state.
    if (m_state == STATE_REACHING_SMALL)
        m_state = STATE_HOLDING_SMALL;
    else if (m_state == STATE_REACHING_LARGE)
        m_state = STATE_HOLDING_LARGE;
    aiThrowableObject* object = held();
    kGameObject* target = gameObjectOf(object);
    if (!target || !m_hero)
        return;
    // Lifting what the hero stands or rides on cannot work.
    if (m_hero->getAttachee() == target)
    {
        release();
        hold(nullptr);
        m_state = STATE_EMPTY;
        raise(EVENT_DROP_THROWABLE_OBJECT);
        return;
    }
    // A small object is fixed to the hand with a default transform as its offset, while a large
    // one is attached in object space and brought to its place later by onObjectSlide.
    if (m_state == STATE_HOLDING_SMALL)
        target->attachRigidlyToObject(*m_hero, TOKEN_HAND_NODE, kTransform());
    else if (m_state == STATE_HOLDING_LARGE)
        target->attachToObjectSpace(*m_hero, TOKEN_WEAPON_NODE);
    if (auto* handler =
            internal_query_interface<aiThrowableObjectHandler>("aiThrowableObjectHandler", m_hero))
        object->pickUpObject(*handler);
}

void aThrowableComponent::onObjectSlide()
{
    // The initialiser runs before the condition, so m_state is tested after held() has had its
    // chance to clear it.
    if (aiThrowableObject* object = held(); m_state == STATE_HOLDING_LARGE && object)
        object->moveToAttachmentPoint(getAnimationTimeLeft());
}

void aThrowableComponent::doThrow(const kVectorF3& velocity)
{
    if (aiThrowableObject* object = held(); m_state != STATE_EMPTY && object)
    {
        // Velocities are given in the hero's frame. Only the rotation is applied, as a velocity
        // has no position to translate.
        const kVectorF3 world = m_hero ? m_hero->getTransform().rotation.rotate(velocity) : velocity;
        // Detached first, so the object no longer follows the hero when it receives its velocity.
        if (kGameObject* target = gameObjectOf(object))
            target->detach();
        object->throwObject(world);
    }
    hold(nullptr);
    m_state = STATE_EMPTY;
}

void aThrowableComponent::onThrow()
{
    // In the REACHING states the object is not in the hand yet, so a throw is ignored.
    // m_foundation must have been set by initialise.
    if (m_state == STATE_HOLDING_SMALL)
        doThrow(m_foundation->lightObjectThrowVelocity);
    else if (m_state == STATE_HOLDING_LARGE)
        doThrow(m_foundation->heavyObjectThrowVelocity);
}

void aThrowableComponent::onThrowDown()
{
    if (m_state == STATE_HOLDING_LARGE)
        doThrow(m_foundation->heavyObjectThrowDownVelocity);
}

void aThrowableComponent::onDrop()
{
    // An object not yet attached gets no launch velocity; it is just let go where it is.
    if (m_state == STATE_REACHING_SMALL || m_state == STATE_REACHING_LARGE)
        doThrow(ZERO);
    else if (m_state == STATE_HOLDING_SMALL)
        doThrow(m_foundation->lightObjectDropVelocity);
    else if (m_state == STATE_HOLDING_LARGE)
        doThrow(m_foundation->heavyObjectDropVelocity);
}

void aThrowableComponent::onCancelPickUp()
{
    if (aiThrowableObject* object = held())
    {
        object->throwObject(ZERO);
        if (kGameObject* target = gameObjectOf(object))
            target->detach();
    }
    // No drop event is raised here, unlike in forgetHeld.
    hold(nullptr);
    m_state = STATE_EMPTY;
}

void aThrowableComponent::onDeleteThrowableObject(const aiThrowableObject& object)
{
    // The object is being deleted: its handles already answer null, so the
    // held one is recognised by its identity, a handle made from it now.
    if (m_heldObject.isSet())
    {
        if (!(m_heldObject ==
              ktInterfaceHandle<aiThrowableObject>("aiThrowableObject", gameObjectOf(&object))))
            return;
    }
    else if (&object != m_heldPlain)
        return;
    forgetHeld();
}

void aThrowableComponent::reset()
{
    release();
    hold(nullptr);
    m_state = STATE_EMPTY;
}

kVectorF3 aThrowableComponent::getWorldSpaceAttachmentPoint(const kTransform& heroTransform) const
{
    kActorInstance* actor = m_visuals ? m_visuals->getActor() : nullptr;
    kTransform bone;
    if (actor)
    {
        const std::uint32_t id = actor->getBoneId(kString(TOKEN_WEAPON_NODE.str()));
        if (id != kAnimationInstance::INVALID_BONE)
            actor->getModelSpaceBoneTransform(id, bone);
    }
    // The bone is in model space, so its transform is applied first and the hero's second, giving
    // a world position.
    return positionOf(bone * heroTransform);
}
