/*
 * Implements two enemy variants on top of the common enemy. The erratic one compares the damage
 * mask of each hit with two masks from its archetype and raises state events before the common
 * damage handling runs. The flying one reads a speed from its own object record and, at each
 * movement step, turns the controller's stored direction into a velocity target. Both add a
 * message handler on activation, through which a flag or the flight drive is switched from
 * outside.
 */
#include "game/EnemySystem/aEnemySystem_ErraticEnemy.h"

#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aErraticEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aErraticEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aErraticEnemy, aEnemy)
TESSAN_DEFINE_TYPEINFO(aFlyingEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aFlyingEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aFlyingEnemy, aEnemy)

const kToken aErraticEnemyArchetype::DDFVALUE_STUNNED_BY("stunnedBy");
const kToken aErraticEnemyArchetype::DDFVALUE_DAMAGED_BY("damagedBy");
const kToken aErraticEnemy::STUNNED_EVENT("STUNNED");
const kToken aErraticEnemy::HIT_POTENTIAL_KILL_EVENT("HIT_POTENTIAL_KILL");
const kToken aFlyingEnemy::DDFVALUE_FLY_SPEED("flySpeedInUnitsPerSecond");

kGameObject* aErraticEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aErraticEnemy>(*this, record, err);
}

bool aErraticEnemyArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                        kiGameLevel& level, kString& err)
{
    // The base must succeed before the two masks are read; && stops at the first failure, with err
    // describing it.
    return aEnemyArchetype::initialise(record, manager, level, err) &&
           aReadRecordMask(record, DDFVALUE_STUNNED_BY, m_stunnedBy, err) &&
           aReadRecordMask(record, DDFVALUE_DAMAGED_BY, m_damagedBy, err);
}

bool aErraticEnemy::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                                 kString& err)
{
    if (!aEnemy::doInitialise(record, archetype, err))
        return false;
    // Cleared here and again on reset, so a value set by message does not outlast either.
    m_immuneToNormalAttacks = false;
    return true;
}

void aErraticEnemy::doProcessResetMessage(bool keep)
{
    aEnemy::doProcessResetMessage(keep);
    m_immuneToNormalAttacks = false;
}

void aErraticEnemy::onActivate()
{
    aEnemy::onActivate();
    // The base activation can leave the object destroyed, and then no handler may be registered on
    // it.
    if (isDestroyed())
        return;
    aErraticEnemy* self = this;
    registerMessage(kToken("se_setImmuneToNormalAttacks"),
                    ktMessageFunc(self, &aErraticEnemy::onSetImmuneToNormalAttacks, getHeap()));
}

void aErraticEnemy::sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& direction,
                                 float damage, std::int32_t bodyPart, bool invulnerable)
{
    // Raised before the enemy's own handling, so before its "ATTACKED".
    const aErraticEnemyArchetype& archetype = getArchetype();
    // The two tests are independent, so one hit can raise both events. With stunnedBy holding only
    // type A and damagedBy only type B, a hit of A raises STUNNED and then HIT_POTENTIAL_KILL,
    // while a hit of B raises neither.
    if (mask.sharesAny(archetype.getStunnedBy()))
        setStateEvent(STUNNED_EVENT);
    if (!mask.sharesAny(archetype.getDamagedBy()))
        setStateEvent(HIT_POTENTIAL_KILL_EVENT);
    // The hit is passed on unchanged whichever events were raised; they inform the state machine
    // and filter no damage here.
    aEnemy::sufferDamage(attackerId, mask, direction, damage, bodyPart, invulnerable);
}

kGameObject* aFlyingEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aFlyingEnemy>(*this, record, err);
}

bool aFlyingEnemy::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                                kString& err)
{
    // The speed comes from the object's record, not the archetype's, so two enemies of one
    // archetype can fly at different speeds.
    if (!aEnemy::doInitialise(record, archetype, err) ||
        !aReadRecordItem(record, DDFVALUE_FLY_SPEED, m_flySpeed, err))
        return false;
    setHeightSynch(false);
    return true;
}

void aFlyingEnemy::onActivate()
{
    aEnemy::onActivate();
    if (isDestroyed())
        return;
    aFlyingEnemy* self = this;
    registerMessage(kToken("se_useFlightDrive"),
                    ktMessageFunc(self, &aFlyingEnemy::onUseFlightDrive, getHeap()));
}

void aFlyingEnemy::doMovement(float seconds)
{
    // Set before the base step so that this step already uses it. The direction is not normalised
    // here, so its length scales the speed: length 1 at fly speed 300 gives 300, length 0.5 gives
    // 150. The target is refreshed even while the drive is off; se_useFlightDrive decides whether
    // it is used.
    m_movement.setVelocityDriveTarget(m_controlManager.storedControllerDirection * m_flySpeed);
    aEnemy::doMovement(seconds);
}
