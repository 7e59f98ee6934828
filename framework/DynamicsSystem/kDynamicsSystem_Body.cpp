/*
 * Moves a body and keeps track of the ground under it. sweepTo alternates a downward ground probe
 * with a sliding sweep, teleport only probes, and both finish in setPosition, which stores the
 * place and the ground and then tells the listener. The contact stored there decides whether the
 * next applyGravity produces an impulse or resets the fall.
 */
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"

#include <cfloat>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/CollisionSystem/kCollisionSystem_View.h"
#include "framework/DynamicsSystem/kDynamicsSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

void kDynamicsBody::initialise(kGameObject& owner, kCollisionComponent* collision, const kVectorF3& position,
                               const kVectorF3& gravityDirection, float gravity, float groundHeight,
                               float snapTolerance, const kDynamicsSystem& system)
{
    m_position = position;
    m_groundNormal = kVectorF3();
    m_fallSpeed = 0.0f;
    // No contact and the largest height make a new body count as falling until a sweep or teleport
    // has probed the ground.
    m_heightAboveGround = FLT_MAX;
    m_groundContact = false;
    m_owner = &owner;
    m_collision = collision;
    m_gravityEnabled = true;
    m_groundSnapping = true;
    m_gravityDirection = gravityDirection;
    m_gravity = gravity;
    m_groundHeight = groundHeight;
    m_sphereRadius = 3.0f;
    m_sphereOffset = 0.0f;
    m_snapTolerance = snapTolerance;
    m_probeRadius = 0.0f;
    m_sweepIterations = 3;
    m_floorsSolid = false;
    m_slideDampingDirection = kVectorF3();
    m_groundObject = nullptr;
    m_groundOwner.reset();
    m_groundListener = nullptr;
    m_system = &system;
}

bool kDynamicsBody::applyGravity(float seconds, kVectorF3& impulse)
{
    if (!m_gravityEnabled || m_groundContact)
    {
        m_fallSpeed = 0.0f;
        return false;
    }
    // The impulse uses the speed from before this frame's gain. With gravity 98.2 and steps of 0.1
    // s the first impulse is 0 and the speed becomes 9.82, so the second impulse is 0.982. Drag
    // levels the speed off at 98.2 / 0.1 = 982.
    impulse = m_gravityDirection * (m_fallSpeed * seconds);
    m_fallSpeed += seconds * (m_gravity - DRAG * m_fallSpeed);
    return true;
}

void kDynamicsBody::getBodyGroundData(const kVectorF3& from, kVectorF3& to, bool snap,
                                      tBodyGroundData& out) const
{
    const kVectorF3& g = m_gravityDirection;
    // How far to lies below from along gravity, or zero for a level or rising move. The probe
    // starts that much higher, so a move that ends under the ground still finds the surface it
    // crossed.
    float drop = g.dot(to) - g.dot(from);
    if (drop < 0.0f)
        drop = 0.0f;
    const kVectorF3 probeStart = to - g * drop;
    const float probeLength = m_system ? m_system->getProbeLength() : kDynamicsSystem::PROBE_LENGTH;
    const kMask floors = m_system ? m_system->getFloorMask() : 0;

    kCollisionInstance* instance = nullptr;
    kVectorF3 normal;
    float distance = 0.0f;
    if (m_collision && m_probeRadius <= 0.0f)
    {
        kRaycastData ray;
        instance = m_collision->raycast(probeStart, g, probeLength, floors, 0, nullptr, ray);
        normal = ray.normal;
        distance = ray.distance;
    }
    else if (m_collision)
    {
        kSweepData sweep;
        instance = m_collision->sweepGeom(kGeom::sphere(probeStart, m_probeRadius),
                                          probeStart + g * probeLength, floors, nullptr, sweep);
        normal = sweep.normal;
        // The sweep reports a fraction of the probe length. Adding the radius measures to the
        // sphere's leading point: radius 1 and time 0.1 over a length of 50 give 6.
        distance = m_probeRadius + sweep.time * probeLength;
    }
    if (!instance || distance <= 0.0f)
    {
        out = {kVectorF3(), FLT_MAX, nullptr, false};
        return;
    }
    // Taking the lift off again gives the height at to. Moving from 10 down to 7 over ground at 2,
    // drop is 3, the probe measures 8 and height is 5. That is under 4 + 2, so a rest height of 4
    // pulls to down by 1, to 6. A target below the ground gets a negative height and is lifted the
    // same way.
    float height = distance - drop;
    bool contact = false;
    if (snap && height < m_groundHeight + m_snapTolerance)
    {
        contact = true;
        const float rest = snapHeightOver(*instance);
        to += g * (height - rest);
        height = rest;
    }
    out = {normal, height, instance, contact};
}

kMask kDynamicsBody::getSweepSolidsMask() const
{
    return m_system ? m_system->getAllSolidsMask() | (m_floorsSolid ? m_system->getFloorMask() : 0) : 0;
}

float kDynamicsBody::snapHeightOver(const kCollisionInstance& ground) const
{
    // A sphere reaching below the ground height cannot sink into a ground
    // its own sweeps stop at (a moving platform's box): snapped onto the
    // ground height there, every move's target would lie inside the box,
    // each sweep would end on its top, and the iterations would run out
    // with the body barely moved. It stands where the sweep leaves it,
    // resting on its sphere a skin above the ground.
    if ((ground.getPlacedGeom().getColliderMask() & getSweepSolidsMask()) == 0)
        return m_groundHeight;
    // The offset raises the sphere's centre above the position, so it shortens the reach below:
    // radius 6 with offset 1 needs 5 plus the skin, which beats a ground height of 4.
    const float resting = m_sphereRadius - m_sphereOffset + kCollisionView::SKIN;
    return resting > m_groundHeight ? resting : m_groundHeight;
}

bool kDynamicsBody::sweepTo(const kVectorF3& target)
{
    const kVectorF3& g = m_gravityDirection;
    kVectorF3 current = m_position;
    kVectorF3 to = target;
    const kVectorF3 motion = target - m_position;
    const kVectorF3 offset = g * -m_sphereOffset;
    tBodyGroundData ground = {kVectorF3(), FLT_MAX, nullptr, false};
    bool blocked = false;
    std::int32_t sweeps = 0;
    // Each round snaps the target to the ground, sweeps towards it and takes what is left after
    // sliding as the next target. motion stays the whole original move throughout.
    for (; sweeps < m_sweepIterations; ++sweeps)
    {
        getBodyGroundData(current, to, m_groundSnapping, ground);
        // The threshold is a squared length, so a remainder of about 0.03 units ends the loop.
        // blocked then still holds the answer of the last sweep made, or false if there was none.
        if ((to - current).squaredLength() <= MOVE_THRESHOLD)
            break;
        kVectorF3 from = current + offset;
        kVectorF3 next = to + offset;
        blocked = sweepToInner(from, next, motion);
        current = from - offset;
        to = next - offset;
    }
    // The last probe looked below a target the body did not reach, so the ground is probed again
    // where it stopped. The snap moves only the copy, here, and not the position.
    if (sweeps == m_sweepIterations && blocked)
    {
        kVectorF3 here = current;
        getBodyGroundData(current, here, true, ground);
    }
    setPosition(current, ground);
    return blocked;
}

bool kDynamicsBody::sweepToInner(kVectorF3& from, kVectorF3& to, const kVectorF3& motion)
{
    if (!m_collision)
    {
        // Without a collision component the whole move succeeds in one sweep.
        from = to;
        return false;
    }
    kGeom sphere = kGeom::sphere(from, m_sphereRadius);
    const bool hit =
        m_collision->moveGeom(sphere, to, motion, getSweepSolidsMask(), m_slideDampingDirection, nullptr);
    // The geom's centre carries its radius in w; a position does not.
    from = kVectorF3(sphere.centre.x, sphere.centre.y, sphere.centre.z);
    return hit;
}

void kDynamicsBody::teleport(const kVectorF3& position)
{
    kVectorF3 to = position;
    tBodyGroundData ground;
    // Start and target are the same point, so the probe begins at the position itself with no
    // lift.
    getBodyGroundData(position, to, m_groundSnapping, ground);
    setPosition(to, ground);
}

void kDynamicsBody::setPosition(const kVectorF3& position, const tBodyGroundData& ground)
{
    m_position = position;
    setBodyGroundData(ground.normal, ground.contact, ground.height,
                      ground.instance ? ground.instance->getListener() : nullptr);
}

kABCCollisionListener* kDynamicsBody::getGroundObject() const
{
    if (m_groundOwner == kGameObjectHandle() || m_groundOwner.get())
        return m_groundObject;
    m_groundObject = nullptr;
    return nullptr;
}

void kDynamicsBody::setBodyGroundData(const kVectorF3& normal, bool contact, float height,
                                      kABCCollisionListener* groundObject)
{
    m_groundNormal = normal;
    const bool hadContact = m_groundContact;
    m_groundContact = contact;
    m_heightAboveGround = height;
    // The old ground and its owner are kept before being overwritten, because the tests below
    // compare them with the new ones.
    const kABCCollisionListener* previous = m_groundObject;
    const kGameObjectHandle previousOwner = m_groundOwner;
    m_groundObject = contact && m_groundSnapping ? groundObject : nullptr;
    // The same address is the same ground only while its object lives.
    const bool ownerGone = !(previousOwner == kGameObjectHandle()) && !previousOwner.get();
    if (m_groundObject != previous || ownerGone)
        m_groundOwner = internal_query_concrete<kGameObject>("kABCCollisionListener", m_groundObject);
    // Comparing owners as well catches a new object that took the old one's address. Both
    // callbacks run after the fields are updated, so a listener that reads the body sees the new
    // ground.
    if ((m_groundObject != previous || !(m_groundOwner == previousOwner)) && m_groundListener)
        m_groundListener->onGroundObjectChange(m_groundObject);
    if (contact != hadContact && m_groundListener)
        m_groundListener->onGroundContactStatusChange(contact);
}
