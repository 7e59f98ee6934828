/*
 * Keeps a follow camera on a sphere round the followed object. A tick carries the camera along
 * with what the object rides on, takes the new track point, works out a desired eye in spherical
 * coordinates (drag, then orbit input, then zoom input, or a match to another camera), eases the
 * real eye toward it, sweeps that eye against geometry and turns the look-at point. When the view
 * is blocked or too close, a scan looks for a free place and the desired eye waits for it. The
 * eye, desired eye, track point and look-at persist between ticks, and the tracked object may
 * rewrite the tuning table.
 */
#include "game/CameraSystem/aCameraSystem_OrbitalCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/Math/kMath.h"
#include "engine/WorldSystem/kWorldSystem_FindComponent.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/CameraSystem/aCameraSystem_CameraScan.h"
#include "game/CameraSystem/aCameraSystem_OrbitalCameraDefaults.h"
#include "game/InterfaceSystem/aInterfaceSystem_GameCameraParams.h"
#include "game/InterfaceSystem/aInterfaceSystem_TrackedObject.h"

TESSAN_DEFINE_FACTORY(aOrbitalCamera, aBaseCamera)

namespace
{
using P = aOrbitalCameraParams;

// min(max(v, lo), hi): with lo above hi the upper bound wins.
float clampTo(float v, float lo, float hi)
{
    // For example clampTo(5, 10, 3) raises 5 to 10 and then cuts it to 3.
    return std::min(std::max(v, lo), hi);
}

bool isFinite(const kVectorF3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

kVectorF3 flat(const kVectorF3& v)
{
    return kVectorF3(v.x, v.y, 0.0f);
}
} // namespace

aSphericalCoords aSphericalCoords::fromVector(const kVectorF3& v)
{
    aSphericalCoords s;
    s.r = v.length();
    // A vector this short has no usable direction, and dividing by its length below could give no
    // number.
    if (s.r < kMath::K_ZERO_MARGIN)
        return aSphericalCoords();
    s.theta = std::atan2(v.y, v.x);
    // Phi is measured from +Z, so 0 is straight above and 90 degrees is level. Rounding can put z
    // / r just past 1, where acos gives no number.
    s.phi = std::acos(clampTo(v.z / s.r, -1.0f, 1.0f));
    return s;
}

kVectorF3 aSphericalCoords::direction(float theta, float phi)
{
    return kVectorF3(std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), std::cos(phi));
}

aOrbitalCamera::aOrbitalCamera()
{
    m_collisionMask = kObjectMask::getMaskFromToken(kToken("CameraSolid")) |
                      kObjectMask::getMaskFromToken(kToken("Floor")) |
                      kObjectMask::getMaskFromToken(kToken("Wall")) |
                      kObjectMask::getMaskFromToken(kToken("MovingSolid"));
    resetParams();
}

aOrbitalCamera::~aOrbitalCamera()
{
    deactivate();
}

void aOrbitalCamera::resetParams()
{
    aResetOrbitalCameraParams(m_params);
}

void aOrbitalCamera::exchangeParams()
{
    // Starting from the defaults keeps values set by a previously followed object from leaking
    // into this one; the tracked object then edits a copy, which is read back.
    resetParams();
    aiTrackedObject* tracked = getTrackedObject();
    if (!tracked)
        return;
    aGameCameraParams map;
    m_params.WriteGameCameraParams(map);
    tracked->setGameCameraParams(map);
    m_params.ReadGameCameraParams(map);
    // A value that is no number would poison every position: the table's
    // own value stands in for it.
    aOrbitalCameraParams defaults;
    aResetOrbitalCameraParams(defaults);
    for (std::int32_t i = 0; i < P::eCameraFloatParamCount; ++i)
    {
        const auto index = static_cast<P::keCameraFloatParam>(i);
        if (!std::isfinite(m_params.getFloatParam(index)))
            m_params.createFloatParam(index, defaults.getFloatParamName(index).str(),
                                      m_params.getFloatSecondValue(index), defaults.getFloatParam(index));
    }
}

float aOrbitalCamera::angleParam(P::keCameraFloatParam index) const
{
    return param(index) * kMath::K_DEG_TO_RAD;
}

float aOrbitalCamera::getFovVertical() const
{
    return param(P::eFovVertical);
}

float aOrbitalCamera::getMaxPhi(float r) const
{
    // The limit is the largest phi, hence the lowest eye, at radius r: level up to k times the
    // ideal radius, then a linear blend to the ideal angle. With scale 50, ideal radius 400 and
    // ideal angle 60 degrees, r = 300 gives u = (0.75 - 0.5) / 0.5 = 0.5 and a limit of 75
    // degrees.
    const float k = param(P::ePhiScale) / 100.0f;
    const float ideal = param(P::eIdealRadius);
    float u = 1.0f;
    // A table whose ideal radius or scale leaves no span has the limit jump
    // from 90 degrees to the ideal angle at the ideal radius.
    if (ideal > kMath::K_ZERO_MARGIN && 1.0f - k > kMath::K_ZERO_MARGIN)
        u = clampTo((r / ideal - k) / (1.0f - k), 0.0f, 1.0f);
    else
        u = r >= ideal ? 1.0f : 0.0f;
    return angleParam(P::eIdealAngle) * u + 0.5f * kMath::K_PI * (1.0f - u);
}

float aOrbitalCamera::backAzimuth() const
{
    // Local +Y is the object's back, since getVelocityLookAhead takes local -Y as forward. The
    // follow target is not checked, so callers must have one.
    const kVectorF3 back = getFollowTarget()->getTransform().getRotate().rotate(kVectorF3(0.0f, 1.0f, 0.0f));
    return std::atan2(back.y, back.x);
}

void aOrbitalCamera::setToFollow(kGameObject& object, bool swap)
{
    if (getFollowTarget() == &object)
        return;
    // With nothing followed before there is no view to keep. This has to be tested before
    // deactivate clears the follow target.
    if (!getFollowTarget())
        swap = false;
    deactivate();
    setInternalFollowObjectPointers(object);
    kiGameLevel* level = object.getGameLevel();
    if (kWorld* world = level ? level->getWorld() : nullptr)
        useWorld(*world);
    if (m_collision && m_world)
    {
        m_scan = new aCameraScan();
        if (m_scan)
        {
            m_scan->initialise(*m_collision, m_collisionMask);
            setCameraScanParameters();
            m_world->addView(*m_scan);
        }
    }
    resetToTrackedObject(swap);
}

void aOrbitalCamera::deactivate()
{
    // The scan goes even when the followed object is already gone.
    if (m_scan)
    {
        // The scan leaves the world's views before it is deleted, or the world would keep a
        // dangling pointer. The world must therefore still exist here.
        if (m_world)
            m_world->removeView(*m_scan);
        delete m_scan;
        m_scan = nullptr;
    }
    clearInternalFollowObjectPointers();
}

void aOrbitalCamera::useWorld(kWorld& world)
{
    m_world = &world;
    m_collision = findWorldComponent<kCollisionComponent>(world);
}

void aOrbitalCamera::setCameraScanParameters()
{
    // The second value is the midpoint of the two minimum radii, so 100 and 200 give 150. The
    // angles are passed in degrees, as the table holds them.
    if (m_scan)
        m_scan->setParameters(param(P::eIdealRadius),
                              0.5f * (param(P::eWeakMinRadius) + param(P::eMinimumRadius)),
                              param(P::eIdealAngle), param(P::eMinAngle), m_scanSphereRadius);
}

bool aOrbitalCamera::isScanning() const
{
    return m_scan && m_scan->isScanning();
}

void aOrbitalCamera::startScan(const kVectorF3& centre)
{
    if (m_scan)
        m_scan->beginScan(centre);
}

void aOrbitalCamera::resetToTrackedObject(bool swap)
{
    m_trackingGround = false;
    m_heldGroundHeight = 0.0f;
    // Counts as sight lost long ago: until the first clear line of sight the eye moves without a
    // sweep and cannot get stuck on geometry.
    m_timeWithoutSight = 1000.0f;
    m_lookAtTurnSpeed = 0.0f;
    m_eyeVelocity = kVectorF3();
    m_lastClearance = kMath::K_FLOAT_MAX;
    // The height comes from the table as it stands before the object is
    // asked again (the tick works it out anew), and the scan keeps the
    // parameters it was given when following began.
    m_lookAtHeightOffset = param(P::eLookAtOffset);
    m_farPlane = m_world ? m_world->getRecommendedFarPlane() : m_farPlane;
    if (getTrackedObject())
        exchangeParams();
    // A swap leaves the eye, desired eye, track point and look-at where they were, and the
    // following ticks bring the view over to the new object.
    if (swap)
        return;
    const kVectorF3 position = getFollowTarget()->getPosition();
    aSphericalCoords s;
    s.r = param(P::eIdealRadius);
    s.theta = backAzimuth();
    s.phi = angleParam(P::eIdealAngle);
    m_eye = m_desiredEye = position + s.toVector();
    m_trackPoint = m_lookAt = position;
    m_lookAheadOffset = kVectorF3();
}

void aOrbitalCamera::tick(float dt)
{
    tickImpl(dt, false, kVectorF3(), kVectorF3());
}

void aOrbitalCamera::tickToMatch(float dt, const kVectorF3& position, const kVectorF3& lookAt)
{
    tickImpl(dt, true, position, lookAt);
}

void aOrbitalCamera::updateCameraParams(aCameraParams& params)
{
    if (!getFollowTarget())
        return;
    params.position = m_eye;
    // The height is added on output alone; m_lookAt stays without it, so the turning in
    // updateLookAtTarget is not affected by changes of the offset.
    params.lookAt = m_lookAt + kVectorF3(0.0f, 0.0f, m_lookAtHeightOffset);
    params.fovVertical = param(P::eFovVertical);
    params.farPlane = m_farPlane;
}

void aOrbitalCamera::tickImpl(float dt, bool matching, const kVectorF3& matchEye,
                              const kVectorF3& matchLookAt)
{
    kGameObject* object = getFollowTarget();
    if (!object)
        return;
    aiTrackedObject* tracked = getTrackedObject();
    if (tracked && tracked->shouldUpdateGameCameraParams())
        exchangeParams();
    if (tracked && tracked->shouldResetCamera())
        resetToTrackedObject(false);
    // A freeze holds the view, but new parameters or a reset asked for in the same tick have
    // already taken effect.
    if (tracked && tracked->freezeCameraTrack())
        return;
    if (tracked)
    {
        // What carries the object carries the camera.
        const kVectorF3 carried = tracked->getAccumulatedAttachmentMovement();
        // The four points shift by the same amount, so their offsets stay equal and the easing
        // sees no movement from the carrier.
        m_eye += carried;
        m_desiredEye += carried;
        m_lookAt += carried;
        m_trackPoint += carried;
    }
    const kVectorF3 oldEye = m_eye;
    const kVectorF3 oldLookAt = m_lookAt;
    // Measured against the previous track point, before the object's own movement changes the
    // angles and radius; dragTrackPoint uses these as the view to preserve.
    aSphericalCoords s = aSphericalCoords::fromVector(m_desiredEye - m_trackPoint);
    const kVectorF3 oldT = m_trackPoint;
    const kVectorF3 t = updateTarget();
    const kVectorF3 objectPosition = object->getPosition();

    // Must come before m_desiredEye is read below, because a finished scan may replace it.
    if (isScanning())
        updateScan(t);
    kVectorF3 desired = m_desiredEye;
    if (!isScanning())
    {
        if (!matching)
        {
            // Drag, orbit and zoom build on one another in this order. The dragged result is a
            // point, so it is converted back round the new track point before input is applied.
            desired = dragTrackPoint(t, oldT, desired, s);
            s = aSphericalCoords::fromVector(desired - t);
            s = updateOrbitalMode(s, t, dt);
            s = updateZoomMode(s, t, m_lastClearance, dt);
        }
        else
            s = matchDesired(s, matchEye, matchLookAt, t);
        desired = t + s.toVector();
    }
    if (isFinite(desired))
        m_desiredEye = desired;

    kVectorF3 eye = updateEyePosition(dt);
    if (hasLineOfSight(objectPosition, eye))
        m_timeWithoutSight = 0.0f;
    else
        m_timeWithoutSight += dt;
    // After half a second without sight the eye passes through geometry
    // until it sees the object again.
    if (m_timeWithoutSight < SIGHT_LOST_SWEEP_LIMIT && (eye - t).length() < param(P::eMaxEyeDistance))
        eye = sweepSphere(oldEye, eye);
    const bool keepHeight = tracked && tracked->maintainObjectHeight();
    if (keepHeight)
        eye.z = objectPosition.z + 20.0f;

    // Zero while scanning or tracking the ground. Kept as the last clearance, it tells the next
    // zoom that there is no room outward, so pulling out raises the camera at once.
    float clearance = 0.0f;
    if (!isScanning() && !m_trackingGround)
    {
        clearance = getClearance(t, s);
        // Scan when geometry lies nearer than the desired eye, or when the swept eye ends over one
        // unit inside the minimum radius: with a minimum of 100, 98 starts a scan and 99.5 does
        // not.
        if (clearance <= s.r || (eye - t).length() < param(P::eMinimumRadius) - 1.0f)
            startScan(t);
    }
    m_lastClearance = clearance;

    const kVectorF3 ahead = getVelocityLookAhead(dt, t);
    const float offset = getLookAtOffset(t, eye);
    kVectorF3 lookAt = updateLookAtTarget(dt, eye, oldLookAt, ahead);
    if (keepHeight)
        lookAt = objectPosition;

    // A step that produced no number keeps what was there.
    if (isFinite(eye))
        m_eye = eye;
    else
        m_eyeVelocity = kVectorF3();
    if (isFinite(lookAt))
        m_lookAt = lookAt;
    if (std::isfinite(offset))
        m_lookAtHeightOffset = offset;
    if (isFinite(t))
        m_trackPoint = t;
}

kVectorF3 aOrbitalCamera::updateTarget()
{
    const aiTrackedObject* tracked = getTrackedObject();
    // The first tick of ground tracking records the height and later ones are capped by it. With
    // 100 recorded, a jump to 150 gives 100, a drop to 80 gives 80, and the record stays 100.
    const bool wasTracking = m_trackingGround;
    m_trackingGround = tracked && tracked->trackGroundNotObject();
    kVectorF3 point = getFollowTarget()->getPosition();
    // A jump does not lift the camera while the object tracks the ground.
    if (m_trackingGround && wasTracking)
        point.z = std::min(point.z, m_heldGroundHeight);
    else
        m_heldGroundHeight = point.z;
    return point;
}

float aOrbitalCamera::forcePhi(const kVectorF3& t, const kVectorF3& oldT, const aSphericalCoords& s2) const
{
    // Phi grows with ground distance, not time, so movement lowers the camera toward its limit: a
    // force of 2 over 10 units adds 0.02 radians.
    const float moved = flat(t - oldT).length();
    return std::min(s2.phi + 0.001f * param(P::ePhiForce) * moved, getMaxPhi(s2.r));
}

float aOrbitalCamera::seekBehind(const kVectorF3& t, const kVectorF3& oldT, float theta) const
{
    // Points from the new position to the old one, so its azimuth is the side behind the movement.
    const kVectorF3 v = flat(oldT - t);
    if (v.squaredLength() < kMath::K_ZERO_MARGIN)
        return theta;
    float alpha = std::atan2(v.y, v.x);
    // The weight rises with distance but stays below 1 for a positive force: with force 10, moving
    // 10 units gives 0.5 and 30 units gives 0.75.
    const float w = 1.0f - 1.0f / (1.0f + v.length() * param(P::eArseSeekingForce) / 100.0f);
    // The two angles may lie on either side of the 180 degree seam. For 170 and -170 the negative
    // one becomes 190, so the blend crosses 20 degrees instead of 340.
    if (std::fabs(theta - alpha) > kMath::K_PI)
    {
        if (theta < 0.0f)
            theta += kMath::K_TWO_PI;
        if (alpha < 0.0f)
            alpha += kMath::K_TWO_PI;
    }
    // An object running at the camera keeps its azimuth.
    if (std::fabs(theta - alpha) < kMath::K_TWO_PI / 3.0f)
        return theta * (1.0f - w) + alpha * w;
    return theta;
}

kVectorF3 aOrbitalCamera::dragTrackPoint(const kVectorF3& t, const kVectorF3& oldT, const kVectorF3& d,
                                         const aSphericalCoords& s) const
{
    aSphericalCoords s2 = aSphericalCoords::fromVector(d - t);
    // Phi comes from the old coordinates, so the object's movement does not tilt the view by
    // itself; azimuth and radius follow from the eye staying put while the object moves.
    s2.phi = clampTo(s.phi, angleParam(P::eMinAngle), getMaxPhi(s2.r));
    s2.phi = forcePhi(t, oldT, s2);
    if (!m_trackingGround)
    {
        float distance = 0.0f;
        if (raycast(t, t + kVectorF3(0.0f, 0.0f, CEILING_RAY_LENGTH), distance))
        {
            // Keeps the eye the buffer's height below a ceiling. A ceiling 150 above with a buffer
            // of 50 leaves h = 100, and at radius 200 phi becomes at least acos(0.5), 60 degrees,
            // even past getMaxPhi.
            const float h = std::max(distance - param(P::eDoorwayBuffer), 0.0f);
            if (s2.r > kMath::K_ZERO_MARGIN)
                s2.phi = std::max(s2.phi, std::acos(clampTo(h / s2.r, 0.0f, 1.0f)));
        }
    }
    if (m_params.getBoolParam(P::eAlignCameraWithPlayerDirection))
    {
        float x = 0.0f;
        float y = 0.0f;
        readCameraControlAxis(x, y);
        // An axis value of 1 swings the eye 1.2 radians, about 69 degrees, from the object's back;
        // at 0 it is straight behind again.
        s2.theta = backAzimuth() + 1.2f * x;
    }
    else
        s2.theta = seekBehind(t, oldT, s2.theta);

    // The floor follows the previous radius between the two minimums, so a close camera is not
    // thrown outward. With 100 and 200, an old radius of 150 gives a floor of 150 and one of 300
    // gives 200.
    const float rmin = clampTo(s.r, param(P::eMinimumRadius), param(P::eWeakMinRadius));
    if (s2.r < rmin && rmin > kMath::K_ZERO_MARGIN)
    {
        // Pulled in too far: swing aside, away from the movement.
        const kVectorF3 n = (t - oldT).cross(aSphericalCoords::direction(s.theta, s.phi));
        // The swing grows with the shortfall up to 45 degrees: a radius of 150 against a floor of
        // 200 gives a quarter of that, 11.25 degrees.
        s2.theta += (n.z >= 0.0f ? 1.0f : -1.0f) * 0.25f * kMath::K_PI * (rmin - s2.r) / rmin;
    }
    // The upper bound is what tows the camera: an object moving away beyond the ideal radius pulls
    // the eye after it.
    s2.r = clampTo(s2.r, rmin, param(P::eIdealRadius));
    const kVectorF3 candidate = t + s2.toVector();
    return hasLineOfSight(getFollowTarget()->getPosition(), candidate) ? candidate : d;
}

aSphericalCoords aOrbitalCamera::updateOrbitalMode(const aSphericalCoords& s, const kVectorF3& t,
                                                   float dt) const
{
    float x = 0.0f;
    float y = 0.0f;
    readCameraControlAxis(x, y);
    // The negated comparisons also reject a radius or axis value that is not a number.
    if (!(s.r < param(P::eAllowOrbitDistance)) || !(std::fabs(x) > kMath::K_ZERO_MARGIN) ||
        m_params.getBoolParam(P::eAlignCameraWithPlayerDirection))
        return s;
    aSphericalCoords candidate = s;
    candidate.theta = s.theta + dt * x * param(P::eOrbitSpeed);
    const float clearance = getClearance(t, candidate);
    // Stops one camera radius short of the obstacle. With clearance 110 and camera radius 20 the
    // result is 90; under a minimum radius of 100 the whole step is refused and the azimuth stays.
    candidate.r = std::min(std::max(s.r, param(P::eMinimumRadius)), clearance - m_cameraRadius);
    return candidate.r >= param(P::eMinimumRadius) ? candidate : s;
}

aSphericalCoords aOrbitalCamera::updateZoomMode(const aSphericalCoords& s, const kVectorF3& t,
                                                float lastClearance, float dt) const
{
    float x = 0.0f;
    float y = 0.0f;
    readCameraControlAxis(x, y);
    if (!(std::fabs(y) > 0.1f))
        return s;
    const float phiMin = angleParam(P::eWeakMinAngle);
    const float phiLimit = getMaxPhi(s.r);
    const float rmax = std::min(lastClearance - m_cameraRadius, param(P::eIdealRadius));
    aSphericalCoords candidate = s;
    // Pushing in first lowers the camera to its limit, then brings it in;
    // pulling out first takes it out, then up.
    if ((y > 0.0f && s.phi < phiLimit) || (y < 0.0f && rmax - s.r < 0.1f))
        candidate.phi = clampTo(s.phi + dt * y * angleParam(P::eZoomPhiSpeed), phiMin, phiLimit);
    // Pulling out changes the radius at once, while pushing in waits for phi to reach its limit.
    // The test reads the phi just updated, so the order of the two steps matters.
    if (y < 0.0f || phiLimit - candidate.phi < kMath::K_ZERO_MARGIN)
        candidate.r =
            clampTo(s.r - dt * y * param(P::eZoomSpeed), param(P::eMinimumRadius), param(P::eIdealRadius));
    candidate.r = std::min(candidate.r, getClearance(t, candidate) - m_cameraRadius);
    return candidate.r >= param(P::eMinimumRadius) ? candidate : s;
}

aSphericalCoords aOrbitalCamera::matchDesired(const aSphericalCoords& s, const kVectorF3& eye,
                                              const kVectorF3& lookAt, const kVectorF3& t) const
{
    // Copies the other camera's offset from its look-at, not its position, and fits it to this
    // camera's own limits round t.
    aSphericalCoords m = aSphericalCoords::fromVector(eye - lookAt);
    m.r = clampTo(m.r, param(P::eMinimumRadius), param(P::eIdealRadius));
    m.phi = clampTo(m.phi, angleParam(P::eMinAngle), getMaxPhi(m.r));
    return hasLineOfSight(getFollowTarget()->getPosition(), t + m.toVector()) ? m : s;
}

kVectorF3 aOrbitalCamera::updateEyePosition(float dt)
{
    const kVectorF3 d = m_desiredEye - m_eye;
    const float distance = d.length();
    // No time, no speed limit from it.
    const float timeLimit = dt > 0.0f ? distance / dt : kMath::K_FLOAT_MAX;
    // The time limit keeps the wanted step from passing the target. At distance 100, a velocity
    // factor of 5 and dt 0.1, the candidates are 500 and 1000, so 500 holds unless the maximum is
    // lower.
    const float speed =
        std::min(std::min(distance * param(P::eEyeVelocity), timeLimit), param(P::eEyeMaxVelocity));
    const kVectorF3 wanted = d.normalized() * speed;
    // Capped at 1, where the velocity becomes the wanted one; a larger weight on a long frame
    // would overshoot it.
    const float a = std::min(dt * param(P::eEyeAcceleration), 1.0f);
    m_eyeVelocity = m_eyeVelocity * (1.0f - a) + wanted * a;
    return m_eye + m_eyeVelocity * dt;
}

float aOrbitalCamera::getLookAtOffset(const kVectorF3& t, const kVectorF3& eye) const
{
    // The offset shrinks as the eye comes closer. With scale 40 and ideal radius 400, a distance
    // of 200 gives 0.4 + 0.6 * 0.5 = 0.7 of the full offset.
    const float k2 = param(P::eLookAtOffsetScale) / 100.0f;
    const float ideal = param(P::eIdealRadius);
    const float distance = (eye - t).length();
    const float ratio = ideal > kMath::K_ZERO_MARGIN ? distance / ideal : 1.0f;
    return clampTo(k2 + (1.0f - k2) * ratio, 0.0f, 1.0f) * param(P::eLookAtOffset);
}

kVectorF3 aOrbitalCamera::getVelocityLookAhead(float dt, const kVectorF3& t)
{
    float lead = param(P::eVelocityLookAheadDistance);
    const aiTrackedObject* tracked = getTrackedObject();
    if (lead <= kMath::K_ZERO_MARGIN || !tracked)
        return t;
    const float moved = flat(tracked->getLastMovementImpulse()).length();
    const float speed = dt > 0.0f ? moved / dt : 0.0f;
    if (m_params.getBoolParam(P::eScaleLookAheadByVelocity))
    {
        const float top = param(P::eMaxVelocityOfObject);
        // A lead of 100 at half the top speed becomes 50. Without a usable top speed, movement of
        // any speed gives the full lead.
        lead *= top > kMath::K_ZERO_MARGIN ? clampTo(speed / top, 0.0f, 1.0f) : (speed > 0.0f ? 1.0f : 0.0f);
    }
    else if (speed <= kMath::K_ZERO_MARGIN)
        lead = 0.0f;
    // The lead points where the object faces, not where it moves; speed affects its length alone.
    const kVectorF3 forward =
        getFollowTarget()->getTransform().getRotate().rotate(kVectorF3(0.0f, -1.0f, 0.0f));
    const float a = clampTo(dt * param(P::eLookAheadAcceleration), 0.0f, 1.0f);
    m_lookAheadOffset = m_lookAheadOffset * (1.0f - a) + forward * (lead * a);
    return t + m_lookAheadOffset;
}

kVectorF3 aOrbitalCamera::updateLookAtTarget(float dt, const kVectorF3& eye, const kVectorF3& l,
                                             const kVectorF3& a)
{
    const float cosine = clampTo((a - eye).normalized().dot((l - eye).normalized()), -1.0f, 1.0f);
    const float alpha = std::acos(cosine);
    if (alpha > kMath::K_ZERO_MARGIN)
    {
        const float wanted = std::min(alpha * param(P::eLookAtVelocity), angleParam(P::eLookAtMaxVelocity));
        // A faster turn is eased in, while a slower one applies at once, so the view does not
        // swing past its target.
        if (wanted > m_lookAtTurnSpeed)
        {
            const float c = std::min(dt * param(P::eLookAtAcceleration), 1.0f);
            m_lookAtTurnSpeed = m_lookAtTurnSpeed * (1.0f - c) + wanted * c;
        }
        else
            m_lookAtTurnSpeed = wanted;
        // The share of the remaining angle covered in this tick: 0.5 radians per second over 0.1 s
        // with 0.2 left gives 0.25. The cap at 1 stops at the target.
        const float f = std::min(m_lookAtTurnSpeed * dt / alpha, 1.0f);
        return l * (1.0f - f) + a * f;
    }
    m_lookAtTurnSpeed = 0.0f;
    // The directions agree here, but the points may still lie at different distances along the
    // ray, so the look-at drifts over slowly.
    return l * (1.0f - dt) + a * dt;
}

void aOrbitalCamera::updateScan(const kVectorF3& t)
{
    // Until the scan reports completion, the desired eye stays as it is and the next tick
    // continues.
    if (!m_scan->scan())
        return;
    // The free place most in line with the present view wins; one the eye
    // cannot see never displaces one it can.
    const kVectorF3 view = (t - m_desiredEye).normalized();
    const kVectorF3* best = nullptr;
    float bestScore = 0.0f;
    bool bestSeen = false;
    for (const kVectorF3& candidate : m_scan->getResult())
    {
        const float score = (t - candidate).normalized().dot(view);
        if (best && !(score > bestScore))
            continue;
        const bool seen = hasLineOfSight(m_eye, candidate);
        if (best && bestSeen && !seen)
            continue;
        best = &candidate;
        bestScore = score;
        bestSeen = seen;
    }
    // A score of zero or less would turn the view by 90 degrees or more, so the old desired eye is
    // kept instead.
    if (best && bestScore > 0.0f)
        m_desiredEye = *best;
    m_scan->reset();
}

bool aOrbitalCamera::raycast(const kVectorF3& from, const kVectorF3& to, float& distance) const
{
    const kVectorF3 d = to - from;
    const float length = d.length();
    // These cases report no hit and leave distance alone, so without a collision component
    // hasLineOfSight is true and getClearance unlimited.
    if (!m_collision || !(length > kMath::K_ZERO_MARGIN) || !std::isfinite(length))
        return false;
    kRaycastData hit;
    if (!m_collision->raycast(from, d * (1.0f / length), length, m_collisionMask, 0, nullptr, hit))
        return false;
    distance = hit.distance;
    return true;
}

bool aOrbitalCamera::hasLineOfSight(const kVectorF3& a, const kVectorF3& b) const
{
    float distance = 0.0f;
    return !raycast(a, b, distance);
}

float aOrbitalCamera::getClearance(const kVectorF3& t, const aSphericalCoords& s) const
{
    const kVectorF3 direction = aSphericalCoords::direction(s.theta, s.phi);
    float distance = 0.0f;
    // The ray reaches one camera radius past the ideal radius, so a wall just behind an eye at
    // full distance still counts: with 400 and 20, a wall at 410 is found.
    if (raycast(t, t + direction * (param(P::eIdealRadius) + m_cameraRadius), distance))
        return distance;
    return kMath::K_FLOAT_MAX;
}

kVectorF3 aOrbitalCamera::sweepSphere(const kVectorF3& from, const kVectorF3& to) const
{
    if (!m_collision)
        return to;
    kGeom sphere = kGeom::sphere(from, m_cameraRadius);
    kVectorF3 target = to;
    const kVectorF3 displacement = to - from;
    // Three passes bound the work when the sphere is wedged in a corner. The place it has reached
    // is then the result, even if it falls short of the goal.
    for (int pass = 0; pass < 3; ++pass)
    {
        if (!m_collision->moveGeom(sphere, target, displacement, m_collisionMask, kVectorF3(), nullptr))
            break;
        // Push the slide on a little past where it stopped.
        const kVectorF3 rest = target - sphere.centre;
        target = rest.squaredLength() < kMath::K_ZERO_MARGIN ? sphere.centre : sphere.centre + rest * 1.1f;
    }
    return kVectorF3(sphere.centre.x, sphere.centre.y, sphere.centre.z);
}
