#pragma once
// aGiantRobotLanky: a big-enemy boss (weak spots and vulnerability window)
// that adds a long-range attack radius for its state machine, a rare attack
// that falls due after a random delay but is offered ("rareAttackPending")
// only while the level holds fewer enemies than a limit, projectiles fired
// from "DamageNode" when its animations reach named tags, a second attack
// effect and the boss health bar.
// It counts the level's enemies with its own aGiantRobotLankyEnemyCounter.
// aGiantRobotLankyArchetype: the big enemy's items, then the radius, the
// second effect, the rare attack's delays, the tag-projectile pairs
// ("tag, projectile") and the enemy limit.
#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "game/EnemySystem/aEnemySystem_BigEnemy.h"
#include "game/EnemySystem/aEnemySystem_GiantRobotLankyEnemyCounter.h"

class aGiantRobotLankyArchetype : public aBigEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    using tTagProjectiles = ktArrayMap<kToken, kToken>;
    static const char* const ERROR_PAIR_FORMAT;
    static const char* const ERROR_PAIR_PREREQUISITE;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    // Each text a pair into table (a repeated tag takes the later
    // projectile); every projectile is made a prerequisite of prerequisites
    // when that is given. False with err set at the first bad text, the
    // pairs before it kept.
    static bool parseTagProjectiles(const ktArray<kToken>& texts, tTagProjectiles& table,
                                    kGameObjectArchetype* prerequisites, kString& err);

    float getLongRangeAttackRadius() const { return m_longRangeAttackRadius; }
    const kToken& getAttackEffectName2() const { return m_attackEffectName2; }
    float getRareAttackMinDelay() const { return m_rareAttackMinDelay; }
    float getRareAttackDelayRange() const { return m_rareAttackDelayRange; }
    // minimum + range * r / 32767 for a random r in 0..32767.
    float getRareAttackRandomDelay() const;
    // projectile is set only when the tag has a pair.
    bool getProjectileFromTag(const kToken& tag, kToken& projectile) const;
    const tTagProjectiles& getTagProjectiles() const { return m_tagProjectiles; }
    kMask getEnemyMask() const { return m_enemyMask; }
    std::int32_t getMaxEnemiesInLevel() const { return m_maxEnemiesInLevel; }

private:
    float m_longRangeAttackRadius = 0.0f;
    kToken m_attackEffectName2;
    float m_rareAttackMinDelay = 0.0f;
    float m_rareAttackDelayRange = 0.0f;
    tTagProjectiles m_tagProjectiles;
    kMask m_enemyMask = 0;
    std::int32_t m_maxEnemiesInLevel = 0;
};
void registerFactory_aGiantRobotLankyArchetype();

class aGiantRobotLanky : public aBigEnemy, public kABCAnimationListener
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken RARE_ATTACK_PENDING;

    aGiantRobotLanky() = default;
    ~aGiantRobotLanky() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void tick(float seconds) override;
    void onActivate() override;
    void onDeactivate() override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doProcessResetMessage(bool keep) override;
    void onAnimationTag(const kToken& animation, const kToken& tag, float time) override;
    void onAnimationStart(const kToken&) override {}
    void onAnimationLoop(const kToken&) override {}
    void onAnimationEnd(const kToken&) override {}

    const aGiantRobotLankyArchetype& getArchetype() const
    {
        return *static_cast<const aGiantRobotLankyArchetype*>(kGameObject::getArchetype());
    }
    void reset(bool keep);
    void se_playAttackEffect2();

    float getRareAttackTimer() const { return m_rareAttackTimer; }
    const aGiantRobotLankyEnemyCounter& getCounter() const { return m_counter; }

private:
    float m_rareAttackTimer = 0.0f;
    aGiantRobotLankyEnemyCounter m_counter;
    bool m_listening = false;
    bool m_counting = false;
};
