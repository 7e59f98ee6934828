/*
 * Tallies matching props while a level loads by listening to its object manager, from loadingLevel
 * until loadedLevel or the system's own destruction.
 */
#include "game/PropSystem/aPropSystem_PropCounterSystem.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/PropSystem/aPropSystem_Prop.h"

aPropCounterSystem::aPropCounterSystem()
    : m_interest(kObjectMask::getMaskFromToken(kToken("Wall")) |
                 kObjectMask::getMaskFromToken(kToken("Floor")))
{
}

aPropCounterSystem::~aPropCounterSystem()
{
    // A level torn down while loading must not keep a dead system.
    if (m_level)
        m_level->getGameObjectManager().deregisterGameObjectSystem(*this);
}

void aPropCounterSystem::loadingLevel(kiGameLevel& level)
{
    m_count = 0;
    m_level = &level;
    level.getGameObjectManager().registerGameObjectSystem(*this);
}

void aPropCounterSystem::loadedLevel(kiGameLevel& level)
{
    level.getGameObjectManager().deregisterGameObjectSystem(*this);
    // Cleared only for the level still held, so the destructor deregisters just when that level's
    // load never reached its end.
    if (m_level == &level)
        m_level = nullptr;
}

void aPropCounterSystem::onGameObjectCreate(kGameObject& object)
{
    aProp* prop = tessan_cast<aProp>(&object);
    if (!prop || !prop->isBreakable())
        return;
    // The prop is given the counter rather than a number, since the count still rises as later
    // props are created.
    prop->getPropComponent().setPropCounter(this);
    ++m_count;
}
