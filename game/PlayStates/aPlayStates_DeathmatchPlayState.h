#pragma once
// aDeathmatchPlayState: the play state of a battle act. The players start
// on random spawn points (none used twice until all have been), every
// avatar death the level records is scored for its killer (a suicide or a
// death by the world scores nothing) and respawns the victim 4 s later; a
// match clock counts down, shown through level events, bleeping once a
// second in its last 10 s. The match ends on the score limit or at the time
// limit with a 3.9 s slow-motion finish at 0.3 speed; the winner is the
// player with most kills (the lowest player number among equals).
//
// The act is reported to the act handler once: completed when the match
// ended, not completed when the state goes without that (a quit, a failed
// load).
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "game/PlayStates/aPlayStates_PlayState.h"

class aCheckpoint;
class aCheckpointSystem;

// Spawn points handed out at random, each once before any is handed out
// again.
class aDeathmatchCheckpointManager
{
public:
    virtual ~aDeathmatchCheckpointManager() = default;
    void initialise(aCheckpointSystem& system) { m_system = &system; }
    // Null without a checkpoint system or without checkpoints.
    aCheckpoint* findSpawnPoint();

private:
    aCheckpointSystem* m_system = nullptr;
    bool m_filled = false;
    ktArray<std::int32_t> m_free;
    ktArray<std::int32_t> m_used;
};

class aDeathmatchPlayState : public aPlayState, public kiGameplayEventListener
{
    TESSAN_DECLARE_TYPEINFO()

public:
    static constexpr float DEFAULT_RESPAWN_TIME = 4.0f;
    static constexpr float FINISH_SECONDS = 3.9f;
    static constexpr float FINISH_SLOW_MOTION = 0.3f;
    static constexpr float BATTLE_COMPLETE_TEXT_SECONDS = 3.0f;
    static constexpr float CLOCK_BLEEP_FROM = 10.0f;
    static const kToken GAMEPLAY_EVENT_AVATAR_DEATH;
    static const kToken FUNCNAME_MESSAGE_RESPAWN;
    static const kToken FUNCNAME_MESSAGE_PLAYER_STRAFING;
    static const kToken FUNCNAME_CLOCK_ACTIVATE;
    static const kToken FUNCNAME_CLOCK_TEXT_SET;
    static const kToken SOUND_CUE_CLOCK_BLEEP;
    static const kTokenPath END_GAME_MUSIC;

    aDeathmatchPlayState();
    ~aDeathmatchPlayState() override;

    void tick(float seconds, aGameEngine& engine) override;
    void onFocus(aGameEngine& engine) override { aPlayState::onFocus(engine); }
    void onDefocus(const aGameEngine& engine) override { aPlayState::onDefocus(engine); }
    bool initialise(aLevelWorkingData& levelData, aPlayOptions& options, aGameEngine& engine,
                    aiActHandler& actHandler) override;
    void postLevelLoadCallback() override;
    void onPlayerDeath(std::int32_t player) override;
    void onLevelComplete() override;
    void receiveGameplayEvent(const kToken& event, std::int32_t first, std::int32_t second) override;

    void endMatch();
    void updatePlayerSpawning(float seconds);
    void updateGameTimer(float seconds);
    void message_playerStrafing(std::int32_t, bool) {}

    // The clock's text for the time left ("2:05", "0:59").
    static kString clockText(float secondsLeft);
    // Whether a clock tick bleeps: in the last 10 s, when the whole seconds
    // left changed (floor before and after the tick).
    static bool bleeps(float wholeBefore, float wholeAfter, float secondsLeft);
    // The player with most kills, the lowest number among equals; -1 when
    // nobody scored.
    static std::int32_t winner(const ktArrayMap<std::int32_t, std::int32_t>& kills);

    float getMatchTimeLeft() const { return m_matchTimeLeft; }
    float getFinishTimeLeft() const { return m_finishTimeLeft; }
    std::int32_t getKills(std::int32_t player) const;
    std::int32_t getRespawnCount() const { return m_respawns.getCount(); }
    aDeathmatchCheckpointManager& getSpawnPoints() { return m_spawnPoints; }

private:
    void startFinish();

    aDeathmatchCheckpointManager m_spawnPoints;
    float m_matchTimeLeft = 0.0f;
    float m_finishTimeLeft = 0.0f;
    ktArray<ktPair<std::int32_t, float>> m_respawns;
    ktArrayMap<std::int32_t, std::int32_t> m_kills;
    aiActHandler* m_handler = nullptr;
    bool m_reported = false;
    bool m_listening = false;
};
