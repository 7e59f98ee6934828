/*
 * Steers a group of ships as a chain: ships report activation, deactivation and loss, and tick
 * turns those reports into spawning, clearing and target orders. Drones are created and destroyed
 * from tick, so a report about the formation takes effect at the next one. Since several ships run
 * tick on the same controller, the leader id, drone list and hero position are shared between
 * those calls, and the last call to find a player decides the hero position.
 */
#include "game/EnemySystem/aEnemySystem_GalaxiganEnemyController.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/EnemySystem/aEnemySystem_GalaxiganEnemy.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/PathSystem/aPathSystem_Path.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const kToken aGalaxiganEnemyController::DRONE_ARCHETYPE("GlaxiganDrone");
const kToken aGalaxiganEnemyController::DIE_NOW("DIE_NOW");

namespace
{
// Only the first two player slots are aimed at.
constexpr std::int32_t HUNTED_PLAYER_SLOTS = 2;
} // namespace

bool aGalaxiganEnemyController::initialise(const kGameObjectRecord& record, kGameObjectManager* manager,
                                           aControllerCommandStructure& commands, kString& err)
{
    m_manager = manager;
    if (!aEnemyController::initialise(record, commands, err))
        return false;
    // The eight placement values share one throwaway variable, yet a failed read of any of them
    // still fails the controller.
    float unused = 0.0f;
    for (const char* item : {"inFrontDistance", "inFrontDistancePercentageVariance", "behindDistance",
                             "behindDistancePercentageVariance", "leftDistance", "leftDistancePercentageVariance",
                             "rightDistance", "rightDistancePercentageVariance"})
        if (!aReadRecordItem(record, kToken(item), unused, err))
            return false;
    return aReadRecordItem(record, kToken("numShips"), m_shipCount, err);
}

void aGalaxiganEnemyController::reliquish()
{
    // Must be paired with aquire. The caller must not touch the controller afterwards, since it
    // may be gone: with two users the first release leaves 1 and the second deletes.
    if (--m_users <= 0)
        delete this;
}

aGalaxiganEnemy* aGalaxiganEnemyController::findShip(std::int32_t id) const
{
    // An id of -1 marks an empty place and never reaches the manager. Callers have to check the
    // result for null.
    if (id < 0 || !m_manager)
        return nullptr;
    return tessan_cast<aGalaxiganEnemy>(m_manager->getGameObject(id));
}

void aGalaxiganEnemyController::objectActive(const aGalaxiganEnemy& ship)
{
    // Ships that activate later find the flag set and so leave the leader as it is.
    if (!m_formationActive)
        m_leaderId = ship.getID();
    m_formationActive = true;
}

void aGalaxiganEnemyController::objectDeactive(const aGalaxiganEnemy& ship)
{
    if (!m_formationActive || m_droneIds.getCount() == 0)
        return;
    // A drone going inactive does not end the formation. A ship outside the list, such as the
    // leader, does, and the next tick then destroys the drones.
    for (std::int32_t id : m_droneIds)
        if (id == ship.getID())
            return;
    m_formationActive = false;
}

void aGalaxiganEnemyController::droneDeath(const aGalaxiganEnemy& ship)
{
    const std::int32_t id = ship.getID();
    if (id == m_leaderId)
    {
        // Forgotten before the messages go out, so whatever a dying drone sets off no longer finds
        // a leader.
        m_leaderId = -1;
        const kMessageVariantArray none;
        for (std::int32_t drone : m_droneIds)
            if (kGameObject* object = drone >= 0 && m_manager ? m_manager->getGameObject(drone) : nullptr)
                object->processMessage(DIE_NOW, none);
        return;
    }
    // The place is blanked, not removed. The count stays above 0, which keeps tick from spawning
    // replacements for lost drones, and a loop walking the list is not disturbed.
    for (std::int32_t& drone : m_droneIds)
        if (drone == id)
            drone = -1;
}

void aGalaxiganEnemyController::tick(float seconds, const kTransform& shipTransform,
                                     aControllerCommandStructure& record)
{
    aEnemyController::tick(seconds, shipTransform, record);
    if (pathIsValid())
        m_leaderTarget = m_pathIterator->getDestination();
    // The leader faces the hero position of an earlier update, because the search comes further
    // down; the drones get the new one at the end of tick.
    if (aGalaxiganEnemy* leader = findShip(m_leaderId))
    {
        leader->setTargetPosition(m_leaderTarget);
        leader->setFaceAtDir(m_heroPosition - leader->getPosition());
    }
    updateHeroInformation(shipTransform.getTranslate());
    record.turnToFace(m_heroPosition - shipTransform.getTranslate(), false);
    if (m_formationActive && m_droneIds.getCount() == 0)
        spawnDrones(shipTransform);
    else if (!m_formationActive && m_droneIds.getCount() != 0)
        destroyDrones();
    upDateShipFormation();
}

void aGalaxiganEnemyController::updateHeroInformation(const kVectorF3& shipPosition)
{
    // When no player qualifies, m_heroPosition keeps its last value and the ships go on facing
    // that spot.
    const std::int32_t count = m_level ? m_level->getLogicalPlayerCount() : 0;
    bool found = false;
    float best = 0.0f;
    for (std::int32_t i = 0; i < count && i < HUNTED_PLAYER_SLOTS; ++i)
    {
        kGameObject* object = m_level->getLogicalPlayer(i);
        const aiPlayer* player = aiPlayer::fromObject(object);
        if (!player || player->isPlayerDead() || !player->isPlayerHumanControlled() ||
            !player->isPlayerVisibleToEnemies())
            continue;
        const float d = (object->getPosition() - shipPosition).squaredLength();
        if (!found || d < best)
        {
            found = true;
            best = d;
            m_heroPosition = object->getPosition();
        }
    }
}

void aGalaxiganEnemyController::spawnDrones(const kTransform& shipTransform)
{
    if (!m_manager)
        return;
    // Starts at 1 because the leader is one of the ships: a count of 4 makes three drones, offset
    // by 1, 2 and 3 along Y, and a count of 1 or less makes none.
    for (std::int32_t i = 1; i < m_shipCount; ++i)
    {
        kTransform at = shipTransform;
        at.setTranslate(shipTransform.getTranslate() + kVectorF3(0.0f, static_cast<float>(i), 0.0f));
        kGameObject* object = m_manager->createGameObject(DRONE_ARCHETYPE, at);
        if (auto* drone = tessan_cast<aGalaxiganEnemy>(object))
        {
            // The drone's id is kept before the drone takes this controller:
            // the take-over may delete the drone's own controller, never this.
            m_droneIds.add(drone->getID());
            drone->overrideControls(this);
        }
    }
}

void aGalaxiganEnemyController::destroyDrones()
{
    for (std::int32_t id : m_droneIds)
        if (kGameObject* drone = id >= 0 && m_manager ? m_manager->getGameObject(id) : nullptr)
            m_manager->destroyGameObject(*drone);
    // An empty list is what lets tick spawn a new set once the formation is active again.
    m_droneIds.clear();
}

void aGalaxiganEnemyController::upDateShipFormation()
{
    aGalaxiganEnemy* previous = findShip(m_leaderId);
    for (std::int32_t id : m_droneIds)
    {
        aGalaxiganEnemy* drone = findShip(id);
        if (!drone)
            continue;
        // With no leader the first living drone keeps its last target and the rest chain up behind
        // it. With drones 11, 12 and 13 and 12 gone, 13 follows 11.
        if (previous)
            drone->setTargetPosition(previous->getPosition());
        drone->setFaceAtDir(m_heroPosition - drone->getPosition());
        previous = drone;
    }
}

