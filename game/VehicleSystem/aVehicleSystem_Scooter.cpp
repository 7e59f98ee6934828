/*
 * Runs a ridden player object whose messages, pickups and wall hits change stored state that the
 * per-frame methods then turn into motion, shots and sound. doInitialise must succeed before
 * anything else is used, since it makes the scooter audio and fills the shot list that the later
 * methods index. onActivate binds message names to handlers, which mostly just store a throttle, a
 * flag or a target speed. tick works off the firing, ramming and safety net state, while
 * doMovement smooths the throttle into m_speedFactor and hands a drive velocity to the movement
 * component. The body's gravity settings are shared by the road gravity, jump magnetism and
 * bounce-back code, so a change in one affects the others.
 */
#include "game/VehicleSystem/aVehicleSystem_Scooter.h"

#include <cfloat>
#include <cmath>

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackComponent.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"
#include "game/UtilitySystem/aUtilitySystem_MessageArgs.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/VehicleSystem/aVehicleSystem_ScooterAudioComponent.h"
#include "game/VehicleSystem/aVehicleSystem_ScooterController.h"
#include "game/VehicleSystem/aVehicleSystem_ScootersBody.h"

TESSAN_DEFINE_TYPEINFO(aScooter, aPlayer)

const kToken aScooter::PICKUP_HEALTH("Health");
const kToken aScooter::PICKUP_SILVER_COIN("SilverCoin");
const kToken aScooter::PICKUP_GOLD_COIN("GoldCoin");
const kToken aScooter::PICKUP_MONEY_BAG("MoneyBag");
const kToken aScooter::PICKUP_TIME_GAIN("TIMEGAIN");
const kToken aScooter::PICKUP_BOOST("BOOST");
const kToken aScooter::PICKUP_VELTRIUM("Veltrium");
const kToken aScooter::GAMEPLAY_EVENT_COLLECTED_VELTRIUM("event_pickupCollectedVeltrium");
const kToken aScooter::FUNCNAME_SCRIPT_BOOST("boost");
const kToken aScooter::FUNCNAME_SCRIPT_REVERSE_BOOST("reverseBoost");
const kToken aScooter::BOOST("BOOST");
const kToken aScooter::REVERSE_BOOST("REVERSE_BOOST");
const kToken aScooter::FUNCNAME_MESSAGE_HIT("message_hit");
const kToken aScooter::DFLT_QUERY_OBJECT_TYPE_AVATAR("Avatar");
const kToken aScooter::DFLT_QUERY_OBJECT_TYPE_PLAYER_WHACKABLE("PlayerWhackable");
const kToken aScooter::DFLT_QUERY_OBJECT_TYPE_NPC_WHACKABLE("NPCWhackable");

namespace
{
// The axis that performRangedAttack aligns with the shot direction when it builds a muzzle
// rotation.
const kVectorF3 FACING_AXIS(0.0f, -1.0f, 0.0f);
// The gravity direction restored when the road stops supplying one.
const kVectorF3 DOWN(0.0f, 0.0f, -1.0f);
const kToken SHOT_TYPES("shotTypes");
const kToken SHIELD("SHIELD");
const kToken OUT_OF_TIME("outOfTime");
const kToken LEFT_SPAWN_EFFECT("leftSpawnEffect");
const kToken RIGHT_SPAWN_EFFECT("rightSpawnEffect");
const kToken WALL_HIT_FROM_LEFT("WallHitFromLeft");
const kToken WALL_HIT_FROM_RIGHT("WallHitFromRight");
const kToken WALL_HIT_FROM_FRONT("WallHitFromFront");
const kToken SE_SHOOT("se_shoot");
const kToken SE_SHAKE_MY_CONTROLLER("se_shakeMyController");
const kToken BASE_MELEE_ATTACK("BaseMeleeAttack");
const kToken PRIMARY_BODY_PART("Primary");
const kToken TIME_PICK_UP("timePickUp");
const kToken CLOCK_ACTIVATE("message_clockActivate");
const kToken CLOCK_TEXT_SET("message_clockTextSet");
const kToken RESET_PLAYERS("message_resetPlayersOnNextTick");

kToken suffixed(const kToken& type, const char* suffix)
{
    kString name;
    name.printf("%s%s", type.str(), suffix);
    return kToken(name.c_str());
}
} // namespace

bool aScooter::sFireTypes::init(const kGameObjectRecord& record, const kToken& type, kString& error)
{
    // The && chain stops at the first item that fails, so error still holds that item's message
    // when the caller sees false.
    return aReadRecordItem(record, suffixed(type, "_nudges"), nudges, error) &&
           aReadRecordItem(record, suffixed(type, "_nudgeShots"), nudgeShots, error) &&
           aReadRecordItem(record, suffixed(type, "_cooldown"), cooldown, error) &&
           aReadRecordItem(record, suffixed(type, "_cost"), cost, error) &&
           aReadRecordItem(record, type, name, error);
}

// ---------------------------------------------------------------- creation

aScooter::aScooter()
{
    kABCHeap& heap = getHeap();
    aScooter* self = this;
    using tShould = ktFunctor<bool>;
    using tCollect = ktFunctor<void, float, const kToken&>;
    // Each row pairs a pickup type with the test that allows it and the method that collects it. A
    // new pickup needs one row here. The rows hold references to the static tokens, which outlive
    // this table.
    const struct
    {
        const kToken& type;
        bool (aScooter::*should)() const;
        void (aScooter::*collect)(float, const kToken&);
    } pickups[] = {
        {PICKUP_HEALTH, &aScooter::canPickUpHealth, &aScooter::pickUpHealth},
        {PICKUP_SILVER_COIN, &aScooter::canPickUpInventoryItem, &aScooter::pickUpSilverCoin},
        {PICKUP_GOLD_COIN, &aScooter::canPickUpInventoryItem, &aScooter::pickUpGoldCoin},
        {PICKUP_MONEY_BAG, &aScooter::canPickUpInventoryItem, &aScooter::pickUpMoneyBag},
        {PICKUP_TIME_GAIN, &aScooter::canPickUpDefaultItem, &aScooter::pickUpTimeGain},
        {PICKUP_BOOST, &aScooter::canPickUpDefaultItem, &aScooter::pickUpBoost},
        {PICKUP_VELTRIUM, &aScooter::canPickUpDefaultItem, &aScooter::pickUpVeltrium},
    };
    for (const auto& p : pickups)
        registerPickUpHandlingFunction(p.type, tShould(self, p.should, heap),
                                       tCollect(self, p.collect, heap));
}

aScooter::~aScooter()
{
    // The body is the scooter's own, not one of the level's pool.
    delete getBody();
    // The base destructor still runs after this one, so the base must not be left holding a
    // pointer to the deleted body. The controller below is detached for the same reason.
    setBody(nullptr);
    delete m_scooterAudio;
    m_scooterAudio = nullptr;
    if (m_scooterController)
    {
        delete m_scooterController;
        m_scooterController = nullptr;
        aPlayer::setController(nullptr, aControllerCommandStructure());
    }
}

void aScooter::createBody()
{
    aScootersBody* body = new (getHeap()) aScootersBody();
    if (!body)
        return;
    // The level sets the body up at the scooter's current position before setBody hands it to the
    // player.
    if (kiGameLevel* level = getGameLevel())
        level->initializeDerivedBody(*body, *this, getPosition());
    setBody(body);
}

bool aScooter::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                            kString& error)
{
    if (!aPlayer::doInitialise(record, archetype, error))
        return false;
    // The scooter audio is built on top of the avatar's audio component, so the base
    // initialisation has to have made that one first.
    if (!m_audio)
    {
        error = "A scooter needs the avatar's audio component";
        return false;
    }
    // On a later failure the component stays in m_scooterAudio and the destructor frees it, so the
    // early returns below need no cleanup.
    m_scooterAudio = new (getHeap()) aScooterAudioComponent();
    if (!m_scooterAudio)
    {
        error.printf("Unable to allocate the scooter audio component for %s", getName().str());
        return false;
    }
    if (!m_scooterAudio->initialise(record, *m_audio, error))
        return false;
    if (!m_autoAim.initialise(getArchetype().getAutoAimFoundation(), *getGameLevel(), *getGameObjectManager(),
                              getTransform(), getID(), error))
        return false;
    m_currentShotType = 1;
    m_chargeAllowed = true;
    // Needs m_autoAim initialised above. The spawn effects have not been read from the record yet
    // at this point, which is why they are set on the state engine again further down.
    reset(false);
    m_bouncing = false;
    m_stateEngine->setVariable(OUT_OF_TIME, false);
    m_countDown = 0;
    m_veltriumCount = 0;
    m_throttle = 0.0f;
    m_shotTimer = 0.0f;
    m_boostFuel = 0.0f;
    m_boostInUse = false;
    m_roadGravity = false;
    if (!aReadRecordItem(record, LEFT_SPAWN_EFFECT, m_leftSpawnEffect, error) ||
        !aReadRecordItem(record, RIGHT_SPAWN_EFFECT, m_rightSpawnEffect, error))
        return false;
    m_stateEngine->setVariable(LEFT_SPAWN_EFFECT, m_leftSpawnEffect);
    m_stateEngine->setVariable(RIGHT_SPAWN_EFFECT, m_rightSpawnEffect);
    // Until a newBouncePoint message arrives, the safety net puts the scooter back where it was
    // created.
    m_bouncePoint = getPosition();

    // Every shot type must be whole, and there must be one: the shots index
    // the list by the current type.
    ktArray<kToken> types;
    if (!aReadRecordItem(record, SHOT_TYPES, types, error))
        return false;
    if (types.isEmpty())
    {
        error.printf("Could not get item: %s", SHOT_TYPES.str());
        return false;
    }
    // Emptied first so that initialising again does not append to the old list. The order of the
    // record's list is the order in which Veltrium advances the types.
    m_shotTypes.clear();
    for (const kToken& type : types)
    {
        sFireTypes shot;
        if (!shot.init(record, type, error))
            return false;
        m_shotTypes.add(shot);
    }

    // Starts with gravity on and the normal snap distance. Like the gravity line below it, this
    // has an effect only if the body already exists.
    gl_setJumpMagnetismOn(false);
    m_speedFactor = 0.0f;
    m_throttleRate = 0.0f;
    if (kDynamicsBody* body = getBody())
        body->m_gravity = GRAVITY;
    return true;
}

bool aScooter::createController(const kGameObjectRecord& record, kString& error)
{
    aScooterController* controller = new (getHeap()) aScooterController();
    if (!controller)
    {
        error.printf("Unable to allocate enough memory for a new composite hero controller for hero %s",
                     getName().str());
        return false;
    }
    // Stored before it is initialised, so the destructor frees it even when initialise fails. The
    // player is given the controller only after that succeeds.
    m_scooterController = controller;
    aControllerCommandStructure commands;
    if (!controller->initialise(record, commands, error))
        return false;
    aPlayer::setController(controller, commands);
    return true;
}

void aScooter::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    aPlayer::onPostCreate(record, err);
    const aScooterArchetype& type = getArchetype();
    kDynamicsBody* body = getBody();
    if (!body)
        return;
    // One running effect object is spawned for each bone the archetype lists. They need the body,
    // hence the return above when there is none.
    for (const kToken& bone : type.getRunningEffectSpawnBones())
        m_visuals.spawnObject(type.getRunningEffect(), kString(bone.str()), true, *this, *body);
}

void aScooter::doProcessResetMessage(bool keep)
{
    aPlayer::doProcessResetMessage(keep);
    reset(keep);
}

// Puts the driving and firing state back but leaves boost fuel, Veltrium, shot type and
// m_speedFactor alone. Taking the target velocity from the archetype ends any speed change made by
// boost, reverseBoost or se_modulateVelocity. A full reset does not disarm a safety net that is
// already armed; message_setSafetyNet(false) does that.
void aScooter::reset(bool keep)
{
    m_autoAim.setAutomaticRefresh(true);
    m_movement.setUseVelocityDrive(true);
    m_targetVelocity = getArchetype().getVelocity();
    m_throttle = 0.0f;
    m_chargeAllowed = true;
    m_inputLocked = false;
    m_firing = false;
    m_shotCooling = false;
    if (keep)
        m_safetyNet = true;
    // The state engine forgets its variables at every reset.
    m_stateEngine->setVariable(LEFT_SPAWN_EFFECT, m_leftSpawnEffect);
    m_stateEngine->setVariable(RIGHT_SPAWN_EFFECT, m_rightSpawnEffect);
}

// -------------------------------------------------------------- messages

void aScooter::onActivate()
{
    // The name strings are what senders use, so renaming a method here does not change the
    // message. Names bound to ignore or ignoreFloat are accepted and have no effect. The
    // parameters of each handler set the arguments its message must carry.
    aPlayer::onActivate();
    kABCHeap& heap = getHeap();
    aScooter* self = this;
    const auto reg = [this](const char* name, const ktMessageFunc& function)
    { registerMessage(kToken(name), function); };
    reg("message_lean", ktMessageFunc(self, &aScooter::ignoreFloat, heap));
    reg("message_throttle", ktMessageFunc(self, &aScooter::message_throttle, heap));
    reg("message_startCharge", ktMessageFunc(self, &aScooter::ignore, heap));
    reg("message_charged", ktMessageFunc(self, &aScooter::ignore, heap));
    reg("message_setSafetyNet", ktMessageFunc(self, &aScooter::message_setSafetyNet, heap));
    reg("boost", ktMessageFunc(self, &aScooter::boost, heap));
    reg("reverseBoost", ktMessageFunc(self, &aScooter::reverseBoost, heap));
    reg("se_reset", ktMessageFunc(self, &aScooter::ignore, heap));
    reg("se_modulateVelocity", ktMessageFunc(self, &aScooter::se_modulateVelocity, heap));
    reg("se_setVelocityDrive", ktMessageFunc(self, &aScooter::onSetVelocityDrive, heap));
    reg("se_breakCharge", ktMessageFunc(self, &aScooter::onBreakCharge, heap));
    reg("se_setLockInput", ktMessageFunc(self, &aScooter::onSetLockInput, heap));
    reg("se_onJump", ktMessageFunc(self, &aScooter::onJump, heap));
    reg("se_onLand", ktMessageFunc(self, &aScooter::onLand, heap));
    reg("se_onHandbrakeTurnStart", ktMessageFunc(self, &aScooter::onHandbrakeTurnStart, heap));
    reg("se_onHandbrakeTurnStop", ktMessageFunc(self, &aScooter::onHandbrakeTurnStop, heap));
    reg("sweep_Bump", ktMessageFunc(self, &aScooter::sweep_Bump, heap));
    reg("se_bouncing", ktMessageFunc(self, &aScooter::onBouncing, heap));
    reg("bounceBack", ktMessageFunc(self, &aScooter::gl_bounceBack, heap));
    reg("newBouncePoint", ktMessageFunc(self, &aScooter::newBouncePoint, heap));
    reg("setIsFiring", ktMessageFunc(self, &aScooter::setIsFiring, heap));
    reg("setCountDown", ktMessageFunc(self, &aScooter::setCountDown, heap));
    reg("se_resetLevel", ktMessageFunc(self, &aScooter::onResetLevel, heap));
    reg("USE_BOOST", ktMessageFunc(self, &aScooter::setUseBoost, heap));
    reg("gl_setGravtiyFromRoad", ktMessageFunc(self, &aScooter::gl_setGravtiyFromRoad, heap));
    reg("gl_setJumpMagnetismOn", ktMessageFunc(self, &aScooter::gl_setJumpMagnetismOn, heap));
}

void aScooter::onJump()
{
    m_scooterAudio->onJump();
}

void aScooter::onLand()
{
    m_scooterAudio->onLand();
}

void aScooter::onHandbrakeTurnStart()
{
    m_scooterAudio->onHandbrakeStarted();
}

void aScooter::onHandbrakeTurnStop()
{
    m_scooterAudio->onHandbrakeStopped();
}

void aScooter::onResetLevel()
{
    // Asks the whole level to reset its players instead of resetting this scooter alone.
    broadcastToLevel(RESET_PLAYERS, kMessageVariantArray());
}

void aScooter::boost()
{
    // Computed from the archetype's velocity and not from the current target, so repeated boosts
    // do not add up. With a velocity of 100 and a factor of 2, boost gives 200 and reverseBoost
    // 50, however often they are called. The value holds until another of these calls or a reset
    // replaces it. This is separate from the fuelled boost in doMovement.
    m_targetVelocity = getArchetype().getVelocity() * getArchetype().getBoostFactor();
    m_stateEngine->setEvent(BOOST);
}

void aScooter::reverseBoost()
{
    m_targetVelocity = getArchetype().getVelocity() / getArchetype().getBoostFactor();
    m_stateEngine->setEvent(REVERSE_BOOST);
}

void aScooter::se_modulateVelocity(float k)
{
    m_targetVelocity = k * getArchetype().getVelocity();
}

void aScooter::message_throttle(float throttle, float rate)
{
    // Compares the new throttle with the stored one, so it must run before m_throttle is
    // overwritten. The sounds play only when the throttle crosses zero: going from 0 to 0.4 plays
    // the press, going on from 0.4 to 0.9 plays nothing.
    if (throttle > 0.0f && m_throttle <= 0.0f)
        m_scooterAudio->onAccelleratorPressed();
    else if (throttle <= 0.0f && m_throttle > 0.0f)
        m_scooterAudio->onAccelleratorReleased();
    m_throttle = throttle;
    // One rate serves two purposes: how fast m_speedFactor follows the throttle in doMovement, and
    // the acceleration scaling of the movement component.
    m_throttleRate = rate;
    m_movement.setDriveAccelerationScaling(rate);
}

// ------------------------------------------------------------------ frame

void aScooter::tick(float seconds)
{
    m_autoAim.tick(seconds);
    m_scooterAudio->tick(seconds);
    repeatFire(seconds);
    // Decided anew each tick from the smoothed throttle, so the ram attack ends by itself once the
    // scooter has slowed to the threshold or below.
    if (m_speedFactor > RAM_SPEED_FACTOR)
        m_meleeAttack->startAttacking(BASE_MELEE_ATTACK);
    else
        m_meleeAttack->stopAttacking();
    const kDynamicsBody* body = getBody();
    // A height of FLT_MAX stands for no ground found below. A long drop with ground under it is
    // therefore left to land normally, and only a fall past SAFETY_NET_FALL over nothing, with the
    // net armed, is caught.
    if (!hasOfficialGroundContact() && getHeightFallen() > SAFETY_NET_FALL && body &&
        body->getHeightAboveGround() == FLT_MAX && m_safetyNet)
        gl_bounceBack();
    aPlayer::tick(seconds);
}

void aScooter::repeatFire(float seconds)
{
    // The cooldown runs even while the trigger is released, so letting go and pressing again does
    // not shorten it. The tick that ends the cooling returns without firing; the next one may
    // fire. With a cooldown of 0.5 and ticks of 0.2, the timer goes 0.3, 0.1, -0.1, and the shot
    // comes on the fourth tick.
    if (m_shotCooling)
    {
        m_shotTimer -= seconds;
        if (m_shotTimer < 0.0f)
            m_shotCooling = false;
        return;
    }
    if (!m_firing)
        return;
    // Normally the timer is already at or below zero here and the shot goes off at once. After a
    // reset during cooling, the flag is cleared but the timer keeps its rest, which is counted
    // down here first.
    m_shotTimer -= seconds;
    if (m_shotTimer >= 0.0f)
        return;
    processMessage(SE_SHOOT, kMessageVariantArray());
    m_shotTimer = m_shotTypes[m_currentShotType - 1].cooldown;
    m_scooterAudio->onRangedWeaponShoot();
    // A cooldown of zero skips the cooling, and the scooter then fires on every tick while the
    // trigger is held.
    m_shotCooling = m_shotTimer > 0.0f;
}

kVectorF3 aScooter::script_getVelocity() const
{
    return getForward() * m_targetVelocity;
}

void aScooter::doMovement(float seconds)
{
    kDynamicsBody* body = getBody();
    if (body && body->m_gravityEnabled)
    {
        kVectorF3 impulse;
        if (body->applyGravity(seconds, impulse))
            addImpulse(impulse);
    }
    float multiplier = 1.0f;
    // Fuel is measured in seconds of use. The multiplier is taken before the fuel is drained, so
    // the tick that empties the tank still gets the full boost. m_boostInUse stays on when the
    // fuel runs out.
    if (m_boostInUse && m_boostFuel > 0.0f)
    {
        multiplier = getArchetype().getBoostFactor();
        m_boostFuel -= seconds;
        if (m_boostFuel <= 0.0f)
        {
            m_boostFuel = 0.0f;
            m_scooterAudio->onBoostStopped();
        }
    }
    // Towards the throttle by at most the rate's worth, never past it.
    const float gap = std::fabs(m_throttle - m_speedFactor);
    // Guards the division by the gap below.
    if (gap > 0.000001f)
    {
        // The share of the gap that covers rate times seconds, so the factor moves in even steps.
        // With throttle 1, rate 2 and ticks of 0.1, k is 0.2 and the factor goes from 0 to 0.2;
        // then the gap is 0.8, k is 0.25 and the factor becomes 0.4. The cap at 1 makes the last
        // step land exactly on the throttle.
        float k = m_throttleRate * seconds / gap;
        if (k > 1.0f)
            k = 1.0f;
        m_speedFactor = m_throttle * k + m_speedFactor * (1.0f - k);
    }
    // Squaring makes low throttle gentle: a factor of 0.5 gives a quarter of the target velocity
    // and 0.9 gives 81 percent.
    kVectorF3 drive = script_getVelocity() * (multiplier * m_speedFactor * m_speedFactor);
    const bool falling = body && body->isFalling();
    if (falling)
    {
        // In the air the drive turns halfway back to where it went.
        const kVectorF3& last = m_movement.getDriveVelocity();
        const kVectorF3 lastDirection = last.squaredLength() < 0.000001f ? kVectorF3() : last.normalized();
        // The blended direction is not normalised, so turning in the air costs speed. With the
        // heading at a right angle to the last drive, the blend is about 0.71 long and a drive of
        // 100 becomes about 71. With no last direction the drive is halved.
        drive = (lastDirection * 0.5f + getForward() * 0.5f) * drive.length();
    }
    m_movement.setVelocityDrive(drive);
    // Counts unbroken time in the air and drops to zero as soon as the body is not falling. The
    // test below uses it to give up road gravity after the archetype's maximum fall time.
    m_airtime = falling ? m_airtime + seconds : 0.0f;
    if (m_roadGravity && m_airtime >= getArchetype().getMaxFallTime())
        gl_setGravtiyFromRoad(false);
    aPlayer::doMovement(seconds);
}

void aScooter::onFinalizeTransform(const kTransform& transform)
{
    aPlayer::onFinalizeTransform(transform);
    m_autoAim.setTransform(transform);
    kDynamicsBody* body = getBody();
    // Gravity follows the surface only while there is contact. In the air the last direction is
    // kept, so a short hop pulls back towards the same road until doMovement switches road gravity
    // off.
    if (m_roadGravity && body && !body->isFalling())
        body->m_gravityDirection = body->getGroundNormal().negated();
}

void aScooter::gl_setGravtiyFromRoad(bool on)
{
    m_roadGravity = on;
    // Only switching off changes the direction here. When switched on, the direction is taken from
    // the ground in onFinalizeTransform.
    if (!on)
        if (kDynamicsBody* body = getBody())
            body->m_gravityDirection = DOWN;
}

void aScooter::gl_setJumpMagnetismOn(bool on)
{
    kDynamicsBody* body = getBody();
    if (!body)
        return;
    // Magnetism replaces gravity: while it is on, the body is held by the snap distance alone.
    // Switching it off restores both settings together.
    body->m_gravityEnabled = !on;
    body->m_snapTolerance =
        on ? getArchetype().getJumpMagnetismDistance() : getArchetype().getNormalMagnetismDistance();
}

void aScooter::gl_bounceBack()
{
    doTeleport(m_bouncePoint);
    // Being put back costs the player the shot upgrades and the collected Veltrium.
    m_currentShotType = 1;
    m_veltriumCount = 0;
    m_speedFactor = 0.0f;
    // With a rate of zero the speed factor cannot move, so the scooter stands still until the next
    // message_throttle brings a new rate.
    m_throttleRate = 0.0f;
    m_movement.setVelocityDrive(kVectorF3());
    spawnTeleportEffect();
    if (kDynamicsBody* body = getBody())
    {
        // Not falling, the body forgets its fall speed.
        body->m_gravityEnabled = false;
        // The resulting impulse is dropped on purpose, as the call matters only for its effect on
        // the body. Gravity is then switched on whatever it was before, which also ends the
        // gravity-free state of jump magnetism.
        kVectorF3 impulse;
        body->applyGravity(0.01f, impulse);
        body->m_gravityEnabled = true;
    }
}

// -------------------------------------------------------------- wall hits

void aScooter::sweep_Bump(const kVectorF3& normal, float, const kVectorF3& point)
{
    // While bouncing, the turn, slowdown, effects and rumble are skipped, but the collision sound
    // at the end is not.
    if (!m_bouncing)
    {
        // A normal too short to normalise becomes zero. Both dot products are then zero and
        // neither branch below is taken.
        const kVectorF3 n = normal.squaredLength() < 0.000001f ? kVectorF3() : normal.normalized();
        const kVectorF3 forward = getForward();
        const kVectorF3 right = forward.cross(kVectorF3(0.0f, 0.0f, 1.0f));
        const float a = n.dot(right);
        const float b = n.dot(forward);
        const bool boosting = m_boostInUse && m_boostFuel != 0.0f;
        // The larger part of the normal decides between a side hit and a front hit. Heading along
        // +y, right is +x; a normal of (0.8, -0.6, 0) gives a = 0.8 and b = -0.6, so it is a side
        // hit, and a positive a means the wall is on the left. A normal of (0, -1, 0) gives a
        // front hit. A normal pointing mainly forward causes no reaction.
        if (std::fabs(a) > std::fabs(b))
        {
            const bool left = a > 0.0f;
            m_stateEngine->setEvent(left ? WALL_HIT_FROM_LEFT : WALL_HIT_FROM_RIGHT);
            spawnEffectAt(left ? m_leftSpawnEffect : m_rightSpawnEffect, point);
            if (m_scooterController)
                m_scooterController->addToHeading(left ? -0.1f : 0.1f);
            // A fuelled boost rides through the hit without losing speed. Otherwise the smoothed
            // factor is cut and doMovement brings it back at the throttle rate. As the drive uses
            // the square, 0.9 here leaves 81 percent of it, and 0.5 on a front hit leaves a
            // quarter.
            if (!boosting)
                m_speedFactor *= 0.9f;
            shake(0.3f, 0.8f);
        }
        else if (b < 0.0f)
        {
            m_stateEngine->setEvent(WALL_HIT_FROM_FRONT);
            if (!boosting)
                m_speedFactor *= 0.5f;
            spawnEffectAt(m_leftSpawnEffect, point);
            spawnEffectAt(m_rightSpawnEffect, point);
            shake(0.4f, 1.0f);
        }
    }
    // Collisions are heard only while the race clock is running.
    if (m_countDown > 0)
        m_scooterAudio->onCollision();
}

void aScooter::spawnEffectAt(const kToken& effect, const kVectorF3& point)
{
    if (kGameObjectManager* manager = getGameObjectManager())
        manager->createGameObject(effect, kTransform(point, 1.0f, kQuatF4()));
}

void aScooter::shake(float strength, float duration)
{
    processMessage(SE_SHAKE_MY_CONTROLLER, aMessageArgs(strength, duration));
}

// ---------------------------------------------------------------- ramming

void aScooter::onCollide(kCollisionInstance& own, kCollisionInstance& other,
                         kABCCollisionListener* otherListener, const kContactData& contact)
{
    aPlayer::onCollide(own, other, otherListener, contact);
    // Yields null when the other side is not a game object, and such contacts send no hit message.
    kGameObject* object = internal_query_concrete<kGameObject>("kABCCollisionListener", otherListener);
    if (!object)
        return;
    const kMask mask = ktTokenMask<kObjectMask>::getMaskFromToken(DFLT_QUERY_OBJECT_TYPE_AVATAR) |
                       ktTokenMask<kObjectMask>::getMaskFromToken(DFLT_QUERY_OBJECT_TYPE_PLAYER_WHACKABLE) |
                       ktTokenMask<kObjectMask>::getMaskFromToken(DFLT_QUERY_OBJECT_TYPE_NPC_WHACKABLE);
    // The strength follows the raw throttle and not the smoothed one, so a throttle of 0.5 hits
    // with 5. The velocity is the target velocity along the heading, not the scooter's actual
    // speed.
    object->processMessage(FUNCNAME_MESSAGE_HIT,
                           aMessageArgs(getID(), static_cast<std::int32_t>(mask), script_getVelocity(),
                                        10.0f * m_throttle, PRIMARY_BODY_PART));
}

// ---------------------------------------------------------------- shooting

void aScooter::fire(const kTransform& muzzle, const kToken& projectile)
{
    ktArray<kToken> names;
    names.add(projectile);
    fireProjectile(muzzle, names, getID(), kVectorF3(), 1.0f);
}

void aScooter::performRangedAttack()
{
    kTransform bone;
    if (!m_visuals.getModelSpaceBoneTransform(aVisualsComponent::DAMAGE_NODE, bone))
        return;
    // The bone is given in model space, so the scooter's own transform is applied to bring the
    // muzzle into the world.
    kTransform muzzle = bone * getTransform();
    kVectorF3 direction = getForward();
    kVectorF3 target;
    // Without a target the main shot keeps the bone's rotation, and the heading serves as the
    // direction for the nudged shots.
    if (m_autoAim.getAutoAimTargetPosition(target))
    {
        direction = (target - muzzle.getTranslate()).normalized();
        muzzle.rotation = aMathsUtil::alignQuaternion(FACING_AXIS, direction);
    }
    // Shot types are numbered from 1, as the HUD reads them, hence the minus one here and wherever
    // the list is indexed.
    const sFireTypes& shot = m_shotTypes[m_currentShotType - 1];
    fire(muzzle, shot.name);
    // Stops at the shorter of the two lists. Each nudge is added to the original direction, so
    // they do not build up from shot to shot. A nudge of (0.1, 0, 0) on a direction of (0, 1, 0)
    // turns the shot by about 6 degrees.
    for (std::int32_t i = 0; i < shot.nudges.getCount() && i < shot.nudgeShots.getCount(); ++i)
    {
        muzzle.rotation = aMathsUtil::alignQuaternion(FACING_AXIS, (direction + shot.nudges[i]).normalized());
        fire(muzzle, shot.nudgeShots[i]);
    }
}

void aScooter::getPowerUpData(std::int32_t& level, std::int32_t& points, std::int32_t& needed,
                              float& fraction) const
{
    level = m_currentShotType;
    points = m_veltriumCount;
    needed = m_shotTypes.isEmpty() ? 0 : m_shotTypes[m_currentShotType - 1].cost;
    // A cost of zero counts as full, which also avoids dividing by zero. Three of four gives 0.75.
    // On the last type the count keeps growing without being spent, so the fraction can go above
    // 1.
    fraction = needed == 0 ? 1.0f : static_cast<float>(points) / static_cast<float>(needed);
}

void aScooter::onFriendlyFireOptionChange()
{
    ktArray<std::int32_t>& excluded = m_autoAim.getExcludedIds();
    // The list is rebuilt from nothing at each change. The scooter's own id is excluded in both
    // cases, so it cannot aim at itself; the players' ids are added only while friendly fire
    // cannot hurt this scooter.
    excluded.clear();
    excluded.add(getID());
    const kiGameLevel* level = getGameLevel();
    for (std::int32_t i = 0; level && !m_vulnerableToFriendlyFire && i < level->getActualPlayerObjectCount();
         ++i)
        if (const kGameObject* player = level->getActualPlayerObject(i))
            excluded.add(player->getID());
}

// ------------------------------------------------------------ boost, race

void aScooter::setUseBoost(bool on)
{
    // Acts only on a change, so a repeated message does not attach a second shield or restart the
    // sound. The shield appears even with an empty tank, while the sound and the state event need
    // fuel.
    if (on && !m_boostInUse)
    {
        addAttachment(SHIELD, SHIELD, kVectorF3());
        if (m_boostFuel > 0.0f)
        {
            m_scooterAudio->onBoostStarted();
            m_stateEngine->setEvent(BOOST);
        }
    }
    else if (!on && m_boostInUse)
    {
        removeAttachment(SHIELD);
        m_scooterAudio->onBoostStopped();
    }
    m_boostInUse = on;
}

void aScooter::setCountDown(std::int32_t seconds)
{
    m_countDown = seconds;
    // Time is up: the firing and the drive target are cleared, and the boost, engine, handbrake
    // and jump sounds are ended through their usual stop calls. The variable set here goes back to
    // false in doInitialise.
    if (seconds == 0)
    {
        m_stateEngine->setVariable(OUT_OF_TIME, true);
        m_firing = false;
        m_movement.setVelocityDriveTarget(kVectorF3());
        m_scooterAudio->onBoostStopped();
        m_scooterAudio->onAccelleratorReleased();
        m_scooterAudio->onHandbrakeStopped();
        m_scooterAudio->onLand();
    }
    // Sent for zero as well, so the clock shows the end of the race. A value of 9 appears as ":9".
    broadcastToLevel(CLOCK_ACTIVATE, aMessageArgs(std::int32_t(0)));
    kString text;
    text.printf(":%d", seconds);
    broadcastToLevel(CLOCK_TEXT_SET, aMessageArgs(std::int32_t(0), kToken(text.c_str())));
}

// ----------------------------------------------------------------- pickups

void aScooter::pickUpTimeGain(float value, const kToken&)
{
    // The script hears as many arguments as its function takes.
    processMessage(TIME_PICK_UP, aMessageArgs(static_cast<std::int32_t>(value)));
    m_scooterAudio->onPickupTime();
}

void aScooter::pickUpBoost(float value, const kToken&)
{
    // Adds to whatever fuel is left. The boost itself still waits for setUseBoost.
    m_boostFuel += value;
    m_scooterAudio->onPickupBoost();
}

void aScooter::pickUpVeltrium(float, const kToken&)
{
    recordEvent(GAMEPLAY_EVENT_COLLECTED_VELTRIUM);
    playSoundCue(getArchetype().getSoundCueNamePickupVeltrium());
    ++m_veltriumCount;
    // Copied before the type advances, because the price to subtract is that of the type being
    // left. With a cost of 5, the fifth Veltrium moves to the next type and leaves a count of 0;
    // any surplus is carried over. One pickup advances by at most one type.
    const std::int32_t cost = m_shotTypes[m_currentShotType - 1].cost;
    if (m_veltriumCount >= cost && m_currentShotType < m_shotTypes.getCount())
    {
        ++m_currentShotType;
        m_veltriumCount -= cost;
    }
}
