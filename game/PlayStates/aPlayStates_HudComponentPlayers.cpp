/*
 * Takes a player's new values and records which of them differ from those held before.
 * playerDataUpdate makes sure the slot exists and hands over to assign, which compares before it
 * copies and leaves the result in the slot's change flags until the next update.
 */
#include "game/PlayStates/aPlayStates_HudComponentPlayers.h"

aHudComponentPlayerData::aHudComponentPlayerData(float health, float maximumHealth, std::int32_t powerLevel,
                                                 float power, const kVectorF3& position,
                                                 const kQuatF4& rotation,
                                                 const ktArray<kVectorF3>& radarPoints)
    : m_health(health), m_maximumHealth(maximumHealth), m_powerLevel(powerLevel), m_power(power),
      m_position(position), m_rotation(rotation), m_radarPoints(radarPoints)
{
}

void aHudComponentPlayerData::assign(const aHudComponentPlayerData& other)
{
    // The flags describe this one assignment: the old ones are dropped and other's own flags are
    // not taken over.
    m_changeFlags = 0;
    if (other.m_health != m_health)
    {
        m_changeFlags = other.m_health > m_health ? CHANGE_HEALTH_UP : CHANGE_HEALTH_DOWN;
        m_health = other.m_health;
    }
    if (other.m_maximumHealth != m_maximumHealth)
    {
        m_changeFlags |= CHANGE_MAXIMUM_HEALTH;
        m_maximumHealth = other.m_maximumHealth;
    }
    if (other.m_powerLevel != m_powerLevel)
    {
        m_changeFlags |= CHANGE_POWER_LEVEL;
        m_powerLevel = other.m_powerLevel;
    }
    if (other.m_power != m_power)
    {
        m_changeFlags |= CHANGE_POWER;
        m_power = other.m_power;
    }
    m_position = other.m_position;
    m_rotation = other.m_rotation;
    m_radarPoints = other.m_radarPoints;
}

void aHudComponentPlayers::playerDataUpdate(std::int32_t slot, const aHudComponentPlayerData& data)
{
    if (slot < 0)
        return;
    // Slots may arrive out of order: with one entry, slot 3 adds entries 1, 2 and 3, and the first
    // two keep defaults until their own data comes.
    while (m_players.getCount() <= slot)
        if (!m_players.add(aHudComponentPlayerData()))
            return;
    m_players[slot].assign(data);
}
