/*
 * Adds the settings of a second ranged attack to the base enemy. The archetype reads the threshold
 * and the projectile once; each enemy then copies the threshold into its state variables at
 * initialisation and again after every reset message.
 */
#include "game/EnemySystem/aEnemySystem_RangedEnemy.h"

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aRangedEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aRangedEnemyArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aRangedEnemy, aEnemy)

namespace
{
// Used both as the record item's name and as the state variable's, so a change here affects both.
const kToken SECONDARY_RANGED_THRESHOLD("secondaryRangedThreshold");
const kToken PERFORM_SECONDARY_RANGED_ATTACK("performSecondaryRangedAttack");
} // namespace

kGameObject* aRangedEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aRangedEnemy>(*this, record, err);
}

bool aRangedEnemyArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                       kiGameLevel& level, kString& err)
{
    if (!aEnemyArchetype::initialise(record, manager, level, err) ||
        !aReadRecordItem(record, SECONDARY_RANGED_THRESHOLD, m_secondaryRangedThreshold, err) ||
        !aReadRecordItem(record, kToken("secondaryProjectile"), m_secondaryProjectile, err))
        return false;
    // An empty name means there is nothing to load, but a named projectile that cannot be added
    // fails the whole archetype.
    if (!m_secondaryProjectile.isEmpty() && !addPrerequisite(m_secondaryProjectile))
    {
        err = "Failed to add projectile named ";
        err.add(m_secondaryProjectile.str());
        err.add(" to the prerequisites list");
        return false;
    }
    return true;
}

bool aRangedEnemy::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype, kString& err)
{
    if (!aEnemy::doInitialise(record, archetype, err))
        return false;
    reset();
    return true;
}

void aRangedEnemy::doProcessResetMessage(bool keep)
{
    aEnemy::doProcessResetMessage(keep);
    reset();
}

void aRangedEnemy::reset()
{
    setStateVariable(SECONDARY_RANGED_THRESHOLD, getArchetype().getSecondaryRangedThreshold());
    // A request raised before the reset does not survive it.
    setStateVariable(PERFORM_SECONDARY_RANGED_ATTACK, false);
}
