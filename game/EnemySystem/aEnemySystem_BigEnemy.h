#pragma once
// aBigEnemy: the enemy of large bosses that are hurt only through a
// vulnerability window. Striking a weak spot (a vulnerable part) raises
// "MAKE_VULNERABLE" and records the spot; the state machine opens the window
// ("se_makeVulnerable"), which lets the spot's damage part take hits and
// makes the weak spots ignore them, and closes it again. The class counts
// hits and time while the window is open and publishes them; comparing them
// with the limits, and the boss's phases, are the state machine's.
// aBigEnemyArchetype: the enemy's items, the window's limits and the
// vulnerable-part records, each a text of seven names: weak spot, damage
// part, then the hit, recovery, vulnerable idle, hit-while-vulnerable and
// vulnerable death animations.
#include "game/EnemySystem/aEnemySystem_Enemy.h"

class aBigEnemyArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const kToken DDFVALUE_MAX_VULNERABLE_TIME;
    static const kToken DDFVALUE_ONLY_DAMAGE_WHEN_VULNERABLE;
    static const kToken DDFVALUE_MAX_HITS_WHILE_VULNERABLE;
    static const kToken DDFVALUE_VULNERABLE_PARTS;
    static const char* const ERROR_SAME_PART;
    static const char* const ERROR_VULNERABLE_PART_FORMAT;
    // The names of a record, in order.
    enum eRecordName
    {
        VULNERABLE_PART,
        DAMAGE_PART,
        VULNERABLE_HIT_ANIMATION,
        RECOVERY_ANIMATION,
        VULNERABLE_IDLE_ANIMATION,
        HIT_WHILE_VULNERABLE_ANIMATION,
        VULNERABLE_DEATH_ANIMATION,
        RECORD_NAME_COUNT
    };
    using tVulnerableParts = ktArrayMap<kToken, ktArray<kToken>>;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    bool initialiseVulnerablePartInfo(const kArchetypeRecord& record, kString& err);
    // Each text a record into parts (a weak spot already there keeps its
    // first record); false with err set at the first malformed text, the
    // records before it kept.
    static bool parseVulnerableParts(const ktArray<kToken>& texts, tVulnerableParts& parts, kString& err);

    float getMaxVulnerableTime() const { return m_maxVulnerableTime; }
    bool onlyDamageWhenVulnerable() const { return m_onlyDamageWhenVulnerable; }
    std::int32_t getMaxHitsWhileVulnerable() const { return m_maxHitsWhileVulnerable; }
    const tVulnerableParts& getVulnerableParts() const { return m_vulnerableParts; }

private:
    float m_maxVulnerableTime = 0.0f;
    bool m_onlyDamageWhenVulnerable = false;
    std::int32_t m_maxHitsWhileVulnerable = 0;
    tVulnerableParts m_vulnerableParts;
};
void registerFactory_aBigEnemyArchetype();

class aBigEnemy : public aEnemy
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken PRIMARY_PART;
    static const kToken ALL_DAMAGE_PARTS;
    static const kToken MAKE_VULNERABLE_EVENT;
    static const kToken VULNERABLE_TIMEOUT_EVENT;

    // Registers the six messages, so hits count before activation too.
    aBigEnemy();

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void tick(float seconds) override;
    void onActivate() override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doProcessResetMessage(bool keep) override;

    const aBigEnemyArchetype& getArchetype() const
    {
        return *static_cast<const aBigEnemyArchetype*>(kGameObject::getArchetype());
    }
    // Closes the window; the recorded weak spot stays.
    void reset();
    void activateVulnerableParts(bool accept);
    // Every record's damage part when part is "NULL".
    void activateDamagePart(bool accept, const kToken& part);
    void activateDamageParts(bool accept) { activateDamagePart(accept, ALL_DAMAGE_PARTS); }
    bool isVulnerablePart(const kToken& name) const;

    bool isVulnerable() const { return m_isVulnerable; }
    float getVulnerableTimer() const { return m_vulnerableTimer; }
    std::int32_t getHitsWhileVulnerable() const { return m_hitsWhileVulnerable; }
    const kToken& getCurrentVulnerablePart() const { return m_currentVulnerablePart; }

    // Message handlers.
    void bc_hit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction, float damage,
                std::int32_t bodyPart, bool immune);
    void onMakeVulnerable();
    void onMakeNotVulnerable();
    void onSetDeathAnimation();
    void onSetRecoveryAnimation();
    void onSetVulnerableIdleAnimation();

private:
    void registerMessages();
    // The recorded weak spot's record; null before any weak spot was struck.
    const ktArray<kToken>* currentRecord() const;
    void setPartIgnoresAttacks(const kToken& name, bool ignores);

    float m_vulnerableTimer = 0.0f;
    bool m_isVulnerable = false;
    kToken m_currentVulnerablePart;
    std::int32_t m_hitsWhileVulnerable = 0;
};
