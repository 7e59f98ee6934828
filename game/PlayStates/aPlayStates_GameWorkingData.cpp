/*
 * Filters repeated statues out of the campaign's list while still passing each one on to the
 * statistics recorder.
 */
#include "game/PlayStates/aPlayStates_GameWorkingData.h"

void aGameWorkingData::recordStatueCollected(std::int32_t player, const kToken& statue)
{
    const ktPair<std::int32_t, kToken> pair(player, statue);
    if (!m_statuesCollected.exists(pair))
        m_statuesCollected.add(pair);
    m_recorder.recordStatueCollected(player, statue);
}
