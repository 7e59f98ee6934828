#pragma once
// aErraticEnemy: an enemy that tells its state machine, before its own
// damage handling, when a hit is of a type that stuns it ("STUNNED") and
// when a hit is of no type that damages it ("HIT_POTENTIAL_KILL"), so the
// machine can react to particular weapons.
// aErraticEnemyArchetype: the enemy's items and the two type lists.
// Limitations:
// [ ] immunity to normal attacks: "se_setImmuneToNormalAttacks" keeps its flag, nothing reads it
#include "game/EnemySystem/aEnemySystem_Enemy.h"

class aErraticEnemyArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const kToken DDFVALUE_STUNNED_BY;
    static const kToken DDFVALUE_DAMAGED_BY;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    const aDamageMask& getStunnedBy() const { return m_stunnedBy; }
    const aDamageMask& getDamagedBy() const { return m_damagedBy; }

private:
    aDamageMask m_stunnedBy;
    aDamageMask m_damagedBy;
};
void registerFactory_aErraticEnemyArchetype();

class aErraticEnemy : public aEnemy
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken STUNNED_EVENT;
    static const kToken HIT_POTENTIAL_KILL_EVENT;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onActivate() override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doProcessResetMessage(bool keep) override;
    void sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& direction,
                      float damage, std::int32_t bodyPart, bool invulnerable) override;

    const aErraticEnemyArchetype& getArchetype() const
    {
        return *static_cast<const aErraticEnemyArchetype*>(kGameObject::getArchetype());
    }
    bool isImmuneToNormalAttacks() const { return m_immuneToNormalAttacks; }
    void onSetImmuneToNormalAttacks(bool immune) { m_immuneToNormalAttacks = immune; }

private:
    bool m_immuneToNormalAttacks = false;
};

// aFlyingEnemy: an enemy that flies along the direction its controller
// turns it to, at its fly speed, while its state machine has the flight
// drive on; its height does not follow the ground.
// aFlyingEnemyArchetype: the enemy's items; the fly speed is per object.
class aFlyingEnemyArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
void registerFactory_aFlyingEnemyArchetype();

class aFlyingEnemy : public aEnemy
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken DDFVALUE_FLY_SPEED;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onActivate() override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doMovement(float seconds) override;

    float getFlySpeed() const { return m_flySpeed; }
    void onUseFlightDrive(bool on) { m_movement.setUseVelocityDrive(on); }

private:
    float m_flySpeed = 0.0f;
};
