/*
 * Keeps a list of players and a running count of the logical ones. The list owns its entries:
 * addPlayer allocates them and clear deletes them, so a pointer from getPlayer must not be used
 * after clear. An index out of range gives null, the default preferences or no change, depending
 * on the method.
 */
#include "game/PlayStates/aPlayStates_PlayerData.h"

const kToken aPlayerData::NO_DEFAULT_WEAPON;
const kToken aPlayerData::DEFAULT_SKIN_NAME("Normal");
const aPlayerData::tPlayerPreferences aPlayerData::DEFAULT_PREFERENCES;

void aPlayerData::addPlayer(const kToken& name, bool logical)
{
    auto* player = new tPlayer;
    player->logical = logical;
    player->name = name;
    player->defaultWeapon = NO_DEFAULT_WEAPON;
    player->skin = DEFAULT_SKIN_NAME;
    // If the array cannot take the entry, nothing else owns it, so it is freed here and the count
    // stays as it was.
    if (!m_players.add(player))
    {
        delete player;
        return;
    }
    if (logical)
        ++m_logicalCount;
}

void aPlayerData::clear()
{
    for (tPlayer* player : m_players)
        delete player;
    m_players.clear();
    m_logicalCount = 0;
}

const aPlayerData::tPlayer* aPlayerData::getPlayer(std::int32_t index) const
{
    return index >= 0 && index < m_players.getCount() ? m_players[index] : nullptr;
}

void aPlayerData::setPlayerLogical(std::int32_t index, bool logical)
{
    if (index < 0 || index >= m_players.getCount())
        return;
    tPlayer& player = *m_players[index];
    // The count moves only when the flag really changes; setting true twice adds one, not two.
    if (player.logical != logical)
        m_logicalCount += logical ? 1 : -1;
    player.logical = logical;
}

void aPlayerData::getPlayerNames(ktArray<kToken>& names) const
{
    for (const tPlayer* player : m_players)
        names.add(player->name);
}

void aPlayerData::getLogicalPlayerNames(ktArray<kToken>& names) const
{
    for (const tPlayer* player : m_players)
        if (player->logical)
            names.add(player->name);
}

void aPlayerData::setPlayerPreferences(std::int32_t index, const tPlayerPreferences& preferences)
{
    if (index >= 0 && index < m_players.getCount())
        m_players[index]->preferences = preferences;
}

const aPlayerData::tPlayerPreferences& aPlayerData::getPlayerPreferences(std::int32_t index) const
{
    const tPlayer* player = getPlayer(index);
    return player ? player->preferences : DEFAULT_PREFERENCES;
}
