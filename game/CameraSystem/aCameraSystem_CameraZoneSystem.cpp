/*
 * Creates one camera-zone manager per logical player when a level registers the system, ticks them
 * in player order and deletes them when the level deregisters it. The array index is the player
 * number, so the per-player calls go through getManager, where a number outside the array gives
 * null and the call does nothing. The system owns the managers through raw pointers, and
 * deleteManagers empties the array as it frees them.
 */
#include "game/CameraSystem/aCameraSystem_CameraZoneSystem.h"

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneManager.h"

aCameraZoneSystem::~aCameraZoneSystem()
{
    deleteManagers();
}

bool aCameraZoneSystem::initialise()
{
    // Adds the Player bit to the mask already there, so a repeated call changes nothing.
    m_objectsOfInterest = ktTokenMask<kObjectMask>(m_objectsOfInterest.toMask() |
                                                   kObjectMask::getMaskFromToken(kToken("Player")));
    m_initialised = true;
    return true;
}

void aCameraZoneSystem::deleteManagers()
{
    for (aCameraZoneManager* manager : m_managers)
        delete manager;
    m_managers.clear();
}

void aCameraZoneSystem::onLevelRegister(kiGameLevel& level)
{
    // Managers left from an earlier registration would otherwise stay at the front of the array
    // and take the new ones' player numbers.
    deleteManagers();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    for (std::int32_t i = 0; i < level.getLogicalPlayerCount(); ++i)
    {
        auto* manager = new (heap) aCameraZoneManager(static_cast<std::uint8_t>(i));
        if (!manager || !m_managers.add(manager))
        {
            // This manager did not get into the array, so deleteManagers would miss it; deleting
            // null is harmless.
            delete manager;
            deleteManagers();
            return;
        }
        // A manager without an engine camera still follows and chooses
        // zones; the player just has no view of its own.
        manager->initialise(level);
    }
}

void aCameraZoneSystem::onLevelDeregister(kiGameLevel&)
{
    deleteManagers();
}

void aCameraZoneSystem::tick(float dt)
{
    for (aCameraZoneManager* manager : m_managers)
        manager->tick(dt);
}

aCameraZoneManager* aCameraZoneSystem::getManager(std::int32_t player) const
{
    return player >= 0 && player < m_managers.getCount() ? m_managers[player] : nullptr;
}

void aCameraZoneSystem::constructDefaultCamera(kGameObject& object, std::int32_t player)
{
    if (aCameraZoneManager* manager = getManager(player))
        manager->constructDefaultCamera(object);
}

void aCameraZoneSystem::setToFollow(kGameObject& object, std::int32_t player)
{
    if (aCameraZoneManager* manager = getManager(player))
        manager->setToFollow(object);
}

void aCameraZoneSystem::swapToFollow(kGameObject& object, std::int32_t player)
{
    if (aCameraZoneManager* manager = getManager(player))
        manager->swapToFollow(object);
}

void aCameraZoneSystem::reset()
{
    for (aCameraZoneManager* manager : m_managers)
        manager->reset();
}

ktArray<aiGameCamera*> aCameraZoneSystem::getGameCameras() const
{
    ktArray<aiGameCamera*> cameras;
    for (const aCameraZoneManager* manager : m_managers)
        if (aiGameCamera* camera = manager->getDefaultCamera())
            cameras.add(camera);
    return cameras;
}
