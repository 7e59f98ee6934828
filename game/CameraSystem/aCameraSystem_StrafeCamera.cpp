#include "game/CameraSystem/aCameraSystem_StrafeCamera.h"

#include <algorithm>

#include "engine/CameraSystem/kCameraSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/Math/kMath.h"
#include "engine/Math/kMath_Matrix.h"
#include "engine/WorldSystem/kWorldSystem_FindComponent.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/InterfaceSystem/aInterfaceSystem_GameCameraParams.h"
#include "game/InterfaceSystem/aInterfaceSystem_TrackedObject.h"

TESSAN_DEFINE_FACTORY(aStrafeCamera, aBaseCamera)
TESSAN_DEFINE_FACTORY(aVehiclelCamera, aBaseCamera)

const kToken aStrafeCamera::PARAM_FORWARD_V("forwardV");
const kToken aStrafeCamera::PARAM_UP_V("upV");
const kToken aStrafeCamera::PARAM_BACK_DIST_MAX("backDistMax");
const kToken aStrafeCamera::PARAM_BACK_DIST_MIN("backDistMin");
const kToken aStrafeCamera::PARAM_BACK_HIT_WALL_CORRECTION("backHitWallCorrecton");
const kToken aStrafeCamera::PARAM_BACK_HEIGHT("backHeight");
const kToken aStrafeCamera::PARAM_FORWARD_DIST("forwardDist");
const kToken aStrafeCamera::PARAM_LOOKAT_LERP_FACTOR("lookatLerpFactor");
const kToken aStrafeCamera::PARAM_POSITION_LERP_FACTOR("positionLerpFactor");

namespace
{
// A value the followed object left of the same kind replaces ours.
template <class T> void readBack(const aGameCameraParams& map, const kToken& name, T& value)
{
    const auto found = map.find(name);
    if (found == map.end())
        return;
    if (const auto* held = found->data().template CastFromBase<T>())
        value = held->m_value;
}

float clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

// The vehicle camera's aim turns only when the rider's figure would be cut
// by the picture's edge: the look-at point is kept while the figure's
// lowest point and its head lie inside this share of the picture's half
// height and half width. The settled rig holds the vehicle's origin 0.862
// of the half picture below the middle, the figure's lowest point about
// 0.90, so in ordinary play the rig's aim is kept.
constexpr float FRAMING_SHARE = 0.95f;
// The rider's figure, along Z from the vehicle's origin (where his feet
// are): the vehicle under them reaches this far below, his head this far
// above.
constexpr float FIGURE_BELOW = 0.5f;
constexpr float FIGURE_ABOVE = 2.5f;
// The camera ticks before the vehicle moves in its frame, and the engine
// draws with what it wrote one frame later: the figure is drawn where the
// vehicle is two of its moves on from where the camera saw it. A fall
// (up to half a unit a frame after the swap back) would otherwise carry
// the rider past the picture's bottom edge while the camera holds him at
// its share.
constexpr float MOVES_UNTIL_DRAWN = 2.0f;
// The longest move between two ticks taken for the vehicle's own: the
// fastest is the scooter's fall after the swap back, half a unit a frame
// (the speeder's top speed, 12 units a second, is a fifth of a unit). A
// longer one is the vehicle put somewhere else (a teleport, a respawn), and
// leading by it would turn the aim away for a frame: no lead is taken.
constexpr float LONGEST_MOVE = 1.0f;

// Whether the point, seen from the eye along sight (unit, roll-free), lies
// inside the share of the picture.
bool insidePicture(const kVectorF3& sight, const kVectorF3& toPoint, float tanHalfV, float aspect)
{
    const float depth = sight.dot(toPoint);
    if (depth <= kMath::K_EPSILON)
        return false;
    const kVectorF3 up = aCameraUpFor(sight);
    const kVectorF3 right = sight.cross(up).normalized();
    const kVectorF3 upright = right.cross(sight);
    const float limitV = FRAMING_SHARE * tanHalfV * depth;
    return kMath::fabsf(toPoint.dot(upright)) <= limitV &&
           kMath::fabsf(toPoint.dot(right)) <= limitV * aspect;
}

// Whether the rider's figure, the vehicle's origin at toObject from the
// eye, lies inside the share of the picture.
bool figureInside(const kVectorF3& sight, const kVectorF3& toObject, float tanHalfV, float aspect)
{
    return insidePicture(sight, toObject - kVectorF3(0.0f, 0.0f, FIGURE_BELOW), tanHalfV, aspect) &&
           insidePicture(sight, toObject + kVectorF3(0.0f, 0.0f, FIGURE_ABOVE), tanHalfV, aspect);
}
} // namespace

aStrafeCamera::aStrafeCamera()
{
    m_collisionMask = kObjectMask::getMaskFromToken(kToken("CameraSolid")) |
                      kObjectMask::getMaskFromToken(kToken("Wall")) |
                      kObjectMask::getMaskFromToken(kToken("Floor"));
}

void aStrafeCamera::useWorld(kWorld& world)
{
    m_collision = findWorldComponent<kCollisionComponent>(world);
    m_farPlane = world.getRecommendedFarPlane();
}

void aStrafeCamera::setToFollow(kGameObject& object, bool)
{
    if (getFollowTarget() == &object)
        return;
    deactivate();
    setInternalFollowObjectPointers(object);
    m_seenObject = false;
    m_objectMove = kVectorF3();
    kWorld* world = object.getGameLevel() ? object.getGameLevel()->getWorld() : nullptr;
    if (world)
        useWorld(*world);
    if (aiTrackedObject* tracked = getTrackedObject())
    {
        aGameCameraParams map;
        map.replace(PARAM_FORWARD_V, kMessageVariant(m_forwardV));
        map.replace(PARAM_UP_V, kMessageVariant(m_upV));
        map.replace(PARAM_BACK_DIST_MAX, kMessageVariant(m_backDistMax));
        map.replace(PARAM_BACK_DIST_MIN, kMessageVariant(m_backDistMin));
        map.replace(PARAM_BACK_HIT_WALL_CORRECTION, kMessageVariant(m_backHitWallCorrecton));
        map.replace(PARAM_BACK_HEIGHT, kMessageVariant(m_backHeight));
        map.replace(PARAM_FORWARD_DIST, kMessageVariant(m_forwardDist));
        map.replace(PARAM_LOOKAT_LERP_FACTOR, kMessageVariant(m_lookatLerpFactor));
        map.replace(PARAM_POSITION_LERP_FACTOR, kMessageVariant(m_positionLerpFactor));
        tracked->setGameCameraParams(map);
        readBack(map, PARAM_FORWARD_V, m_forwardV);
        readBack(map, PARAM_UP_V, m_upV);
        readBack(map, PARAM_BACK_DIST_MAX, m_backDistMax);
        readBack(map, PARAM_BACK_DIST_MIN, m_backDistMin);
        readBack(map, PARAM_BACK_HIT_WALL_CORRECTION, m_backHitWallCorrecton);
        readBack(map, PARAM_BACK_HEIGHT, m_backHeight);
        readBack(map, PARAM_FORWARD_DIST, m_forwardDist);
        readBack(map, PARAM_LOOKAT_LERP_FACTOR, m_lookatLerpFactor);
        readBack(map, PARAM_POSITION_LERP_FACTOR, m_positionLerpFactor);
    }
    calcNewPositions(m_eye, m_lookAt);
}

aVehiclelCamera::aVehiclelCamera()
{
    m_keepsObjectInPicture = true;
}

kVectorF3 aStrafeCamera::getShownLookAt() const
{
    // Deviation, the mend of the rider cut off by the picture's edge: the
    // rig alone can lose a vehicle (a wall close behind pulls the eye in
    // under its fixed height; the vehicle's pitch tips the look-at point
    // up; a vehicle rising or falling fast outruns the eased eye), so the
    // vehicle camera turns the aim it shows towards the vehicle, just far
    // enough, while its rider's figure would be cut by the picture's edge.
    // Wherever the rider is wholly in the picture it shows the rig's aim,
    // as the strafe camera does.
    // The eased look-at point is left as the rig made it.
    const kGameObject* object = getFollowTarget();
    if (!m_keepsObjectInPicture || !object)
        return m_lookAt;
    const kVectorF3 sight = m_lookAt - m_eye;
    const kVectorF3 toObject = object->getPosition() - m_eye;
    const float reach = sight.length();
    if (reach <= kMath::K_EPSILON || toObject.length() <= kMath::K_EPSILON)
        return m_lookAt;
    // The picture over the whole screen (the vehicles are ridden alone).
    const float tanHalfV = kMath::tan(0.5f * m_fovVertical * kMath::K_DEG_TO_RAD);
    const float aspect = kCameraSystem::getDefaultAspectRatio();
    const kVectorF3 along = sight.normalized();
    const kVectorF3 toDrawn = toObject + m_objectMove * MOVES_UNTIL_DRAWN;
    const auto inside = [&](const kVectorF3& sightAlong)
    {
        return figureInside(sightAlong, toObject, tanHalfV, aspect) &&
               figureInside(sightAlong, toDrawn, tanHalfV, aspect);
    };
    if (inside(along))
        return m_lookAt;
    // Turn the sight towards the object, in the plane of the two, by the
    // least angle that brings it inside; an object straight behind gives
    // no plane, and the sight is then aimed at it.
    const kVectorF3 v = toObject.normalized();
    const float cosine = std::min(std::max(along.dot(v), -1.0f), 1.0f);
    const kVectorF3 across = along - v * cosine;
    if (across.length() <= kMath::K_EPSILON)
        return m_eye + v * reach;
    const kVectorF3 side = across.normalized();
    const float off = kMath::arcCos(cosine);
    const auto turnedBy = [&](float angle)
    {
        const float rest = off - angle;
        return v * kMath::cos(rest) + side * kMath::sin(rest);
    };
    float low = 0.0f;
    float high = off;
    for (int step = 0; step < 24; ++step)
    {
        const float mid = 0.5f * (low + high);
        if (inside(turnedBy(mid)))
            high = mid;
        else
            low = mid;
    }
    return m_eye + turnedBy(high) * reach;
}

void aStrafeCamera::calcNewPositions(kVectorF3& eye, kVectorF3& lookAt) const
{
    const kGameObject* object = getFollowTarget();
    if (!object)
        return;
    float x = 0.0f;
    float y = 0.0f;
    readCameraControlAxis(x, y);
    // The axes give offsets (1.2 radians at full deflection), not rates.
    kMatrixF44 control;
    if (kMath::fabsf(x) > kMath::K_EPSILON)
    {
        kMatrixF44 rz;
        rz.makeRotationZ(-1.2f * x);
        control *= rz;
    }
    if (kMath::fabsf(y) > kMath::K_EPSILON)
    {
        kMatrixF44 rx;
        rx.makeRotationX(1.2f * y);
        control *= rx;
    }
    // The control turn acts in the object's own frame, before its rotation.
    const kQuatF4 q = object->getTransform().getRotate() * control.toQuaternion();
    const kVectorF3 back = q.rotate(m_forwardV * -m_backDistMax);
    const kVectorF3 ahead = q.rotate(m_forwardV * m_forwardDist);
    const kVectorF3 origin = object->getPosition();
    const float backLength = back.length();
    const kVectorF3 backDir = back.normalized();
    float distance = backLength;
    if (m_collision && backLength > 0.0f)
    {
        kRaycastData hit;
        if (m_collision->raycast(origin, backDir, backLength, m_collisionMask, 0, nullptr, hit))
        {
            distance = hit.distance;
            if (hit.distance > m_backDistMin)
                distance -= m_backHitWallCorrecton;
        }
    }
    eye = origin + backDir * distance + m_upV * m_backHeight;
    lookAt = origin + ahead;
}

void aStrafeCamera::tick(float dt)
{
    const kGameObject* object = getFollowTarget();
    if (!object)
        return;
    const kVectorF3 position = object->getPosition();
    m_objectMove = m_seenObject ? position - m_lastObjectPosition : kVectorF3();
    if (m_objectMove.length() > LONGEST_MOVE)
        m_objectMove = kVectorF3();
    m_lastObjectPosition = position;
    m_seenObject = true;
    kVectorF3 eye;
    kVectorF3 lookAt;
    calcNewPositions(eye, lookAt);
    const float k = clamp01(m_positionLerpFactor * dt);
    m_eye = m_eye * (1.0f - k) + eye * k;
    const float k2 = clamp01(m_lookatLerpFactor * dt);
    m_lookAt = m_lookAt * (1.0f - k2) + lookAt * k2;
}

void aStrafeCamera::tickToMatch(float, const kVectorF3& position, const kVectorF3& lookAt)
{
    // A zone's or override's frames do not tick this camera: its record of
    // the object's place would be stale when it ticks again.
    m_seenObject = false;
    m_objectMove = kVectorF3();
    m_eye = position;
    m_lookAt = lookAt;
}

void aStrafeCamera::updateCameraParams(aCameraParams& params)
{
    if (!getFollowTarget())
        return;
    params.position = m_eye;
    params.lookAt = getShownLookAt();
    params.fovVertical = m_fovVertical;
    params.farPlane = m_farPlane;
}
