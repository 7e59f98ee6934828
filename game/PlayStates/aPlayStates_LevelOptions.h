#pragma once
// aLevelOptions: the description of one act (level token, files, campaign
// position, mode, players, audio, battle limits), kept for the act's life.
// aPlayOptions: what a play state is handed; it wraps the level options.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/PlayStates/aPlayStates_AudioData.h"
#include "game/PlayStates/aPlayStates_PlayerData.h"

class aLevelOptions
{
public:
    enum eGameMode : std::int32_t
    {
        GAME_MODE_STORY = 0,
        GAME_MODE_NETWORK = 1,
        GAME_MODE_BATTLE = 2,
    };

    aLevelOptions(const kToken& name, const kTokenPath& world, std::int32_t tier, std::int32_t chapter,
                  std::int32_t act, std::int32_t levelNameId)
        : m_name(name), m_worldFile(world), m_tier(tier), m_chapter(chapter), m_act(act),
          m_levelNameId(levelNameId)
    {
    }
    virtual ~aLevelOptions() = default;
    aLevelOptions(const aLevelOptions&) = delete;
    aLevelOptions& operator=(const aLevelOptions&) = delete;

    kToken m_name;
    kTokenPath m_worldFile;
    std::int32_t m_tier;
    std::int32_t m_chapter;
    std::int32_t m_act;
    std::int32_t m_levelNameId;
    kTokenPath m_skyFile;
    // Empty: the play state runs without its HUD.
    kTokenPath m_hudFile;
    // Filled from the hub's chapter record; no play state reads them.
    kTokenPath m_chapterFile;
    float m_chapterValue = 1.0f;
    std::int32_t m_gameMode = GAME_MODE_STORY;
    bool m_friendlyFire = true;
    ktArray<kToken> m_cheats;
    aPlayerData m_players;
    aAudioData m_audio;
    bool m_profiling = false;
    float m_battleTimeLimit = 300.0f;
    // 0 or less: no limit.
    std::int32_t m_battleScoreLimit = 0;
};

class aPlayOptions
{
public:
    explicit aPlayOptions(aLevelOptions& options) : m_levelOptions(options) {}
    virtual ~aPlayOptions() = default;

    aLevelOptions& getLevelOptions() { return m_levelOptions; }
    const aLevelOptions& getLevelOptions() const { return m_levelOptions; }

private:
    aLevelOptions& m_levelOptions;
};
