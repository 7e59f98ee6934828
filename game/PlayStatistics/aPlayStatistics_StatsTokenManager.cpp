/*
 * Turns names into ids through a hash map, and ids back into names through an array indexed by id.
 */
#include "game/PlayStatistics/aPlayStatistics_StatsTokenManager.h"

const kToken aStatsTokenManager::EMPTY_TOKEN;

void aStatsTokenManager::addToken(const kToken& name)
{
    const std::int32_t id = m_ids.getCount();
    if (m_names.insert(name, id) == m_names.end())
        return;
    // Reached only after the map took the name, so a failed insertion uses up no id.
    m_ids.add(name);
}

std::int32_t aStatsTokenManager::getId(const kToken& name) const
{
    const auto it = m_names.find(name);
    return it == m_names.end() ? -1 : it->data();
}

const kToken& aStatsTokenManager::getToken(std::int32_t id) const
{
    return id >= 0 && id < m_ids.getCount() ? m_ids[id] : EMPTY_TOKEN;
}
