/*
 * Reads and writes the super power saved per player as one pair, points first and level second, so
 * both change together.
 */
#include "game/PlayStates/aPlayStates_LevelWorkingData.h"

std::int32_t aLevelWorkingData::getSavedHappySuperPowerPoints(std::int32_t player) const
{
    const auto* found = m_savedSuperPower.find(player);
    return found == m_savedSuperPower.end() ? 0 : found->data().first;
}

std::int32_t aLevelWorkingData::getSavedHappySuperPowerLevel(std::int32_t player) const
{
    // An unsaved player starts at level 1, not 0, unlike the points.
    const auto* found = m_savedSuperPower.find(player);
    return found == m_savedSuperPower.end() ? 1 : found->data().second;
}

void aLevelWorkingData::saveHappySuperPower(std::int32_t player, std::int32_t points, std::int32_t level)
{
    m_savedSuperPower.replace(player, ktPair<std::int32_t, std::int32_t>(points, level));
}
