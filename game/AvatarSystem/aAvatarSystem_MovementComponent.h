#pragma once
// aMovementComponent: an avatar's facing and its movement for one frame. It
// turns the avatar toward the direction it was told to face at the type's
// turn rate, and sums the frame's displacement, the movement impulse: root
// motion from the animation, a fading slide-back after a hit, a constant
// force, a velocity drive easing toward its target, a translation spread over
// a set time, and a damping where the avatar pushes into other avatars
// (lighter ones give way more). The world is z-up and an avatar faces along
// its local (0, -1, 0).
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kGameObjectRecord;
class kStateEngine;

class aMovementComponent
{
public:
    static const kToken DDFVALUE_TURN_RATE;
    static const kToken DDFVALUE_SLIDE_BACK_SPEED;
    static const kToken DDFVALUE_SLIDE_BACK_DECAY;
    static const kToken DDFVALUE_AERIAL_ACCELERATION;
    static const kToken DDFVALUE_MOVE_IN_CONTROLLER_DIRECTION;
    static const kToken DDFVALUE_MOVES_IN_3D;

    // One frame's contact with another avatar.
    struct tAvatarCollision
    {
        kVectorF3 direction;
        std::int32_t weight = 0;
    };
    // By the other avatar's object id.
    using tAvatarCollisions = ktArrayMap<std::int32_t, tAvatarCollision>;

    aMovementComponent() = default;
    virtual ~aMovementComponent() = default;
    aMovementComponent(const aMovementComponent&) = delete;
    aMovementComponent& operator=(const aMovementComponent&) = delete;

    // Reads the type's items, resets, and faces as the record is placed. False
    // with "Could not get item: ..." in error when an item is missing.
    bool initialise(kStateEngine& stateEngine, const kGameObjectRecord& record, kString& error);
    void processResetMessage(bool keepFacing) { reset(keepFacing); }
    void reset(bool keepFacing);

    // The avatar's new rotation, turned from current toward the face rotation.
    kQuatF4 updateFaceRotation(float seconds, const kQuatF4& current);
    // This frame's displacement times scale; rotation orients the root motion.
    kVectorF3 updateMovementImpulse(float seconds, float scale, const kQuatF4& rotation,
                                    const kTransform& rootMotion, std::int32_t weight);

    // False, nothing changed, when turning is not allowed and snap is false.
    bool turnToFace(const kVectorF3& direction, bool snap);
    bool turnToFace(const kQuatF4& rotation, bool snap);
    // The surface under the avatar turned by delta: so does the face rotation.
    void rotateDestinationDirection(const kQuatF4& delta);
    // The first contact per other avatar per frame counts.
    void collidedWithAvatar(const kVectorF3& direction, std::int32_t weight, std::int32_t otherId);
    void translateOverTime(kVectorF3 start, kVectorF3 end, float seconds);

    // A slide-back at full strength along orientation's forward axis, fading
    // at the type's decay times decayScaling.
    void startSlideBack(const kQuatF4& orientation, float decayScaling, float speedScaling);
    void setSlideBackDecayMultiplier(float multiplier) { m_slideBackDecayMultiplier = multiplier; }

    void setVelocityDrive(const kVectorF3& velocity)
    {
        m_driveVelocity = velocity;
        m_driveTargetVelocity = velocity;
    }
    void setVelocityDriveTarget(const kVectorF3& target) { m_driveTargetVelocity = target; }
    void setUseVelocityDrive(bool on) { m_useVelocityDrive = on; }
    void setDriveAccelerationScaling(float scaling) { m_driveAccelerationScaling = scaling; }
    void setForce(const kVectorF3& force) { m_force = force; }
    void setAffectedByForce(bool on) { m_affectedByForce = on; }
    void setTurnRateScalingFactor(float scaling) { m_turnRateScaling = scaling; }
    void allowTurning(bool on) { m_allowTurning = on; }
    void setDirectionToMoveIn(bool inControllerDirection)
    {
        m_moveInControllerDirection = inControllerDirection;
    }
    void useAnimationDrive(bool on) { m_useAnimationDrive = on; }
    void setAnimationDrivenMovementScalingFactor(float scaling) { m_animationDriveScaling = scaling; }
    void setGroundNormal(const kVectorF3& normal) { m_groundNormal = normal; }
    void setTrackGroundOrientation(bool on) { m_trackGroundOrientation = on; }

    const kQuatF4& getFaceRotation() const { return m_faceRotation; }
    const kVectorF3& getLastMovementImpulse() const { return m_lastMovementImpulse; }
    const kVectorF3& getDriveVelocity() const { return m_driveVelocity; }
    const kVectorF3& getDriveTargetVelocity() const { return m_driveTargetVelocity; }
    const kVectorF3& getForce() const { return m_force; }
    float getTurnRate() const { return m_turnRate; }
    float getSlideBackStrength() const { return m_slideBackStrength; }
    float getTranslationTimeLeft() const { return m_translationTimeLeft; }
    bool isSnappingToFaceRotation() const { return m_snapToFaceRotation; }
    bool isTurningAllowed() const { return m_allowTurning; }
    bool isAffectedByForce() const { return m_affectedByForce; }
    bool isUsingVelocityDrive() const { return m_useVelocityDrive; }
    bool isUsingAnimationDrive() const { return m_useAnimationDrive; }
    bool movesInControllerDirection() const { return m_moveInControllerDirection; }
    bool movesIn3D() const { return m_movesIn3D; }
    bool tracksGroundOrientation() const { return m_trackGroundOrientation; }
    const tAvatarCollisions& getAvatarCollisions() const { return m_avatarCollisions; }

private:
    void advanceVelocityDrive(float seconds);
    void dampByAvatarContacts(kVectorF3& impulse, std::int32_t weight);

    kStateEngine* m_stateEngine = nullptr;
    kQuatF4 m_faceRotation;
    kQuatF4 m_slideBackOrientation;
    kVectorF3 m_force;
    kVectorF3 m_driveVelocity;
    kVectorF3 m_driveTargetVelocity;
    kVectorF3 m_groundNormal{0.0f, 0.0f, 1.0f};
    float m_turnRate = 0.0f;
    float m_turnRateScaling = 1.0f;
    bool m_allowTurning = true;
    float m_driveAccelerationScaling = 1.0f;
    float m_driveAcceleration = 0.0f;
    float m_slideBackStrength = 0.0f;
    float m_slideBackSpeed = 0.0f;
    float m_slideBackDecay = 0.0f;
    float m_slideBackSpeedScaling = 1.0f;
    float m_slideBackDecayScaling = 1.0f;
    float m_slideBackDecayMultiplier = 1.0f;
    bool m_useAnimationDrive = true;
    float m_animationDriveScaling = 1.0f;
    bool m_snapToFaceRotation = false;
    bool m_affectedByForce = false;
    bool m_useVelocityDrive = false;
    tAvatarCollisions m_avatarCollisions;
    bool m_moveInControllerDirection = true;
    bool m_trackGroundOrientation = false;
    kVectorF3 m_lastMovementImpulse;
    float m_translationTimeLeft = 0.0f;
    kVectorF3 m_translationVelocity;
    bool m_movesIn3D = false;
};
