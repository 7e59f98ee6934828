#pragma once
// aChasingEnemy: an enemy that runs (or hovers) after the spot its
// controller works out around the closest human player, at its chase speed
// from 100 units away and slowing linearly to a stop at the spot. It moves
// only while its state machine has the velocity drive on.
// aChasingEnemyArchetype: the enemy's items and the chase speed.
#include "game/EnemySystem/aEnemySystem_ChasingEnemyController.h"
#include "game/EnemySystem/aEnemySystem_Enemy.h"

class aChasingEnemyArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const kToken DDFVALUE_CHASE_SPEED;
    static const kToken DDFVALUE_IS_FLYING;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    float getChaseSpeed() const { return m_chaseSpeed; }
    // Kept as the data gives it; the chase does not depend on it.
    bool isFlying() const { return m_isFlying; }

private:
    float m_chaseSpeed = 0.0f;
    bool m_isFlying = false;
};
void registerFactory_aChasingEnemyArchetype();

class aChasingEnemy : public aEnemy
{
public:
    static const kTypeInfo s_typeinfo;
    // The chase slows down within this distance of its spot.
    static constexpr float SLOW_DOWN_DISTANCE = 100.0f;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onActivate() override;
    bool createController(const kGameObjectRecord& record, kString& err) override;
    void doMovement(float seconds) override;

    const aChasingEnemyArchetype& getArchetype() const
    {
        return *static_cast<const aChasingEnemyArchetype*>(kGameObject::getArchetype());
    }
    aChasingEnemyController* getChasingController() const { return m_chasingController; }
    // The speed toward a spot distance away.
    static float chaseSpeedAt(float chaseSpeed, float distance);

    // Message handlers.
    void onUseVelocityDrive(bool on) { m_movement.setUseVelocityDrive(on); }
    void onSetTargetLocation(const kToken& name);

private:
    aChasingEnemyController* m_chasingController = nullptr;
};
