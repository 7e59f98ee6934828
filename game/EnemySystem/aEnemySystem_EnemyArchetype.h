#pragma once
// aEnemyArchetype: the archetype of every enemy. To the NPC's items it adds
// the attack radii the state machine compares with, the surprise reset
// time, the ranged attack's projectile and aim arc, the attack effect, the
// difficulty rating sent with death announcements, and the stun rules: the
// damage types and amount that stun, how long a stun lasts, which hits kill
// a stunned enemy outright (and with which animation), the stun effect and
// the projectile of a special death.
// aEnemyInstantiate: the creation every enemy archetype shares.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "game/DamageSystem/aDamageSystem_PrioritizedDamageMaskToStringMapper.h"
#include "game/NPCSystem/aNPCSystem_Archetypes.h"

class aEnemyArchetype : public aNPCArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    // The items, in the order they are read.
    static const kToken DDFVALUE_MELEE_ATTACK_RADIUS;
    static const kToken DDFVALUE_CHARGE_ATTACK_RADIUS;
    static const kToken DDFVALUE_SURPRISE_RESET_TIME;
    static const kToken DDFVALUE_PROJECTILE_DEATH_ANIMATION_NAME;
    static const kToken DDFVALUE_PROJECTILE_NAME;
    static const kToken DDFVALUE_YZ_AUTO_AIM_ARC;
    static const kToken DDFVALUE_ATTACK_EFFECT_BONE;
    static const kToken DDFVALUE_ATTACK_EFFECT_NAME;
    static const kToken DDFVALUE_DIFFICULTY_RATING;
    static const kToken DDFVALUE_STUN_DAMAGE_TYPE;
    static const kToken DDFVALUE_STUN_AMOUNT_OF_DAMAGE;
    static const kToken DDFVALUE_STUN_DURATION;
    static const kToken DDFVALUE_STUN_KNOCKBACK_MAP;
    static const kToken DDFVALUE_STUN_HIT_ANIMATION;
    static const kToken DDFVALUE_STUN_EFFECT_NAME;
    static const kToken DDFVALUE_STUN_EFFECT_OFFSET;
    static const kToken DDFVALUE_SPECIAL_DEATH_PROJECTILE;
    static const char* const ERROR_STUN_EFFECT;
    static const char* const ERROR_SPECIAL_DEATH_PROJECTILE;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    // The NPC's items, then this class's, in order; false with err set at
    // the first that is missing or names an archetype that does not load.
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    float getMeleeAttackRadius() const { return m_meleeAttackRadius; }
    float getChargeAttackRadius() const { return m_chargeAttackRadius; }
    float getSurpriseResetTime() const { return m_surpriseResetTime; }
    const kToken& getProjectileDeathAnimation() const { return m_projectileDeathAnimation; }
    const kToken& getProjectileName() const { return m_projectileName; }
    // The cosine of half the aim arc.
    float getRangedAimArcCosine() const { return m_rangedAimArcCosine; }
    const kToken& getAttackEffectBone() const { return m_attackEffectBone; }
    const kToken& getAttackEffectName() const { return m_attackEffectName; }
    float getDifficultyRating() const { return m_difficultyRating; }
    const aDamageMask& getStunDamageTypes() const { return m_stunDamageTypes; }
    float getStunAmountOfDamage() const { return m_stunAmountOfDamage; }
    float getStunDuration() const { return m_stunDuration; }
    const aPrioritizedDamageMaskToStringMapper& getStunKnockbackMap() const { return m_stunKnockbackMap; }
    const kToken& getStunHitAnimation() const { return m_stunHitAnimation; }
    const kToken& getStunEffectName() const { return m_stunEffectName; }
    const kVectorF3& getStunEffectOffset() const { return m_stunEffectOffset; }
    const kToken& getSpecialDeathProjectile() const { return m_specialDeathProjectile; }

private:
    float m_meleeAttackRadius = 0.0f;
    float m_chargeAttackRadius = 0.0f;
    float m_surpriseResetTime = 0.0f;
    kToken m_projectileDeathAnimation;
    kToken m_projectileName;
    float m_rangedAimArcCosine = 1.0f;
    kToken m_attackEffectBone;
    kToken m_attackEffectName;
    float m_difficultyRating = 0.0f;
    aDamageMask m_stunDamageTypes;
    float m_stunAmountOfDamage = 0.0f;
    float m_stunDuration = 0.0f;
    aPrioritizedDamageMaskToStringMapper m_stunKnockbackMap;
    kToken m_stunHitAnimation;
    kToken m_stunEffectName;
    kVectorF3 m_stunEffectOffset;
    kToken m_specialDeathProjectile;
};
void registerFactory_aEnemyArchetype();

// A T made on the archetype's heap and initialised from record; null (err
// set) when that fails.
template <class T>
kGameObject* aEnemyInstantiate(aNPCArchetype& archetype, const kGameObjectRecord& record, kString& err)
{
    T* enemy = new (archetype.getHeap()) T();
    if (!enemy)
        return nullptr;
    if (!enemy->initialise(record, archetype, err))
    {
        delete enemy;
        return nullptr;
    }
    return enemy;
}
