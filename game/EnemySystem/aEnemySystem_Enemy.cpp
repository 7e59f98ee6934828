/*
 * Keeps an enemy's stun, death, parry and surprise state and mirrors it to the state machine as
 * variables and events. A hit passes through the NPC's damage handling first and then through the
 * stun rules, which may start a stun, end it or kill outright. The frame tick runs the timers down
 * and ends a stun through the same setStunState that hits use, so a death held back by a stun is
 * carried out in one place. The handlers registered at activation let messages drive the enemy in
 * return.
 */
#include "game/EnemySystem/aEnemySystem_Enemy.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/EnemySystem/aEnemySystem_ComboPerformer.h"
#include "game/EnemySystem/aEnemySystem_EnemyController.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"

TESSAN_DEFINE_TYPEINFO(aEnemy, aNPC)
const char* const aEnemy::CONTROLLER_ALLOCATION_ERROR =
    "Unable to allocate memory for a new Enemy controller";
const kToken aEnemy::ATTACKED_EVENT("ATTACKED");
const kToken aEnemy::SPECIAL_DEATH_EVENT("SPECIAL_DEATH");
const kToken aEnemy::MESSAGE_ENEMY_DEATH("message_enemyDeath");
const kToken aEnemy::MESSAGE_STUNNED_ENEMY_DEATH("message_stunnedEnemyDeath");
const kToken aEnemy::MESSAGE_ATTACK_PARRIED("message_attackParried");
const kToken aEnemy::EVENT_ON_STUN("onStun");
const kToken aEnemy::EVENT_ON_STUN_DEATH("onStunDeath");
const kToken aEnemy::UNKNOWN_STUN_DEATH("unknownStunDeath");
const kToken aEnemy::COLLAPSE_DEATH("CollapseDeath");
const kToken aEnemy::STUNNED_SLAM("StunnedSlam");
const kToken aEnemy::STUN_ATTACHMENT_KEY("Stun");
const kToken aEnemy::GUARDIAN_SHIELD("GuardianShield");
const kToken aEnemy::GUARDIAN_SHIELD_BONE("AnimNode");

namespace
{
// Variables are set by these exact names, odd spelling included, so a rename here has to be
// matched in the state machine's data.
const kToken VARIABLE_MELEE_ATTACK_RADIUS("meleeAttackRadius");
const kToken VARIABLE_CHARGE_ATTACK_RADIUS("chargeAttackRadius");
const kToken VARIABLE_HAS_SURPRIZED("hasSurprized");
const kToken VARIABLE_IS_SURPRISE_RESETTING("isSurpriseResetting");
const kToken VARIABLE_IS_PARRYING("isParrying");
const kToken VARIABLE_IS_STUNNED("isStunned");
const kToken VARIABLE_SPECIAL_DEATH_ANIMATION("specialDeathAnimationName");
const kToken VARIABLE_KNOCKBACK_ANIMATION("knockbackAnimationName");
const kToken GAMEPLAY_ENEMY_FATALITY("event_enemyFatality");
} // namespace

aEnemy::~aEnemy()
{
    if (m_guarding)
        destroyGuardianShield();
    // The NPC owns the controller and deletes it.
    m_enemyController = nullptr;
}

bool aEnemy::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype, kString& err)
{
    if (!aNPC::doInitialise(record, archetype, err))
        return false;
    // Needs the archetype, so it waits until the NPC's initialisation has succeeded.
    reset();
    return true;
}

bool aEnemy::createController(const kGameObjectRecord& record, kString& err)
{
    return makeController<aEnemyController>(record, err) != nullptr;
}

void aEnemy::setController(aEnemyController* controller, const aControllerCommandStructure& commands)
{
    aNPC::setController(controller, commands);
    // Kept under its own type because performRangedAttack asks it for an aiming target.
    m_enemyController = controller;
}

void aEnemy::doProcessResetMessage(bool keep)
{
    aNPC::doProcessResetMessage(keep);
    reset();
}

void aEnemy::reset()
{
    const aEnemyArchetype& archetype = getArchetype();
    setParrying(false);
    // Radii are given for an unscaled enemy: 80 with a scaling of 1.5 becomes 120.
    setStateVariable(VARIABLE_MELEE_ATTACK_RADIUS, archetype.getMeleeAttackRadius() * archetype.getScaling());
    setStateVariable(VARIABLE_CHARGE_ATTACK_RADIUS,
                     archetype.getChargeAttackRadius() * archetype.getScaling());
    m_surpriseResetTimer = 0.0f;
    setStateVariable(VARIABLE_HAS_SURPRIZED, false);
    setStateVariable(VARIABLE_IS_SURPRISE_RESETTING, false);
    // Cleared directly and not through setStunState, so a reset calls no onStun and sends no stun
    // event.
    m_stunWindowTimer = m_accumulatedStunDamage = m_stunDurationTimer = 0.0f;
    m_stunWindowAttacker = m_specialKiller = m_stunner = -1;
    // A death still held back by a stun is dropped here without being announced.
    m_deathDeferredByStun = false;
    m_stunable = true;
}

void aEnemy::onActivate()
{
    aNPC::onActivate();
    // An enemy dead at activation has been removed and registers nothing.
    if (isDestroyed())
        return;
    kABCHeap& heap = getHeap();
    aEnemy* self = this;
    const auto reg = [this](const char* name, const ktMessageFunc& function)
    { registerMessage(kToken(name), function); };
    reg("se_resetSurprised", ktMessageFunc(self, &aEnemy::onResetSurprised, heap));
    reg("se_playAttackEffect", ktMessageFunc(self, &aEnemy::onPlayAttackEffect, heap));
    reg("se_setParrying", ktMessageFunc(self, &aEnemy::onSetParrying, heap));
    reg("se_specialKillerShootMe", ktMessageFunc(self, &aEnemy::onSpecialKillerShootMe, heap));
    reg("se_startLoopingSound", ktMessageFunc(self, &aEnemy::onStartLoopingSound, heap));
    reg("se_stopLoopingSound", ktMessageFunc(self, &aEnemy::onStopLoopingSound, heap));
    reg("se_setStunable", ktMessageFunc(self, &aEnemy::onSetStunable, heap));
    reg("death_projectileHitHandler", ktMessageFunc(self, &aEnemy::onProjectileDeath, heap));
    reg("death_specialDeath", ktMessageFunc(self, &aEnemy::onSpecialDeath, heap));
    reg("bc_otherSphereHit", ktMessageFunc(self, &aEnemy::bc_otherSphereHit, heap));
    // The shield is made only here, from a guarding flag set by the gate link. A link that arrives
    // while the enemy is already active sets the flag but brings no shield until the next
    // activation.
    if (m_guarding)
    {
        kTransform offset;
        offset.setTranslate(getArchetype().getStunEffectOffset());
        kGameObject* shield = createNodeAttachment(GUARDIAN_SHIELD, GUARDIAN_SHIELD_BONE, offset);
        // An id of -1 means no shield, also when the attachment could not be made.
        m_guardianShield = shield ? shield->getID() : -1;
    }
}

void aEnemy::onDeactivate()
{
    aNPC::onDeactivate();
    // The guarding flag stays set, so the next activation makes a new shield.
    if (m_guarding)
        destroyGuardianShield();
}

kGameObject* aEnemy::getGuardianShield() const
{
    kGameObjectManager* manager = getGameObjectManager();
    return manager && m_guardianShield != -1 ? manager->getGameObject(m_guardianShield) : nullptr;
}

void aEnemy::destroyGuardianShield()
{
    if (kGameObject* shield = getGuardianShield())
        getGameObjectManager()->destroyGameObject(*shield);
    // Forgetting the id lets this run again without effect, as happens when an enemy is
    // deactivated and then deleted.
    m_guardianShield = -1;
}

void aEnemy::onObjectLinked(aiLinkedGate* gate)
{
    m_guarding = true;
    aNPC::onObjectLinked(gate);
}

void aEnemy::onDestroyLinkNotify(kGameObject* object)
{
    // The shield marks the guarding: it goes when the guarding ends, as it
    // does at the guard's removal, which comes after this notice and finds
    // the guard no longer guarding.
    if (m_guarding)
        destroyGuardianShield();
    m_guarding = false;
    aNPC::onDestroyLinkNotify(object);
}

// ------------------------------------------------------------------ frame

void aEnemy::tick(float seconds)
{
    aNPC::tick(seconds);
    if (m_surpriseResetTimer > 0.0f)
    {
        // Started by onResetSurprised. Both variables stay set until the time is up; then the
        // enemy can be surprised again.
        m_surpriseResetTimer -= seconds;
        if (m_surpriseResetTimer <= 0.0f)
        {
            m_surpriseResetTimer = 0.0f;
            setStateVariable(VARIABLE_HAS_SURPRIZED, false);
            setStateVariable(VARIABLE_IS_SURPRISE_RESETTING, false);
        }
    }
    // A stun runs down only while no window is open.
    if (m_stunWindowTimer > 0.0f)
    {
        // When the window runs out, the damage built up so far is lost and the next hit starts
        // from zero.
        m_stunWindowTimer -= seconds;
        if (m_stunWindowTimer <= 0.0f)
            closeStunWindow();
    }
    else if (m_stunDurationTimer > 0.0f)
    {
        // Ending the stun here also carries out a death it held back.
        m_stunDurationTimer -= seconds;
        if (m_stunDurationTimer <= 0.0f)
            setStunState(false);
    }
}

// ----------------------------------------------------------------- damage

void aEnemy::sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& direction,
                          float damage, std::int32_t bodyPart, bool invulnerable)
{
    // Taken before the base class applies the damage, so that a hit on an enemy already dead does
    // not count as a new kill.
    const bool wasDead = m_life.isDead();
    aNPC::sufferDamage(attackerId, mask, direction, damage, bodyPart, invulnerable);
    bool killedNow = m_life.isDead() && !wasDead;
    // Raised for every hit that arrives here, whatever it did.
    setStateEvent(ATTACKED_EVENT);

    bool stunned = false;
    bool fatal = false;
    // A stun amount of 0 or less turns off the stun rules for ordinary hits, and so does the
    // stunable flag.
    if (getArchetype().getStunAmountOfDamage() > 0.0f && m_stunable)
        handleStuns(attackerId, mask, damage, stunned, fatal);
    // With 30 health and a stun amount of 50, a first hit of 60 both kills and stuns. The death is
    // then held back, and setStunState(false) announces it later in the stunner's name.
    if (stunned && !fatal && killedNow)
    {
        // Announced when the stun ends.
        m_deathDeferredByStun = true;
        killedNow = false;
    }
    else if (fatal && !killedNow)
    {
        // This death came from the stun rules, after the base class had dealt with the hit, so it
        // is recorded here.
        if (kiGameLevel* level = getGameLevel())
            level->recordGameplayEvent(GAMEPLAY_EVENT_AVATAR_DEATH, attackerId, getID());
    }
    // A fatal hit on a stunned enemy was already announced by handleStuns, with its own message.
    if (killedNow && !fatal)
        announceDeath(attackerId);

    kGameObjectManager* manager = getGameObjectManager();
    kGameObject* attacker = manager ? manager->getGameObject(attackerId) : nullptr;
    // Parrying does not reduce the damage here, which has been applied by now; it only informs the
    // attacker, who may no longer exist.
    if (attacker && m_parrying)
    {
        kMessageVariantArray args;
        args.add(getID());
        args.add(getPosition());
        attacker->processMessage(MESSAGE_ATTACK_PARRIED, args);
    }
}

// For deaths that are not special. Listeners to the onStunDeath event hear of these as well, with
// the unknown reaction as the value.
void aEnemy::announceDeath(std::int32_t killerId)
{
    broadcastLevelEvent(MESSAGE_ENEMY_DEATH, getID(), killerId, getArchetype().getDifficultyRating());
    broadcastEvent(EVENT_ON_STUN_DEATH, UNKNOWN_STUN_DEATH);
}

// The stun timer splits this in two: without a stun the hit adds to the build-up, during one it
// ends the stun and may kill. The two flags are only ever set to true, so callers must pass them
// in as false.
void aEnemy::handleStuns(std::int32_t attackerId, const aDamageMask& mask, float damage, bool& stunned,
                         bool& fatal)
{
    const aEnemyArchetype& archetype = getArchetype();
    if (m_stunDurationTimer <= 0.0f)
    {
        // A hit of another damage type breaks the series and throws away what has built up.
        if (!mask.sharesAny(archetype.getStunDamageTypes()))
        {
            closeStunWindow();
            return;
        }
        // Only one attacker's hits add up.
        if (attackerId != m_stunWindowAttacker)
            m_accumulatedStunDamage = 0.0f;
        // With a stun amount of 100, a hit of 60 by one attacker and then 60 by another leaves 60,
        // not 120; a further 40 by the second reaches 100 and stuns.
        m_accumulatedStunDamage += damage;
        m_stunWindowAttacker = attackerId;
        if (m_accumulatedStunDamage >= archetype.getStunAmountOfDamage())
        {
            // Has to be set before setStunState, which passes it to onStun.
            m_stunner = attackerId;
            setStunState(true);
            stunned = true;
            // The collapse is the default; a special death during the stun replaces it with its
            // own reaction.
            setStateVariable(VARIABLE_SPECIAL_DEATH_ANIMATION, COLLAPSE_DEATH);
            setStateVariable(VARIABLE_KNOCKBACK_ANIMATION, archetype.getStunHitAnimation());
            setStateEvent(HIT_EVENT);
            closeStunWindow();
            return;
        }
        kGameObjectManager* manager = getGameObjectManager();
        kGameObject* attacker = manager ? manager->getGameObject(attackerId) : nullptr;
        // A performer's hit restarts the window at its full time. Without a performer the window
        // closes at once, so nothing carries over to the next hit.
        if (auto* performer =
                internal_query_interface<aiComboPerformer>(aiComboPerformer::INTERFACE_NAME, attacker))
            m_stunWindowTimer = performer->getComboStackWindowTime();
        else
            closeStunWindow();
        return;
    }

    const kToken& reaction = archetype.getStunKnockbackMap().getString(mask);
    if (reaction != aPrioritizedDamageMaskToStringMapper::NO_STRING)
    {
        setStateEvent(SPECIAL_DEATH_EVENT);
        // The life component gets the enemy's own id as the killer; the real one is kept in
        // m_specialKiller for onSpecialKillerShootMe.
        m_life.die(mask, getID());
        m_specialKiller = attackerId;
        setStateVariable(VARIABLE_SPECIAL_DEATH_ANIMATION, reaction);
        fatal = true;
        // Stunner and killer can differ: if 7 stunned the enemy and 9 finishes it, the message
        // carries the enemy's id, 7 and then 9. It has to go out before setStunState(false), which
        // clears the stunner.
        broadcastLevelEvent(MESSAGE_STUNNED_ENEMY_DEATH, getID(), m_stunner, attackerId,
                            static_cast<std::int32_t>(mask.toMask()), archetype.getDifficultyRating());
        if (kiGameLevel* level = getGameLevel())
            level->recordGameplayEvent(GAMEPLAY_ENEMY_FATALITY, attackerId, getID());
        broadcastEvent(EVENT_ON_STUN_DEATH, reaction);
    }
    // Any hit ends a stun. A special death replaces a death the stun held
    // back; any other hit carries it out as the stun ends, so that an enemy
    // left at no health still dies and is announced (and counted).
    if (fatal)
        m_deathDeferredByStun = false;
    setStunState(false);
}

// The one place where a stun starts or ends. The order matters: the hook and a held-back death
// need the stunner's id, which is cleared only after both.
void aEnemy::setStunState(bool stunned)
{
    onStun(m_stunner, stunned);
    if (!stunned)
    {
        if (m_deathDeferredByStun)
        {
            m_deathDeferredByStun = false;
            // No damage type is given, as the hit that took the health is long past.
            m_life.die(aDamageMask(), getID());
            announceDeath(m_stunner);
        }
        m_stunner = -1;
    }
    broadcastEvent(EVENT_ON_STUN, stunned);
    const aEnemyArchetype& archetype = getArchetype();
    // isStunned reads this timer, so the hook and the event above still see it as it was before
    // the change.
    m_stunDurationTimer = stunned ? archetype.getStunDuration() : 0.0f;
    setStateVariable(VARIABLE_IS_STUNNED, stunned);
    if (stunned)
        addAttachment(archetype.getStunEffectName(), STUN_ATTACHMENT_KEY, archetype.getStunEffectOffset());
    else
        removeAttachment(STUN_ATTACHMENT_KEY);
}

// The attacker's id may stay, since a build-up of zero gives it nothing to add to.
void aEnemy::closeStunWindow()
{
    m_accumulatedStunDamage = 0.0f;
    m_stunWindowTimer = 0.0f;
}

void aEnemy::bc_otherSphereHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                               float damage, std::int32_t bodyPart, bool invulnerable)
{
    // The message carries the mask as a plain integer; it is turned back into a damage mask here.
    const aDamageMask mask(static_cast<kMask>(damageMask));
    if (!invulnerable)
    {
        // Resistance is applied before the hit is handed on, so the stun build-up also counts the
        // reduced damage.
        sufferDamage(attackerId, mask, direction, getResistedDamage(damage, mask, false), bodyPart,
                     invulnerable);
        return;
    }
    // A part that takes no damage still stuns (and ends stuns), whatever
    // the stun amount and the stunable flag.
    bool stunned = false;
    bool fatal = false;
    // Zero damage adds nothing to a build-up but can keep it alive: 60 gathered by the same
    // performer stays 60 with a fresh window. The flags go unused, as handleStuns announces a
    // special death itself.
    handleStuns(attackerId, mask, 0.0f, stunned, fatal);
    playSoundCue(getArchetype().getSoundCueResponses().getNoDamageReceivedSoundCues().getString(mask));
}

// ---------------------------------------------------------------- attacks

void aEnemy::performRangedAttack()
{
    kTransform bone;
    // A model without the damage node fires nothing.
    if (!m_visuals.getModelSpaceBoneTransform(aVisualsComponent::DAMAGE_NODE, bone))
        return;
    // The bone is in model space; combining it with the enemy's transform places the muzzle in the
    // world.
    const kTransform muzzle = bone * getTransform();
    ktArray<kToken> projectiles;
    projectiles.add(getArchetype().getProjectileName());
    kVectorF3 target;
    // Without a target the shot gets a zero position and a cosine of 1, which is an arc of zero
    // degrees.
    if (m_enemyController && m_enemyController->getAutoAimTargetPosition(target))
        fireProjectile(muzzle, projectiles, getID(), target, getArchetype().getRangedAimArcCosine());
    else
        fireProjectile(muzzle, projectiles, getID(), kVectorF3(0.0f, 0.0f, 0.0f), 1.0f);
}

void aEnemy::setParrying(bool parrying)
{
    // The flag serves sufferDamage, the variable the state machine; setting both here keeps them
    // in step.
    m_parrying = parrying;
    setStateVariable(VARIABLE_IS_PARRYING, parrying);
}

// --------------------------------------------------------------- messages

void aEnemy::onResetSurprised()
{
    // Calling this again during the countdown starts the time over.
    m_surpriseResetTimer = getArchetype().getSurpriseResetTime();
    setStateVariable(VARIABLE_IS_SURPRISE_RESETTING, true);
}

void aEnemy::onPlayAttackEffect()
{
    const aEnemyArchetype& archetype = getArchetype();
    kDynamicsBody* body = getBody();
    if (!archetype.getAttackEffectName().isEmpty() && !archetype.getAttackEffectBone().isEmpty() && body)
        m_visuals.spawnObject(archetype.getAttackEffectName(), kString(archetype.getAttackEffectBone().str()),
                              false, *this, *body);
}

void aEnemy::onSpecialKillerShootMe()
{
    const kToken& projectile = getArchetype().getSpecialDeathProjectile();
    kGameObjectManager* manager = getGameObjectManager();
    // Stays -1 until a special death has happened, so there is a killer to find only after one.
    kGameObject* killer = manager ? manager->getGameObject(m_specialKiller) : nullptr;
    auto* performer = internal_query_interface<aiComboPerformer>(aiComboPerformer::INTERFACE_NAME, killer);
    // With no projectile named or no performer to fire it, the enemy is left in place.
    if (projectile.isEmpty() || !performer)
        return;
    performer->executeShootingDeath(projectile, *this);
    // Must come last, as the shot takes this enemy as its victim.
    destroySelf();
}

void aEnemy::onStartLoopingSound(const kToken& cue, float fade)
{
    if (m_audio)
        m_audio->playLoopingTrack(cue, fade, 1);
}

void aEnemy::onStopLoopingSound(float fade)
{
    if (m_audio)
        m_audio->stopLoopingTrack(fade, 1);
}

// Switching stuns off ends a running one first, which may carry out a held-back death. The hook
// and the event are called even when no stun was running.
void aEnemy::onSetStunable(bool stunable)
{
    if (!stunable)
        setStunState(false);
    m_stunable = stunable;
}

void aEnemy::onProjectileDeath(float)
{
    m_visuals.setDeathAnimationName(getArchetype().getProjectileDeathAnimation());
}

void aEnemy::onSpecialDeath(float)
{
    m_visuals.setDeathAnimationName(STUNNED_SLAM);
}

// ---------------------------------------------------------- state machine

void aEnemy::setStateVariable(const kToken& name, float value)
{
    // An enemy can be without a state engine; its variables and events are then dropped, here and
    // in the setters below.
    if (m_stateEngine)
        m_stateEngine->setVariable(name, value);
}

void aEnemy::setStateVariable(const kToken& name, std::int32_t value)
{
    if (m_stateEngine)
        m_stateEngine->setVariable(name, value);
}

void aEnemy::setStateVariable(const kToken& name, const kToken& value)
{
    if (m_stateEngine)
        m_stateEngine->setVariable(name, value);
}

void aEnemy::setStateEvent(const kToken& name)
{
    if (m_stateEngine)
        m_stateEngine->setEvent(name);
}
