/*
 * Runs the avatar of a player. Each tick passes the player number to the controller, lets the
 * avatar tick, retires camera requests that were read and tests whether the current spot can
 * become the safe place. Other methods forward to the controller, life, visuals and tug-of-war
 * components, with a null test where the controller, body or actor may be absent. Derived classes
 * need to call setController before onActivate, which binds messages to that controller. reset
 * restores the state of a fresh player, at initialisation and on each reset message.
 */
#include "game/PlayerSystem/aPlayerSystem_Player.h"

#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerControllerBase.h"

TESSAN_DEFINE_TYPEINFO(aPlayer, aAvatar)

const kToken aPlayer::CHEAT_INVISIBILITY_SOURCE_NAME("CheatInvisibility");
const kToken aPlayer::CHEAT_INVINCIBILITY_SOURCE_NAME("CheatInvincibility");
const kToken aPlayer::PLAYER_GENERATED_DAMAGE_MASK("PlayerGenerated");
const kToken aPlayer::FUNCNAME_MESSAGE_SHAKE_MY_CONTROLLER("message_shakeMyController");
const kToken aPlayer::FUNCNAME_SE_SET_CONTROLLER_DRIVE_TO_TARGET("se_setControllerDriveToTarget");
const kToken aPlayer::FUNCNAME_SE_USE_CONTROLLER_DRIVE("se_useControllerDrive");
const kToken aPlayer::FUNCNAME_SE_RECORD_JUMPING_STATE("se_recordJumpingState");
const kToken aPlayer::FUNCNAME_SE_SHAKE_MY_CONTROLLER("se_shakeMyController");
const kToken aPlayer::FUNCNAME_SE_SHAKE_BOTH_CONTROLLERS("se_shakeBothControllers");
bool aPlayer::s_shouldOutputSafePointInfo = false;

aPlayer::aPlayer() = default;

aPlayer::~aPlayer()
{
    // doInitialise gave the level a reference to this object, so the level must drop it before the
    // object is gone.
    if (kiGameLevel* level = getGameLevel())
        level->deregisterPlayerObject(*this);
    m_pickupHandlers.clear();
}

std::ptrdiff_t aPlayer::getThunk(const char* name) const
{
    // The avatar's own answer wins when it is 0 or more; a negative one means it does not know the
    // name, and the five interfaces added by aPlayer are tried. -1 tells the caller that none
    // matched.
    const std::ptrdiff_t avatar = aAvatar::getThunk(name);
    if (avatar >= 0)
        return avatar;
    if (std::strcmp(name, "aiPlayer") == 0)
        return interfaceOffset<aiPlayer>(this);
    if (std::strcmp(name, "aiTrackedObject") == 0)
        return interfaceOffset<aiTrackedObject>(this);
    if (std::strcmp(name, "aiTOWParticipant") == 0)
        return interfaceOffset<aiTOWParticipant>(this);
    if (std::strcmp(name, "aiPlayerHud") == 0)
        return interfaceOffset<aiPlayerHud>(this);
    if (std::strcmp(name, "aiPickupCollector") == 0)
        return interfaceOffset<aiPickupCollector>(this);
    return -1;
}

// ------------------------------------------------------------ creation

bool aPlayer::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype, kString& error)
{
    if (!aAvatar::doInitialise(record, archetype, error))
        return false;
    if (!m_tugOfWar.initialise())
    {
        error = "Tug of war component failed to initialise";
        return false;
    }
    // Must come before setSafePlace below, because reset puts a default transform in m_safePlace
    // and would wipe the starting place taken from the record. Registration with the level waits
    // until both initialisations have succeeded.
    reset(false);
    if (kiGameLevel* level = getGameLevel())
        level->registerPlayerObject(*this);
    setSafePlace(record.getTransform());
    return true;
}

void aPlayer::setController(aPlayerControllerBase* controller, const aControllerCommandStructure& record)
{
    aAvatar::setController(controller, record);
    // The avatar gets the controller too; this pointer is kept for the pad, shake and
    // player-number calls made here.
    m_controller = controller;
}

void aPlayer::registerPickUpHandlingFunction(const kToken& type, const ktFunctor<bool>& shouldCollect,
                                             const ktFunctor<void, float, const kToken&>& collect)
{
    tPickupFunctions& entry = m_pickupHandlers.get(type);
    entry.shouldCollect = shouldCollect;
    entry.collect = collect;
}

// --------------------------------------------------------- frame, resets

void aPlayer::tick(float seconds)
{
    // The number is looked up again each tick, before the avatar's tick, so the controller follows
    // a change of logical player. Without a level it is -1.
    if (m_controller)
        m_controller->setPlayerNumber(getGameLevel() ? getGameLevel()->getLogicalPlayerNumberFromGameObject(*this)
                                                     : -1);
    aAvatar::tick(seconds);
    // A request lasts until the first tick after the camera read it.
    if (m_resetCameraSeen && m_resetCamera)
        m_resetCamera = false;
    if (m_updateCameraParamsSeen && m_updateCameraParams)
        m_updateCameraParams = false;
    // Comes after the avatar's tick, so the test sees the position and state which that tick left.
    safePlaceUpdate(seconds);
}

void aPlayer::onActivate()
{
    aAvatar::onActivate();
    kABCHeap& heap = getHeap();
    aPlayer* self = this;
    aMovementComponent* movement = &m_movement;
    // The shake messages are bound to the m_controller of this moment, not to whatever
    // setController may store later.
    registerMessage(FUNCNAME_MESSAGE_SHAKE_MY_CONTROLLER,
                    ktMessageFunc(m_controller, &aPlayerControllerBase::shakeMyController, heap));
    registerMessage(FUNCNAME_SE_SET_CONTROLLER_DRIVE_TO_TARGET,
                    ktMessageFunc(self, &aPlayer::onSetControllerDriveToTarget, heap));
    registerMessage(FUNCNAME_SE_USE_CONTROLLER_DRIVE,
                    ktMessageFunc(movement, &aMovementComponent::setUseVelocityDrive, heap));
    registerMessage(FUNCNAME_SE_RECORD_JUMPING_STATE, ktMessageFunc(self, &aPlayer::onRecordJumpingState, heap));
    registerMessage(FUNCNAME_SE_SHAKE_MY_CONTROLLER,
                    ktMessageFunc(m_controller, &aPlayerControllerBase::shakeMyController, heap));
    registerMessage(FUNCNAME_SE_SHAKE_BOTH_CONTROLLERS,
                    ktMessageFunc(m_controller, &aPlayerControllerBase::shakeBothControllers, heap));
}

void aPlayer::doProcessResetMessage(bool keep)
{
    aAvatar::doProcessResetMessage(keep);
    // Runs after the avatar's own reset, so the player's fields have the last word.
    reset(keep);
}

// The argument is not used: a soft and a full reset leave these fields alike. The bank balance,
// the friendly-fire setting and the pickup handlers are not touched.
void aPlayer::reset(bool)
{
    m_isJumping = false;
    raiseCameraReset();
    raiseCameraParamsUpdate();
    m_accumulatedAttachmentMovement = kVectorF3(0.0f, 0.0f, 0.0f);
    m_freezeCameraTrack = false;
    // The old safe place is forgotten. A caller that knows a good place has to set it after the
    // reset; otherwise the default stands until a test succeeds.
    m_safePlace = kTransform();
    m_safePlaceTestTimer = getArchetype().getSafePlaceTestCoolDown();
    m_engagedByEnemy = false;
    m_wasInstantKilled = false;
}

// ------------------------------------------------------------ safe places

void aPlayer::setSafePlace(const kTransform& place)
{
    m_safePlace = place;
    m_safePlaceTestTimer = getArchetype().getSafePlaceTestCoolDown();
}

void aPlayer::safePlaceUpdate(float seconds)
{
    // With a cool-down of 1 second and ticks of 0.25, the fourth tick brings the timer to 0 and
    // already runs the full test. A refused test does not restart the timer, so it is tried again
    // every tick until the ground is good.
    if (m_safePlaceTestTimer > 0.0f)
        m_safePlaceTestTimer -= seconds;
    if (testForSafePlace())
        setSafePlace(getTransform());
}

bool aPlayer::testForSafePlace() const
{
    const kDynamicsBody* body = getBody();
    const char* refusal = nullptr;
    if (m_safePlaceTestTimer > 0.0f)
    {
        m_safePlaceInfo.printf("SPF TO %f", static_cast<double>(m_safePlaceTestTimer));
        return false;
    }
    // The first reason that holds is the one kept. A missing body is refused before the ground
    // contact is asked for, which would need it. An attached player is refused because a spot on a
    // moving carrier would not stay where it was recorded.
    if (isDead())
        refusal = "SPF isDead";
    else if (m_isJumping)
        refusal = "SPF m_isJumping";
    else if (!body || body->isFalling())
        refusal = "SPF isFalling";
    else if (!body->hasGroundContact())
        refusal = "SPF hasGroundContact";
    else if (getAttachee())
        refusal = "SPF Moving Platform";
    if (s_shouldOutputSafePointInfo)
        m_safePlaceInfo = kString(refusal ? refusal : "SP GOOD!!");
    return refusal == nullptr;
}

void aPlayer::doTeleport(const kVectorF3& position)
{
    aAvatar::doTeleport(position);
    raiseCameraReset();
    // The safe place moves to the target but keeps the scale and rotation of the previous safe
    // place, not those of the player now. This also restarts the cool-down.
    setSafePlace(kTransform(position, m_safePlace.getScale(), m_safePlace.getRotate()));
}

// ---------------------------------------------------- carrying, hits, kills

void aPlayer::onAttachmentMovement(const kTransform& before, const kTransform& after)
{
    aAvatar::onAttachmentMovement(before, after);
    // Only the difference counts: a carrier going from x 1 to x 3 adds 2. Several moves between
    // two camera reads add up.
    m_accumulatedAttachmentMovement += after.getTranslate() - before.getTranslate();
}

void aPlayer::onGroundObjectChange(kABCCollisionListener* listener)
{
    aAvatar::onGroundObjectChange(listener);
    // Movement gathered on the previous ground object must not be credited to the new one.
    m_accumulatedAttachmentMovement = kVectorF3(0.0f, 0.0f, 0.0f);
}

kVectorF3 aPlayer::getAccumulatedAttachmentMovement()
{
    // Reading empties the sum, so a second call before the next movement gives zero; a second
    // reader would take movement away from the camera.
    const kVectorF3 sum = m_accumulatedAttachmentMovement;
    m_accumulatedAttachmentMovement = kVectorF3(0.0f, 0.0f, 0.0f);
    return sum;
}

void aPlayer::handleHitMessage(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                               float damage, const kToken& bodyPart)
{
    const aDamageMask playerGenerated = aDamageMask::fromName(PLAYER_GENERATED_DAMAGE_MASK);
    // One shared bit is enough to drop the hit. If the player mask were 4, a hit of 6 (4 + 2)
    // would be ignored while friendly fire is off, and a hit of 2 would pass on to the avatar.
    if (!m_vulnerableToFriendlyFire && aDamageMask(static_cast<std::uint32_t>(damageMask)).sharesAny(playerGenerated))
        return;
    aAvatar::handleHitMessage(attackerId, damageMask, direction, damage, bodyPart);
}

void aPlayer::onInstantKill(std::int32_t damageMask)
{
    // A fall from 40 down to 10 is 30 and freezes the track; one of exactly 25 does not. reset
    // releases it.
    if (getHeightFallen() > FREEZE_CAMERA_FALL_HEIGHT)
        m_freezeCameraTrack = true;
    aAvatar::onInstantKill(damageMask);
    m_wasInstantKilled = true;
}

// ------------------------------------------------------------ play states

void aPlayer::assignController(aiController* pad)
{
    if (m_controller)
        m_controller->assignController(pad);
}

aiController* aPlayer::getAssignedController() const
{
    // No controller and a controller without a pad both read as null to the caller.
    return m_controller ? m_controller->getAssignedController() : nullptr;
}

aiController* aPlayer::relinquishController()
{
    return m_controller ? m_controller->relinquishController() : nullptr;
}

bool aPlayer::hasPrimaryController() const
{
    const aiController* pad = getAssignedController();
    return pad && pad->isPrimaryController();
}

bool aPlayer::isPlayerHumanControlled() const
{
    // Without a controller the player counts as not human controlled, and so takes no pickups.
    return m_controller && m_controller->isUnderHumanControl();
}

void aPlayer::scribeMemento(aPlayerMemento& memento, bool save)
{
    // The figures are copied before the reset, so the memento holds the state the player was in.
    doScribeMemento(memento, save);
    // The play states destroy a saved player next; it leaves fully reset.
    if (save)
        aAvatar::processResetMessage(false);
}

void aPlayer::doScribeMemento(aPlayerMemento& memento, bool save)
{
    if (save)
    {
        memento.m_name = kGameObject::getName();
        // The archetype's own name: a level's derived archetype is made
        // again by it, where its DDF record's name would make the plain kind
        // (or nothing, when the level loaded only the derived one).
        memento.m_archetypeName = getArchetype().getArchetypeName();
        memento.m_maxHealth = m_life.getMaxHealth();
        memento.m_currentHealth = m_life.getHealth();
        memento.m_location = getPlayerLocation();
        return;
    }
    // Loading writes back only the two health figures; name, archetype and location are left for
    // the caller to use. The maximum is in place before the health is set.
    m_life.setMaxHealth(memento.m_maxHealth);
    m_life.setHealth(memento.m_currentHealth);
}

void aPlayer::spawnTeleportEffect()
{
    // The effect is spawned relative to the body, so a player without one shows none.
    if (const kDynamicsBody* body = getBody())
        m_visuals.spawnObject(getArchetype().getPlayerSwapInEffectName(),
                              kString(aVisualsComponent::BETWEEN_FEET_POSITION.str()), false, *this, *body);
}

void aPlayer::setVulnerableToFriendlyFire(bool vulnerable)
{
    // Stored before the hook runs, so an override that reads the setting finds the new one.
    m_vulnerableToFriendlyFire = vulnerable;
    onFriendlyFireOptionChange();
}

void aPlayer::setCheatInvisible(bool on)
{
    // Start and stop must give the same source name, since that is how the request is identified.
    if (on)
        m_visuals.startInvisibility(CHEAT_INVISIBILITY_SOURCE_NAME, aVisualsComponent::NO_TIME_LIMIT);
    else
        m_visuals.stopInvisibility(CHEAT_INVISIBILITY_SOURCE_NAME);
}

void aPlayer::setCheatInvincible(bool on)
{
    if (on)
        m_life.startInvincibility(CHEAT_INVINCIBILITY_SOURCE_NAME, aLifeComponent::NO_TIME_LIMIT);
    else
        m_life.stopInvincibility(CHEAT_INVINCIBILITY_SOURCE_NAME);
}

// ----------------------------------------------------------------- camera

bool aPlayer::shouldUpdateGameCameraParams() const
{
    // Reading does not lower the request: calls before the next tick all get the same answer, and
    // that tick then clears it. The mark is mutable because the camera asks through a const
    // method.
    m_updateCameraParamsSeen = true;
    return m_updateCameraParams;
}

bool aPlayer::shouldResetCamera() const
{
    // Marked even when the answer is false. That does no harm, since raiseCameraReset clears the
    // mark and a new request waits for its own read.
    m_resetCameraSeen = true;
    return m_resetCamera;
}

// ------------------------------------------------------------ tug of war

void aPlayer::attachToGameObjectsBone(std::int32_t objectId, const kToken& bone)
{
    // With no manager, or an id that no longer finds an object, the player stays as it is.
    kGameObjectManager* manager = getGameObjectManager();
    if (kGameObject* object = manager ? manager->getGameObject(objectId) : nullptr)
        attachRigidlyToObject(*object, bone, kTransform());
}

void aPlayer::detachFromGameObjectsBone(std::int32_t objectId)
{
    const kGameObject* carrier = getAttachee();
    // Comparing ids keeps a call meant for one object from detaching the player from another.
    if (carrier && carrier->getID() == objectId)
        detach();
}

void aPlayer::startTOWAnim(const kToken& animation, bool manual)
{
    if (manual)
    {
        // The clip does not run by itself here; setTOWAnimPercent moves it.
        m_visuals.startManualAnimation(animation, 0.0f, false);
        return;
    }
    // Start and outcome animations are cut in at time scale 0: the clip does
    // not move, so its first update finds it at its start, not moving
    // forward, and ends it; the contest, which waits for that end, goes on
    // at that update. The rest (no loop, a cut, a linear curve) are the
    // defaults.
    kAnimationParams params;
    params.m_timeScale = 0.0f;
    params.m_blendLength = 0.0f;
    m_visuals.playAnimation(animation, params, 0.0f, true);
}

void aPlayer::updateTOWAnalogController(aTOWController_Analog& analog)
{
    // The controller comes from the control manager, not from m_controller; when it has none, the
    // contest's control is left unchanged.
    if (const aiAvatarController* controller = m_controlManager.getController())
        m_tugOfWar.updateTOWAnalogController(analog, *controller);
}

void aPlayer::updateTOWButtonController(aTOWController_Button& button)
{
    if (const aiAvatarController* controller = m_controlManager.getController())
        m_tugOfWar.updateTOWButtonController(button, *controller);
}

void aPlayer::registerAnimationListener(kABCAnimationListener& listener)
{
    // Without an actor the listener is not registered and the caller is not told, so it should not
    // count on a callback.
    if (kActorInstance* actor = m_visuals.getActor())
        actor->registerListener(listener);
}

void aPlayer::unregisterAnimationListener(kABCAnimationListener& listener)
{
    if (kActorInstance* actor = m_visuals.getActor())
        actor->unregisterListener(listener);
}

// ---------------------------------------------------------------- display

void aPlayer::getHealthData(float& health, float& maximum) const
{
    health = m_life.getHealth();
    maximum = m_life.getMaxHealth();
}

void aPlayer::getPowerUpData(std::int32_t& level, std::int32_t& points, std::int32_t& nextCount, float& ratio) const
{
    // Fixed figures for a player with no power-ups of its own; a derived class can override them.
    level = 1;
    points = 0;
    nextCount = 0;
    ratio = 0.0f;
}

void aPlayer::getRangeWeaponData(std::int32_t& ammo, kToken& name) const
{
    // Matches hasRangeWeapon, which answers false.
    ammo = 0;
    name = kToken();
}

// ---------------------------------------------------------------- pickups

bool aPlayer::shouldCollectPickup(const kToken& type) const
{
    if (!isPlayerHumanControlled())
        return false;
    const auto* entry = m_pickupHandlers.find(type);
    // A type with no handler, or with an empty test functor, is not wanted; checking the functor
    // first avoids calling an empty one.
    return entry != m_pickupHandlers.end() && entry->data().shouldCollect && entry->data().shouldCollect();
}

void aPlayer::collectPickup(const kToken& type, float value, const kToken& name)
{
    // Control is tested again because shouldCollectPickup is not called from here. The registered
    // should-collect test is not repeated, so the caller has to ask first.
    if (!isPlayerHumanControlled())
        return;
    const auto* entry = m_pickupHandlers.find(type);
    if (entry != m_pickupHandlers.end() && entry->data().collect)
        entry->data().collect(value, name);
}
