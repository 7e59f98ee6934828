#pragma once
// aGameWorkingData: the campaign's run-time data, one per game: the split
// direction and volumes the in-game menu changes, the difficulty, the
// statistics recorder, campaign coin balances and collected statues and
// skins. aBankBalances: coins per logical player, kept at the campaign,
// act and attempt levels alike.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayEventRecorder.h"

class aBankBalances
{
public:
    // 0 for a player without a balance.
    std::int32_t get(std::int32_t player) const
    {
        const auto* found = m_balances.find(player);
        return found == m_balances.end() ? 0 : found->data();
    }
    void set(std::int32_t player, std::int32_t balance) { m_balances.replace(player, balance); }
    std::int32_t getCount() const { return m_balances.getCount(); }

private:
    ktArrayMap<std::int32_t, std::int32_t> m_balances;
};

class aGameWorkingData
{
public:
    explicit aGameWorkingData(aiGamePlayEventRecorder& recorder) : m_recorder(recorder) {}
    virtual ~aGameWorkingData() = default;
    aGameWorkingData(const aGameWorkingData&) = delete;
    aGameWorkingData& operator=(const aGameWorkingData&) = delete;

    std::int32_t getBankBalance(std::int32_t player) const { return m_bankBalances.get(player); }
    // Keeps each (player, statue) pair once, but tells the recorder every
    // time.
    void recordStatueCollected(std::int32_t player, const kToken& statue);
    aiGamePlayEventRecorder& getRecorder() const { return m_recorder; }

    // Two players: left and right halves when true, top and bottom when false.
    bool m_verticalSplit = true;
    float m_soundEffectsVolume = 0.75f;
    float m_musicVolume = 0.35f;
    float m_speechVolume = 1.0f;
    aiGamePlayEventRecorder& m_recorder;
    aBankBalances m_bankBalances;
    kiGameLevel::eDifficulty m_difficulty = static_cast<kiGameLevel::eDifficulty>(0);
    ktArray<ktPair<std::int32_t, kToken>> m_statuesCollected;
    ktArray<kToken> m_skinsCollected;
};
