/*
 * Finds the object behind an id, then asks the level for its logical player number; an unknown id
 * gives -1.
 */
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"

std::int32_t aPlayWorkingData::getLogicalPlayerNumberFromGameObjectId(std::int32_t id) const
{
    const kGameObject* object = m_level.getGameObjectManager().getGameObject(id);
    return object ? m_level.getLogicalPlayerNumberFromGameObject(*object) : -1;
}
