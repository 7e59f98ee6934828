#pragma once
// What the levels file says about music and sound: aGlobalAudioData from its
// global "AudioData" element (death tracks, each character's sound file, the
// ambient volume ratio), aAudioData from an act's "AudioData" element (idle,
// ambient, action and death tracks, the act's own sounds and ratio),
// completed with the sound files of the act's characters.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aPlayerData;

class aGlobalAudioData
{
public:
    static constexpr float DEFAULT_AMBIENT_VOLUME_RATIO = 0.75f;

    aGlobalAudioData() = default;
    virtual ~aGlobalAudioData() = default;

    // Reads the ratio, the death tracks and the player sounds. A value that
    // is no number or no path is refused: false, with error naming the
    // document and the line; what was read before it stays.
    bool initialise(const kXmlElement& element, kString& error);
    // Leaves out unchanged when the character has no sound file.
    void getPlayerSoundFile(const kToken& player, kTokenPath& out) const;

    const ktArray<kTokenPath>& getDeathTracks() const { return m_deathTracks; }
    float getAmbientVolumeRatio() const { return m_ambientVolumeRatio; }

private:
    ktArray<kTokenPath> m_deathTracks;
    // Character name -> sound file, in the order first met.
    ktArray<kToken> m_soundPlayers;
    ktArray<kTokenPath> m_soundFiles;
    float m_ambientVolumeRatio = DEFAULT_AMBIENT_VOLUME_RATIO;
};

class aAudioData
{
public:
    aAudioData() = default;
    virtual ~aAudioData() = default;

    // As aGlobalAudioData::initialise; the ratio is the global one unless
    // the act gives its own.
    bool initialise(const kXmlElement& element, const aGlobalAudioData& global, kString& error);
    // Rebuilds the sound files: each character's file (as often as the
    // character appears), then the act's own sounds.
    void updatePlayerData(const aPlayerData& players);

    const kTokenPath& getIdleTrack() const { return m_idleTrack; }
    const kTokenPath& getAmbientTrack() const { return m_ambientTrack; }
    const ktArray<kTokenPath>& getActionTracks() const { return m_actionTracks; }
    const ktArray<kTokenPath>& getDeathTracks() const { return m_deathTracks; }
    const ktArray<kTokenPath>& getSoundFiles() const { return m_soundFiles; }
    const ktArray<kTokenPath>& getLevelSounds() const { return m_levelSounds; }
    float getAmbientVolumeRatio() const { return m_ambientVolumeRatio; }

private:
    const aGlobalAudioData* m_global = nullptr;
    kTokenPath m_idleTrack;
    kTokenPath m_ambientTrack;
    ktArray<kTokenPath> m_actionTracks;
    ktArray<kTokenPath> m_deathTracks;
    ktArray<kTokenPath> m_soundFiles;
    ktArray<kTokenPath> m_levelSounds;
    float m_ambientVolumeRatio = aGlobalAudioData::DEFAULT_AMBIENT_VOLUME_RATIO;
};
