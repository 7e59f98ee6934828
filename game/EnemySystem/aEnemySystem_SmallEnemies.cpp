/*
 * Builds four kinds of enemy on top of aEnemy, each created by its matching archetype. The hybrid
 * and living bomb archetypes read extra items from their record, and their enemies fetch these
 * later through the archetype pointer. Overridden initialise, reset, activate and tick steps run
 * the base version first and then handle their own state. The bomb and the policeman change state
 * through messages registered at activation, while the hybrid only sets state variables and the
 * tutorial enemy only sends a message.
 */
#include "game/EnemySystem/aEnemySystem_SmallEnemies.h"

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aHybridEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aHybridEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aHybridEnemy, aEnemy)
TESSAN_DEFINE_TYPEINFO(aLivingBombEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aLivingBombEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aLivingBombEnemy, aEnemy)
TESSAN_DEFINE_TYPEINFO(aMeleePolicemanEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aMeleePolicemanEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aMeleePolicemanEnemy, aEnemy)
TESSAN_DEFINE_TYPEINFO(aTutorialEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aTutorialEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aTutorialEnemy, aEnemy)

const kToken aHybridEnemyArchetype::DDFVALUE_MELEE_WEAPON_ATTACHMENT_NAME("meleeWeaponAttachmentName");
const kToken aHybridEnemyArchetype::DDFVALUE_RANGED_WEAPON_ATTACHMENT_NAME("rangedWeaponAttachmentName");
const kToken aHybridEnemyArchetype::DDFVALUE_ABANDON_MELEE_FOR_RANGED_RADIUS("abandonMeleeForRangedRadius");
const kToken aLivingBombEnemyArchetype::DDFVALUE_BLINK_FREQUENCY("blinkFrequency");
const kToken aLivingBombEnemyArchetype::DDFVALUE_BLINK_START_TIME("blinkStartTime");
const kToken aLivingBombEnemy::DDFVALUE_COUNT_DOWN_TIME("countDownTime");
// Raised by tick() as a state event, so the state machine decides what the explosion does.
const kToken aLivingBombEnemy::EXPLODE_EVENT("EXPLODE");
const kToken aTutorialEnemy::MESSAGE_ON_STUN("message_onStun");

namespace
{
// Names of the state machine's variables. The radius has the same text as its record item, but the
// weapon names differ from theirs (meleeWeaponName against meleeWeaponAttachmentName), so the two
// sets of tokens are not interchangeable.
const kToken VARIABLE_ABANDON_MELEE_RADIUS("abandonMeleeForRangedRadius");
const kToken VARIABLE_MELEE_WEAPON("meleeWeaponName");
const kToken VARIABLE_RANGED_WEAPON("rangedWeaponName");
} // namespace

// ------------------------------------------------------------------ hybrid

kGameObject* aHybridEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    // aHybridEnemy::reset() casts its archetype without a check, so that enemy must belong to an
    // archetype of this class.
    return aEnemyInstantiate<aHybridEnemy>(*this, record, err);
}

// The chain stops at the first step that returns false; the items after it are then not read and
// the caller gets false.
bool aHybridEnemyArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                       kiGameLevel& level, kString& err)
{
    return aEnemyArchetype::initialise(record, manager, level, err) &&
           aReadRecordItem(record, DDFVALUE_MELEE_WEAPON_ATTACHMENT_NAME, m_meleeWeapon, err) &&
           aReadRecordItem(record, DDFVALUE_RANGED_WEAPON_ATTACHMENT_NAME, m_rangedWeapon, err) &&
           aReadRecordItem(record, DDFVALUE_ABANDON_MELEE_FOR_RANGED_RADIUS, m_abandonMeleeRadius, err);
}

bool aHybridEnemy::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                                kString& err)
{
    if (!aEnemy::doInitialise(record, archetype, err))
        return false;
    reset();
    return true;
}

void aHybridEnemy::doProcessResetMessage(bool keep)
{
    // The base goes first, so the values reset() writes are the last ones set in this step.
    aEnemy::doProcessResetMessage(keep);
    reset();
}

// Copies the archetype's values into state variables and keeps nothing in the enemy itself, so it
// can run at initialisation and again at each reset message.
void aHybridEnemy::reset()
{
    const auto& archetype = *static_cast<const aHybridEnemyArchetype*>(kGameObject::getArchetype());
    setStateVariable(VARIABLE_ABANDON_MELEE_RADIUS, archetype.getAbandonMeleeForRangedRadius());
    setStateVariable(VARIABLE_MELEE_WEAPON, archetype.getMeleeWeaponAttachmentName());
    setStateVariable(VARIABLE_RANGED_WEAPON, archetype.getRangedWeaponAttachmentName());
}

// ------------------------------------------------------------ living bomb

kGameObject* aLivingBombEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aLivingBombEnemy>(*this, record, err);
}

bool aLivingBombEnemyArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                           kiGameLevel& level, kString& err)
{
    return aEnemyArchetype::initialise(record, manager, level, err) &&
           aReadRecordItem(record, DDFVALUE_BLINK_FREQUENCY, m_blinkFrequency, err) &&
           aReadRecordItem(record, DDFVALUE_BLINK_START_TIME, m_blinkStartTime, err);
}

// The count-down length comes from the object's own record and the blink values from the
// archetype's, so two bombs of one archetype can run for different times. A failed read returns
// false before reset().
bool aLivingBombEnemy::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                                    kString& err)
{
    if (!aEnemy::doInitialise(record, archetype, err) ||
        !aReadRecordItem(record, DDFVALUE_COUNT_DOWN_TIME, m_countDownTime, err))
        return false;
    reset();
    return true;
}

void aLivingBombEnemy::doProcessResetMessage(bool keep)
{
    aEnemy::doProcessResetMessage(keep);
    reset();
}

// Makes the count-down idle: a remaining time of 0 is what tick() skips and what onSetCountDown()
// accepts for a new start. m_countDownTime is left alone, because only doInitialise() reads it and
// later count-downs need it.
void aLivingBombEnemy::reset()
{
    m_paused = false;
    m_remainingTime = 0.0f;
    m_blinkTimer = 0.0f;
}

void aLivingBombEnemy::onActivate()
{
    aEnemy::onActivate();
    // An object that is destroyed once the base activation returns gets no handlers.
    if (isDestroyed())
        return;
    kABCHeap& heap = getHeap();
    aLivingBombEnemy* self = this;
    registerMessage(kToken("se_setCountDown"), ktMessageFunc(self, &aLivingBombEnemy::onSetCountDown, heap));
    registerMessage(kToken("se_setCountDownPaused"),
                    ktMessageFunc(self, &aLivingBombEnemy::onSetCountDownPaused, heap));
}

// Neither starting nor stopping touches the pause flag, so a count-down started while paused is
// loaded but does not move until the pause is lifted.
void aLivingBombEnemy::onSetCountDown(bool on)
{
    if (!on)
    {
        m_remainingTime = 0.0f;
        return;
    }
    // A running count-down is not restarted.
    if (m_remainingTime == 0.0f)
    {
        // At 0 the timer is due, so the first flash comes in the first tick that finds the time
        // left below the blink start time.
        m_blinkTimer = 0.0f;
        m_remainingTime = m_countDownTime;
    }
}

void aLivingBombEnemy::tick(float seconds)
{
    aEnemy::tick(seconds);
    // A pause freezes the time left and the blink timer together, so both go on from where they
    // stopped.
    if (m_remainingTime <= 0.0f || m_paused)
        return;
    const aLivingBombEnemyArchetype& archetype = getArchetype();
    m_remainingTime -= seconds;
    if (m_remainingTime < archetype.getBlinkStartTime())
    {
        if (m_blinkTimer <= 0.0f)
        {
            // The blink frequency is used as a period in seconds. The timer is set afresh rather
            // than added to, so a tick longer than the period gives one flash and no catching up.
            m_blinkTimer = archetype.getBlinkFrequency();
            m_visuals.geometryFlashColour(aVisualsComponent::RED_COLOUR,
                                          archetype.getBlinkFrequency() * 0.5f);
        }
        m_blinkTimer -= seconds;
    }
    // Once: afterwards the time left is no longer above 0.
    if (m_remainingTime <= 0.0f)
        setStateEvent(EXPLODE_EVENT);
}

// ---------------------------------------------------------------- policeman

kGameObject* aMeleePolicemanEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record,
                                                                  kString& err)
{
    return aEnemyInstantiate<aMeleePolicemanEnemy>(*this, record, err);
}

bool aMeleePolicemanEnemy::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                                        kString& err)
{
    if (!aEnemy::doInitialise(record, archetype, err))
        return false;
    m_pickingUpHat = false;
    return true;
}

void aMeleePolicemanEnemy::doProcessResetMessage(bool keep)
{
    aEnemy::doProcessResetMessage(keep);
    // A reset in the middle of a pick-up must close the body to hits again.
    m_pickingUpHat = false;
}

void aMeleePolicemanEnemy::onActivate()
{
    aEnemy::onActivate();
    if (isDestroyed())
        return;
    kABCHeap& heap = getHeap();
    aMeleePolicemanEnemy* self = this;
    registerMessage(kToken("se_pickingUpHat"),
                    ktMessageFunc(self, &aMeleePolicemanEnemy::onPickingUpHat, heap));
    registerMessage(kToken("bc_bodyHit"), ktMessageFunc(self, &aMeleePolicemanEnemy::bc_bodyHit, heap));
}

// Outside the pick-up a hit is dropped whole. Otherwise getResistedDamage() works out the amount
// first and sufferDamage() receives that result, with notVulnerable passed to both.
void aMeleePolicemanEnemy::bc_bodyHit(std::int32_t attackerId, std::int32_t damageMask,
                                      const kVectorF3& direction, float damage, std::int32_t bodyPart,
                                      bool notVulnerable)
{
    // The body is open to harm only while the hat is off.
    if (!m_pickingUpHat)
        return;
    // The message carries the mask as a signed integer, so it is cast to kMask before the damage
    // mask is built.
    const aDamageMask mask(static_cast<kMask>(damageMask));
    sufferDamage(attackerId, mask, direction, getResistedDamage(damage, mask, notVulnerable), bodyPart,
                 notVulnerable);
}

// ----------------------------------------------------------------- tutorial

kGameObject* aTutorialEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aTutorialEnemy>(*this, record, err);
}

// The stunner is looked up by id at the time of the call; with no manager, or no object under that
// id, nothing is sent.
void aTutorialEnemy::onStun(std::int32_t stunnerId, bool stunned)
{
    kGameObjectManager* manager = getGameObjectManager();
    kGameObject* stunner = manager ? manager->getGameObject(stunnerId) : nullptr;
    if (!stunner)
        return;
    // The order is part of the message: this enemy's id first, then the new stun state.
    kMessageVariantArray args;
    args.add(getID());
    args.add(stunned);
    stunner->processMessage(MESSAGE_ON_STUN, args);
}
