#pragma once
// Four enemies that each add one mechanic to the enemy base:
// - aHybridEnemy fights with a melee or a ranged weapon: it tells its state
//   machine the two weapons' attachment names and the distance at which it
//   gives up melee;
// - aLivingBombEnemy counts down when its state machine says so, flashes
//   red for half of each blink period once the time left is below the blink
//   start time, and raises "EXPLODE" once when the time runs out;
// - aMeleePolicemanEnemy is hurt through its body's "bc_bodyHit" parts only
//   while it picks up its hat;
// - aTutorialEnemy tells the object that stunned it each time its stun
//   state changes ("message_onStun").
// Their archetypes read the enemy's items and the hybrid's and living
// bomb's own.
#include "game/EnemySystem/aEnemySystem_Enemy.h"

class aHybridEnemyArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const kToken DDFVALUE_MELEE_WEAPON_ATTACHMENT_NAME;
    static const kToken DDFVALUE_RANGED_WEAPON_ATTACHMENT_NAME;
    static const kToken DDFVALUE_ABANDON_MELEE_FOR_RANGED_RADIUS;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    const kToken& getMeleeWeaponAttachmentName() const { return m_meleeWeapon; }
    const kToken& getRangedWeaponAttachmentName() const { return m_rangedWeapon; }
    float getAbandonMeleeForRangedRadius() const { return m_abandonMeleeRadius; }

private:
    kToken m_meleeWeapon;
    kToken m_rangedWeapon;
    float m_abandonMeleeRadius = 0.0f;
};
void registerFactory_aHybridEnemyArchetype();

class aHybridEnemy : public aEnemy
{
public:
    static const kTypeInfo s_typeinfo;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doProcessResetMessage(bool keep) override;
    // The three variables.
    void reset();
};

class aLivingBombEnemyArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const kToken DDFVALUE_BLINK_FREQUENCY;
    static const kToken DDFVALUE_BLINK_START_TIME;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    float getBlinkFrequency() const { return m_blinkFrequency; }
    float getBlinkStartTime() const { return m_blinkStartTime; }

private:
    float m_blinkFrequency = 0.0f;
    float m_blinkStartTime = 0.0f;
};
void registerFactory_aLivingBombEnemyArchetype();

class aLivingBombEnemy : public aEnemy
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken DDFVALUE_COUNT_DOWN_TIME;
    static const kToken EXPLODE_EVENT;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void tick(float seconds) override;
    void onActivate() override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doProcessResetMessage(bool keep) override;

    const aLivingBombEnemyArchetype& getArchetype() const
    {
        return *static_cast<const aLivingBombEnemyArchetype*>(kGameObject::getArchetype());
    }
    // Idle, not paused.
    void reset();
    float getRemainingTime() const { return m_remainingTime; }
    float getBlinkTimer() const { return m_blinkTimer; }
    float getCountDownTime() const { return m_countDownTime; }
    bool isPaused() const { return m_paused; }

    // Message handlers.
    void onSetCountDown(bool on);
    void onSetCountDownPaused(bool paused) { m_paused = paused; }

private:
    float m_remainingTime = 0.0f;
    float m_blinkTimer = 0.0f;
    float m_countDownTime = 0.0f;
    bool m_paused = false;
};

class aMeleePolicemanEnemyArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
void registerFactory_aMeleePolicemanEnemyArchetype();

class aMeleePolicemanEnemy : public aEnemy
{
public:
    static const kTypeInfo s_typeinfo;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onActivate() override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doProcessResetMessage(bool keep) override;

    bool isPickingUpHat() const { return m_pickingUpHat; }
    void onPickingUpHat(bool picking) { m_pickingUpHat = picking; }
    void bc_bodyHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                    float damage, std::int32_t bodyPart, bool notVulnerable);

private:
    bool m_pickingUpHat = false;
};

class aTutorialEnemyArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
void registerFactory_aTutorialEnemyArchetype();

class aTutorialEnemy : public aEnemy
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken MESSAGE_ON_STUN;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onStun(std::int32_t stunnerId, bool stunned) override;
};
