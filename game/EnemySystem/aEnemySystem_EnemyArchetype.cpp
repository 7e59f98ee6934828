/*
 * Turns an enemy's data record into an archetype and makes enemies from it. Initialisation runs
 * the NPC archetype's part first, then takes this class's items one after another and stops at the
 * first that fails, leaving the reason in err. Names of other assets are also added as
 * prerequisites at the point where they are read. What is stored here reaches the enemies through
 * the getters, so they never parse this record themselves.
 */
#include "game/EnemySystem/aEnemySystem_EnemyArchetype.h"

#include <cmath>

#include "engine/Math/kMath.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/EnemySystem/aEnemySystem_Enemy.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aEnemyArchetype, aNPCArchetype)
TESSAN_DEFINE_FACTORY(aEnemyArchetype, aNPCArchetype)

const kToken aEnemyArchetype::DDFVALUE_MELEE_ATTACK_RADIUS("meleeAttackRadius");
const kToken aEnemyArchetype::DDFVALUE_CHARGE_ATTACK_RADIUS("chargeAttackRadius");
const kToken aEnemyArchetype::DDFVALUE_SURPRISE_RESET_TIME("surpriseResetTime");
const kToken aEnemyArchetype::DDFVALUE_PROJECTILE_DEATH_ANIMATION_NAME("projectileDeathAnimationName");
const kToken aEnemyArchetype::DDFVALUE_PROJECTILE_NAME("projectileName");
const kToken aEnemyArchetype::DDFVALUE_YZ_AUTO_AIM_ARC("YZAutoAimArc");
const kToken aEnemyArchetype::DDFVALUE_ATTACK_EFFECT_BONE("attackEffectBone");
const kToken aEnemyArchetype::DDFVALUE_ATTACK_EFFECT_NAME("attackEffectName");
const kToken aEnemyArchetype::DDFVALUE_DIFFICULTY_RATING("difficultyRating");
const kToken aEnemyArchetype::DDFVALUE_STUN_DAMAGE_TYPE("stunDamageType");
const kToken aEnemyArchetype::DDFVALUE_STUN_AMOUNT_OF_DAMAGE("stunAmountOfDamage");
const kToken aEnemyArchetype::DDFVALUE_STUN_DURATION("stunDuration");
const kToken aEnemyArchetype::DDFVALUE_STUN_KNOCKBACK_MAP("stunKnockbackMap");
const kToken aEnemyArchetype::DDFVALUE_STUN_HIT_ANIMATION("stunHitAnimation");
const kToken aEnemyArchetype::DDFVALUE_STUN_EFFECT_NAME("stunEffectName");
const kToken aEnemyArchetype::DDFVALUE_STUN_EFFECT_OFFSET("stunEffectOffset");
const kToken aEnemyArchetype::DDFVALUE_SPECIAL_DEATH_PROJECTILE("specialDeathProjectile");
// Fixed texts, unlike the projectile and attack effect messages, which are formatted with the name
// that failed.
const char* const aEnemyArchetype::ERROR_STUN_EFFECT = "The Stun Effect could not be added to prerequisites.";
const char* const aEnemyArchetype::ERROR_SPECIAL_DEATH_PROJECTILE =
    "The Special Death Projectile could not be added to prerequisites.";

kGameObject* aEnemyArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    // The template deletes an enemy whose own initialise fails, so a null result leaves the caller
    // nothing to free.
    return aEnemyInstantiate<aEnemy>(*this, record, err);
}

bool aEnemyArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                 kiGameLevel& level, kString& err)
{
    if (!aNPCArchetype::initialise(record, manager, level, err))
        return false;
    // The || chain stops at the first failed read, so err keeps that item's message and the later
    // members keep their defaults.
    if (!aReadRecordItem(record, DDFVALUE_MELEE_ATTACK_RADIUS, m_meleeAttackRadius, err) ||
        !aReadRecordItem(record, DDFVALUE_CHARGE_ATTACK_RADIUS, m_chargeAttackRadius, err) ||
        !aReadRecordItem(record, DDFVALUE_SURPRISE_RESET_TIME, m_surpriseResetTime, err) ||
        !aReadRecordItem(record, DDFVALUE_PROJECTILE_DEATH_ANIMATION_NAME, m_projectileDeathAnimation, err) ||
        !aReadRecordItem(record, DDFVALUE_PROJECTILE_NAME, m_projectileName, err))
        return false;
    // An empty name means the enemy has no projectile and is accepted; a name that is given must
    // be accepted as a prerequisite or the whole archetype fails.
    if (!m_projectileName.isEmpty() && !addPrerequisite(m_projectileName))
    {
        err.printf("Failed to add projectile named %s to the prerequisites list", m_projectileName.str());
        return false;
    }
    // The arc is needed only to derive the cosine, so the angle itself is not kept.
    float arc = 0.0f;
    if (!aReadRecordItem(record, DDFVALUE_YZ_AUTO_AIM_ARC, arc, err))
        return false;
    // The record gives the full arc in degrees, and half of it lies on each side of the aim
    // direction. An arc of 90 becomes 45 degrees and a cosine of about 0.707; an arc of 0 gives 1,
    // the member's default. A wider arc gives a smaller cosine.
    m_rangedAimArcCosine = std::cos(arc * 0.5f * kMath::K_DEG_TO_RAD);
    if (!aReadRecordItem(record, DDFVALUE_ATTACK_EFFECT_BONE, m_attackEffectBone, err) ||
        !aReadRecordItem(record, DDFVALUE_ATTACK_EFFECT_NAME, m_attackEffectName, err))
        return false;
    // Optional in the same way as the projectile: empty is skipped, anything else must be
    // accepted.
    if (!m_attackEffectName.isEmpty() && !addPrerequisite(m_attackEffectName))
    {
        err.printf("Failed to add effect named %s to the prerequisites list", m_attackEffectName.str());
        return false;
    }
    if (!aReadRecordItem(record, DDFVALUE_DIFFICULTY_RATING, m_difficultyRating, err) ||
        !aReadRecordMask(record, DDFVALUE_STUN_DAMAGE_TYPE, m_stunDamageTypes, err))
        return false;
    // Only a staging list: the chain below fills it from the record and then builds
    // m_stunKnockbackMap out of it. The read must stay ahead of the map's initialise, or the map
    // would be built from an empty list.
    ktArray<kToken> knockbacks;
    if (!aReadRecordItem(record, DDFVALUE_STUN_AMOUNT_OF_DAMAGE, m_stunAmountOfDamage, err) ||
        !aReadRecordItem(record, DDFVALUE_STUN_DURATION, m_stunDuration, err) ||
        !aReadRecordItem(record, DDFVALUE_STUN_KNOCKBACK_MAP, knockbacks, err) ||
        !m_stunKnockbackMap.initialise(knockbacks, aPrioritizedDamageMaskToStringMapper::NO_STRING, err) ||
        !aReadRecordItem(record, DDFVALUE_STUN_HIT_ANIMATION, m_stunHitAnimation, err) ||
        !aReadRecordItem(record, DDFVALUE_STUN_EFFECT_NAME, m_stunEffectName, err))
        return false;
    // The stun effect is attached at every stun, so it must always load.
    if (!addPrerequisite(m_stunEffectName))
    {
        // No isEmpty test guards this call, unlike those for the other three prerequisites, so an
        // empty name is passed on to addPrerequisite as well.
        err = ERROR_STUN_EFFECT;
        return false;
    }
    if (!aReadRecordItem(record, DDFVALUE_STUN_EFFECT_OFFSET, m_stunEffectOffset, err) ||
        !aReadRecordItem(record, DDFVALUE_SPECIAL_DEATH_PROJECTILE, m_specialDeathProjectile, err))
        return false;
    // Optional again: an enemy without a special death projectile leaves the name empty.
    if (!m_specialDeathProjectile.isEmpty() && !addPrerequisite(m_specialDeathProjectile))
    {
        err = ERROR_SPECIAL_DEATH_PROJECTILE;
        return false;
    }
    return true;
}
