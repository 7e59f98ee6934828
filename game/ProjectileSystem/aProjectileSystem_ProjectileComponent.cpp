/*
 * Moves one flying object frame by frame and turns what it meets into hits, bounces, landings and
 * effects. initialise must bind owner, settings and model before tick runs, and fireProjectile
 * then starts the movement. In flight, tick runs trail, gravity and impulse, then a ray or sphere
 * test whose chosen hit goes through processCollision to the struck object, the owner and the
 * bounce. Landing, time-out or leaveFlight clears m_inFlight, which ends movement while the life
 * and effect timers keep running. Animation callbacks from the model reveal it, switch contact on
 * and off, and can end the projectile.
 */
#include "game/ProjectileSystem/aProjectileSystem_ProjectileComponent.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Math/kMath.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"
#include "game/InterfaceSystem/aInterfaceSystem_SpawnedChild.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileComponentInterface.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileFoundationComponent.h"

namespace
{
// The game object behind a shape, null for level geometry.
kGameObject* objectBehind(const kCollisionInstance& instance)
{
    // The object is reached through the listener registered on the shape, so a shape that has lost
    // its listener looks the same as level geometry here.
    return internal_query_concrete<kGameObject>("kABCCollisionListener", instance.getListener());
}

kVectorF3 directionOf(const kVectorF3& v)
{
    return v.normalized();
}

// A shape whose removal only waits for the world's next flush (a body part
// of a character that left the level at the start of this update) is no
// longer there to strike: with its listener already gone it passed for
// level geometry, and a stooge flung from where it fell bounced off its
// own vanished body.
bool stillThere(const kCollisionInstance* instance)
{
    return instance && (instance->getRequests() & kInstance::REQUEST_DESTROY) == 0;
}
} // namespace

// The model instance must still exist at this point, because the component takes itself off its
// listener list so that no later animation event reaches a destroyed object.
aProjectileComponent::~aProjectileComponent()
{
    if (m_bounceAudio)
        if (aAudioSystem* audio = aAudioSystem::get())
            audio->releaseAudioComponent(*m_bounceAudio, true, 0.5f);
    if (m_instance)
        m_instance->unregisterListener(*this);
}

// Owner, foundation and model are kept as plain pointers and not owned, so all three must outlive
// the component's use of them.
bool aProjectileComponent::initialise(kGameObject& owner, const kGameObjectRecord&,
                                      const aProjectileFoundationComponent& foundation,
                                      kAnimationInstance& instance, kString& error)
{
    m_owner = &owner;
    // Later calls through this pointer are guarded, so an owner without the interface still flies
    // and delivers hits but gets no impact or landing reports.
    m_ownerInterface =
        internal_query_interface<aiProjectileComponent>(aiProjectileComponent::INTERFACE_NAME, &owner);
    // The owner's shapes (when it has a listener of its own) are not swept.
    m_ownerListener = internal_query_interface<kABCCollisionListener>("kABCCollisionListener", &owner);
    m_foundation = &foundation;
    m_instance = &instance;
    instance.registerListener(*this);
    instance.submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, false);
    m_lifeRemaining = foundation.getLife();
    m_moveThrough = false;
    // A kind that uses contact tags starts unable to hit and waits for a CONTACTON tag; other
    // kinds can hit from the first step.
    m_contactEnabled = !foundation.checksForContactTags();
    if (!foundation.getBounceAudioFoundation())
        return true;
    return aAudioSystem::makeComponent(m_bounceAudio, *foundation.getBounceAudioFoundation(), kTransform(), error);
}

// Impulses added before the launch are dropped. The remaining life, the time-out flag and the
// shapes already passed through are not reset, so firing again continues with those.
void aProjectileComponent::fireProjectile(const kVectorF3& velocity)
{
    m_velocity = velocity;
    m_pendingImpulse = kVectorF3();
    m_inFlight = true;
    if (!m_foundation->getFlashEffect().isEmpty())
        spawnGameObject(m_foundation->getFlashEffect(), m_owner->getTransform());
}

void aProjectileComponent::tick(float dt)
{
    if (m_bounceSoundTimer > 0.0f)
        m_bounceSoundTimer -= dt;
    if (m_impactEffectTimer > 0.0f)
        m_impactEffectTimer -= dt;
    // A life of 0 or less means no time limit. The countdown stands before the flight test, so a
    // landed projectile still times out.
    if (m_foundation->getLife() > 0.0f)
    {
        m_lifeRemaining -= dt;
        if (m_lifeRemaining < 0.0f)
            doTimeOut();
    }
    // doTimeOut clears m_inFlight, so a projectile that expires in this tick makes no further
    // trail or movement step.
    if (!m_inFlight)
        return;
    doTrailEffect(dt);
    updatePosition(dt);
    if (m_instance->getModelCount() > 0)
        if (kABCModel* model = m_instance->getModel(0))
            model->setColour(MATERIAL_COLOUR_EMISSIVE, kColour(1.0f, 1.0f, 1.0f, 1.0f));
}

void aProjectileComponent::doTimeOut()
{
    // Destruction waits for the manager's next update: a second time-out in
    // the meantime must not spawn a second effect.
    if (m_timedOut)
        return;
    m_timedOut = true;
    if (kGameObjectManager* manager = m_owner->getGameObjectManager())
        manager->destroyGameObject(*m_owner);
    m_inFlight = false;
    if (m_foundation->activatesOnTimeout() && !m_foundation->getCollisionEffect().isEmpty())
        spawnGameObject(m_foundation->getCollisionEffect(), m_owner->getTransform());
}

// The new object is told the id of this projectile's creator, not of the projectile itself.
// Without an archetype or its manager nothing is created.
void aProjectileComponent::spawnGameObject(const kToken& archetypeName, const kTransform& at) const
{
    const kGameObjectArchetype* archetype = m_owner->getArchetype();
    kGameObjectManager* manager = archetype ? archetype->getGameObjectManager() : nullptr;
    kGameObject* object = manager ? manager->createGameObject(archetypeName, at) : nullptr;
    if (auto* child = internal_query_interface<aiSpawnedChild>(aiSpawnedChild::INTERFACE_NAME, object))
        child->setCreator(m_creatorId);
}

std::uint32_t aProjectileComponent::getTrailNodeID()
{
    // Only a successful lookup is kept; while the bone is still invalid and a node is named, each
    // call asks the model again.
    if (m_trailBone == kAnimationInstance::INVALID_BONE && !m_foundation->getTrailNode().isEmpty())
        m_trailBone = m_instance->getBoneId(kString(m_foundation->getTrailNode().str()));
    return m_trailBone;
}

void aProjectileComponent::doTrailEffect(float dt)
{
    if (m_foundation->getTrailEffect().isEmpty())
        return;
    // The timer restarts from zero and the overshoot is lost, so there is at most one effect per
    // tick. With a frequency of 0.1 and dt 0.04 it reads 0.04, 0.08, 0.12 and spawns on the third
    // tick, that is every 0.12 s.
    m_trailTimer += dt;
    if (!(m_trailTimer > m_foundation->getTrailFrequency()))
        return;
    kTransform at = m_owner->getTransform();
    const std::uint32_t bone = getTrailNodeID();
    if (bone != kAnimationInstance::INVALID_BONE)
    {
        kTransform boneTransform;
        m_instance->getModelSpaceBoneTransform(bone, boneTransform);
        // The bone transform is in model space; combining it with the instance's transform places
        // the effect in the world.
        at = boneTransform * m_instance->getTransform();
    }
    spawnGameObject(m_foundation->getTrailEffect(), at);
    m_trailTimer = 0.0f;
}

// The impulse counts for one step only: it is added before the collision test, so that the test
// covers the real path, and taken off afterwards. With velocity 100, impulse 20, no gravity and dt
// 0.1, a free step moves 12 units and leaves the velocity at 100.
void aProjectileComponent::updatePosition(float dt)
{
    m_velocity -= m_gravityDirection * (m_foundation->getGravity() * dt);
    m_velocity += m_pendingImpulse;
    const bool collided = updateCollision(dt);
    // After a hit the normal step is skipped, and a bounce sets the position itself. m_moveThrough
    // lets the full step happen despite the hit, for the owner, the creator and pass-through
    // shapes, and is used up by that step.
    if (!collided || m_moveThrough)
    {
        m_owner->addImpulse(m_velocity * dt);
        m_moveThrough = false;
    }
    m_velocity -= m_pendingImpulse;
    m_pendingImpulse = kVectorF3();
}

bool aProjectileComponent::updateCollision(float dt)
{
    return m_foundation->getRadius() > 0.0f ? doSweep(dt) : doRaycast(dt);
}

bool aProjectileComponent::doRaycast(float dt)
{
    kCollisionComponent* collision = m_foundation->getCollisionComponent();
    if (!collision)
        return false;
    const kVectorF3 start = m_owner->getPosition();
    float speed = m_velocity.length();
    kVectorF3 direction;
    // A velocity near zero cannot be normalised, so the ray gets length 0 and the default
    // direction.
    if (m_velocity.squaredLength() < kMath::K_ZERO_MARGIN)
        speed = 0.0f;
    else
        direction = m_velocity * (1.0f / speed);
    const float length = speed * dt;
    ktArray<ktCollisionResult<kRaycastData>> hits;
    collision->raycast(start, direction, length, m_foundation->getCollidesWithMask(), 0, nullptr, hits);
    const ktCollisionResult<kRaycastData>* nearest = nullptr;
    // The results are not assumed to be sorted; the smallest distance wins among shapes that are
    // not waiting for removal.
    for (const ktCollisionResult<kRaycastData>& h : hits)
        if (stillThere(h.instance) && (!nearest || h.data.distance < nearest->data.distance))
            nearest = &h;
    if (!nearest)
        return false;
    const kRaycastData& data = nearest->data;
    // The point is held 0.02 short of the surface, so that a bounce does not place the owner on or
    // inside it. With speed 100, dt 0.1 and a hit at distance 4, the ray is 10 long, the point
    // lies 3.98 along it and the time of impact is 0.04.
    const kVectorF3 point = start + direction * (data.distance - 0.02f);
    const float timeOfImpact = length > 0.0f ? dt * data.distance / length : 0.0f;
    processCollision(dt, *nearest->instance, point, data.normal, timeOfImpact);
    return true;
}

bool aProjectileComponent::doSweep(float dt)
{
    kCollisionComponent* collision = m_foundation->getCollisionComponent();
    if (!collision)
        return false;
    const kVectorF3 start = m_owner->getPosition();
    const kVectorF3 displacement = m_velocity * dt;
    const kVectorF3 end = start + displacement;
    ktArray<ktCollisionResult<kSweepData>> sweeps;
    ktArray<ktCollisionResult<kContactData>> contacts;
    collision->sweepGeom(kGeom::sphere(start, m_foundation->getRadius()), end,
                         m_foundation->getCollidesWithMask(), m_ownerListener, sweeps, contacts);
    const kCollisionInstance* hit = nullptr;
    kVectorF3 point;
    kVectorF3 normal;
    float timeOfImpact = 0.0f;
    const ktCollisionResult<kContactData>* first = nullptr;
    // Contacts are taken in the order returned: the first live one is used, not the deepest.
    for (const ktCollisionResult<kContactData>& c : contacts)
        if (!first && stillThere(c.instance))
            first = &c;
    const ktCollisionResult<kSweepData>* nearest = nullptr;
    for (const ktCollisionResult<kSweepData>& s : sweeps)
        if (stillThere(s.instance) && (!nearest || s.data.time < nearest->data.time))
            nearest = &s;
    // A shape already touched at the start takes precedence over anything farther along the sweep.
    // Its time of impact stays 0, and the point is pushed out of it along the normal.
    if (first)
    {
        hit = first->instance;
        normal = first->data.normal;
        point = start + normal * (1.0f + first->data.depth);
    }
    else if (nearest)
    {
        hit = nearest->instance;
        normal = nearest->data.normal;
        // The sweep time is a fraction of the step, not seconds. With a displacement of 10, time
        // 0.25 and dt 0.1, the centre stops 2.5 along, plus 0.02 off the surface, and the time of
        // impact is 0.025 s.
        point = start + displacement * nearest->data.time + normal * 0.02f;
        timeOfImpact = nearest->data.time * dt;
    }
    if (!hit)
        return false;
    processCollision(dt, *hit, point, normal, timeOfImpact);
    return true;
}

void aProjectileComponent::processCollision(float dt, const kCollisionInstance& hit, const kVectorF3& point,
                                            const kVectorF3& normal, float timeOfImpact)
{
    // Looked up before the insertion below, so the first meeting with a pass-through shape still
    // counts as a hit and later ones do not.
    const bool seen = m_passedThrough.exists(kInstanceHandle(&hit));
    bool live = m_contactEnabled && !seen;
    bool deliver = false;
    bool bounceAllowed = true;
    kGameObject* struck = objectBehind(hit);
    // The owner and the creator get no message, no impact report and no bounce; the flight simply
    // continues through them.
    if (struck && (struck == m_owner || struck->getID() == m_creatorId))
    {
        m_moveThrough = true;
        live = false;
        bounceAllowed = false;
    }
    else if (struck && !seen && m_contactEnabled)
        deliver = true;

    // Sent before processBounce reflects the velocity, so the struck object receives the incoming
    // direction. Level geometry has no object to message, but its impact is still reported to the
    // owner below.
    if (deliver)
        deliverHit(*struck, hit, m_creatorId, *m_foundation, directionOf(m_velocity));
    if (m_contactEnabled && (hit.getPlacedGeom().getColliderMask() & m_foundation->getPassThroughMask()) != 0)
    {
        m_passedThrough.insert(kInstanceHandle(&hit), kEmptyType());
        m_moveThrough = true;
    }
    if (live && m_ownerInterface)
        m_ownerInterface->onProjectileImpact(hit, point, normal);
    // This does not depend on contact being enabled: a projectile whose contact is switched off
    // hurts nothing yet still bounces.
    if (bounceAllowed)
        processBounce(dt, hit, point, normal, timeOfImpact);
}

void aProjectileComponent::deliverHit(kGameObject& struck, const kCollisionInstance& part,
                                      std::int32_t creatorId,
                                      const aProjectileFoundationComponent& foundation,
                                      const kVectorF3& direction)
{
    deliverHit(struck, part, creatorId, foundation.getDamageType(), foundation.getDamage(),
               foundation.getKnockBackDurationFactor(), foundation.getKnockBackSpeedScale(), direction);
}

void aProjectileComponent::deliverHit(kGameObject& struck, const kCollisionInstance& part,
                                      std::int32_t attackerId, kMask damageType, float damage,
                                      float knockBackDurationFactor, float knockBackSpeedScale,
                                      const kVectorF3& direction)
{
    // Stays an empty token when the struck object has no body interface or does not know this
    // shape.
    kToken bodyPart;
    if (auto* body = internal_query_interface<aiBodyComponentOwner>("aiBodyComponentOwner", &struck))
    {
        kToken name;
        if (body->getBodyPartName(&part, name))
            bodyPart = name;
    }
    kMessageVariantArray hitArgs;
    // Receivers get these values by position, so the order is part of the message's contract.
    hitArgs.add(attackerId);
    hitArgs.add(static_cast<std::int32_t>(damageType));
    hitArgs.add(direction);
    hitArgs.add(damage);
    hitArgs.add(bodyPart);
    struck.processMessage(kToken(FUNCNAME_MESSAGE_HIT), hitArgs);
    if (knockBackDurationFactor > 0.0f)
    {
        kMessageVariantArray slideArgs;
        slideArgs.add(knockBackDurationFactor);
        slideArgs.add(knockBackSpeedScale);
        slideArgs.add(direction);
        struck.processMessage(kToken(FUNCNAME_MESSAGE_SLIDE_BACK), slideArgs);
    }
}

void aProjectileComponent::processBounce(float dt, const kCollisionInstance& hit, const kVectorF3& point,
                                         const kVectorF3& normal, float timeOfImpact)
{
    if (!(m_foundation->getBounce() > 0.0f))
        return;
    const float gravity = m_foundation->getGravity();
    // updatePosition has applied gravity for the whole step, but only the part before the impact
    // belongs to the incoming speed. With gravity 100, dt 0.1 and impact at 0.04, the surplus 6
    // units/s is given back before reflecting.
    m_velocity += m_gravityDirection * (gravity * (dt - timeOfImpact));
    // Mirrors the velocity about the surface, then scales it by the bounce factor. (10, 0, -20) on
    // a floor with normal (0, 0, 1) becomes (10, 0, 20), and with a bounce of 0.5 ends as (5, 0,
    // 10).
    m_velocity = m_velocity - normal * (2.0f * m_velocity.dot(normal));
    m_velocity *= m_foundation->getBounce();
    m_owner->setPosition(point);
    const float up = m_velocity.dot(m_gravityDirection);
    const float side2 = (m_velocity - m_gravityDirection * up).squaredLength();
    // Landing needs a slow rebound upwards, with one step's gravity as margin: gravity 100 and dt
    // 0.1 allow up to 26. side2 is a squared speed, so 3 units/s across gives 9 and passes, while
    // 5 gives 25 and does not.
    if (up > 0.0f && up < LANDING_SPEED + gravity * dt && side2 < LANDING_SPEED &&
        (hit.getPlacedGeom().getColliderMask() & m_foundation->getNoLandingMask()) == 0)
        onLand(hit, point, normal);
    // Tested separately from landing, so a rebound inside the gravity margin, such as 20 in that
    // case, can both land and play the cue.
    if (m_bounceAudio && !m_foundation->getBounceCue().isEmpty() && !(m_bounceSoundTimer > 0.0f) &&
        (up < -LANDING_SPEED || up > LANDING_SPEED || side2 > LANDING_SPEED))
    {
        m_bounceAudio->setTransform(m_owner->getTransform());
        m_bounceAudio->playSoundCue(m_foundation->getBounceCue());
        m_bounceSoundTimer = BOUNCE_SOUND_INTERVAL;
    }
}

void aProjectileComponent::onLand(const kCollisionInstance& hit, const kVectorF3& point,
                                  const kVectorF3& normal)
{
    m_inFlight = false;
    kGameObject* under = objectBehind(hit);
    // Attached so that a projectile resting on a moving solid is carried along with it.
    if (under && under->isObjectType(kToken("MovingSolid")))
        m_owner->attachToObjectSpace(*under, kGameObject::DEFAULT_TOKEN);
    if (m_ownerInterface)
        m_ownerInterface->onProjectileLand(point, normal);
}

void aProjectileComponent::doImpactEffect(const kCollisionInstance&, const kVectorF3& point,
                                          const kVectorF3& normal, bool onSolid)
{
    // The timer is set only once an effect is really spawned, so a solid hit that is refused below
    // does not hold back the next one.
    if (m_foundation->getCollisionEffect().isEmpty() || m_impactEffectTimer > 0.0f)
        return;
    kVectorF3 position = point;
    if (onSolid)
    {
        if (!m_foundation->playsCollisionEffectOnSolids())
            return;
        position = point + normal * m_foundation->getWallContactOffset();
    }
    const kVectorF3 a(0.0f, -1.0f, 0.0f);
    // Builds the turn from -y to the normal's horizontal part through the half-way vector. A wall
    // normal of (1, 0, 0) gives a quarter turn about z, and a floor normal of (0, 0, 1) gives no
    // turn.
    const kVectorF3 s = a + kVectorF3(normal.x, normal.y, 0.0f);
    kQuatF4 rotation(0.0f, 0.0f, 1.0f, 0.0f);
    // For a normal of (0, 1, 0) the two directions cancel and there is no half-way vector; the
    // half turn about z set above is then kept.
    if (!(s.squaredLength() < kMath::K_ZERO_MARGIN))
    {
        const kVectorF3 h = s * (1.0f / s.length());
        const kVectorF3 axis = a.cross(h);
        rotation = kQuatF4(axis.x, axis.y, axis.z, a.dot(h));
    }
    spawnGameObject(m_foundation->getCollisionEffect(), kTransform(position, 1.0f, rotation));
    m_impactEffectTimer = IMPACT_EFFECT_INTERVAL;
}

void aProjectileComponent::onAnimationStart(const kToken&)
{
    m_instance->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, true);
}

void aProjectileComponent::onAnimationEnd(const kToken&)
{
    // Ends through doTimeOut, so a kind that activates on time-out also spawns its collision
    // effect here, and a life that runs out as well cannot trigger it twice.
    if (m_foundation->diesAtEndOfAnimation())
        doTimeOut();
}

void aProjectileComponent::onAnimationTag(const kToken&, const kToken& tag, float)
{
    // Kinds that do not use contact tags ignore them, so a tag in a shared animation cannot switch
    // their contact off.
    if (!m_foundation->checksForContactTags())
        return;
    static const kToken contactOn("CONTACTON");
    static const kToken contactOff("CONTACTOFF");
    if (tag == contactOn)
        m_contactEnabled = true;
    else if (tag == contactOff)
        m_contactEnabled = false;
}
