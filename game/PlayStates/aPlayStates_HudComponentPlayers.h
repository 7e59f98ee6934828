#pragma once
// The values of each player that the HUD shows (health, power, position and
// radar points), kept by player slot. Storing new values notes what changed
// since the last ones, so that the HUD screens react only to changes.
#include <cstdint>

#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aHudComponentPlayerData
{
public:
    // The change flags of assign.
    enum keChange : std::uint32_t
    {
        CHANGE_HEALTH_UP = 0x1,
        CHANGE_HEALTH_DOWN = 0x2,
        CHANGE_MAXIMUM_HEALTH = 0x4,
        CHANGE_POWER_LEVEL = 0x8,
        CHANGE_POWER = 0x10,
    };

    aHudComponentPlayerData() = default;
    aHudComponentPlayerData(float health, float maximumHealth, std::int32_t powerLevel, float power,
                            const kVectorF3& position, const kQuatF4& rotation,
                            const ktArray<kVectorF3>& radarPoints);

    // Copies other's values and notes which of health, maximum health, power
    // level and power changed; position, rotation and radar points are
    // copied without note.
    void assign(const aHudComponentPlayerData& other);

    float getHealth() const { return m_health; }
    float getMaximumHealth() const { return m_maximumHealth; }
    std::int32_t getPowerLevel() const { return m_powerLevel; }
    float getPower() const { return m_power; }
    const kVectorF3& getPosition() const { return m_position; }
    const kQuatF4& getRotation() const { return m_rotation; }
    const ktArray<kVectorF3>& getRadarPoints() const { return m_radarPoints; }
    std::uint32_t getChangeFlags() const { return m_changeFlags; }

private:
    float m_health = 0.0f;
    float m_maximumHealth = 0.0f;
    std::int32_t m_powerLevel = 0;
    float m_power = 0.0f;
    kVectorF3 m_position{0.0f, 0.0f, 0.0f};
    kQuatF4 m_rotation{0.0f, 0.0f, 0.0f, 1.0f};
    ktArray<kVectorF3> m_radarPoints;
    std::uint32_t m_changeFlags = 0;
};

class aHudComponentPlayers
{
public:
    // Grows the list to slot + 1 entries (new ones take the defaults) and
    // assigns data into the slot; a negative slot, or a list that cannot
    // grow, is ignored.
    void playerDataUpdate(std::int32_t slot, const aHudComponentPlayerData& data);
    // The slot must exist (below getCount()).
    aHudComponentPlayerData& playerDataGet(std::int32_t slot) { return m_players[slot]; }
    const aHudComponentPlayerData& playerDataGet(std::int32_t slot) const { return m_players[slot]; }
    std::int32_t getCount() const { return m_players.getCount(); }

private:
    ktArray<aHudComponentPlayerData> m_players;
};
