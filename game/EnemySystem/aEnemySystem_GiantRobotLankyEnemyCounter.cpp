/*
 * Keeps the counted ids in one array, where creation adds an id once and destruction removes it if
 * found.
 */
#include "game/EnemySystem/aEnemySystem_GiantRobotLankyEnemyCounter.h"

void aGiantRobotLankyEnemyCounter::onGameObjectCreate(kGameObject& object)
{
    m_counted.addUnique(object.getID());
}

void aGiantRobotLankyEnemyCounter::onGameObjectDestroy(kGameObject& object)
{
    if (std::int32_t* counted = m_counted.find(object.getID()); counted != m_counted.end())
        m_counted.remove(counted);
}
