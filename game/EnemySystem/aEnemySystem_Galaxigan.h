#pragma once
// aGalaxiganEnemy: a flying ship of a formation. The placed ship that
// activates first leads; its controller spawns the other ships (drones) at
// the next tick and steers them as a chain behind it, each drone flying to
// the nearest living ship ahead of it, while every ship faces and shoots at
// the nearest human player. When the leader dies every living drone is
// told to die too ("DIE_NOW").
// aGalaxiganEnemyController: the controller one formation shares. Every
// ship that holds it counts as a user, and the last one to let go deletes
// it. It names ships only by their object ids, so a ship destroyed in any
// order is never touched again; the leader is forgotten when it leaves.
// aGalaxiganEnemyArchetype: the enemy's items, the chase speed and
// "isFlying" (read, used by nothing here).
#include "game/EnemySystem/aEnemySystem_Enemy.h"

class aGalaxiganEnemy;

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

class aGalaxiganEnemyController : public aEnemyController
{
public:
    // The archetype every drone is made of, spelled as the data spells it.
    static const kToken DRONE_ARCHETYPE;
    static const kToken DIE_NOW;

    aGalaxiganEnemyController() = default;
    ~aGalaxiganEnemyController() override = default;

    // The enemy controller's items, then the (unused) placement distances
    // and "numShips", from the ship's own record.
    bool initialise(const kGameObjectRecord& record, kGameObjectManager* manager,
                    aControllerCommandStructure& commands, kString& err);
    void processResetMessage(bool keep, aControllerCommandStructure& record) override
    {
        aEnemyController::processResetMessage(keep, record);
    }
    // Run by every ship that holds the controller, with its own transform.
    void tick(float seconds, const kTransform& shipTransform, aControllerCommandStructure& record) override;

    void aquire() { ++m_users; }
    // The last user's release deletes the controller.
    void reliquish();
    void objectActive(const aGalaxiganEnemy& ship);
    void objectDeactive(const aGalaxiganEnemy& ship);
    // A ship leaves the formation: a drone's place becomes empty; the
    // leader's leaving tells every living drone to die and is forgotten.
    void droneDeath(const aGalaxiganEnemy& ship);
    void upDateShipFormation();

    // What ships and tests read.
    std::int32_t getShipCount() const { return m_shipCount; }
    std::int32_t getUsers() const { return m_users; }
    bool isFormationActive() const { return m_formationActive; }
    std::int32_t getLeaderId() const { return m_leaderId; }
    const ktArray<std::int32_t>& getDroneIds() const { return m_droneIds; }
    const kVectorF3& getHeroPosition() const { return m_heroPosition; }

private:
    aGalaxiganEnemy* findShip(std::int32_t id) const;
    void updateHeroInformation(const kVectorF3& shipPosition);
    void spawnDrones(const kTransform& shipTransform);
    void destroyDrones();

    std::int32_t m_shipCount = 0;
    std::int32_t m_users = 0;
    bool m_formationActive = false;
    std::int32_t m_leaderId = -1;
    ktArray<std::int32_t> m_droneIds;
    kGameObjectManager* m_manager = nullptr;
    kVectorF3 m_heroPosition;
    kVectorF3 m_leaderTarget;
};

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
