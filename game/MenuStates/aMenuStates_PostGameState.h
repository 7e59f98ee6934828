#pragma once
// aPostGameState: the story results. The root menu state puts it under
// every story level it launches. When the level is over it hands the
// statues and skins collected in it to the campaign, records the level's
// best scores (when it was completed) and shows one or two players'
// results on "PostGameStatsContract"; after a quit level it closes at once.
// In the level "C1A3" kills count at most once.
#include "game/MenuStates/aMenuStates_BaseUiFaceState.h"

class aPostGameState : public aBaseUiFaceState
{
    TESSAN_DECLARE_TYPEINFO()

    aPostGameState() = default;
    ~aPostGameState() override = default;

    void onInitialise() override { setPlayDirectionSounds(false, false); }
    void onUpdate(float seconds, aGameEngine& engine) override;
    void onPresentationLoaded() override;
    bool handleInterrupts(aGameEngine&) override { return false; }

    long getPlayerCount() const { return m_playerCount; }
    const ktArray<kToken>& getStatValues() const { return m_statValues; }

private:
    // Coins, Veltrium, kills, deaths, combo and the level's time in seconds.
    static constexpr std::int32_t STAT_COUNT = 6;

    void tallyStats();
    void readPlayerStats(std::int32_t player, bool hackedKills, long (&values)[STAT_COUNT]) const;

    long m_playerCount = 0;
    ktArray<kToken> m_statValues;
};
