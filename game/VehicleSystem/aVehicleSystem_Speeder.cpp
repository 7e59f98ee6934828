/*
 * Flies the player's craft from messages sent by name. The movement handlers just change stored
 * numbers: heading, pitch, speed and lean. tick then eases the bank and the thruster tilts towards
 * the lean, doMovement turns heading, pitch and speed into a facing and a velocity, and
 * onFinalizeTransform adds the bank and places the thruster and turret models. doInitialise has to
 * succeed first, because it reads the rates and makes the three models.
 */
#include "game/VehicleSystem/aVehicleSystem_Speeder.h"

#include <cmath>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/FileSystem/kFileSystem.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"
#include "game/VehicleSystem/aVehicleSystem_SpeederController.h"

TESSAN_DEFINE_TYPEINFO(aSpeeder, aPlayer)

const kToken aSpeeder::DDFVALUE_ACCELERATION("acceleration");
const kToken aSpeeder::DDFVALUE_MAXIMUM_VELOCITY("maximumVelocity");
const kToken aSpeeder::DDFVALUE_DRAG("drag");
const kToken aSpeeder::DDFVALUE_GRAVITY("gravity");
const kToken aSpeeder::DDFVALUE_LIFT("lift");
const kToken aSpeeder::DDFVALUE_TURNAMOUNT("turnAmount");
const kToken aSpeeder::FUNCNAME_MESSAGE_LEAN("message_lean");
const kToken aSpeeder::FUNCNAME_MESSAGE_LIFT("message_lift");
const kToken aSpeeder::FUNCNAME_MESSAGE_ACCELERATE("message_accelerate");
const kToken aSpeeder::FUNCNAME_MESSAGE_SET_TURN_AMOUNT("message_setTurnAmount");
const kToken aSpeeder::FUNCNAME_MESSAGE_BRAKE("message_brake");
const kToken aSpeeder::FUNCNAME_SET_UP_VECTOR("setUpVector");
const kToken aSpeeder::LEFT_THRUSTER_NAME("SP_ThrusterL");
const kToken aSpeeder::RIGHT_THRUSTER_NAME("SP_ThrusterR");
const kToken aSpeeder::TURRET_NAME("SP_TURRET");
const char* const aSpeeder::LEFT_THRUSTER_FILE =
    "GAMEDATA\\GAMEOBJECT\\Avatar\\Player\\Speeder\\THRUSTERLEFT.XML";
const char* const aSpeeder::RIGHT_THRUSTER_FILE =
    "GAMEDATA\\GAMEOBJECT\\Avatar\\Player\\Speeder\\THRUSTERRIGHT.XML";
const char* const aSpeeder::TURRET_FILE = "GAMEDATA\\GAMEOBJECT\\Avatar\\Player\\Speeder\\TURRET.XML";

namespace
{
constexpr float HALF_PI = 1.57079632679f;
const kVectorF3 FACING_AXIS(0.0f, -1.0f, 0.0f);
const kToken DEFAULT_ANIMATION("Default");
const kToken DAMAGE_NODE("DamageNode");

// The rotation by angle about +X.
kQuatF4 aboutX(float angle)
{
    return kQuatF4(std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f));
}

// Moves value towards target by step, in the direction chosen when the
// target was set; a step may pass the target, the next one stops there.
void approach(float& value, float target, bool increasing, float step)
{
    // The value settles within one step of the target, not exactly on it: from 0.95 towards 1.0
    // with a step of 0.1 it reaches 1.05 and, while increasing stays true, is then left alone.
    if (increasing && value < target)
        value += step;
    else if (!increasing && value > target)
        value -= step;
}
} // namespace

aSpeeder::~aSpeeder()
{
    for (kPropInstance* prop : {m_leftThruster, m_rightThruster, m_turret})
        if (prop)
            prop->submitDestroyTransaction();
    // aPlayer was given this same pointer by createController, so it is cleared there too and does
    // not outlive the controller.
    if (m_speederController)
    {
        delete m_speederController;
        m_speederController = nullptr;
        aPlayer::setController(nullptr, aControllerCommandStructure());
    }
}

bool aSpeeder::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                            kString& error)
{
    if (!aPlayer::doInitialise(record, archetype, error))
        return false;
    if (!m_autoAim.initialise(getArchetype().getAutoAimFoundation(), *getGameLevel(), *getGameObjectManager(),
                              getTransform(), getID(), error))
        return false;
    m_autoAim.setAutomaticRefresh(true);
    m_heading = -HALF_PI;
    // The chain stops at the first item that cannot be read. "virtTurnAmount" becomes the pitch
    // rate of message_lift, and turnAmount the base yaw step that message_setTurnAmount scales.
    if (!aReadRecordItem(record, DDFVALUE_ACCELERATION, m_acceleration, error) ||
        !aReadRecordItem(record, DDFVALUE_MAXIMUM_VELOCITY, m_maximumVelocity, error) ||
        !aReadRecordItem(record, DDFVALUE_DRAG, m_drag, error) ||
        !aReadRecordItem(record, DDFVALUE_GRAVITY, m_gravity, error) ||
        !aReadRecordItem(record, DDFVALUE_LIFT, m_lift, error) ||
        !aReadRecordItem(record, kToken("virtTurnAmount"), m_pitchRate, error) ||
        !aReadRecordItem(record, DDFVALUE_TURNAMOUNT, m_baseTurnAmount, error))
        return false;
    m_turnAmount = m_baseTurnAmount;
    m_pitch = 0.0f;
    m_speed = 0.0f;
    m_roll = 0.0f;
    m_rollTarget = 0.0f;
    m_rollRate = ROLL_RATE;
    m_rollIncreasing = true;
    m_leftTilt = m_rightTilt = m_leftTiltTarget = m_rightTiltTarget = 0.0f;
    m_leftTiltingUp = m_rightTiltingUp = true;
    m_tiltRate = TILT_RATE;
    m_rollRotation = m_leftThrusterRotation = m_rightThrusterRotation = kQuatF4();
    if (kDynamicsBody* body = getBody())
    {
        body->m_slideDampingDirection = kVectorF3(0.0f, 0.0f, 0.8f);
        body->m_snapTolerance = 0.0f;
        // It flies with its height synch off: no ground snap keeps it above
        // the floors, so its sweeps stop at them (nose down against a wall
        // it would otherwise slide down the wall and through the floor).
        body->m_floorsSolid = true;
    }
    m_movement.setUseVelocityDrive(true);

    kAnimationComponent* animations = aAnimationComponentOfWorld(getGameLevel()->getWorld());
    const struct
    {
        const char* file;
        kPropInstance*& prop;
    } props[] = {{LEFT_THRUSTER_FILE, m_leftThruster},
                 {RIGHT_THRUSTER_FILE, m_rightThruster},
                 {TURRET_FILE, m_turret}};
    for (const auto& p : props)
    {
        const kTokenPath path(p.file);
        // Elements load later, in the background: a file the disc does not
        // hold would only show as a model that never appears.
        const kFileSystem* files = kFileSystem::get();
        const bool onDisc = !files || const_cast<kFileSystem*>(files)->exists(path);
        kPropElement* element =
            animations && onDisc ? animations->loadPropElement(path, DEFAULT_ANIMATION) : nullptr;
        kInstance* made = element ? element->createInstance(getTransform()) : nullptr;
        // The type check comes before the cast. An instance of another kind is destroyed below,
        // because no member would hold it for the destructor to find.
        p.prop = tessan_is_kind_of<kPropInstance>(made) ? static_cast<kPropInstance*>(made) : nullptr;
        if (!p.prop)
        {
            if (made)
                made->submitDestroyTransaction();
            error = kString("Prop element creation failed while trying to create from file ") +
                    path.asString('\\') + ".";
            return false;
        }
    }
    for (kPropInstance* prop : {m_leftThruster, m_rightThruster, m_turret})
        prop->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, true);
    setHeightSynch(false);
    return true;
}

bool aSpeeder::createController(const kGameObjectRecord&, kString& error)
{
    aSpeederController* controller = new (getHeap()) aSpeederController();
    if (!controller)
    {
        error.printf("Unable to allocate enough memory for a new composite hero controller for hero %s",
                     getName().str());
        return false;
    }
    // Stored before initialise is tried, so that the destructor frees the controller even when
    // that step fails.
    m_speederController = controller;
    aControllerCommandStructure commands;
    if (!controller->initialise(commands, error))
        return false;
    aPlayer::setController(controller, commands);
    return true;
}

void aSpeeder::doProcessResetMessage(bool keep)
{
    aPlayer::doProcessResetMessage(keep);
    // Set again after the base reset, since doMovement hands its velocity to the velocity drive
    // and relies on that mode being on.
    m_movement.setUseVelocityDrive(true);
}

void aSpeeder::onActivate()
{
    aPlayer::onActivate();
    kABCHeap& heap = getHeap();
    aSpeeder* self = this;
    // Names and parameters have to fit what the controller sends: message_lift takes the stick
    // value and the seconds, while lean, accelerate, brake and setTurnAmount take one float.
    registerMessage(FUNCNAME_MESSAGE_LEAN, ktMessageFunc(self, &aSpeeder::message_lean, heap));
    registerMessage(FUNCNAME_MESSAGE_LIFT, ktMessageFunc(self, &aSpeeder::message_lift, heap));
    registerMessage(FUNCNAME_MESSAGE_ACCELERATE, ktMessageFunc(self, &aSpeeder::message_accelerate, heap));
    registerMessage(FUNCNAME_MESSAGE_SET_TURN_AMOUNT,
                    ktMessageFunc(self, &aSpeeder::message_setTurnAmount, heap));
    registerMessage(FUNCNAME_MESSAGE_BRAKE, ktMessageFunc(self, &aSpeeder::message_brake, heap));
    registerMessage(FUNCNAME_SET_UP_VECTOR, ktMessageFunc(self, &aSpeeder::ignoreVector, heap));
    registerMessage(aSpeederController::RANGED_ATTACK, ktMessageFunc(self, &aSpeeder::onShootMessage, heap));
}

void aSpeeder::message_lean(float x)
{
    // The yaw step is per message, not per second: a lean of 0.5 with a turn amount of 0.04 takes
    // 0.02 radians off the heading. The lean is also kept, because tick uses it later for the bank
    // and the tilts.
    m_heading -= x * m_turnAmount;
    m_leanInput = x;
}

void aSpeeder::message_lift(float x, float k)
{
    // k is the frame's seconds, so the pitch rate is per second. From 0.7 with x = 1, a rate of 2
    // and k = 0.1 the sum is 0.9, which is held at PITCH_LIMIT, about 0.785.
    const float pitch = m_pitch + x * m_pitchRate * k;
    m_pitch = pitch < -PITCH_LIMIT ? -PITCH_LIMIT : (pitch > PITCH_LIMIT ? PITCH_LIMIT : pitch);
}

void aSpeeder::message_accelerate(float a)
{
    // Only the upper end is limited here, and reverse climbs back through zero: with an
    // acceleration of 30 and a = 0.1, a speed of -2 becomes 1.
    const float speed = m_speed + m_acceleration * a;
    m_speed = speed < m_maximumVelocity ? speed : m_maximumVelocity;
}

void aSpeeder::message_brake(float a)
{
    const float speed = m_speed - m_acceleration * a;
    m_speed = speed > REVERSE_LIMIT ? speed : REVERSE_LIMIT;
}

// ------------------------------------------------------------------ frame

void aSpeeder::tick(float seconds)
{
    m_autoAim.tick(seconds);
    // The thruster update comes before the body's, because it also picks the roll target that the
    // body moves towards in the same frame.
    updateThrusterOrientations(seconds);
    updateSpeederOrientation(seconds);
    aPlayer::tick(seconds);
}

void aSpeeder::updateThrusterOrientations(float seconds)
{
    const float x = m_leanInput;
    // m_rollTarget doubles as the last lean accepted, so slow changes still count once they add
    // up: starting from 0, a lean of 0.05 is ignored and one of 0.10 is taken.
    const bool leanMoved = std::fabs(x - m_rollTarget) > RETARGET_THRESHOLD;
    // A thruster already aimed away from level follows even small changes. At a lean of 0.5 the
    // left target is -0.785; a drop to 0.45 moves it to -0.707, while the roll target stays at
    // 0.5.
    if (std::fabs(m_leftTiltTarget) > RETARGET_THRESHOLD || leanMoved)
    {
        m_leftTiltTarget = -x * HALF_PI;
        m_leftTiltingUp = m_leftTilt < m_leftTiltTarget;
    }
    if (std::fabs(m_rightTiltTarget) > RETARGET_THRESHOLD || leanMoved)
    {
        m_rightTiltTarget = x * HALF_PI;
        m_rightTiltingUp = m_rightTilt < m_rightTiltTarget;
    }
    if (leanMoved)
    {
        // The lean is used directly as the bank in radians, so a full lean of 1 banks the body by
        // 1 radian, reached in about a quarter of a second at ROLL_RATE.
        m_rollTarget = x;
        m_rollIncreasing = m_roll < x;
    }
    approach(m_leftTilt, m_leftTiltTarget, m_leftTiltingUp, m_tiltRate * seconds);
    approach(m_rightTilt, m_rightTiltTarget, m_rightTiltingUp, m_tiltRate * seconds);
    m_leftThrusterRotation = aboutX(m_leftTilt);
    m_rightThrusterRotation = aboutX(m_rightTilt);
}

void aSpeeder::updateSpeederOrientation(float seconds)
{
    approach(m_roll, m_rollTarget, m_rollIncreasing, m_rollRate * seconds);
    // About the forward axis (0, -1, 0).
    m_rollRotation = kQuatF4(0.0f, -std::sin(m_roll * 0.5f), 0.0f, std::cos(m_roll * 0.5f));
}

void aSpeeder::doMovement(float seconds)
{
    // This is yaw about Z times pitch about X, multiplied out from the half angles, so the nose
    // pitches about the speeder's own side axis at any heading. The bank is left out and added in
    // onFinalizeTransform.
    const float ch = std::cos(m_heading * 0.5f), sh = std::sin(m_heading * 0.5f);
    const float cp = std::cos(m_pitch * 0.5f), sp = std::sin(m_pitch * 0.5f);
    m_movement.turnToFace(kQuatF4(ch * sp, sh * sp, sh * cp, ch * cp), false);
    // Drag works against motion in either direction and stops at zero instead of crossing it: 0.3
    // with a drag of 5 over 0.1 seconds would be -0.2 and becomes 0.
    if (m_speed > 0.0f)
    {
        m_speed -= m_drag * seconds;
        if (m_speed < 0.0f)
            m_speed = 0.0f;
    }
    else if (m_speed < 0.0f)
    {
        m_speed += m_drag * seconds;
        if (m_speed > 0.0f)
            m_speed = 0.0f;
    }
    m_movement.setVelocityDrive(getForward() * m_speed);
    aPlayer::doMovement(seconds);
}

void aSpeeder::onFinalizeTransform(const kTransform& transform)
{
    kTransform banked = transform;
    // The bank goes on a copy, multiplied on the right so that it turns about the speeder's own
    // forward axis. The body and the models get the copy, while the auto-aim gets the unbanked
    // transform, so leaning does not tilt the aim.
    banked.rotation = transform.rotation * m_rollRotation;
    if (kDynamicsBody* body = getBody())
        body->m_gravityDirection = getForward();
    aPlayer::onFinalizeTransform(banked);
    // The aim follows the speeder, not its spawn place.
    m_autoAim.setTransform(transform);
    finalizeThrusterTransforms(banked);
    finalizeTurretTransform(banked);
}

void aSpeeder::finalizeThrusterTransforms(const kTransform& transform)
{
    const struct
    {
        const kToken& bone;
        kPropInstance* prop;
        const kQuatF4& tilt;
    } thrusters[] = {{LEFT_THRUSTER_NAME, m_leftThruster, m_leftThrusterRotation},
                     {RIGHT_THRUSTER_NAME, m_rightThruster, m_rightThrusterRotation}};
    for (const auto& t : thrusters)
    {
        if (!t.prop)
            continue;
        kTransform bone;
        if (!m_visuals.getModelSpaceBoneTransform(t.bone, bone))
            bone = kTransform();
        // The bone is in model space and the transform on its right carries it into the world. The
        // tilt is multiplied on the right of the result, so it turns the thruster about the bone's
        // own X axis.
        kTransform placed = bone * transform;
        placed.rotation = placed.rotation * t.tilt;
        t.prop->submitTransformTransaction(placed);
    }
}

void aSpeeder::finalizeTurretTransform(const kTransform& transform)
{
    if (!m_turret)
        return;
    kTransform bone;
    if (!m_visuals.getModelSpaceBoneTransform(TURRET_NAME, bone))
        bone = kTransform();
    m_turret->submitTransformTransaction(bone * transform);
}

// --------------------------------------------------------------- shooting

void aSpeeder::shoot()
{
    if (!m_turret)
        return;
    kTransform node;
    const std::uint32_t bone = m_turret->getBoneId(kString(DAMAGE_NODE.str()));
    m_turret->getModelSpaceBoneTransform(bone, node);
    performSpeederRangedAttack(node * m_turret->getTransform());
}

void aSpeeder::performSpeederRangedAttack(kTransform muzzle)
{
    kVectorF3 target;
    // A target replaces only the rotation, so that FACING_AXIS points from the muzzle to it;
    // without one the shot keeps the turret node's direction. From a muzzle at the origin, a
    // target at (0, -10, 0) gives (0, -1, 0), which needs no turn.
    if (m_autoAim.getAutoAimTargetPosition(target))
        muzzle.rotation =
            aMathsUtil::alignQuaternion(FACING_AXIS, (target - muzzle.getTranslate()).normalized());
    const ktArray<kToken>& names = getArchetype().getProjectileNames();
    if (names.isEmpty())
        return;
    ktArray<kToken> first;
    first.add(names[0]);
    fireProjectile(muzzle, first, getID(), kVectorF3(), 1.0f);
}
