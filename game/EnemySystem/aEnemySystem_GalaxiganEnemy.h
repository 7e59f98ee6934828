#pragma once
// aGalaxiganEnemy: a flying ship of a formation (see its controller). It
// flies to the target its controller gives it, slowing down within 100
// units of it and never faster than 600 units a second, turns to the
// direction it is given and fires from its "DamageNode" at the hero its
// controller chose; a ship that has left its formation fires straight.
// aGalaxiganEnemyArchetype: the enemy's items, the chase speed and
// "isFlying" (read, used by nothing here).
#include "game/EnemySystem/aEnemySystem_Enemy.h"
#include "game/EnemySystem/aEnemySystem_GalaxiganEnemyController.h"

class aGalaxiganEnemyArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    float getChaseSpeed() const { return m_chaseSpeed; }

private:
    float m_chaseSpeed = 0.0f;
};
void registerFactory_aGalaxiganEnemyArchetype();

class aGalaxiganEnemy : public aEnemy
{
public:
    static const kTypeInfo s_typeinfo;
    // Ships never fly faster than this, whatever their chase speed.
    static constexpr float MAX_SPEED = 600.0f;
    // Within this distance of its target a ship slows down linearly.
    static constexpr float SLOW_DOWN_DISTANCE = 100.0f;

    aGalaxiganEnemy() = default;
    // Leaves the formation first.
    ~aGalaxiganEnemy() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void performRangedAttack() override;
    bool createController(const kGameObjectRecord& record, kString& err) override;
    void onActivate() override;
    void onDeactivate() override;
    void onFinalizeTransform(const kTransform& transform) override;
    void doMovement(float seconds) override;

    const aGalaxiganEnemyArchetype& getArchetype() const
    {
        return *static_cast<const aGalaxiganEnemyArchetype*>(kGameObject::getArchetype());
    }
    void setController(aGalaxiganEnemyController* controller, const aControllerCommandStructure& commands);
    // Leaves the current controller and takes controller (or none).
    void overrideControls(aGalaxiganEnemyController* controller);
    void setTargetPosition(const kVectorF3& position) { m_targetPosition = position; }
    void setFaceAtDir(const kVectorF3& direction);
    aGalaxiganEnemyController* getGalaxiganController() const { return m_galaxiganController; }
    const kVectorF3& getTargetPosition() const { return m_targetPosition; }
    const kVectorF3& getFaceAtDir() const { return m_faceAtDir; }
    // The speed toward a target dist away at chase speed chase.
    static float speedFor(float chase, float dist);

    // Message handlers.
    void onUseVelocityDrive(bool on) { m_movement.setUseVelocityDrive(on); }
    void onHaveDied();
    void onDieNow();

private:
    aGalaxiganEnemyController* m_galaxiganController = nullptr;
    kVectorF3 m_targetPosition;
    kVectorF3 m_faceAtDir;
};
