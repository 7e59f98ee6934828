#include "game/CheckpointSystem/aCheckpointSystem.h"

const kVectorF3 aCheckpoint::s_origin;

const kVectorF3& aCheckpoint::getSpawnPosition(std::int32_t player) const
{
    if (m_spawns.isEmpty())
        return s_origin;
    const std::int32_t n = m_spawns.getCount();
    return m_spawns[((player % n) + n) % n];
}

aCheckpointSystem::~aCheckpointSystem()
{
    clear();
}

void aCheckpointSystem::clear()
{
    for (aCheckpoint* checkpoint : m_checkpoints)
        delete checkpoint;
    m_checkpoints.clear();
}

aCheckpoint* aCheckpointSystem::getCheckpoint(std::int32_t number) const
{
    return number >= 0 && number < m_checkpoints.getCount() ? m_checkpoints[number] : nullptr;
}
