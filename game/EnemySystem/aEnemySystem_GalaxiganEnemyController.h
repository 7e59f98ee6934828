#pragma once
// aGalaxiganEnemyController: the controller a formation of Galaxigan ships
// shares. Every ship that holds it counts as a user, and the last one to
// let go deletes it. The first ship to activate leads; at the next tick the
// controller spawns the other ships ("GlaxiganDrone") one unit apart along
// Y and from then on sends each drone after the nearest living ship ahead
// of it, every ship facing the nearest human player. It names ships only by
// their object ids, so a ship destroyed in any order is never touched
// again; the leader is forgotten when it leaves, and its leaving tells
// every living drone to die ("DIE_NOW").
#include "game/EnemySystem/aEnemySystem_EnemyController.h"

class aGalaxiganEnemy;
class kGameObjectManager;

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
