/*
 * Finds ledges for the hero to hang from, places the hero against the wall below them and notices
 * when the hold is lost. Each tick advances the regrab timer and then takes one of two paths: a
 * hanging hero has its ledge tested again, while a free one, once grabbing is enabled and the
 * timer is full, has its movement since the last tick swept with rays along gravity. Both paths
 * share one ray test, and their results leave through the command record as events, a variable, a
 * turn and a teleport. Until onPostCreate hands over the collision component, every ray misses.
 */
#include "game/HeroSystem/aHeroSystem_LedgeGrabComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const kToken aLedgeGrabComponent::GRAB_LEDGE_EVENT("GRAB_LEDGE");
const kToken aLedgeGrabComponent::LOSE_LEDGE_EVENT("LOSE_LEDGE");
const kToken aLedgeGrabComponent::ATTACHABLE_LEDGE_ID_INT("attachableLedgeObjectID");
// From here on, keys of the object record items that initialise needs; one failed read makes it
// fail.
const kToken aLedgeGrabComponent::DDFVALUE_GRABBABLE_LEDGE_SURFACE_MASK("grabbableLedgeSurfaceMask");
const kToken aLedgeGrabComponent::DDFVALUE_WALL_SURFACE_MASK("wallSurfaceMask");
const kToken aLedgeGrabComponent::DDFVALUE_ANIM_NODE_OFFSET_WHEN_HANGING("animNodeOffsetWhenHanging");
const kToken aLedgeGrabComponent::DDFVALUE_LEDGE_GRAB_REENABLE_COOL_DOWN("ledgeGrabReenableCoolDown");
const kToken
    aLedgeGrabComponent::DDFVALUE_FIND_LEDGE_RAY_CAST_ANIM_NODE_OFFSET("findLedgeRayCastAnimNodeOffset");
const kToken aLedgeGrabComponent::DDFVALUE_FIND_LEDGE_RAY_CAST_LENGTH("findLedgeRayCastLength");
const kToken
    aLedgeGrabComponent::DDFVALUE_ACCEPTABLE_ANGLE_COS("acceptableLedgeSurfaceAndGravityDirectionAngleCos");

namespace
{
kVectorF3 positionOf(const kTransform& transform)
{
    return kVectorF3(transform.x, transform.y, transform.z);
}

// Compares exactly, because m_lastPosition uses (0, 0, 0) to mean that no earlier position is
// known.
bool isZero(const kVectorF3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

bool aLedgeGrabComponent::initialise(const kGameObjectRecord& record, const kDynamicsBody& body,
                                     kString& error)
{
    m_body = &body;
    if (!aReadRecordMask<kObjectMask>(record, DDFVALUE_GRABBABLE_LEDGE_SURFACE_MASK,
                                      m_grabbableLedgeSurfaceMask, error) ||
        !aReadRecordMask<kObjectMask>(record, DDFVALUE_WALL_SURFACE_MASK, m_wallSurfaceMask, error) ||
        !aReadRecordItem(record, DDFVALUE_ANIM_NODE_OFFSET_WHEN_HANGING, m_animNodeOffsetWhenHanging,
                         error) ||
        !aReadRecordItem(record, DDFVALUE_LEDGE_GRAB_REENABLE_COOL_DOWN, m_ledgeGrabReenableCoolDown,
                         error) ||
        !aReadRecordItem(record, DDFVALUE_FIND_LEDGE_RAY_CAST_ANIM_NODE_OFFSET,
                         m_findLedgeRayCastAnimNodeOffset, error) ||
        !aReadRecordItem(record, DDFVALUE_FIND_LEDGE_RAY_CAST_LENGTH, m_findLedgeRayCastLength, error) ||
        !aReadRecordItem(record, DDFVALUE_ACCEPTABLE_ANGLE_COS, m_acceptableAngleCos, error))
        return false;
    // Has to follow the reads, since reset copies the cool down just read into the timer.
    reset(false);
    return true;
}

void aLedgeGrabComponent::onPostCreate(float radius, kCollisionComponent& collision)
{
    m_radius = radius;
    m_collision = &collision;
}

// Turning grabbing off does not drop a ledge already held, as tick looks at m_attached first.
// Turning it on forgets the last position, so a sweep in the next tick starts at the hero's
// present place.
void aLedgeGrabComponent::setLedgeGrabbing(bool enable)
{
    m_grabbingEnabled = enable;
    if (enable)
        m_lastPosition = kVectorF3(0.0f, 0.0f, 0.0f);
}

void aLedgeGrabComponent::attachToLedge(std::int32_t id)
{
    m_attached = true;
    m_ledgeObjectId = id;
}

void aLedgeGrabComponent::detachLedgeGrab()
{
    m_attached = false;
    m_ledgeObjectId = -1;
    // An empty timer keeps the hero from catching the same ledge again at once while dropping.
    m_reenableTimer = 0.0f;
}

void aLedgeGrabComponent::reset(bool)
{
    m_attached = false;
    m_ledgeObjectId = -1;
    m_grabbingEnabled = false;
    // A full timer means no wait, unlike after letting go, but the search stays idle until
    // setLedgeGrabbing(true).
    m_reenableTimer = m_ledgeGrabReenableCoolDown;
    m_lastPosition = kVectorF3(0.0f, 0.0f, 0.0f);
}

// Answers -1 when the listener is no game object. The grab goes ahead even then, so m_attached,
// not the id, tells whether the hero hangs.
std::int32_t aLedgeGrabComponent::getGOIDFromCollisionInstance(const kCollisionInstance& instance) const
{
    const kGameObject* object =
        internal_query_concrete<kGameObject>("kABCCollisionListener", instance.getListener());
    return object ? object->getID() : -1;
}

kCollisionInstance* aLedgeGrabComponent::castRay(const kVectorF3& origin, const kVectorF3& direction,
                                                 float length, kMask mask, kRaycastData& out) const
{
    return m_collision ? m_collision->raycast(origin, direction, length, mask, 0, nullptr, out) : nullptr;
}

kCollisionInstance* aLedgeGrabComponent::traceRay(const kVectorF3& origin, const kVectorF3& direction,
                                                  float length, kMask mask, kRaycastData& out) const
{
    if (s_drawRayCasts)
        if (kABCRenderer* renderer = kRenderer::get())
            renderer->debugLine(origin, origin + direction * length, kColour::WHITE);
    return castRay(origin, direction, length, mask, out);
}

kVectorF3 aLedgeGrabComponent::gravity() const
{
    return m_body ? m_body->m_gravityDirection : kVectorF3(0.0f, 0.0f, -1.0f);
}

kVectorF3 aLedgeGrabComponent::searchOrigin(const kVectorF3& position, const kQuatF4& rotation) const
{
    return position + rotation.rotate(m_findLedgeRayCastAnimNodeOffset);
}

// A level top has a normal opposite to gravity, giving a dot product of -1, which rises with the
// slope. With a limit of -0.7, a top tilted by 60 degrees gives -0.5 and is refused. A refused hit
// still writes normal and point, so use them only when the result is not null.
kCollisionInstance* aLedgeGrabComponent::rayCastToFindGrabbableSurface(const kVectorF3& origin,
                                                                       kVectorF3& normal,
                                                                       kVectorF3& point) const
{
    const kVectorF3 down = gravity();
    kRaycastData hit;
    kCollisionInstance* instance =
        traceRay(origin, down, m_findLedgeRayCastLength, m_grabbableLedgeSurfaceMask, hit);
    if (!instance)
        return nullptr;
    normal = hit.normal;
    point = origin + down * hit.distance;
    // A hit at the origin itself, or a face too steep for a hand, is no ledge.
    if (hit.distance == 0.0f || normal.dot(down) > m_acceptableAngleCos)
        return nullptr;
    return instance;
}

void aLedgeGrabComponent::tick(float seconds, const kTransform& heroTransform,
                               aControllerCommandStructure& record)
{
    if (m_reenableTimer < m_ledgeGrabReenableCoolDown)
        m_reenableTimer += seconds;
    if (m_attached)
        updateLedgeGrabValidity(heroTransform, record);
    else
        tryToGrabLedge(heroTransform, record);
    // Saved on both paths, even while grabbing is off, so that a later sweep covers just one tick
    // of movement.
    m_lastPosition = positionOf(heroTransform);
}

void aLedgeGrabComponent::tryToGrabLedge(const kTransform& transform, aControllerCommandStructure& record)
{
    if (!m_grabbingEnabled || m_reenableTimer < m_ledgeGrabReenableCoolDown)
        return;
    const kVectorF3 position = positionOf(transform);
    // Without this the first sweep would run from the world origin; now the movement is zero and a
    // single ray is cast.
    if (isZero(m_lastPosition))
        m_lastPosition = position;
    const kVectorF3 moved = position - m_lastPosition;
    const float length = moved.length();
    // A position that is not a number has no path to sweep.
    if (!std::isfinite(length))
        return;
    // The share of the path between two rays. The max avoids dividing by zero for a hero standing
    // still and keeps the step at 1 or below. A path of 2.5 spacings gives a step of 0.4 and three
    // samples, at 0.4, 0.8 and 1.
    const float step = SAMPLE_SPACING / std::max(length, SAMPLE_SPACING);
    // A teleport across the level is swept by a bounded number of rays, the
    // last always at the new position.
    const std::int32_t samples = static_cast<std::int32_t>(std::min(std::ceil(1.0f / step), MAX_SAMPLES));
    kCollisionInstance* ledge = nullptr;
    kVectorF3 normal, point;
    for (std::int32_t i = 1; i <= samples; ++i)
    {
        const float at = i == samples ? 1.0f : std::min(static_cast<float>(i) * step, 1.0f);
        ledge = rayCastToFindGrabbableSurface(searchOrigin(m_lastPosition + moved * at, transform.rotation),
                                              normal, point);
        // The first ledge along the path wins, even if the hero has already moved past it.
        if (ledge || at >= 1.0f)
            break;
    }
    if (!ledge)
        return;
    // Under an overhang of a grabbable kind there is no room to hang.
    kRaycastData above;
    if (traceRay(position, gravity() * -1.0f, m_animNodeOffsetWhenHanging, m_grabbableLedgeSurfaceMask,
                 above))
        return;
    m_ledgeObjectId = getGOIDFromCollisionInstance(*ledge);
    m_attached = true;
    repositionFlushAgainstWall(transform, point, normal, record);
    record.addEvent(GRAB_LEDGE_EVENT);
    record.addVariableChange(ATTACHABLE_LEDGE_ID_INT, m_ledgeObjectId);
}

void aLedgeGrabComponent::repositionFlushAgainstWall(const kTransform& transform, const kVectorF3& point,
                                                     const kVectorF3& normal,
                                                     aControllerCommandStructure& record) const
{
    const kVectorF3 position = positionOf(transform);
    const kVectorF3 towardHero = position - point;
    // Taking away the part along the normal leaves the direction within the ledge's plane from the
    // hit point back to the hero. On a level top, (0, 3, -4) becomes (0, 3, 0) and then the unit
    // vector (0, 1, 0).
    kVectorF3 out = towardHero - normal * towardHero.dot(normal);
    const float length = out.length();
    out = length < 1e-6f ? kVectorF3(0.0f, 0.0f, 0.0f) : out * (1.0f / length);

    // Starts below the ledge top so that the ray meets the side of the wall instead of passing
    // over it.
    const kVectorF3 wallOrigin(position.x, position.y, point.z - WALL_RAY_DROP);
    kRaycastData wall;
    const bool hitWall = traceRay(wallOrigin, out * -1.0f,
                                  WALL_RAY_BASE_LENGTH + std::fabs(m_findLedgeRayCastAnimNodeOffset.y),
                                  m_wallSurfaceMask, wall) != nullptr;
    // The wall's normal points out of it, so its reverse faces the wall. With no wall hit, the
    // hero faces the ledge point.
    const kVectorF3 facing = hitWall ? wall.normal * -1.0f : out * -1.0f;
    record.turnToFace(facing, true);
    kVectorF3 base = position;
    if (hitWall)
    {
        const kVectorF3 wallPoint = wallOrigin + out * -wall.distance;
        base = kVectorF3(wallPoint.x, wallPoint.y, point.z);
    }
    // Forward is -y in the hero's own axes, so positive y in the offset below leads back from the
    // wall. At an upright wall, a radius of 30, a clearance of 2 and a hanging offset of 100 put
    // the hero 32 out and 100 below the ledge top.
    const kQuatF4 turn = aMathsUtil::alignQuaternion(kVectorF3(0.0f, -1.0f, 0.0f), facing);
    record.teleport(base +
                    turn.rotate(kVectorF3(0.0f, m_radius + WALL_CLEARANCE, -m_animNodeOffsetWhenHanging)));
}

void aLedgeGrabComponent::updateLedgeGrabValidity(const kTransform& transform,
                                                  aControllerCommandStructure& record)
{
    kVectorF3 origin = searchOrigin(positionOf(transform), transform.rotation);
    // The hero hangs this far below the ledge top, so the origin is raised by as much; otherwise
    // the downward ray could start beneath the surface it looks for.
    origin.z += m_animNodeOffsetWhenHanging;
    kVectorF3 normal, point;
    if (rayCastToFindGrabbableSurface(origin, normal, point))
        return;
    // Leaves the same state as detachLedgeGrab, cool down included, but also reports the loss as
    // an event.
    m_reenableTimer = 0.0f;
    m_attached = false;
    m_ledgeObjectId = -1;
    record.addEvent(LOSE_LEDGE_EVENT);
}
