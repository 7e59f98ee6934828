#pragma once
// aRangedEnemy: an enemy that fights from afar with the enemy base's ranged
// attack. It tells its state machine the threshold of a second ranged
// attack; whether that attack happens, and when, is the machine's.
// aRangedEnemyArchetype: the enemy's items, then the threshold and the
// second projectile, which is loaded with the enemy when named.
#include "game/EnemySystem/aEnemySystem_Enemy.h"

class aRangedEnemyArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    const kToken& getSecondaryProjectile() const { return m_secondaryProjectile; }
    float getSecondaryRangedThreshold() const { return m_secondaryRangedThreshold; }

private:
    kToken m_secondaryProjectile;
    float m_secondaryRangedThreshold = 0.0f;
};
void registerFactory_aRangedEnemyArchetype();

class aRangedEnemy : public aEnemy
{
public:
    static const kTypeInfo s_typeinfo;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doProcessResetMessage(bool keep) override;

    const aRangedEnemyArchetype& getArchetype() const
    {
        return *static_cast<const aRangedEnemyArchetype*>(kGameObject::getArchetype());
    }
    void reset();
};
