/*
 * Turns a player's pad input into events, variable changes, commands, facing and speed in a
 * command structure. Stick and d-pad become a ground direction relative to the camera, and one of
 * several facing modes decides where the hero looks. Buttons become events, with a small state
 * machine for charging the up attack and following it with a slam. Facing requests and targets set
 * between updates are kept as flags and acted on later. Objects the hero can act on are registered
 * with the object manager, so every way out of the list has to keep the two in step.
 */
#include "game/HeroSystem/aHeroSystem_HeroPlayerController.h"

#include <algorithm>
#include <cmath>

#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/QuerySystem/kQuerySystem_Selection.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const kToken aHeroPlayerController::INPUT_HORIZONTAL("PLAYER_MOVEMENT_HORIZONTAL_AXIS");
const kToken aHeroPlayerController::INPUT_VERTICAL("PLAYER_MOVEMENT_VERTICAL_AXIS");
const kToken aHeroPlayerController::INPUT_DPAD_UP("PLAYER_MOVEMENT_DPAD_UP");
const kToken aHeroPlayerController::INPUT_DPAD_DOWN("PLAYER_MOVEMENT_DPAD_DOWN");
const kToken aHeroPlayerController::INPUT_DPAD_RIGHT("PLAYER_MOVEMENT_DPAD_RIGHT");
const kToken aHeroPlayerController::INPUT_DPAD_LEFT("PLAYER_MOVEMENT_DPAD_LEFT");
const kToken aHeroPlayerController::INPUT_JUMP("JUMP");
const kToken aHeroPlayerController::INPUT_FRONT_ATTACK("FRONT_ATTACK");
const kToken aHeroPlayerController::INPUT_AREA_ATTACK("AREA_ATTACK");
const kToken aHeroPlayerController::INPUT_UP_ATTACK("UP_ATTACK");
const kToken aHeroPlayerController::INPUT_UP_ATTACK_DOWN_SLAM("UP_ATTACK_DOWN_SLAM");
const kToken aHeroPlayerController::INPUT_RANGED_ATTACK("RANGED_ATTACK");
const kToken aHeroPlayerController::INPUT_TOGGLE_STRAFING("TOGGLE_STRAFING");
const kToken aHeroPlayerController::EVENT_JUMP("JUMP");
const kToken aHeroPlayerController::EVENT_FRONT_ATTACK("FRONT_ATTACK");
const kToken aHeroPlayerController::EVENT_AREA_ATTACK("AREA_ATTACK");
const kToken aHeroPlayerController::EVENT_UP_ATTACK("UP_ATTACK");
const kToken aHeroPlayerController::EVENT_CHARGING("CHARGING");
const kToken aHeroPlayerController::EVENT_CHARGED("CHARGED");
const kToken aHeroPlayerController::EVENT_START_SHOOTING("START_SHOOTING");
const kToken aHeroPlayerController::EVENT_STOP_SHOOTING("STOP_SHOOTING");
const kToken aHeroPlayerController::EVENT_START_STRAFING("START_STRAFING");
const kToken aHeroPlayerController::VAR_STRAFING("strafing");
const kToken aHeroPlayerController::VAR_SHOOTING("shooting");
const kToken aHeroPlayerController::COMMAND_ON_ACTION("controller_onAction");
const kToken aHeroPlayerController::COMMAND_SET_AUTO_AIM_HOLD_TARGET("controller_setAutoAimHoldTarget");
const kToken aHeroPlayerController::COMMAND_PLAY_BLENDED_ANIMATIONS("controller_playBlendedAnimations");

namespace
{
// The way a hero faces with no rotation. Rotating it by a transform's rotation gives the current
// facing.
const kVectorF3 FACE_AXIS(0.0f, -1.0f, 0.0f);

kVectorF3 positionOf(const kTransform& transform)
{
    return kVectorF3(transform.x, transform.y, transform.z);
}

// The fold adds the values from left to right, so the receiver finds them in the order written at
// the call.
template <class... T> kMessageVariantArray arguments(const T&... values)
{
    kMessageVariantArray out;
    (out.add(values), ...);
    return out;
}
} // namespace

aHeroPlayerController::~aHeroPlayerController()
{
    // Without this the object manager would still hold references to a controller that no longer
    // exists.
    dropActionableObjects();
}

bool aHeroPlayerController::initialise(const kGameObjectRecord& object, const kDynamicsBody& body,
                                       kGameObjectManager& manager, aControllerCommandStructure& record,
                                       kString& error)
{
    if (!aPlayerControllerBase::initialise(record, error) || !m_ledgeGrab.initialise(object, body, error))
        return false;
    // The pointer is kept and used up to the destructor, so the manager must outlive this
    // controller. It is set before reset, which may need it to drop registered objects.
    m_objectManager = &manager;
    if (!aReadRecordItem(object, kToken("chargeAttackTimeThreshold"), m_chargeAttackTimeThreshold, error) ||
        !aReadRecordItem(object, kToken("areaAttackCoolDown"), m_areaAttackCoolDown, error) ||
        !aReadRecordItem(object, kToken("strafeLeftAnimName"), m_strafeLeftAnimName, error) ||
        !aReadRecordItem(object, kToken("strafeRightAnimName"), m_strafeRightAnimName, error) ||
        !aReadRecordItem(object, kToken("strafeForwardsAnimName"), m_strafeForwardsAnimName, error) ||
        !aReadRecordItem(object, kToken("strafeBackwardsAnimName"), m_strafeBackwardsAnimName, error))
        return false;
    // reset leaves the up attack's mode, charge state and block timers alone, which is why they
    // are set separately below.
    reset(false, record);
    m_upAttackMode = UP_ATTACK_NORMAL;
    m_chargeState = CHARGE_READY;
    m_upAttackBlockTimer.prime(0);
    m_smashDownBlockTimer.prime(0);
    return true;
}

void aHeroPlayerController::onPostCreate(const kGameObjectManager& manager, kiGameLevel& level,
                                         kCollisionComponent& collision, float radius)
{
    aPlayerControllerBase::onPostCreate(manager, level, collision, radius);
    m_ledgeGrab.onPostCreate(radius, collision);
}

void aHeroPlayerController::tick(float seconds, const kTransform& avatarTransform,
                                 aControllerCommandStructure& record)
{
    aPlayerControllerBase::tick(seconds, avatarTransform, record);
    // A request is good for one tick: it is cleared even when there was no target to turn to.
    if (m_faceRangedTargetRequested)
    {
        turnToFaceRangedTarget(avatarTransform, true, record);
        m_faceRangedTargetRequested = false;
    }
    if (isAutoAimingMeleeAttacks())
        findMeleeAutoAimTarget(avatarTransform, record);
    m_ledgeGrab.tick(seconds, avatarTransform, record);
    // Counts down until it is below zero and then rests. From 0.05 with ticks of 0.03 it goes to
    // 0.02, then -0.01, and stays there; processButtonStates takes zero or less as ready.
    if (m_areaAttackCoolDownTimer >= 0.0f)
        m_areaAttackCoolDownTimer -= seconds;
}

void aHeroPlayerController::processResetMessage(bool keep, aControllerCommandStructure& record)
{
    aPlayerControllerBase::processResetMessage(keep, record);
    reset(keep, record);
}

// The keep flag matters to the ledge grab alone; the controller's own state is cleared either way.
void aHeroPlayerController::reset(bool keep, aControllerCommandStructure&)
{
    m_ledgeGrab.processResetMessage(keep);
    m_hasRangedTarget = false;
    m_areaAttackCoolDownTimer = 0.0f;
    m_upAttackChargeTime = 0.0f;
    dropActionableObjects();
    disableMeleeAttackAutoAiming();
    m_useStrafeMovement = false;
    m_shooting = false;
    m_strafeCameraChangePending = false;
    m_strafeCameraActive = false;
    m_faceCameraOverride = false;
    m_faceCameraOverrideChanged = false;
    m_faceCameraContinuously = false;
    m_actionHeld = false;
    m_savedFacingDirection = FACE_AXIS;
}

void aHeroPlayerController::handleHumanControlLost(aControllerCommandStructure& record)
{
    // Ends what held buttons may have started, so the hero does not go on shooting or strafing
    // without a player.
    record.addEvent(EVENT_STOP_SHOOTING);
    record.addVariableChange(VAR_STRAFING, false);
}

kCamera* aHeroPlayerController::getAssociatedCamera() const
{
    if (!m_level)
        return nullptr;
    // A negative player number asks for camera 0, and a player without a camera of their own falls
    // back to camera 0 as well. The result can still be null, which callers must check.
    if (kCamera* camera = m_level->getCamera(std::max(m_playerNumber, 0)))
        return camera;
    return m_level->getCamera(0);
}

kVectorF3 aHeroPlayerController::currentFacing() const
{
    return m_avatarTransform.rotation.rotate(FACE_AXIS);
}

kVectorF3 aHeroPlayerController::getFaceVectorToLookAtCamera() const
{
    const kCamera* camera = getAssociatedCamera();
    if (!camera)
        return FACE_AXIS;
    kVectorF3 toCamera = camera->getEffectiveParams().m_position - positionOf(m_avatarTransform);
    // Dropping the height keeps the hero upright when the camera is above or below.
    toCamera.z = 0.0f;
    return toCamera.normalized();
}

// Needs m_padInUse to be set, as it is used unchecked. Works out direction, facing and speed in
// that order; in the facing part the first matching branch wins: a just changed camera override, a
// standing override, strafing, then plain movement.
void aHeroPlayerController::processAnalogStates(float, aControllerCommandStructure& record)
{
    const aiController& pad = *m_padInUse;
    // Stick and d-pad add up: stick right and d-pad left cancel out, while both to the right give
    // 2, which is why the speed is capped below.
    const float h = pad.getInputValue(INPUT_HORIZONTAL) + pad.getInputValue(INPUT_DPAD_RIGHT) -
                    pad.getInputValue(INPUT_DPAD_LEFT);
    const float v = pad.getInputValue(INPUT_VERTICAL) + pad.getInputValue(INPUT_DPAD_UP) -
                    pad.getInputValue(INPUT_DPAD_DOWN);
    const bool moving = std::fabs(h) > DEAD_ZONE || std::fabs(v) > DEAD_ZONE;
    const kCamera* camera = getAssociatedCamera();

    kVectorF3 direction(0.0f, 0.0f, 0.0f);
    if (moving && camera)
    {
        const kCameraParams& view = camera->getEffectiveParams();
        kVectorF3 forward = view.m_direction;
        const kVectorF3& right = view.m_right;
        // Looking almost straight up or down, the forward axis says nothing
        // about the ground: the camera's up axis does.
        if (std::fabs(forward.z) > 0.95f)
            forward = right.cross(forward);
        // v runs along the view and h to its right. Removing z shortens the vector when the camera
        // is tilted: a view of (0, 0.8, -0.6) with v at 1 leaves (0, 0.8, 0), which the scaling by
        // 1 / 0.8 brings back to (0, 1, 0).
        direction = forward * v + right * h;
        direction.z = 0.0f;
        // Too short a vector counts as no direction, which also avoids dividing by zero.
        if (direction.squaredLength() < 1e-6f)
            direction = kVectorF3(0.0f, 0.0f, 0.0f);
        else
            direction = direction * (1.0f / std::sqrt(direction.squaredLength()));
    }
    // Written without movement too, so that a zero direction replaces the last one.
    record.controllerDirection = direction;

    if (m_faceCameraOverrideChanged)
    {
        if (m_faceCameraOverride)
        {
            // The facing must be saved before the turn is recorded, because switching the override
            // off turns the hero back to it.
            m_savedFacingDirection = currentFacing();
            record.turnToFace(getFaceVectorToLookAtCamera(), true);
        }
        else
            record.turnToFace(m_savedFacingDirection, true);
        m_faceCameraOverrideChanged = false;
    }
    else if (m_faceCameraOverride)
    {
        // Without the continuous flag the hero turned once, at the change, and is left as it is;
        // the stick still moves it but no longer turns it.
        if (m_faceCameraContinuously)
            record.turnToFace(getFaceVectorToLookAtCamera(), true);
    }
    else if (m_useStrafeMovement)
    {
        if (camera)
        {
            const kCameraParams& view = camera->getEffectiveParams();
            // The animations are chosen from the facing the hero has now, before the turn towards
            // the target is recorded.
            calculateStrafeMovement(currentFacing(), view.m_direction, view.m_right, h, v, record);
            turnToFaceRangedTarget(m_avatarTransform, false, record);
        }
    }
    else if (moving)
        record.turnToFace(direction, false);

    // A full diagonal, h and v both 1, has length 1.41 and is capped to 1. Lengths within the dead
    // zone become exactly 0.
    float speed = std::min(std::sqrt(h * h + v * v), 1.0f);
    if (speed <= DEAD_ZONE)
        speed = 0.0f;
    record.setMoveSpeedRatio(speed);
}

// Picks one sideways and one forwards or backwards animation from the stick's direction as seen by
// the hero, and how much of the sideways one to blend in.
void aHeroPlayerController::calculateStrafeMovement(const kVectorF3& facing, const kVectorF3& forward,
                                                    const kVectorF3& right, float h, float v,
                                                    aControllerCommandStructure& record) const
{
    const kVectorF3 stick =
        kVectorF3(forward.x * v + right.x * h, forward.y * v + right.y * h, 0.0f).normalized();
    // Mirroring y in the facing makes this the rotation that carries the facing onto +y, so local
    // y is forwards and local x is to the right. Facing (1, 0, 0), a stick of (1, 0, 0) becomes
    // (0, 1, 0), forwards, and one of (0, -1, 0) becomes (1, 0, 0), right.
    const kQuatF4 toHero = aMathsUtil::alignQuaternion(FACE_AXIS, kVectorF3(facing.x, -facing.y, facing.z));
    const kVectorF3 local = toHero.rotate(stick);
    const kToken& side = local.x <= 0.0f ? m_strafeLeftAnimName : m_strafeRightAnimName;
    const kToken& frontBack = local.y <= 0.0f ? m_strafeBackwardsAnimName : m_strafeForwardsAnimName;
    const float ax = std::fabs(local.x), ay = std::fabs(local.y);
    const float epsilon = 1.1920929e-7f;
    // The sideways share of the movement: a local stick of (0.6, 0.8) gives 0.6 / 1.4, about 0.43,
    // straight sideways gives 1 and straight ahead 0. With both parts near zero it is 1, to avoid
    // 0 / 0.
    const float weight = ax <= epsilon && ay <= epsilon ? 1.0f : ax / (ax + ay);
    // The last argument is the uncapped stick length, so a full diagonal sends 1.41 where the
    // speed ratio is 1.
    record.addCommand(COMMAND_PLAY_BLENDED_ANIMATIONS,
                      arguments(side, frontBack, weight, static_cast<float>(std::sqrt(h * h + v * v))));
}

void aHeroPlayerController::turnToFaceRangedTarget(const kTransform& avatarTransform, bool instant,
                                                   aControllerCommandStructure& record) const
{
    if (!m_hasRangedTarget)
        return;
    kQuatF4 rotation;
    // The aim node's transform goes into the sum, so the result can differ from simply facing the
    // target. When no rotation can be found, no turn is recorded.
    if (aMathsUtil::computeNodeFacingRotation(m_rangedTargetPosition, positionOf(avatarTransform),
                                              m_aimNodeTransform, rotation))
        record.turnToFace(rotation.rotate(FACE_AXIS), instant);
}

void aHeroPlayerController::findMeleeAutoAimTarget(const kTransform& avatarTransform,
                                                   aControllerCommandStructure& record) const
{
    const kVectorF3 facing = avatarTransform.rotation.rotate(FACE_AXIS);
    for (auto it = m_meleeAutoAimTargets.begin(); it != m_meleeAutoAimTargets.end(); ++it)
    {
        kGameObject* candidate = it->key();
        const kVectorF3 d = (candidate->getPosition() - positionOf(avatarTransform)).normalized();
        // Both vectors have length 1, so the dot product is the cosine of the angle between them.
        // With a threshold of 0.5 (60 degrees) a target 45 degrees off gives 0.71 and passes,
        // while one 90 degrees off gives 0 and is skipped.
        if (d.dot(facing) <= m_meleeAutoAimCosThreshold)
            continue;
        const aAvatar* avatar = tessan_cast<aAvatar>(candidate);
        if (avatar && !avatar->isDead())
            record.turnToFace(d, true);
    }
}

void aHeroPlayerController::processButtonStates(float seconds, aControllerCommandStructure& record)
{
    const aiController& pad = *m_padInUse;
    if (pad.isInputTriggered(INPUT_JUMP))
        record.addEvent(EVENT_JUMP);
    if (pad.isInputTriggered(INPUT_FRONT_ATTACK))
        record.addEvent(EVENT_FRONT_ATTACK);
    if (pad.isInputTriggered(INPUT_AREA_ATTACK) && m_areaAttackCoolDownTimer <= 0.0f)
        record.addEvent(EVENT_AREA_ATTACK);
    // Despite the input's name, strafing lasts as long as the button is held: the press starts it
    // and the release below ends it. The camera change is left pending until
    // strafeCameraActivationChangeEvent collects it.
    if (pad.isInputTriggered(INPUT_TOGGLE_STRAFING))
    {
        record.addEvent(EVENT_START_STRAFING);
        record.addVariableChange(VAR_STRAFING, true);
        record.addCommand(COMMAND_SET_AUTO_AIM_HOLD_TARGET, arguments(true));
        recordStrafeCameraChangeEvent(true);
    }
    if (pad.isInputReleased(INPUT_TOGGLE_STRAFING))
    {
        record.addVariableChange(VAR_STRAFING, false);
        record.addCommand(COMMAND_SET_AUTO_AIM_HOLD_TARGET, arguments(false));
        recordStrafeCameraChangeEvent(false);
    }
    // Compares the held state with m_shooting instead of waiting for a press. After a reset has
    // cleared m_shooting, a button still held therefore starts the shooting again.
    const bool rangedHeld = pad.isInputActive(INPUT_RANGED_ATTACK);
    if (rangedHeld && !m_shooting)
    {
        record.addEvent(EVENT_START_SHOOTING);
        record.addVariableChange(VAR_SHOOTING, true);
        m_shooting = true;
    }
    else if (!rangedHeld && m_shooting)
    {
        record.addEvent(EVENT_STOP_SHOOTING);
        record.addVariableChange(VAR_SHOOTING, false);
        m_shooting = false;
    }
    // With something to act on, the up attack button becomes the action button. The nearest object
    // wins, by squared distance since only the order matters; on a tie the first one found stays.
    // Handles whose object is gone are skipped, and if none is left the command carries -1.
    if (!m_actionableObjects.isEmpty() && pad.isInputTriggered(INPUT_UP_ATTACK))
    {
        const kVectorF3 hero = positionOf(m_avatarTransform);
        const kGameObject* nearest = nullptr;
        float best = 0.0f;
        for (const kGameObjectHandle& handle : m_actionableObjects)
        {
            const kGameObject* object = handle.get();
            if (!object)
                continue;
            const float distance = (object->getPosition() - hero).squaredLength();
            if (!nearest || distance < best)
            {
                nearest = object;
                best = distance;
            }
        }
        record.addCommand(COMMAND_ON_ACTION, arguments(nearest ? nearest->getID() : std::int32_t(-1)));
        // Keeps the same press from also charging an up attack. The block lasts until the button
        // is let go, even if the list empties meanwhile.
        m_actionHeld = true;
    }
    if (m_actionHeld && !pad.isInputActive(INPUT_UP_ATTACK))
        m_actionHeld = false;
    if (!m_actionHeld)
        processUpAttack(seconds, record);
}

// A press starts a charge, holding it long enough marks it as charged, and the release attacks.
// Shortly after that release the slam input can start a smash down, which is finished by the next
// call.
void aHeroPlayerController::processUpAttack(float seconds, aControllerCommandStructure& record)
{
    const aiController& pad = *m_padInUse;
    // The slam's charging event went out in the previous call; the attack follows in this one, so
    // the two never share a call.
    if (m_upAttackMode == UP_ATTACK_SMASH_DOWN_PENDING)
    {
        record.addEvent(EVENT_UP_ATTACK);
        m_chargeState = CHARGE_SMASH_DOWN_DONE;
        m_upAttackMode = UP_ATTACK_NORMAL;
        return;
    }
    if (m_upAttackMode != UP_ATTACK_NORMAL)
        return;
    // After an attack a new charge must wait for the block timer of that kind of attack. Without
    // the wait, quick presses would chain attacks freely.
    if (pad.isInputTriggered(INPUT_UP_ATTACK) &&
        (m_chargeState == CHARGE_READY ||
         (m_chargeState == CHARGE_UP_ATTACK_DONE && m_upAttackBlockTimer.timeUp()) ||
         (m_chargeState == CHARGE_SMASH_DOWN_DONE && m_smashDownBlockTimer.timeUp())))
    {
        record.addEvent(EVENT_CHARGING);
        m_chargeState = CHARGE_CHARGING;
    }
    // The call that sees the press already counts its time. With a threshold of 0.5 and calls of
    // 0.25 seconds, the second call reaches it. The state then leaves CHARGE_CHARGING, so the
    // charged event is sent once per charge.
    if (m_chargeState == CHARGE_CHARGING && pad.isInputActive(INPUT_UP_ATTACK) &&
        m_upAttackChargeTime < m_chargeAttackTimeThreshold)
    {
        m_upAttackChargeTime += seconds;
        if (m_upAttackChargeTime >= m_chargeAttackTimeThreshold)
        {
            record.addEvent(EVENT_CHARGED);
            m_chargeState = CHARGE_CHARGED;
        }
    }
    // An early release attacks too; charging fully is not required. The time goes back to zero for
    // the next charge, and the release starts both the window for a slam and the block on the next
    // up attack.
    if (pad.isInputReleased(INPUT_UP_ATTACK) &&
        (m_chargeState == CHARGE_CHARGING || m_chargeState == CHARGE_CHARGED))
    {
        record.addEvent(EVENT_UP_ATTACK);
        m_chargeState = CHARGE_UP_ATTACK_DONE;
        m_upAttackChargeTime = 0.0f;
        m_smashDownWindowTimer.prime(kTimer::toCounter(SMASHDOWN_TIMEOUT_SECONDS));
        m_upAttackBlockTimer.prime(kTimer::toCounter(PREVENT_UPATTACK_TIMEOUT_SECONDS));
    }
    // Possible just after an up attack and within its window. As the slam leaves the state at
    // CHARGE_SMASH_DOWN_DONE, a second one needs a new up attack first. The block timer already
    // runs from this press, not from the attack in the next call.
    if (pad.isInputTriggered(INPUT_UP_ATTACK_DOWN_SLAM) && m_chargeState == CHARGE_UP_ATTACK_DONE &&
        !m_smashDownWindowTimer.timeUp())
    {
        record.addEvent(EVENT_CHARGING);
        m_chargeState = CHARGE_CHARGING;
        m_upAttackMode = UP_ATTACK_SMASH_DOWN_PENDING;
        m_smashDownBlockTimer.prime(kTimer::toCounter(PREVENT_UPATTACK_SMASHDOWN_TIMEOUT_SECONDS));
    }
}

// Unknown ids, objects already listed and a missing manager are ignored, so an object is listed
// and registered at most once.
void aHeroPlayerController::addActionableObject(std::int32_t id)
{
    kGameObject* object = m_objectManager ? m_objectManager->getGameObject(id) : nullptr;
    if (!object || m_actionableObjects.exists(kGameObjectHandle(object)))
        return;
    // Unregistered, nothing would tell the list the object is gone.
    if (!m_objectManager->registerReference(*object, *this))
        return;
    // If the list cannot take the object, the registration is undone to keep both sides equal.
    if (!m_actionableObjects.add(object))
        m_objectManager->deregisterReference(*object, *this);
}

void aHeroPlayerController::removeActionableObject(std::int32_t id)
{
    for (const kGameObjectHandle& handle : m_actionableObjects)
        if (kGameObject* object = handle.get(); object && object->getID() == id)
        {
            if (m_objectManager)
                m_objectManager->deregisterReference(*object, *this);
            m_actionableObjects.del(handle);
            // Leaves at once, as the loop must not go on over a list that has just changed.
            return;
        }
}

// The object is going away, so it is just taken off the list; unlike removeActionableObject, this
// does not deregister.
void aHeroPlayerController::detachReference(kGameObject& object)
{
    m_actionableObjects.del(kGameObjectHandle(&object));
}

// Registrations must be undone before the list is cleared, since it is the only record here of
// what was registered. Handles whose object is gone need no call.
void aHeroPlayerController::dropActionableObjects()
{
    if (m_objectManager)
        for (const kGameObjectHandle& handle : m_actionableObjects)
            if (kGameObject* object = handle.get())
                m_objectManager->deregisterReference(*object, *this);
    m_actionableObjects.clear();
}

void aHeroPlayerController::setMeleeAutoAimTargets(const kGameObjectSelection& selection)
{
    // A new selection replaces the old targets instead of adding to them. Entries whose object is
    // gone are left out.
    m_meleeAutoAimTargets.clear();
    for (const kGameObjectInstances::tEntry& entry : selection)
        if (kGameObject* object = entry.object.get())
            m_meleeAutoAimTargets.insert(object, entry.getLiveInstances());
}

void aHeroPlayerController::enableMeleeAttackAutoAiming(float degrees)
{
    // Stores the cosine so that the search can compare it with a dot product directly: 60 degrees
    // gives 0.5, 90 gives 0 and 180 gives -1. A wider angle means a lower threshold.
    m_meleeAutoAimCosThreshold = aMathsUtil::clamp(std::cos(degrees * 3.14159265f / 180.0f), -1.0f, 1.0f);
}

void aHeroPlayerController::overrideDirectionToFaceCamera(bool face, bool continuously)
{
    // A call that repeats the current state is ignored as a whole, including a different value for
    // continuously.
    if (face == m_faceCameraOverride)
        return;
    m_faceCameraOverride = face;
    m_faceCameraOverrideChanged = true;
    m_faceCameraContinuously = continuously;
}

void aHeroPlayerController::recordStrafeCameraChangeEvent(bool active)
{
    m_strafeCameraActive = active;
    m_strafeCameraChangePending = true;
}

// Reading the event uses it up: after a change the first call returns true and the next false,
// until another change is recorded. Two readers would therefore take it from each other.
bool aHeroPlayerController::strafeCameraActivationChangeEvent() const
{
    const bool pending = m_strafeCameraChangePending;
    m_strafeCameraChangePending = false;
    return pending;
}
