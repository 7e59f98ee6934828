/*
 * Moves the scooter's sphere through the world and notes the ground it comes to rest on.
 * sweepToInner changes position and target in place and returns true when something was touched,
 * false when the way was free. setPosition lets the base body place itself, then looks for a
 * bounce point on new ground. Both report to the owner by message and go on without one.
 */
#include "game/VehicleSystem/aVehicleSystem_ScootersBody.h"

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/DynamicsSystem/kDynamicsSystem.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

const kToken aScootersBody::SWEEP_BUMP("sweep_Bump");
const kToken aScootersBody::NEW_BOUNCE_POINT("newBouncePoint");

bool aScootersBody::sweepToInner(kVectorF3& position, kVectorF3& target, const kVectorF3& move)
{
    if (!m_collision)
    {
        position = target;
        return false;
    }
    const kGeom sphere = kGeom::sphere(position, m_sphereRadius);
    const kMask solids = m_system ? m_system->getAllSolidsMask() : 0;
    ktArray<ktCollisionResult<kSweepData>> sweeps;
    ktArray<ktCollisionResult<kContactData>> contacts;
    m_collision->sweepGeom(sphere, target, solids, nullptr, sweeps, contacts);
    // An overlap is resolved before any sweep hit is looked at; target stays as it was, and no
    // bump is sent.
    if (!contacts.isEmpty())
    {
        for (const ktCollisionResult<kContactData>& contact : contacts)
            position += contact.data.normal * (contact.data.depth + SKIN);
        return true;
    }
    if (sweeps.isEmpty())
    {
        position = target;
        return false;
    }
    // The hits come in the order the shapes were met; the earliest counts.
    const ktCollisionResult<kSweepData>* first = &sweeps[0];
    for (const ktCollisionResult<kSweepData>& sweep : sweeps)
        if (sweep.data.time < first->data.time)
            first = &sweep;
    const kVectorF3 n = first->data.normal;
    const float f = first->data.time;
    // Moving from x = 0 to x = 10 into a wall at fraction 0.5 with normal -x stops at 5 - 0.01 =
    // 4.99.
    const kVectorF3 point = position + (target - position) * f + n * SKIN;
    if (kGameObject* owner = getOwner())
    {
        kMessageVariantArray args;
        args.add(n);
        args.add(f);
        args.add(point);
        owner->processMessage(SWEEP_BUMP, args);
    }
    const kVectorF3 rest = target - point;
    const kVectorF3 slide = rest - n * rest.dot(n);
    // A slide that would lead back against the move ends at the wall instead. A zero slide takes
    // that branch too, so normalized below gets a vector with length.
    if (slide.dot(move) > 0.0f)
    {
        // A slide rising at 30 degrees has a climb of 0.5 and is halved; one straight up is
        // cancelled. Downward slides are clamped to 0, as a negative climb would lengthen them.
        float climb = slide.normalized().dot(m_slideDampingDirection);
        if (climb < 0.0f)
            climb = 0.0f;
        target = point + slide * (1.0f - climb);
    }
    else
    {
        target = point;
    }
    position = point;
    return true;
}

void aScootersBody::setPosition(const kVectorF3& position, const tBodyGroundData& ground)
{
    kDynamicsBody::setPosition(position, ground);
    kCollisionInstance* instance = ground.instance;
    if (!instance || m_lastGroundInstance == instance)
        return;
    const kTransform& placed = instance->getTransform();
    const float h = instance->getRadius() * placed.getScale();
    const kVectorF3 centre = placed.getTranslate();
    const kVectorF3 up = m_gravityDirection.negated();
    kRaycastData hit;
    // The ray runs from h above the instance's centre down to the centre. On a miss the instance
    // is not remembered, so the next call with it tries again.
    if (!instance->getPlacedGeom().intersectsRay(centre + up * h, m_gravityDirection, h, hit))
        return;
    if (kGameObject* owner = getOwner())
    {
        kMessageVariantArray args;
        // With h = 2, a hit at distance 0.5 and a ground height of 0.25, the point lies 1.75 above
        // the centre.
        args.add(centre + up * (h - hit.distance + m_groundHeight));
        owner->processMessage(NEW_BOUNCE_POINT, args);
    }
    m_lastGroundInstance = instance;
}
