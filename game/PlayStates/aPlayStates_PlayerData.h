#pragma once
// aPlayerData: the characters taking part in an act, in creation order (entry
// i becomes actual player object i), with each person's preferences. Logical
// entries are the ones a person controls; in tag-team play the waiting
// characters follow their logical entry.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aPlayerData
{
public:
    struct tPlayerPreferences
    {
        bool invertX = false;
        bool invertY = false;
        bool vibrate = true;
    };
    struct tPlayer
    {
        bool logical = false;
        kToken name;
        std::int32_t unused = -1;
        kToken defaultWeapon;
        tPlayerPreferences preferences;
        kToken skin;
    };

    static const kToken NO_DEFAULT_WEAPON;
    static const kToken DEFAULT_SKIN_NAME;
    static const tPlayerPreferences DEFAULT_PREFERENCES;

    aPlayerData() = default;
    virtual ~aPlayerData() { clear(); }
    aPlayerData(const aPlayerData&) = delete;
    aPlayerData& operator=(const aPlayerData&) = delete;

    void addPlayer(const kToken& name, bool logical);
    void clear();
    std::int32_t getPlayerCount() const { return m_players.getCount(); }
    std::int32_t getLogicalPlayerCount() const { return m_logicalCount; }
    // Ignored for an index outside the list.
    void setPlayerLogical(std::int32_t index, bool logical);
    // Both append to the caller's array.
    void getPlayerNames(ktArray<kToken>& names) const;
    void getLogicalPlayerNames(ktArray<kToken>& names) const;
    void setPlayerPreferences(std::int32_t index, const tPlayerPreferences& preferences);
    // DEFAULT_PREFERENCES for an index outside the list.
    const tPlayerPreferences& getPlayerPreferences(std::int32_t index) const;
    // Null for an index outside the list.
    const tPlayer* getPlayer(std::int32_t index) const;

private:
    std::int32_t m_logicalCount = 0;
    ktArray<tPlayer*> m_players;
};
