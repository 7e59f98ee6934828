/*
 * Runs a hero from two sides: messages and state events arrive through handlers, and tick advances
 * the hero once per frame. Several handlers only set a flag or a timer, which tick acts on later,
 * sending the outcome to the state engine as variables and events. The controller, throwable and
 * power-up parts do their own work, while this class creates, resets and feeds them and binds
 * messages straight to their methods. doInitialise sets up the components and ends with reset, and
 * the controller has to exist before onActivate because the message bindings copy its pointer.
 */
#include "game/HeroSystem/aHeroSystem_HeroBase.h"

#include <cmath>
#include <cstring>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/QuerySystem/kQuerySystem_Selection.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/ActionableSystem/aActionableSystem_Actionable.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackComponent.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/HeroSystem/aHeroSystem_HeroPlayerController.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/InterfaceSystem/aInterfaceSystem_GameCameraParams.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerMemento.h"
#include "game/InterfaceSystem/aInterfaceSystem_SpawnedChild.h"

TESSAN_DEFINE_TYPEINFO(aHeroBase, aPlayer)

const kToken aHeroBase::MEGA_DAMAGE_MELEE_ATTACK_MULTIPLIER("MegaDamage");
const kToken aHeroBase::JUMP_PAD_LAUNCH_EVENT("JUMPPAD_LAUNCH");
const kToken aHeroBase::ATTACK_PARRIED_EVENT("ATTACK_PARRIED");
const kToken aHeroBase::SPEECH_IDLE_PRIMED_EVENT("SPEECH_IDLE_PRIMED");
const kToken aHeroBase::JUMP_SCALING_FLOAT("jumpScaling");
const kToken aHeroBase::SHOULD_PLAY_RARE_IDLE_BOOL("shouldPlayRareIdle");
const kToken aHeroBase::IDLE_ANIMATION_NAME_STRING("idleAnimationName");
const kToken aHeroBase::PROP_IDLE_ATTACHMENT_STRING("propIdleAttachment");
// The archetype reads its attack speed from a record item of the same spelling, and reset copies
// that value into this state engine variable. The two strings name different stores.
const kToken aHeroBase::ATTACK_SPEED_FLOAT("attackSpeedHACK");
// Names the object that sufferDamage spawns once for each power point lost. The archetype
// registers it as a prerequisite and fails to load if that is refused.
const kToken aHeroBase::GREEN_VELTRIUM_SPAWNED("GreenVeltriumPlayerLost");
const kToken aHeroBase::FALLING_DAMAGE_TYPE("Falling");
// setGameCameraParams uses this name and the next five as keys for the giant-robot values, so a
// changed spelling would write a different camera parameter.
const kToken aHeroBase::MAX_EYE_DISTANCE("eMaxEyeDistance");
const kToken aHeroBase::IDEAL_RADIUS("eIdealRadius");
const kToken aHeroBase::WEAK_MIN_RADIUS("eWeakMinRadius");
const kToken aHeroBase::MINIMUM_RADIUS("eMinimumRadius");
const kToken aHeroBase::LOOK_AT_OFFSET("eLookAtOffset");
const kToken aHeroBase::ALLOW_ORBIT_DISTANCE("eAllowOrbitDistance");
const kToken aHeroBase::EYE_VELOCITY("eEyeVelocity");
const kToken aHeroBase::EYE_ACCELERATION("eEyeAcceleration");
const kToken aHeroBase::ORBIT_SPEED("eOrbitSpeed");
const kToken aHeroBase::ORBIT_ACCELERATION("eOrbitAcceleration");
const kToken aHeroBase::ALIGN_CAMERA_WITH_PLAYER_DIRECTION("eAlignCameraWithPlayerDirection");
const kToken aHeroBase::FUNCNAME_MESSAGE_SET_FALLING_CORPSE("message_setFallingCorpse");
const char* const aHeroBase::CONTROLLER_ALLOCATION_ERROR =
    "Unable to allocate enough memory for a new composite hero controller for hero %s";

namespace
{
// Forward is the negative Y axis in the hero's own space. tick rotates it by the hero's rotation,
// so an unrotated hero searches for melee targets towards (0, -1, 0).
const kVectorF3 FACING_AXIS(0.0f, -1.0f, 0.0f);
} // namespace

aHeroBase::aHeroBase()
{
    kABCHeap& heap = getHeap();
    aHeroBase* self = this;
    using tShould = ktFunctor<bool>;
    using tCollect = ktFunctor<void, float, const kToken&>;
    // Each row joins a pickup type to the test asked before collecting and the function that
    // collects it, so a new kind of pickup needs one more row. Several rows share the same test.
    const struct
    {
        const kToken& type;
        bool (aHeroBase::*should)() const;
        void (aHeroBase::*collect)(float, const kToken&);
    } pickups[] = {
        {PICKUP_HEALTH, &aHeroBase::canPickUpHealth, &aHeroBase::pickUpHealth},
        {PICKUP_VELTRIUM, &aHeroBase::canPickUpVeltrium, &aHeroBase::pickUpVeltrium},
        {PICKUP_INVISIBILITY, &aHeroBase::canPickUpDefaultItem, &aHeroBase::pickUpInvisibility},
        {PICKUP_INVINCIBILITY, &aHeroBase::canPickUpDefaultItem, &aHeroBase::pickUpInvincibility},
        {PICKUP_MEGA_DAMAGE, &aHeroBase::canPickUpDefaultItem, &aHeroBase::pickUpMegaDamage},
        {PICKUP_SILVER_COIN, &aHeroBase::canPickUpInventoryItem, &aHeroBase::pickUpSilverCoin},
        {PICKUP_GOLD_COIN, &aHeroBase::canPickUpInventoryItem, &aHeroBase::pickUpGoldCoin},
        {PICKUP_MONEY_BAG, &aHeroBase::canPickUpInventoryItem, &aHeroBase::pickUpMoneyBag},
        {PICKUP_RARE_STATUE, &aHeroBase::canPickUpInventoryItem, &aHeroBase::pickUpRareStatue},
        {PICKUP_SKIN, &aHeroBase::canPickUpInventoryItem, &aHeroBase::pickUpSkin},
    };
    // The functors receive this hero's raw pointer, so they must not be called after the hero is
    // gone.
    for (const auto& p : pickups)
        registerPickUpHandlingFunction(p.type, tShould(self, p.should, heap),
                                       tCollect(self, p.collect, heap));
}

// The hero owns its controller. The player was given the same pointer, so it is cleared there as
// well; otherwise the base destructor, which runs after this one, could still reach the deleted
// controller.
aHeroBase::~aHeroBase()
{
    if (m_heroController)
    {
        delete m_heroController;
        m_heroController = nullptr;
        aPlayer::setController(nullptr, aControllerCommandStructure());
    }
}

// Returns the byte offset of a named interface, or -1 if there is none. The player's answer wins,
// and an offset of 0 counts as found, which is why the test is for zero or more.
std::ptrdiff_t aHeroBase::getThunk(const char* name) const
{
    const std::ptrdiff_t player = aPlayer::getThunk(name);
    if (player >= 0)
        return player;
    if (std::strcmp(name, "aiThrowableObjectHandler") == 0)
        return interfaceOffset<aiThrowableObjectHandler>(this);
    return -1;
}

// ------------------------------------------------------------ creation

bool aHeroBase::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                             kString& error)
{
    if (!aPlayer::doInitialise(record, archetype, error))
        return false;
    const aHeroBaseArchetype& type = getArchetype();
    // The player's initialisation has to succeed first, because m_stateEngine is dereferenced here
    // without a check. The hover height is passed in scaled form: 2.0 at a scaling of 1.5 gives
    // 3.0.
    m_throwable.initialise(type.getThrowableFoundation(), *this, m_visuals, *m_stateEngine, m_movement,
                           type.getHoverHeight() * type.getScaling());
    if (!m_powerUp.initialise(type.getPowerUpFoundation(), getTransform(), error))
        return false;
    // Comes last because it resets both components set up above and publishes the attack speed to
    // the state engine.
    reset(false);
    return true;
}

// Builds the controller in steps and gives it to the player only once it has initialised. Each
// failure returns false with a message in error.
bool aHeroBase::createController(const kGameObjectRecord& record, kString& error)
{
    aHeroPlayerController* controller = new (getHeap()) aHeroPlayerController();
    if (!controller)
    {
        error.printf(CONTROLLER_ALLOCATION_ERROR, getName().str());
        return false;
    }
    // Stored before the checks that can still fail, so that the destructor frees the controller
    // after those early returns too.
    m_heroController = controller;
    aControllerCommandStructure commands;
    kDynamicsBody* body = getBody();
    kGameObjectManager* manager = getGameObjectManager();
    if (!body || !manager)
    {
        error = "A hero needs a dynamics body and an object manager";
        return false;
    }
    if (!controller->initialise(record, *body, *manager, commands, error))
        return false;
    aPlayer::setController(controller, commands);
    return true;
}

// Replaces the player's pointer and the hero's typed one together, so the two stay in step. The
// hero's pointer is the one the destructor deletes, so passing a controller here hands over its
// ownership.
void aHeroBase::setController(aHeroPlayerController* controller, const aControllerCommandStructure& record)
{
    aPlayer::setController(controller, record);
    m_heroController = controller;
}

// ------------------------------------------------------------- resets

void aHeroBase::doProcessResetMessage(bool keep)
{
    aPlayer::doProcessResetMessage(keep);
    reset(keep);
}

// Pending launches, speech-idle state and voice-overs are dropped by both kinds of reset. Only the
// block for a full reset touches mega damage and the two camera flags.
void aHeroBase::reset(bool keep)
{
    m_throwable.reset();
    m_powerUp.processResetMessage(keep);
    m_jumpZoneLaunchPending = false;
    m_jumpScaling = 1.0f;
    m_speechIdleTime = 0.0f;
    m_speechIdleCancelled = false;
    m_speechPrimed = false;
    if (m_audio)
        m_audio->clearAllVoiceOvers();
    if (!keep)
    {
        // The timer and the multiplier have to be cleared together. With the timer alone at 0,
        // processMegaDamage would return at once and the multiplier would stay on.
        m_megaDamageTime = 0.0f;
        if (m_meleeAttack)
            m_meleeAttack->setMultiplierStatus(MEGA_DAMAGE_MELEE_ATTACK_MULTIPLIER, false);
        m_giantRobotCamera = false;
        m_jumpZoneCamera = false;
    }
    setVariable(ATTACK_SPEED_FLOAT, getArchetype().getAttackSpeed());
}

// ------------------------------------------------------------------ frame

void aHeroBase::tick(float seconds)
{
    // The selection starts empty and is handed over even when auto-aiming is off, so the
    // controller then gets an empty set instead of keeping the question open.
    kGameObjectSelection targets;
    if (m_heroController)
    {
        if (m_heroController->isAutoAimingMeleeAttacks() && m_meleeAttack)
            m_meleeAttack->getObjectsInRange(getPosition(), getTransform().rotation.rotate(FACING_AXIS),
                                             getArchetype().getAdditionalMeleeAutoAimIgnores(), targets);
        m_heroController->setMeleeAutoAimTargets(targets);
    }
    // Runs after the targets are set, so anything in the player's tick that asks the controller
    // finds this frame's selection.
    aPlayer::tick(seconds);
    processMegaDamage(seconds);
    processJumpZoneLaunches();
    // The component reports a power level change through this argument. Zero means no
    // notification, and onPowerLevelChange does nothing unless a derived hero overrides it.
    std::int32_t change = 0;
    m_powerUp.tick(change);
    if (change != 0)
        onPowerLevelChange(change);

    // A cancel wins over a countdown that would end in the same frame. It also withdraws a rare
    // idle that an earlier tick had already offered to the state engine.
    if (m_speechIdleCancelled)
    {
        m_speechIdleCancelled = false;
        m_speechIdleTime = 0.0f;
        setVariable(SHOULD_PLAY_RARE_IDLE_BOOL, false);
    }
    else if (m_speechIdleTime > 0.0f && !getArchetype().getSpeechIdles().isEmpty())
    {
        // With 0.01 s left and a frame of 0.016 s the timer drops to -0.006, so the rare idle is
        // offered and the timer is set to 0. That zero keeps this branch from running again until
        // a new countdown starts.
        m_speechIdleTime -= seconds;
        if (m_speechIdleTime <= 0.0f)
        {
            setVariable(SHOULD_PLAY_RARE_IDLE_BOOL, true);
            m_speechIdleTime = 0.0f;
        }
    }

    // Both conditions are needed: ground contact at the moment of take-off must not end the camera
    // mode while m_isJumping is still set.
    if (m_jumpZoneCamera && m_officialGroundContact && !m_isJumping)
        m_jumpZoneCamera = false;

    const kDynamicsBody* body = getBody();
    // A body height of K_FLOAT_MAX or more is taken as nothing below. A drop of 300 units with a
    // floor 40 units further down passes the depth test but not this one, so the hero lives on.
    if (!m_officialGroundContact && m_fallStartHeight - getPosition().z > FALLING_DEATH_HEIGHT && body &&
        body->getHeightAboveGround() >= kMath::K_FLOAT_MAX)
        sufferDeath(static_cast<std::int32_t>(aDamageMask::fromName(FALLING_DAMAGE_TYPE).toMask()));

    // setGameCameraParams depends on the strafe state, so a change in either direction has to
    // raise an update.
    if (m_heroController && m_heroController->strafeCameraActivationChangeEvent())
        raiseCameraParamsUpdate();
}

// Switches the multiplier off once, in the frame where the timer crosses zero. With 0.5 s left and
// a step of 0.6 s the timer ends at -0.1, and later calls return at the first test.
void aHeroBase::processMegaDamage(float seconds)
{
    if (m_megaDamageTime <= 0.0f)
        return;
    m_megaDamageTime -= seconds;
    if (m_megaDamageTime <= 0.0f && m_meleeAttack)
        m_meleeAttack->setMultiplierStatus(MEGA_DAMAGE_MELEE_ATTACK_MULTIPLIER, false);
}

void aHeroBase::processJumpZoneLaunches()
{
    if (!m_jumpZoneLaunchPending || !m_officialGroundContact)
        return;
    // The scaling is published before the event is raised, so whatever reacts to the event finds
    // the new value.
    setVariable(JUMP_SCALING_FLOAT, m_jumpScaling);
    raiseEvent(JUMP_PAD_LAUNCH_EVENT);
    // Clearing the flag gives one launch per request. Two requests before the hero touches ground
    // also give one launch, with the scaling of the second.
    m_jumpZoneLaunchPending = false;
    m_jumpScaling = 1.0f;
}

void aHeroBase::doMovement(float seconds)
{
    const aControlManager& control = m_controlManager;
    // The target is set before the avatar moves, so this frame's movement can use it. A unit
    // direction with a ratio of 0.5 and an aerial speed of 8 gives a target of length 4.
    m_movement.setVelocityDriveTarget(control.storedMoveDirection * control.moveSpeedRatio *
                                      getArchetype().getControlDriveAerialMoveSpeed());
    aAvatar::doMovement(seconds);
}

// ----------------------------------------------------------------- damage

void aHeroBase::sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& direction,
                             float damage, std::int32_t bodyPart, bool invulnerable)
{
    aPlayer::sufferDamage(attackerId, mask, direction, damage, bodyPart, invulnerable);
    if (damage > 0.0f && !invulnerable && m_heroController)
    {
        // Each limit belongs to the stronger step: 29 damage gives 0.3, 30 gives 0.5 and 50 gives
        // 0.8.
        const float strength = damage < 30.0f ? 0.3f : (damage < 50.0f ? 0.5f : 0.8f);
        m_heroController->shakeMyController(0.5f, strength);
    }
    const aHeroBaseArchetype& type = getArchetype();
    // A hit exactly at the minimum does cost points; only smaller ones return here.
    if (damage < type.getMinimumDamageToLoosePowerPoints() || m_powerUp.isUnlimited())
        return;
    // Capped while still a float: a huge (or infinite) hit would not fit
    // the integer it is counted in.
    std::int32_t cap = m_powerUp.getPowerPoints();
    // The cap is the smaller of the points held and the most one hit may take, so the loss cannot
    // exceed what the hero has. With 0 points the loss is 0 and nothing is spawned.
    if (cap > type.getMaximumPowerPointsLostOnHit())
        cap = type.getMaximumPowerPointsLostOnHit();
    // Rounded up, so a fraction costs a whole point. Damage 25 at a ratio of 0.5 gives 12.5 and
    // then 13: with 20 points held and a maximum of 15 the loss is 13, and with a maximum of 10 it
    // is 10.
    const float wanted = std::ceil(damage * type.getPowerPointLostToHealthLostRatio());
    const std::int32_t lost = wanted < static_cast<float>(cap) ? static_cast<std::int32_t>(wanted) : cap;
    // The points go before the body is looked up, so a hero without one still loses them and only
    // the spawned objects are skipped.
    m_powerUp.modifyPowerPointCount(-lost, *this);
    const kDynamicsBody* body = getBody();
    if (!body)
        return;
    const kString centre(aVisualsComponent::CENTER_POSITION.str());
    for (std::int32_t i = 0; i < lost; ++i)
        m_visuals.spawnObject(GREEN_VELTRIUM_SPAWNED, centre, false, *this, *body);
}

// ------------------------------------------------------ player operations

void aHeroBase::setHappySuperPower(std::int32_t points, std::int32_t level)
{
    // The level is set first and the points second, the order doScribeMemento also uses when it
    // restores. The parameters come the other way round.
    m_powerUp.setPowerLevel(level);
    m_powerUp.setPowerPointCount(points);
}

void aHeroBase::getPowerUpData(std::int32_t& level, std::int32_t& points, std::int32_t& nextCount,
                               float& ratio) const
{
    level = m_powerUp.getPowerLevel();
    points = m_powerUp.getPowerPoints();
    nextCount = m_powerUp.getPowerPointNextCount();
    ratio = m_powerUp.getPowerPointCurrentRatio();
}

void aHeroBase::setGameCameraParams(aGameCameraParams& params)
{
    // The giant-robot values and the strafe alignment are independent, and both may apply in one
    // call. With neither active the parameters stay as they came in.
    if (m_giantRobotCamera)
    {
        const struct
        {
            const kToken& name;
            float value;
        } values[] = {{MAX_EYE_DISTANCE, 200.0f}, {IDEAL_RADIUS, 105.0f},  {WEAK_MIN_RADIUS, 90.0f},
                      {MINIMUM_RADIUS, 35.0f},    {LOOK_AT_OFFSET, 26.4f}, {ALLOW_ORBIT_DISTANCE, 200.0f}};
        for (const auto& v : values)
            params.replace(v.name, kMessageVariant(v.value));
    }
    if (m_heroController && m_heroController->isStrafeCameraActive())
        params.replace(ALIGN_CAMERA_WITH_PLAYER_DIRECTION, kMessageVariant(true));
}

void aHeroBase::doScribeMemento(aPlayerMemento& memento, bool save)
{
    aPlayer::doScribeMemento(memento, save);
    // One function serves both directions: save true fills the memento, and save false takes the
    // level and points back from it. The ratio is written but not read back here.
    if (save)
    {
        memento.m_powerLevelsStored = true;
        memento.m_powerLevel = m_powerUp.getPowerLevel();
        memento.m_powerPoints = m_powerUp.getPowerPoints();
        memento.m_powerPointRatio = m_powerUp.getPowerPointCurrentRatio();
        return;
    }
    m_powerUp.setPowerLevel(memento.m_powerLevel);
    m_powerUp.setPowerPointCount(memento.m_powerPoints);
}

// ------------------------------------------------------------- throwables

void aHeroBase::pickUpThrowableObject(aiThrowableObject& object)
{
    m_throwable.pickUpThrowableObject(getTransform(), object);
}

void aHeroBase::onDeleteThrowableObject(const aiThrowableObject& object)
{
    m_throwable.onDeleteThrowableObject(object);
}

bool aHeroBase::canPickUpThrowableObject(const aiThrowableObject& object)
{
    // The component is asked only for a human-controlled hero; for others the answer is false
    // whatever the object is.
    return isPlayerHumanControlled() && m_throwable.canPickUpThrowableObject(object);
}

kVectorF3 aHeroBase::getWorldSpaceAttachmentPoint()
{
    return m_throwable.getWorldSpaceAttachmentPoint(getTransform());
}

// --------------------------------------------------------------- dialog

void aHeroBase::onDialogStreamed()
{
    if (!m_speechPrimed)
        return;
    // Cleared before the event is raised, so that one priming gives one event and a reaction that
    // primes again is not undone.
    m_speechPrimed = false;
    raiseEvent(SPEECH_IDLE_PRIMED_EVENT);
}

void aHeroBase::onDialogStopped()
{
    // A dialog that has stopped must not raise the primed event on a later stream. A cancel that
    // tick has not handled yet is dropped too.
    m_speechPrimed = false;
    m_speechIdleCancelled = false;
}

void aHeroBase::onDialogIgnored()
{
    m_speechPrimed = false;
    m_speechIdleCancelled = false;
}

// -------------------------------------------------------------- messages

void aHeroBase::onActivate()
{
    aPlayer::onActivate();
    registerHeroMessages();
}

// Binds each message name to a method of the object that does the work: the hero, its controller,
// or one of the two components. Adding or removing a line here means changing MESSAGE_COUNT as
// well.
void aHeroBase::registerHeroMessages()
{
    kABCHeap& heap = getHeap();
    aHeroBase* self = this;
    // The pointer is copied into the bindings below, so these messages go to the controller held
    // at the time of registration.
    aHeroPlayerController* controller = m_heroController;
    aThrowableComponent* throwable = &m_throwable;
    aPowerUpComponent* powerUp = &m_powerUp;
    const auto reg = [this](const char* name, const ktMessageFunc& function)
    { registerMessage(kToken(name), function); };
    reg("message_jumpZoneLaunch", ktMessageFunc(self, &aHeroBase::message_jumpZoneLaunch, heap));
    reg("message_queueVoiceOver", ktMessageFunc(self, &aHeroBase::message_queueVoiceOver, heap));
    reg("message_attackParried", ktMessageFunc(self, &aHeroBase::message_attackParried, heap));
    reg("controller_onAction", ktMessageFunc(self, &aHeroBase::controller_onAction, heap));
    reg("message_addActionableObject",
        ktMessageFunc(controller, &aHeroPlayerController::addActionableObject, heap));
    reg("message_removeActionableObject",
        ktMessageFunc(controller, &aHeroPlayerController::removeActionableObject, heap));
    reg("se_attachToLedge", ktMessageFunc(self, &aHeroBase::se_attachToLedge, heap));
    reg("se_detachFromLedge", ktMessageFunc(self, &aHeroBase::se_detachFromLedge, heap));
    reg("se_startCharging", ktMessageFunc(self, &aHeroBase::se_startCharging, heap));
    reg("se_stopCharging", ktMessageFunc(self, &aHeroBase::se_stopCharging, heap));
    reg("se_spawnSlamShockwaveEffect", ktMessageFunc(self, &aHeroBase::se_spawnSlamShockwaveEffect, heap));
    reg("se_takeFallingDamage", ktMessageFunc(self, &aHeroBase::se_takeFallingDamage, heap));
    reg("se_startSpeechIdleCountDown", ktMessageFunc(self, &aHeroBase::se_startSpeechIdleCountDown, heap));
    reg("se_stopSpeechIdleCountDown", ktMessageFunc(self, &aHeroBase::se_stopSpeechIdleCountDown, heap));
    reg("se_onEnteringIdle", ktMessageFunc(self, &aHeroBase::se_onEnteringIdle, heap));
    reg("se_onEnteringSpeechIdle", ktMessageFunc(self, &aHeroBase::se_onEnteringSpeechIdle, heap));
    reg("se_onCancelSpeechIdle", ktMessageFunc(self, &aHeroBase::se_onCancelSpeechIdle, heap));
    reg("se_useJumpZoneCameraModifications",
        ktMessageFunc(self, &aHeroBase::se_useJumpZoneCameraModifications, heap));
    reg("se_startLargeObjectReach", ktMessageFunc(throwable, &aThrowableComponent::onReach, heap));
    reg("se_throwableObjectAttach", ktMessageFunc(throwable, &aThrowableComponent::onObjectAttach, heap));
    reg("se_largeObjectSlide", ktMessageFunc(throwable, &aThrowableComponent::onObjectSlide, heap));
    reg("se_cancelThrowableObjectPickUp",
        ktMessageFunc(throwable, &aThrowableComponent::onCancelPickUp, heap));
    reg("se_throwThrowableObject", ktMessageFunc(throwable, &aThrowableComponent::onThrow, heap));
    reg("se_throwDownThrowableObject", ktMessageFunc(throwable, &aThrowableComponent::onThrowDown, heap));
    reg("se_dropThrowableObject", ktMessageFunc(throwable, &aThrowableComponent::onDrop, heap));
    reg("se_shouldLedgeGrab", ktMessageFunc(controller, &aHeroPlayerController::setLedgeGrabbing, heap));
    reg("se_areaAttackPerformed",
        ktMessageFunc(controller, &aHeroPlayerController::areaAttackPerformed, heap));
    reg("se_enableMeleeAttackAutoAiming",
        ktMessageFunc(controller, &aHeroPlayerController::enableMeleeAttackAutoAiming, heap));
    reg("se_disableMeleeAttackAutoAiming",
        ktMessageFunc(controller, &aHeroPlayerController::disableMeleeAttackAutoAiming, heap));
    reg("se_overrideDirectionToFaceCamera",
        ktMessageFunc(controller, &aHeroPlayerController::overrideDirectionToFaceCamera, heap));
    reg("death_burntHandler", ktMessageFunc(self, &aHeroBase::death_burntHandler, heap));
    reg("death_fallingDeathHandler", ktMessageFunc(self, &aHeroBase::death_fallingDeathHandler, heap));
    reg("applyGiantRobotCameraModifications",
        ktMessageFunc(self, &aHeroBase::script_applyGiantRobotCameraModifications, heap));
    reg("debug_powerUpPlayer", ktMessageFunc(powerUp, &aPowerUpComponent::debugAddPowerLevel, heap));
    reg("debug_powerDownPlayer", ktMessageFunc(powerUp, &aPowerUpComponent::debugRemovePowerLevel, heap));
}

void aHeroBase::raiseEvent(const kToken& event)
{
    // Without a state engine the event is dropped silently, as setVariable does with a value, so
    // callers need no check of their own.
    if (m_stateEngine)
        m_stateEngine->setEvent(event);
}

void aHeroBase::message_jumpZoneLaunch(float scaling)
{
    // The launch is only recorded here; processJumpZoneLaunches performs it on a tick with
    // official ground contact.
    m_jumpScaling = scaling;
    m_jumpZoneLaunchPending = true;
}

void aHeroBase::message_queueVoiceOver(const kToken& voiceOver, std::int32_t)
{
    if (m_audio)
        m_audio->queueVoiceOver(kTokenPath(voiceOver.str()));
    // Lets the next onDialogStreamed raise the primed event, just as a speech idle does.
    m_speechPrimed = true;
}

void aHeroBase::message_attackParried(std::int32_t, const kVectorF3& position)
{
    raiseEvent(ATTACK_PARRIED_EVENT);
    // The vector runs from the hero to the given position at its full length: a hero at (1, 0, 0)
    // and a position of (4, 0, 0) give (3, 0, 0).
    m_knockbackDirection = position - getPosition();
}

void aHeroBase::controller_onAction(std::int32_t objectId)
{
    kGameObjectManager* manager = getGameObjectManager();
    kGameObject* object = manager ? manager->getGameObject(objectId) : nullptr;
    // Objects that do not offer the aiActionable interface ignore the action.
    if (auto* actionable = internal_query_interface<aiActionable>(aiActionable::INTERFACE_NAME, object))
        actionable->onAction(*this);
}

void aHeroBase::se_attachToLedge(std::int32_t objectId)
{
    // Two links are made: the controller's ledge grab gets the id, and the hero is attached to the
    // ledge's space. The second is skipped if the id finds no object.
    if (m_heroController)
        m_heroController->getLedgeGrab().attachToLedge(objectId);
    kGameObjectManager* manager = getGameObjectManager();
    if (kGameObject* ledge = manager ? manager->getGameObject(objectId) : nullptr)
        attachToObjectSpace(*ledge, kGameObject::DEFAULT_TOKEN);
}

void aHeroBase::se_detachFromLedge()
{
    if (m_heroController)
        m_heroController->getLedgeGrab().detachLedgeGrab();
    // A hero standing on the ledge object stays carried by it.
    const kDynamicsBody* body = getBody();
    if (!body || !body->hasGroundContact())
        detach();
}

void aHeroBase::se_spawnSlamShockwaveEffect(const kToken&, bool)
{
    kGameObjectManager* manager = getGameObjectManager();
    if (!manager)
        return;
    // The current power level picks the effect, which starts at the hero's transform and is then
    // told the hero's id as its creator.
    kGameObject* effect = manager->createGameObject(
        getArchetype().getSlamShockwaveEffectName(m_powerUp.getPowerLevel()), getTransform());
    if (auto* child = internal_query_interface<aiSpawnedChild>(aiSpawnedChild::INTERFACE_NAME, effect))
        child->setCreator(getID());
}

void aHeroBase::se_takeFallingDamage()
{
    // The hero counts as its own attacker, with no direction and body part -1. Going through
    // sufferDamage means the 20 damage also gives a 0.3 shake and can cost power points if the
    // archetype's minimum is 20 or less.
    sufferDamage(getID(), aDamageMask(), kVectorF3(0.0f, 0.0f, 0.0f), FALLING_DAMAGE, -1, false);
}

void aHeroBase::se_startSpeechIdleCountDown()
{
    // A running countdown is not restarted.
    if (m_speechIdleTime <= 0.0f)
        m_speechIdleTime = getArchetype().getSpeechIdleCountDownTime();
    // Withdraws a stop that tick has not handled yet, so a stop and a start within one frame let a
    // running countdown go on from where it was.
    m_speechIdleCancelled = false;
}

void aHeroBase::se_onEnteringIdle()
{
    const aHeroBaseArchetype& type = getArchetype();
    // Asked once per entry into idle, because each call may draw a new random number. Without a
    // prop idle the attachment variable is left untouched.
    if (type.shouldPlayPropAnimation())
    {
        const aHeroBaseArchetype::tPropIdleData& idle = type.getRandomPropIdleData();
        setVariable(PROP_IDLE_ATTACHMENT_STRING, idle.attachment);
        setVariable(IDLE_ANIMATION_NAME_STRING, idle.animation);
        return;
    }
    setVariable(IDLE_ANIMATION_NAME_STRING, type.getRandomIdleAnimation());
}

void aHeroBase::se_onEnteringSpeechIdle()
{
    const aHeroBaseArchetype::tSpeechIdleData& idle = getArchetype().getRandomSpeechIdle();
    // Animation, stream and prop come from one entry, so they belong together. An empty stream
    // primes no dialog, and an empty prop leaves the attachment variable as it was.
    if (!idle.stream.isEmpty())
        if (aDialogSystem* dialogs = aDialogSystem::get())
            dialogs->primeDialog(idle.stream, *this);
    if (!idle.prop.isEmpty())
        setVariable(PROP_IDLE_ATTACHMENT_STRING, idle.prop);
    setVariable(IDLE_ANIMATION_NAME_STRING, idle.animation);
    m_speechPrimed = true;
}

void aHeroBase::se_useJumpZoneCameraModifications()
{
    // A scaling below 1, such as 0.8, does not turn the camera mode on. Once on, it makes
    // maintainObjectHeight return true until tick sees the landing.
    if (m_jumpScaling >= 1.0f)
        m_jumpZoneCamera = true;
}

void aHeroBase::death_fallingDeathHandler(float)
{
    kGameObjectManager* manager = getGameObjectManager();
    kGameObject* camera =
        manager ? manager->createGameObject(getArchetype().getFallingDeathCameraName(), getTransform())
                : nullptr;
    if (!camera)
        return;
    kMessageVariantArray args;
    kiGameLevel* level = getGameLevel();
    // The order of the arguments matters to the receiver: the hero's id first, then its logical
    // player number, or -1 without a level.
    args.add(getID());
    args.add(level ? level->getLogicalPlayerNumberFromGameObject(*this) : -1);
    camera->processMessage(FUNCNAME_MESSAGE_SET_FALLING_CORPSE, args);
}

void aHeroBase::script_applyGiantRobotCameraModifications(bool on)
{
    m_giantRobotCamera = on;
    // Raised when switching off as well, so that the parameters can be built again without the
    // giant-robot values.
    raiseCameraParamsUpdate();
}
