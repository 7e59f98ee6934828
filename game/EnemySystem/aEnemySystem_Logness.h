#pragma once
// aLogness: a boss whose fight is the enemy base's, driven by its state
// machine; it adds the boss health bar on the players' HUDs, switched on
// for players 0 and 1 when it becomes active, filled with its health ratio
// every frame (for player 1 too only when the level has exactly two
// players) and switched off when it becomes inactive.
// aLognessArchetype: the enemy's items only.
#include "game/EnemySystem/aEnemySystem_Enemy.h"

class aLognessArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
void registerFactory_aLognessArchetype();

class aLogness : public aEnemy
{
public:
    static const kTypeInfo s_typeinfo;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void tick(float seconds) override;
    void onActivate() override;
    void onDeactivate() override;
};
