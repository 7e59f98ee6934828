#pragma once
// aLevelWorkingData: what one act keeps from one attempt to the next (its
// inventory, checkpoint, coins, the placed coins banked with them, and saved
// super power) and how the act ended.
// aiActHandler: whoever is told that an act has ended.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/PlayStates/aPlayStates_GameWorkingData.h"

class aiActHandler
{
public:
    struct tActCompleteData
    {
        // The act's level token.
        kString name;
        bool completed = false;
    };
    virtual void setActComplete(const tActCompleteData& data) = 0;

protected:
    ~aiActHandler() = default;
};

class aLevelWorkingData
{
public:
    explicit aLevelWorkingData(aGameWorkingData& gameData) : m_gameData(gameData) {}
    virtual ~aLevelWorkingData() = default;
    aLevelWorkingData(const aLevelWorkingData&) = delete;
    aLevelWorkingData& operator=(const aLevelWorkingData&) = delete;

    aGameWorkingData& getGameData() const { return m_gameData; }
    std::int32_t getBankBalance(std::int32_t player) const { return m_bankBalances.get(player); }
    void setBankBalance(std::int32_t player, std::int32_t balance) { m_bankBalances.set(player, balance); }
    // 0 points and level 1 when nothing was saved for the player.
    std::int32_t getSavedHappySuperPowerPoints(std::int32_t player) const;
    std::int32_t getSavedHappySuperPowerLevel(std::int32_t player) const;
    void saveHappySuperPower(std::int32_t player, std::int32_t points, std::int32_t level);

    aGameWorkingData& m_gameData;
    kInventory m_inventory;
    std::int32_t m_currentCheckpoint = aCheckpoint::INVALID_CHECKPOINT_NUMBER;
    aBankBalances m_bankBalances;
    // The ids of the level's placed coins taken before the checkpoint last
    // reached: their coins are in the bank, so a restart leaves them out.
    ktArray<std::int32_t> m_bankedCoinPickups;
    ktArrayMap<std::int32_t, ktPair<std::int32_t, std::int32_t>> m_savedSuperPower;
    bool m_finished = false;
    bool m_completed = false;
};
