#pragma once
// aMenuOptions: what the menu screens gather before a level starts (sound
// levels, players and their characters, battle limits, friendly fire, the
// split-screen layout, game mode, difficulty and each controller port's
// control preferences). It only stores and clamps; the campaign model reads
// it when it launches an act and refills the sound levels and invert flags
// from the game's working data afterwards. It is never saved as such.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/PlayStates/aPlayStates_PlayerData.h"

class aMenuOptions
{
public:
    // One controller port's preferences: invertX false, invertY false,
    // vibrate true by default.
    using aPerPlayerData = aPlayerData::tPlayerPreferences;

    static constexpr std::int32_t MAX_LEVEL = 10;
    static constexpr std::int32_t MAX_PLAYERS = 4;
    static constexpr std::int32_t PORT_COUNT = 4;
    static constexpr std::int32_t MAX_SELECTED_CHARACTERS = 4;

    aMenuOptions();
    ~aMenuOptions() = default;

    // Music 5, effects 7, voice 10, friendly fire off, vertical split, and
    // every port's flags back to their defaults; the players, characters,
    // limits, mode and difficulty stay as they are.
    void makeDefaultOptions();

    // Each stores the level clamped to 0..10.
    void setMusicLevel(std::int32_t level);
    void setEffectsLevel(std::int32_t level);
    void setVoiceLevel(std::int32_t level);
    std::int32_t getMusicLevel() const { return m_musicLevel; }
    std::int32_t getEffectsLevel() const { return m_effectsLevel; }
    std::int32_t getVoiceLevel() const { return m_voiceLevel; }

    // Clamped to 1..4.
    void setNumPlayers(std::int32_t count);
    std::int32_t getNumPlayers() const { return m_numPlayers; }

    void clearSelectedCharacters();
    // Ignored once four are selected.
    void addSelectedCharacter(const kToken& name);
    std::int32_t getNumberOfSelectedCharacters() const { return m_selectedCharacters.getCount(); }
    // out unchanged for an index outside the list.
    void getSelectedCharacter(std::int32_t index, kToken& out) const;

    // Ports outside 0..3 are ignored (setters) or leave out unchanged
    // (getters).
    void setPerPlayerInvertX(std::int32_t port, bool invert);
    void setPerPlayerInvertY(std::int32_t port, bool invert);
    void getPerPlayerInvertX(std::int32_t port, bool& out) const;
    void getPerPlayerInvertY(std::int32_t port, bool& out) const;
    void getPerPlayerVibrate(std::int32_t port, bool& out) const;

    // Stored as given.
    void setDeathmatchTimeLimit(float seconds) { m_deathmatchTimeLimit = seconds; }
    void setDeathmatchKillLimit(std::int32_t kills) { m_deathmatchKillLimit = kills; }
    float getDeathmatchTimeLimit() const { return m_deathmatchTimeLimit; }
    std::int32_t getDeathmatchKillLimit() const { return m_deathmatchKillLimit; }

    // The port whose options the options screen edits (-1: none given).
    std::int32_t m_optionStatePort = -1;
    std::int32_t m_musicLevel = 5;
    std::int32_t m_effectsLevel = 7;
    std::int32_t m_voiceLevel = 10;
    std::int32_t m_numPlayers = 1;
    float m_deathmatchTimeLimit = 300.0f;
    std::int32_t m_deathmatchKillLimit = 10;
    // The campaign model turns it on for every battle level anyway.
    bool m_friendlyFire = false;
    bool m_verticalSplitScreen = true;
    // aLevelOptions::eGameMode: 0 story, 2 battle (1, network play, is chosen
    // by no menu).
    std::int32_t m_gameMode = 0;
    // 0 easy, 1 normal, 2 hard.
    std::int32_t m_difficulty = 1;
    // Indexed by controller port.
    ktArray<aPerPlayerData> m_perPlayerData;
    // In player order.
    ktArray<kToken> m_selectedCharacters;

private:
    // The port's entry, or null outside 0..3.
    aPerPlayerData* port(std::int32_t index);
    const aPerPlayerData* port(std::int32_t index) const;
};
