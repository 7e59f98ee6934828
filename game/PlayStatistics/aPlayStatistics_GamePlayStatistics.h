#pragma once
// aGamePlayStatistics: counts what players do (pickups, kills and deaths by
// kind, shots and hits, play time, combos) in three views: lifetime totals
// per player, the level being played, and what happened since the last
// checkpoint, which joins the level's figures at each checkpoint and is
// thrown away when the player dies before reaching one. A finished level
// becomes the last-level record the post-game screens read. Every change of
// a lifetime total is offered to the achievement conditions.
// Limitations:
// [ ] awarding achievements: processAchievement is called but stores, shows and unlocks
//     nothing (test: StatisticsTest.AchievementsAreJudgedOnChangeOnCombosAndAtLevelEnd)
// [ ] keeping the figures past the run: they live in memory only
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/PlayStatistics/aPlayStatistics_AchievementParser.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayEventRecorder.h"
#include "game/PlayStatistics/aPlayStatistics_PlayStatistic.h"
#include "game/PlayStatistics/aPlayStatistics_StatsTokenManager.h"

class aGamePlayStatistics : public aiGamePlayEventRecorder
{
public:
    static const kToken STAT_PICKUPS_COIN, STAT_PICKUPS_VELTRIUM, STAT_PICKUPS_HEALTH, STAT_PLAY_TIME,
        STAT_PLAYER_SHOT, STAT_PLAYER_SHOT_CONNECTED, STAT_ACCURACY, STAT_COMBO, STAT_DEATH, STAT_KILLS,
        STAT_ATOMIC_COMBO, STAT_COMPONENT_KILL_TYPE_PLAYER, STAT_COMPONENT_KILL_TYPE_ENEMY,
        STAT_COMPONENT_KILL_TYPE_OTHER, ALL_LEVELS_TOKEN;

    // Statistic id -> statistic (owned), per player.
    using tPlayerStats = ktArrayMap<std::int32_t, aPlayStatistic*>;
    using tStatsMap = ktArrayMap<std::int32_t, tPlayerStats*>;

    struct tLevelStats
    {
        explicit tLevelStats(std::int32_t id) : levelId(id) {}
        ~tLevelStats();
        tLevelStats(const tLevelStats&) = delete;
        tLevelStats& operator=(const tLevelStats&) = delete;
        std::int32_t levelId;
        tStatsMap players;
    };

    aGamePlayStatistics() = default;
    virtual ~aGamePlayStatistics();
    aGamePlayStatistics(const aGamePlayStatistics&) = delete;
    aGamePlayStatistics& operator=(const aGamePlayStatistics&) = delete;

    void initialiseAchievementData(const kXmlElement& element);
    void levelStarted(const kToken& level, std::int32_t playerCount, bool online, bool deathmatch);
    void levelCompleted(const ktArray<kToken>& unused);

    std::int32_t getLevelKills(std::int32_t player) const;
    std::int32_t getLevelDeaths(std::int32_t player) const;
    std::int32_t getLevelCoins(std::int32_t player) const;
    std::int32_t getLevelVeltrium(std::int32_t player) const;
    std::int32_t getLevelCombo(std::int32_t player) const;
    float getLevelAccuracy(std::int32_t player) const;
    float getLevelTime(std::int32_t player) const;

    bool checkAchievementCondition(const aAchievementParser::tAchievementCondition& condition,
                                   float value) const;
    // The award hook. Virtual so that a test can see what is awarded.
    virtual void processAchievement(std::int32_t player, std::int32_t achievementId);

    aAchievementParser::eAchievementGameMode getGameMode() const { return m_gameMode; }
    const aStatsTokenManager& getTokens() const { return m_tokens; }
    const ktArray<aAchievementParser::tAchievementCondition>& getGlobalConditions() const { return m_global; }
    const ktArray<aAchievementParser::tAchievementCondition>& getLevelConditions() const { return m_level; }
    // The player's lifetime statistic (created when missing).
    aPlayStatistic* getGlobalStatistic(std::int32_t player, const kToken& name);

    // aiGamePlayEventRecorder
    void setShouldRevertToCheckpointOnDeath(bool revert) override { m_revertOnDeath = revert; }
    void setShouldAwardAchievements(bool award) override { m_award = award; }
    void checkpointReached() override;
    void recordCoinCollected(std::int32_t player) override;
    void recordVeltriumCollected(std::int32_t player) override;
    void recordHealthCollected(std::int32_t player) override;
    void recordPlayerKill(std::int32_t player, const kToken& victim, bool victimIsPlayer) override;
    void recordPlayerDeath(std::int32_t player, const kToken& killer, bool killerIsPlayer) override;
    void recordPlayerShot(std::int32_t player) override;
    void recordPlayerShotConnected(std::int32_t player) override;
    void recordPlayerPoweredUp(std::int32_t, const kToken&) override {}
    void incrementPlayTime(float seconds) override;
    void recordComboCompleted(std::int32_t player, std::int32_t count) override;
    void recordAtomicComboCompleted(ktArray<std::int32_t> players, std::int32_t count) override;
    void recordEnemyFatality(std::int32_t, const kToken&) override {}
    void recordPlayerWonDeathmatch(std::int32_t) override {}
    void recordWeaponPickedUp(std::int32_t, const kToken&) override {}
    void recordStatueCollected(std::int32_t, const kToken&) override {}

private:
    static tPlayerStats* getPlayer(tStatsMap& map, std::int32_t player);
    static void clearStats(tStatsMap& map);
    aPlayStatistic* getStatistic(tStatsMap& map, std::int32_t player, const kToken& name);
    // The statistic filed under id (made under name when missing).
    aPlayStatistic* declare(tPlayerStats& stats, std::int32_t id, const kToken& name);
    aPlayStatistic* getRecordStatistic(tLevelStats* record, std::int32_t player, const kToken& name);
    const aPlayStatistic* findStatistic(const tStatsMap& map, std::int32_t player, const kToken& name) const;
    void predeclare(tPlayerStats& stats);
    float getLevelValue(std::int32_t player, const kToken& name) const;
    static float pathValue(const aPlayStatistic& statistic,
                           const aAchievementParser::tAchievementCondition& c);
    // Adds one to a lifetime total and offers it to the achievements, then
    // adds one to the same statistic of a record.
    void recordCount(std::int32_t player, const kToken& name, const kToken& component, tLevelStats* record);
    void onGlobalStatUpdated(std::int32_t player, const kToken& name);
    // Keeps each player's best combo of the level, then judges the combo
    // conditions that start with keyword.
    void recordCombo(const ktArray<std::int32_t>& players, std::int32_t count, const kToken& keyword);
    void checkComboConditions(const kToken& keyword, const ktArray<std::int32_t>& players,
                              std::int32_t count);
    void processEndOfLevelAchievements();

    bool m_revertOnDeath = true;
    bool m_award = true;
    aAchievementParser::eAchievementGameMode m_gameMode = aAchievementParser::GAME_MODE_ALL;
    tStatsMap m_globalStats;
    tLevelStats* m_lastLevel = nullptr;
    tLevelStats* m_current = nullptr;
    tLevelStats* m_sinceCheckpoint = nullptr;
    ktArray<aAchievementParser::tAchievementCondition> m_global;
    ktArray<aAchievementParser::tAchievementCondition> m_level;
    aStatsTokenManager m_tokens;
};
