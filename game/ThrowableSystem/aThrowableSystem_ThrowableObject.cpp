/*
 * Carries a throwable through being picked up, held, thrown and landed. onAction hands the object
 * to the actor's handler and records it as holder; fireProjectile passes it to the flight
 * component and forgets the holder; onProjectileLand makes it solid and, in the small and large
 * kinds, takeable again. The prop layer adds stacking, events and an idle jiggle, the small kind
 * animations, and the large kind a slide into the holder's hands. The holder is kept by handle and
 * registered with the object manager, so either side may be deleted first.
 */
#include "game/ThrowableSystem/aThrowableSystem_ThrowableObject.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/External/kExternal_System.h"
#include "engine/Math/kMath.h"
#include "engine/Math/kMath_Geometry.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "game/PropSystem/aPropSystem_PropArchetypeComponent.h"
#include "game/ThrowableSystem/aThrowableSystem_Archetypes.h"

TESSAN_DEFINE_TYPEINFO(aThrowableObject, kGameObject)
TESSAN_DEFINE_TYPEINFO(aThrowableProp, aThrowableObject)
TESSAN_DEFINE_TYPEINFO(aThrowablePropSmall, aThrowableProp)
TESSAN_DEFINE_TYPEINFO(aThrowablePropLarge, aThrowableProp)

const char* const aThrowableObject::ERROR_PROP_INSTANCE = "Failed to create the Prop Instance.";
const kToken aThrowableProp::EVENT_ON_OBJECT_PICKUP("onObjectPickup");
const kToken aThrowableProp::EVENT_ON_OBJECT_THROW("onObjectThrow");
const kToken aThrowableProp::EVENT_ON_OBJECT_DROP("onObjectDrop");

namespace
{
// Models face along negative Y with Z up; rotationFacing and the large prop's geometry both build
// on these axes.
const kVectorF3 FRONT(0.0f, -1.0f, 0.0f);
const kVectorF3 UP(0.0f, 0.0f, 1.0f);

float randomFraction()
{
    // 0 gives 0.0 and 32767 gives 1.0, so both ends can come out.
    return static_cast<float>(kSystem::rand()) / 32767.0f;
}

// Null when the actor offers no handler interface, which is how callers recognise actors that
// cannot carry anything.
aiThrowableObjectHandler* handlerOf(kGameObject& actor)
{
    return internal_query_interface<aiThrowableObjectHandler>(aThrowableObject::HANDLER_INTERFACE_NAME,
                                                              &actor);
}
} // namespace

// ---------------------------------------------------------------------------
// aThrowableObject

aThrowableObject::~aThrowableObject()
{
    // Told while the handle is still set. The derived parts of this object are already destroyed
    // here, so virtual calls from the holder reach only aThrowableObject's versions.
    if (aiThrowableObjectHandler* holder = m_holder.get())
        holder->onDeleteThrowableObject(*this);
    // Takes back the reference registered with the manager, which would otherwise still name this
    // object after its deletion.
    setHolder(nullptr);
    if (m_model)
        m_model->submitDestroyTransaction();
    // The flight and the action box go with the members, before the model
    // instance is deleted at the world's next flush.
}

// Turns an interface name into its offset within this object. -1 means the interface is not
// offered, and derived classes fall back on this version last.
std::ptrdiff_t aThrowableObject::getThunk(const char* name) const
{
    if (std::strcmp(name, aiActionable::INTERFACE_NAME) == 0)
        return interfaceOffset<aiActionable>(this);
    if (std::strcmp(name, "aiThrowableObject") == 0)
        return interfaceOffset<aiThrowableObject>(this);
    if (std::strcmp(name, aiProjectileComponent::INTERFACE_NAME) == 0)
        return interfaceOffset<aiProjectileComponent>(this);
    return -1;
}

// The order matters: the model needs the base's transform, and the flight needs the model. After a
// failure the destructor still disposes of a model already made.
bool aThrowableObject::initialise(const kGameObjectRecord& record, const aThrowableObjectArchetype& archetype,
                                  kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    m_model = aPlacePropInstance(archetype.getPropElement(), getTransform());
    if (!m_model)
    {
        err = ERROR_PROP_INSTANCE;
        return false;
    }
    m_model->submitPropertyChangeTransaction(
        kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_RESERVED_10, false);
    setAttachmentPointInstance(m_model, kToken());
    if (kGameObjectManager* manager = getGameObjectManager())
        m_action.initialise(*this, getTransform(), *manager, archetype.getActionableData());
    return m_projectile.initialise(*this, record, archetype.getProjectileFoundation(), *m_model, err);
}

const aThrowableObjectArchetype& aThrowableObject::getThrowableArchetype() const
{
    return *static_cast<const aThrowableObjectArchetype*>(getArchetype());
}

void aThrowableObject::tick(float dt)
{
    kGameObject::tick(dt);
    if (m_holderLeft)
    {
        // Let go where it is, as a lift given up is.
        m_holderLeft = false;
        // Skipped if someone else has taken it since or it already flies. The call is virtual, so
        // a prop also updates its carry state and sends its throw event. Coming before the
        // flight's tick, the drop starts moving in this same tick.
        if (!m_holder.get() && !m_projectile.isInFlight())
            throwObject(kVectorF3(0.0f, 0.0f, 0.0f));
    }
    m_projectile.tick(dt);
    m_action.tick(dt);
}

void aThrowableObject::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    m_action.onFinalizeTransform(transform);
    if (m_model)
        m_model->submitTransformTransaction(transform);
}

// An object in flight is left to finish; one that is not gets destroyed. aThrowableProp overrides
// this without calling it, so props are not destroyed on deactivation.
void aThrowableObject::onDeactivate()
{
    if (m_projectile.isInFlight())
        return;
    if (kGameObjectManager* manager = getGameObjectManager())
        manager->destroyGameObject(*this);
}

float aThrowableObject::getRadius() const
{
    return getThrowableArchetype().getProjectileFoundation().getRadius();
}

bool aThrowableObject::shouldAllowAction(kGameObject& actor) const
{
    aiThrowableObjectHandler* handler = handlerOf(actor);
    if (!handler)
        return false;
    return getThrowableArchetype().isHeavy() ? handler->canPickUpHeavyObject(*this)
                                             : handler->canPickUpThrowableObject(*this);
}

void aThrowableObject::onAction(kGameObject& actor)
{
    aiThrowableObjectHandler* handler = handlerOf(actor);
    if (!handler)
        return;
    // The handler is called before the holder is recorded, so during this call m_holder still
    // shows the previous state. Its consent is not asked again: shouldAllowAction is the place for
    // refusals.
    handler->pickUpThrowableObject(*this);
    m_action.disableAction();
    setHolder(handler);
}

// Passing null lets go. The old holder's reference is dropped before the handle is reset, because
// the handle is what yields the object to deregister.
void aThrowableObject::setHolder(aiThrowableObjectHandler* holder)
{
    kGameObjectManager* manager = getGameObjectManager();
    if (kGameObject* previous = m_holder.getObject(); previous && manager)
        manager->deregisterReference(*previous, *this);
    m_holder.reset();
    // A holder that leaves the level is forgotten, so nothing calls it
    // after; one whose end the manager cannot tell us is not kept at all,
    // nor one that is no game object (no handle could tell us its end).
    kGameObject* object = internal_query_concrete<kGameObject>(HANDLER_INTERFACE_NAME, holder);
    if (!object || (manager && !manager->registerReference(*object, *this)))
        return;
    m_holder.reset(HANDLER_INTERFACE_NAME, object);
}

void aThrowableObject::detachReference(kGameObject& object)
{
    if (!m_holder.isFrom(object))
        return;
    // Fetched before the reset, which empties the handle; the reset precedes the callback, so a
    // handler that calls back finds no holder.
    aiThrowableObjectHandler* holder = m_holder.get();
    m_holder.reset();
    // The holder leaving the level is told that the object is no longer
    // its own, as it would be if the object went: a level torn down deletes
    // its objects oldest first, and a holder that still held this one would
    // reach for it from its own destructor after it was gone.
    if (holder)
        holder->onDeleteThrowableObject(*this);
    // Still in play (a hero swapped out with it in his hands), it is let go
    // at its next tick: left held, it would hang in the air with its action
    // box off, never to be taken again. Not here: a level being torn down
    // tells it too, and nothing may fly then.
    m_holderLeft = true;
}

// The holder's id has to be taken before setHolder(nullptr) forgets it. Without a holder, as in
// the drop made by tick, the creator id stays as it was.
void aThrowableObject::fireProjectile(kVectorF3 velocity)
{
    if (kGameObject* holder = m_holder.getObject())
        m_projectile.setCreatorId(holder->getID());
    m_projectile.fireProjectile(velocity);
    setHolder(nullptr);
}

// Gives the shortest turn from FRONT to h through the unit vector m halfway between them: the
// cross product holds the sine of half the angle and the dot product its cosine. For h = (1,0,0),
// m is (0.707,-0.707,0) and the result (0,0,0.707,0.707), a quarter turn about Z. A vector of
// almost no length has no direction and gives the default rotation.
kQuatF4 aThrowableObject::rotationFacing(const kVectorF3& h)
{
    if (h.squaredLength() < kMath::K_ZERO_MARGIN * kMath::K_ZERO_MARGIN)
        return kQuatF4();
    const kVectorF3 sum = FRONT + h.normalized();
    // When h points straight backwards the sum vanishes and there is no halfway vector, so a half
    // turn about Z is given directly.
    if (sum.length() <= kMath::K_ZERO_MARGIN)
        return kQuatF4(0.0f, 0.0f, 1.0f, 0.0f);
    const kVectorF3 m = sum.normalized();
    const kVectorF3 axis = FRONT.cross(m);
    return kQuatF4(axis.x, axis.y, axis.z, FRONT.dot(m));
}

// ---------------------------------------------------------------------------
// aThrowableProp

aThrowableProp::~aThrowableProp()
{
    // Done in the destructor body, while the member m_prop still exists.
    m_prop.removeEnvironmentalCueTriggerListener(this);
}

std::ptrdiff_t aThrowableProp::getThunk(const char* name) const
{
    // An interface added to this class needs its own test before the base call, or the base
    // answers -1.
    if (std::strcmp(name, "kABCCollisionListener") == 0)
        return interfaceOffset<kABCCollisionListener>(this);
    if (std::strcmp(name, aiStackableProp::INTERFACE_NAME) == 0)
        return interfaceOffset<aiStackableProp>(this);
    return aThrowableObject::getThunk(name);
}

bool aThrowableProp::initialise(const kGameObjectRecord& record, const aThrowablePropArchetype& archetype,
                                kString& err)
{
    const bool made = aThrowableObject::initialise(record, archetype, err);
    // Added even when the base failed, so that it always pairs with the removal in the destructor,
    // and before m_prop.initialise, so that cues raised there are heard.
    m_prop.addEnvironmentalCueTriggerListener(this);
    // Testing made first matters: after a failed base initialise m_model may be null, and it is
    // dereferenced here.
    if (!made || !m_prop.initialise(*this, record, archetype.getPropData(), *m_model, err))
        return false;
    setAttachmentPointInstance(m_model, NONE_TOKEN);
    return true;
}

void aThrowableProp::tick(float dt)
{
    aThrowableObject::tick(dt);
    jiggleStep(dt);
    m_prop.tick(dt);
}

void aThrowableProp::onFinalizeTransform(const kTransform& transform)
{
    m_prop.onFinalizeTransform(transform);
    aThrowableObject::onFinalizeTransform(transform);
}

// Messages are bound here, on activation. Hits are registered only if the prop data wants them;
// the collision messages let outside code switch this prop's collisions by name.
void aThrowableProp::onActivate()
{
    kGameObject::onActivate();
    kABCHeap& heap = getHeap();
    aThrowableProp* self = this;
    if (m_prop.shouldRegisterHitEvent())
        registerMessage(kToken("message_hit"), ktMessageFunc(self, &aThrowableProp::onHit, heap));
    registerMessage(kToken("disableCollisions"),
                    ktMessageFunc(self, &aThrowableProp::disableCollisions, heap));
    registerMessage(kToken("enableCollisions"), ktMessageFunc(self, &aThrowableProp::enableCollisions, heap));
    m_prop.registerMessages(*this);
    m_prop.onActivate();
}

void aThrowableProp::onDeactivate()
{
    kGameObject::onDeactivate();
    m_prop.onDeactivate();
}

bool aThrowableProp::shouldAllowAction(kGameObject& actor) const
{
    // Something stacked on top blocks the pick-up, so a stack is taken apart from above.
    return aThrowableObject::shouldAllowAction(actor) && m_prop.isTopOfStack();
}

void aThrowableProp::onAction(kGameObject& actor)
{
    m_prop.onAction(actor);
    aThrowableObject::onAction(actor);
}

// The jiggle stops first, so the prop is carried at its rest rotation and not at a random tilt.
// The event goes out last, when the collisions, the carry state and the stack are already up to
// date for listeners.
void aThrowableProp::pickUpObject(aiThrowableObjectHandler& handler)
{
    stopJiggle();
    disableCollisions();
    m_carryState = CARRY_HELD;
    m_prop.unStackProp();
    broadcastEvent(EVENT_ON_OBJECT_PICKUP,
                   internal_query_concrete<kGameObject>(HANDLER_INTERFACE_NAME, &handler));
}

void aThrowableProp::throwObject(kVectorF3 velocity)
{
    // Set before the base throws, so anything the throw calls already sees the prop as thrown. A
    // drop with zero velocity also counts as a throw.
    m_carryState = CARRY_THROWN;
    aThrowableObject::throwObject(velocity);
    broadcastEvent(EVENT_ON_OBJECT_THROW);
}

void aThrowableProp::onProjectileLand(const kVectorF3&, const kVectorF3&)
{
    enableCollisions();
    // Cues may have been switched on while the prop was carried; m_cuesOn remembers that, and the
    // jiggle begins here, around the landed rotation.
    if (m_cuesOn)
        startJiggle();
    m_prop.startFall();
}

void aThrowableProp::onHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                           float amount, const kToken& bodyPart)
{
    m_prop.onHit(attackerId, damageMask, direction, amount, bodyPart);
}

void aThrowableProp::onEnvironmentalCuesEnabled()
{
    m_cuesOn = true;
    if (m_carryState == CARRY_RESTING)
        startJiggle();
}

void aThrowableProp::onEnvironmentalCuesDisabled()
{
    m_cuesOn = false;
    stopJiggle();
}

void aThrowableProp::startJiggle()
{
    // A second start in mid-swing would take the tilted rotation as the new rest pose.
    if (m_jiggling)
        return;
    m_jiggling = true;
    // Waits between 1 and 2.5 seconds, so props started together do not move in step.
    m_jiggleWait = 1.0f + 1.5f * randomFraction();
    m_restRotation = getTransform().getRotate();
    m_swingStart = m_restRotation;
    m_swingEnd = m_restRotation;
    // A progress of 1 means that no swing is running.
    m_swingProgress = 1.0f;
}

void aThrowableProp::stopJiggle()
{
    // Without this test a prop that is not jiggling would be turned back to a stale rest rotation.
    if (!m_jiggling)
        return;
    setRotation(m_restRotation);
    m_jiggling = false;
}

// Plays short swings between random tilts around the rest rotation. A new swing starts only when
// the wait is over and the last swing has finished; each starts where the last one ended, so the
// motion has no jumps.
void aThrowableProp::jiggleStep(float dt)
{
    if (!m_jiggling)
        return;
    // A prop that is attached or has something on top of it must hold still, so it returns to
    // rest.
    if (getAttachee() || !m_prop.isTopOfStack())
    {
        stopJiggle();
        return;
    }
    if (m_jiggleWait <= 0.0f && m_swingProgress >= 1.0f)
    {
        m_swingStart = m_swingEnd;
        // About one swing in ten goes back to the rest rotation and sets a new pause, which runs
        // down while that swing still plays.
        if (randomFraction() < 0.1f)
        {
            // Now and then it settles back for a while.
            m_swingEnd = m_restRotation;
            m_jiggleWait = 1.0f + 1.5f * randomFraction();
        }
        else
        {
            // Subtracting the half value lets the angle fall on either side of zero. The axis
            // components below are never negative, so the sign of the angle supplies the opposite
            // tilts.
            const float angle = JIGGLE_MAX_ROTATION * randomFraction() - JIGGLE_MAX_ROTATION_HALF;
            const float r1 = randomFraction();
            const float r2 = randomFraction();
            const float r3 = randomFraction();
            const kVectorF3 axis(r1, r2, r3);
            kQuatF4 turn;
            // An all-zero axis cannot be normalised; turn then keeps its default value.
            if (axis.length() > 0.0f)
            {
                // An axis-angle quaternion takes the sine and cosine of half the angle.
                const kVectorF3 n = axis.normalized() * std::sin(angle * 0.5f);
                turn = kQuatF4(n.x, n.y, n.z, std::cos(angle * 0.5f));
            }
            // Built on the rest rotation, not on the last swing, so tilts never add up over time.
            m_swingEnd = m_restRotation * turn;
        }
        m_swingProgress = 0.0f;
        // Progress per second: 8 to 12 means a swing lasts about 0.125 down to 0.083 seconds.
        m_swingRate = 8.0f + 4.0f * randomFraction();
    }
    else if (m_jiggleWait > 0.0f)
        m_jiggleWait -= dt;
    if (m_swingProgress < 1.0f)
    {
        setRotation(m_swingStart.slerped(m_swingEnd, m_swingProgress));
        m_swingProgress += dt * m_swingRate;
        // The slerp above uses the progress before it advances, so the exact end pose is set here;
        // at rate 10 and dt 0.025 that happens in the fourth tick.
        if (m_swingProgress >= 1.0f)
            setRotation(m_swingEnd);
    }
}

// ---------------------------------------------------------------------------
// aThrowablePropSmall

aThrowablePropSmall::~aThrowablePropSmall()
{
    // m_listening records that registration took place. This runs before the base destructor
    // submits the model for destruction.
    if (m_listening && m_model)
        m_model->unregisterListener(*this);
}

bool aThrowablePropSmall::initialise(const kGameObjectRecord& record,
                                     const aThrowablePropSmallArchetype& archetype, kString& err)
{
    const bool made = aThrowableProp::initialise(record, archetype, err);
    // Listening serves only to follow the throw animation with the thrown idle, so it is left out
    // when no throw animation is named.
    if (m_model && archetype.getThrowAnimation().length() > 0)
    {
        m_model->registerListener(*this);
        m_listening = true;
    }
    return made;
}

const aThrowablePropSmallArchetype& aThrowablePropSmall::getSmallArchetype() const
{
    return *static_cast<const aThrowablePropSmallArchetype*>(getArchetype());
}

void aThrowablePropSmall::playModelAnimation(const kToken& name, bool loop)
{
    // An empty name means the archetype has no such animation; the current one is left running.
    if (!m_model || name.length() == 0)
        return;
    kAnimationParams params;
    params.m_loop = loop;
    m_model->playAnimation(name, params);
}

void aThrowablePropSmall::pickUpObject(aiThrowableObjectHandler& handler)
{
    aThrowableProp::pickUpObject(handler);
    playModelAnimation(getSmallArchetype().getHeldAnimation(), true);
}

void aThrowablePropSmall::throwObject(kVectorF3 velocity)
{
    aThrowableProp::throwObject(velocity);
    alignTo(velocity);
    playModelAnimation(getSmallArchetype().getThrowAnimation(), false);
}

void aThrowablePropSmall::alignTo(const kVectorF3& velocity)
{
    // Removes the part of the velocity along gravity, so the object turns to its heading without
    // pitching up or down. With g (0,0,1) and velocity (3,0,4), the dot product is 4 and (3,0,0)
    // remains. This relies on g having unit length.
    const kVectorF3 g = m_projectile.getGravityAxis();
    setRotation(rotationFacing(velocity - g * velocity.dot(g)));
}

void aThrowablePropSmall::onProjectileImpact(const kCollisionInstance&, const kVectorF3&, const kVectorF3&)
{
    alignTo(m_projectile.getVelocity());
}

void aThrowablePropSmall::onProjectileLand(const kVectorF3& position, const kVectorF3& normal)
{
    aThrowableProp::onProjectileLand(position, normal);
    m_prop.enableCollisions();
    // Undoes the disableAction of onAction, so the object can be picked up again.
    m_action.enableAction();
}

void aThrowablePropSmall::onAnimationEnd(const kToken& animation)
{
    // Ends of other animations are ignored.
    if (animation == getSmallArchetype().getThrowAnimation())
        playModelAnimation(getSmallArchetype().getIdleThrownAnimation(), true);
}

// ---------------------------------------------------------------------------
// aThrowablePropLarge

bool aThrowablePropLarge::initialise(const kGameObjectRecord& record,
                                     const aThrowablePropLargeArchetype& archetype, kString& err)
{
    return aThrowableProp::initialise(record, archetype, err);
}

kVectorF3 aThrowablePropLarge::boxExtents() const
{
    const aPropArchetypeComponent* data = m_prop.getData();
    const kCollisionBox* box = data ? data->getCollisionBox() : nullptr;
    // Without a box the extents are zero, and the callers then treat the prop as a point.
    return box ? box->getHalfExtents() : kVectorF3(0.0f, 0.0f, 0.0f);
}

void aThrowablePropLarge::tick(float dt)
{
    // Moved before the base ticks, so the flight and prop steps see the new position.
    slideStep(dt);
    aThrowableProp::tick(dt);
}

// The total is kept to work out the fraction left. A time of 0 starts no slide, so slideStep does
// not divide by zero.
void aThrowablePropLarge::moveToAttachmentPoint(float seconds)
{
    m_slideLeft = seconds;
    m_slideTotal = seconds;
}

// Blends from the current position, not the starting one, towards a target read afresh each tick,
// so it follows a moving holder. For a still target with one second in steps of 0.25, f is 0.75,
// 0.5, 0.25 and 0, leaving 0.75, 0.375, 0.094 and none of the distance.
void aThrowablePropLarge::slideStep(float dt)
{
    aiThrowableObjectHandler* holder = m_holder.get();
    if (!(m_slideLeft > 0.0f) || !holder)
        return;
    // Cut to the time left, so the last step gives f = 0 and lands exactly on the target.
    const float step = dt < m_slideLeft ? dt : m_slideLeft;
    m_slideLeft -= step;
    const float f = m_slideLeft / m_slideTotal;
    const kTransform& now = getTransform();
    const kVectorF3 up = now.getRotate().rotate(UP);
    // Raised by half the box's height, because the attachment point belongs at the underside and
    // the position at the centre.
    const kVectorF3 target = holder->getWorldSpaceAttachmentPoint() + up * boxExtents().z;
    setTransform(kTransform(now.getTranslate() * f + target * (1.0f - f), now.getScale(), now.getRotate()));
}

// Finds where a straight line from the given point to the middle of the prop's underside enters
// its box. For an upright prop at (0,0,1) with half extents of 1 and from (5,0,0), the aim is
// (0,0,0), t is 0.8 and the result (1,0,0). If the line misses the box, the starting point is
// returned.
kVectorF3 aThrowablePropLarge::getPickUpPoint(kVectorF3 from) const
{
    const kVectorF3 e = boxExtents();
    const kQuatF4 rotation = getTransform().getRotate();
    const kVectorF3 position = getPosition();
    const kVectorF3 aim = position - rotation.rotate(UP) * e.z;
    // The margin extends the box beyond the underside, so a line running level with it still
    // enters.
    const kVectorF3 half = rotation.rotate(kVectorF3(e.x, e.y, e.z + PICK_UP_HEIGHT_MARGIN));
    // A turned box's corners come out in any order: each axis is sorted.
    kAABB box(position, position);
    box.expandByPoint(position - half);
    box.expandByPoint(position + half);
    const kVectorF3 direction = aim - from;
    float t = 0.0f;
    if (!kRay(from, direction, FLT_MAX).getIntersectionPoint(box, t))
        return from;
    // The direction is not normalised, so t is a fraction of the way to the aim point, not a
    // distance.
    return from + direction * t;
}

void aThrowablePropLarge::throwObject(kVectorF3 velocity)
{
    const kVectorF3 front = getTransform().getRotate().rotate(FRONT);
    // Drops the vertical part of the facing, so the prop leaves the hands level but keeps its
    // heading.
    setRotation(rotationFacing(kVectorF3(front.x, front.y, 0.0f)));
    // Ends an unfinished slide before the prop is let go.
    m_slideLeft = 0.0f;
    aThrowableProp::throwObject(velocity);
}

void aThrowablePropLarge::onProjectileLand(const kVectorF3& position, const kVectorF3& normal)
{
    m_slideLeft = 0.0f;
    m_prop.enableCollisions();
    m_action.enableAction();
    const kVectorF3 g = m_projectile.getGravityAxis();
    // In flight the prop is a sphere of the given radius; at rest its box has to stand on the
    // ground. With g (0,0,1), a half height of 1.5 and a radius of 0.5, the centre rises by 1.
    setPosition(getPosition() + g * (boxExtents().dot(g) - getRadius()));
    m_carryState = CARRY_RESTING;
    // Called last, so that startFall begins from the settled position with the resting state
    // already set.
    aThrowableProp::onProjectileLand(position, normal);
}
