/*
 * Works out an avatar's facing and its displacement for each frame. The turnToFace calls set a
 * target rotation, which updateFaceRotation approaches at the turn rate or takes at once.
 * updateMovementImpulse adds up slide-back, animation, force, velocity drive and timed
 * translation, then dampens the sum by the avatar contacts gathered since its last call. Both
 * return their result and leave moving the avatar to the caller.
 */
#include "game/AvatarSystem/aAvatarSystem_MovementComponent.h"

#include <cmath>

#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const kToken aMovementComponent::DDFVALUE_TURN_RATE("turnRate");
const kToken aMovementComponent::DDFVALUE_SLIDE_BACK_SPEED("slideBackSpeed");
const kToken aMovementComponent::DDFVALUE_SLIDE_BACK_DECAY("slideBackDecay");
const kToken aMovementComponent::DDFVALUE_AERIAL_ACCELERATION("aerialAccelerationInUnitsPerSecondSquared");
const kToken aMovementComponent::DDFVALUE_MOVE_IN_CONTROLLER_DIRECTION("moveInControllerDirection");
const kToken aMovementComponent::DDFVALUE_MOVES_IN_3D("movesIn3D");

namespace
{
const kVectorF3 FORWARD(0.0f, -1.0f, 0.0f);
const kVectorF3 UP(0.0f, 0.0f, 1.0f);

// a pushed by p, unless that would speed a up: it may slow to a stop but
// never turn round.
float dampAxis(float a, float p)
{
    if (std::fabs(a) <= kMath::K_EPSILON || std::fabs(p) <= kMath::K_EPSILON ||
        std::fabs(a + p) >= std::fabs(a))
        return a;
    const float pushed = a + p;
    if (a > 0.0f)
        return pushed > 0.0f ? pushed : 0.0f;
    return pushed < 0.0f ? pushed : 0.0f;
}
} // namespace

bool aMovementComponent::initialise(kStateEngine& stateEngine, const kGameObjectRecord& record,
                                    kString& error)
{
    m_stateEngine = &stateEngine;

    std::int32_t degreesPerSecond = 0;
    // Reading stops at the first item that fails, with the earlier members already overwritten, so
    // a component whose initialise returned false should not be used.
    if (!aReadRecordItem(record, DDFVALUE_TURN_RATE, degreesPerSecond, error) ||
        !aReadRecordItem(record, DDFVALUE_SLIDE_BACK_SPEED, m_slideBackSpeed, error) ||
        !aReadRecordItem(record, DDFVALUE_SLIDE_BACK_DECAY, m_slideBackDecay, error) ||
        !aReadRecordItem(record, DDFVALUE_AERIAL_ACCELERATION, m_driveAcceleration, error) ||
        !aReadRecordItem(record, DDFVALUE_MOVE_IN_CONTROLLER_DIRECTION, m_moveInControllerDirection, error) ||
        !aReadRecordItem(record, DDFVALUE_MOVES_IN_3D, m_movesIn3D, error))
        return false;
    // The record holds whole degrees per second and the rest of the class works in radians: 180
    // becomes about 3.14.
    m_turnRate = static_cast<float>(degreesPerSecond) * kMath::K_DEG_TO_RAD;

    reset(false);
    // Snapping makes the first updateFaceRotation return the record's heading directly, without a
    // visible turn from the default one. It has to follow the reset, which clears the facing.
    turnToFace(record.getTransform().rotation, true);
    return true;
}

void aMovementComponent::reset(bool keepFacing)
{
    if (!keepFacing)
        m_faceRotation = kQuatF4();
    m_slideBackOrientation = kQuatF4();
    m_force = kVectorF3();
    m_driveVelocity = kVectorF3();
    m_driveTargetVelocity = kVectorF3();
    m_groundNormal = UP;
    m_turnRateScaling = 1.0f;
    m_allowTurning = true;
    m_driveAccelerationScaling = 1.0f;
    m_slideBackStrength = 0.0f;
    m_slideBackSpeedScaling = 1.0f;
    m_slideBackDecayScaling = 1.0f;
    m_slideBackDecayMultiplier = 1.0f;
    m_useAnimationDrive = true;
    m_animationDriveScaling = 1.0f;
    m_affectedByForce = false;
    m_useVelocityDrive = false;
    m_lastMovementImpulse = kVectorF3();
}

kQuatF4 aMovementComponent::updateFaceRotation(float seconds, const kQuatF4& current)
{
    const float rate = m_turnRate * m_turnRateScaling;
    // The snap flag is not cleared here; it holds until the next turnToFace sets it. A rate of
    // zero also jumps to the target, so it does not block turning.
    if (!m_snapToFaceRotation && rate > 0.0f)
        return aMathsUtil::turnQuaternion(current, m_faceRotation, rate, seconds);
    return m_faceRotation;
}

// The result is a distance for this frame, not a speed, which is why the sources given per second
// are multiplied by seconds.
kVectorF3 aMovementComponent::updateMovementImpulse(float seconds, float scale, const kQuatF4& rotation,
                                                    const kTransform& rootMotion, std::int32_t weight)
{
    kVectorF3 impulse;
    if (m_slideBackStrength > 0.0f)
    {
        const float s = m_slideBackStrength;
        // The strength shrinks in proportion to itself: from 1, with a decay of 2, all scalings at
        // 1 and a frame of 0.1 s, it drops to 0.8. At a slide speed of 5 that frame then moves 0.8
        // * 0.1 * 5 = 0.4 units.
        const float decayed =
            s - s * m_slideBackDecay * m_slideBackDecayScaling * m_slideBackDecayMultiplier * seconds;
        // A long frame could take off more than is left; the clamp then ends the slide instead of
        // reversing it, and also keeps the strength from growing.
        m_slideBackStrength = aMathsUtil::clamp(decayed, 0.0f, s);
        const float distance = m_slideBackStrength * seconds * m_slideBackSpeed * m_slideBackSpeedScaling;
        impulse += m_slideBackOrientation.rotate(kVectorF3(0.0f, -distance, 0.0f));
    }
    // Root motion is in the avatar's own space, so it is turned by the given rotation first.
    if (m_useAnimationDrive)
        impulse += rotation.rotate(rootMotion.getTranslate() * m_animationDriveScaling);
    if (m_affectedByForce)
        impulse += m_force * seconds;
    if (m_useVelocityDrive)
    {
        advanceVelocityDrive(seconds);
        impulse += m_driveVelocity * seconds;
    }
    if (m_translationTimeLeft > 0.0f)
    {
        // The last step is cut to the time left, so the steps add up to the whole distance: 3
        // units in 0.5 s is a velocity of 6, and frames of 0.2 s move 1.2, 1.2 and 0.6.
        const float step = seconds < m_translationTimeLeft ? seconds : m_translationTimeLeft;
        m_translationTimeLeft -= step;
        impulse += m_translationVelocity * step;
    }
    // Has to follow all the sources, since contacts dampen their sum. Clearing the contacts makes
    // each count for one frame only.
    if (!m_avatarCollisions.isEmpty())
    {
        dampByAvatarContacts(impulse, weight);
        m_avatarCollisions.clear();
    }
    // Kept without the scale that the returned value carries.
    m_lastMovementImpulse = impulse;
    return impulse * scale;
}

void aMovementComponent::advanceVelocityDrive(float seconds)
{
    const kVectorF3 diff = m_driveTargetVelocity - m_driveVelocity;
    const float distance = diff.length();
    // Already at the target; this also keeps the division below away from zero.
    if (distance <= kMath::K_ZERO_MARGIN)
        return;
    // Straight toward the target by at most the acceleration's worth, landing
    // on it exactly when that reaches it.
    float f = seconds * m_driveAcceleration * m_driveAccelerationScaling / distance;
    if (f > 1.0f)
        f = 1.0f;
    // From rest toward a speed of 10 with an acceleration of 20, a frame of 0.1 s gives f = 0.2
    // and a new speed of 2.
    m_driveVelocity = m_driveVelocity * (1.0f - f) + m_driveTargetVelocity * f;
}

void aMovementComponent::dampByAvatarContacts(kVectorF3& impulse, std::int32_t weight)
{
    // Measured once, so each contact pushes by the undamped length, though it acts on what earlier
    // contacts left.
    const float length = impulse.length();
    for (const auto& contact : m_avatarCollisions)
    {
        const std::int32_t other = contact.data().weight;
        // Lighter avatars give way more.
        const float factor = weight < other ? 1.0f : (weight == other ? 0.8f : 0.6f);
        // For an impulse of (0, -2, 0) and a contact of equal weight pushing along (0, 1, 0), the
        // push is 1.6 and y becomes -0.4. The z axis is left alone.
        const kVectorF3 push = contact.data().direction * (length * factor);
        impulse.x = dampAxis(impulse.x, push.x);
        impulse.y = dampAxis(impulse.y, push.y);
    }
}

bool aMovementComponent::turnToFace(const kVectorF3& direction, bool snap)
{
    // A snap gets through even while turning is not allowed, so callers can always fix the
    // heading.
    if (!m_allowTurning && !snap)
        return false;
    kVectorF3 d = direction;
    if (!m_movesIn3D)
    {
        // Flattening keeps an avatar that doesn't move in 3D upright; the shortened vector then
        // needs its length restored.
        d.z = 0.0f;
        d.normalize();
    }
    if (m_trackGroundOrientation)
    {
        // The heading is applied first and the tilt onto the ground normal second, so the avatar
        // turns about its own upright axis and then leans with the slope.
        kQuatF4 q = aMathsUtil::alignQuaternion(UP, m_groundNormal) * aMathsUtil::alignQuaternion(FORWARD, d);
        if (q.squaredLength() < kMath::K_ZERO_MARGIN)
            q = kQuatF4();
        else
            q.normalizeExact();
        m_faceRotation = q;
    }
    else
        m_faceRotation = aMathsUtil::alignQuaternion(FORWARD, d);
    m_snapToFaceRotation = snap;
    return true;
}

bool aMovementComponent::turnToFace(const kQuatF4& rotation, bool snap)
{
    // Going through the direction drops pitch and roll and picks up the ground tilt when that is
    // tracked.
    if (!m_movesIn3D)
        return turnToFace(rotation.rotate(FORWARD), snap);
    if (!m_allowTurning && !snap)
        return false;
    m_faceRotation = rotation;
    m_snapToFaceRotation = snap;
    return true;
}

void aMovementComponent::rotateDestinationDirection(const kQuatF4& delta)
{
    // Turns the target, not the current rotation, and leaves the snap flag as it was. The product
    // is normalised again so that rounding errors don't build up over repeated calls.
    kQuatF4 q = delta * m_faceRotation;
    if (q.squaredLength() < kMath::K_ZERO_MARGIN)
        q = kQuatF4();
    else
        q.normalizeExact();
    m_faceRotation = q;
}

void aMovementComponent::collidedWithAvatar(const kVectorF3& direction, std::int32_t weight,
                                            std::int32_t otherId)
{
    tAvatarCollision contact;
    contact.direction = direction;
    contact.weight = weight;
    // Only recorded here; the next updateMovementImpulse applies it.
    m_avatarCollisions.insert(otherId, contact);
}

void aMovementComponent::translateOverTime(kVectorF3 start, kVectorF3 end, float seconds)
{
    m_translationTimeLeft = seconds;
    // seconds must be above zero, as it divides the distance. Only the difference of the two
    // points counts: the avatar moves by that offset from wherever it stands.
    m_translationVelocity = (end - start) / seconds;
}

void aMovementComponent::startSlideBack(const kQuatF4& orientation, float decayScaling, float speedScaling)
{
    // Full strength starts the slide, and updateMovementImpulse wears it down from there. A new
    // call restarts a slide that is still running.
    m_slideBackStrength = 1.0f;
    m_slideBackOrientation = orientation;
    m_slideBackDecayScaling = decayScaling;
    m_slideBackSpeedScaling = speedScaling;
}
