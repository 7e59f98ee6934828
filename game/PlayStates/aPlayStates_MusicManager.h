#pragma once
// aMusicManager: the music and ambient sound of an act. The idle track plays
// until enemies engage a player; then a randomly chosen action track plays
// until 3 s after the last one has let go. Scripts may play a one-off track
// over either. A change of track cross-fades the old stream out and the new
// one in; while both play, the manager holds the stream channel the dialog
// system lends it, and a refused loan cuts the old stream at once.
// aiMusicStreams: the streams as the music sees them; by default the sound
// system's, which may be absent (nothing then opens).
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/DialogSystem/aDialogSystem.h"

class aiMusicStreams
{
public:
    virtual kStreamHandle primeStream(const kTokenPath& path, bool loop, bool music) = 0;
    virtual void startStream(kStreamHandle handle) = 0;
    virtual void stopStream(kStreamHandle handle) = 0;
    // 0 priming, 1 primed, 2 playing, 3 finished or unknown.
    virtual std::int32_t getStreamState(kStreamHandle handle) const = 0;
    virtual void setStreamVolume(kStreamHandle handle, float decibels) = 0;

    // The sound system's streams.
    static aiMusicStreams& soundSystem();

    virtual ~aiMusicStreams() = default;
};

class aMusicManager : public aiDialogStreamBorrower
{
public:
    static constexpr float ACTION_COOLDOWN = 3.0f;
    // How long after the music starts a new track comes in at full volume.
    static constexpr float INSTANT_VOLUME_HOLD = 2.0f;

    enum eActionState : std::int32_t
    {
        ACTION_IDLE = 0,
        ACTION_ON = 1,
        ACTION_COOLING = 2,
    };

    struct tMusicStream
    {
        tMusicStream(bool loopIt, float fade) : fadeTime(fade), loop(loopIt) {}
        bool isOpen() const { return handle != -1; }

        kTokenPath path;
        kStreamHandle handle = -1;
        float volume = 0.0f;
        float fadeTime = 0.0f;
        bool loop = true;
        // Not tried again until the stream is made active again.
        bool primeFailed = false;
    };

    explicit aMusicManager(aiMusicStreams& streams = aiMusicStreams::soundSystem());
    virtual ~aMusicManager();
    aMusicManager(const aMusicManager&) = delete;
    aMusicManager& operator=(const aMusicManager&) = delete;

    // Volumes 0..1; the ambient sound plays at effects volume x ratio.
    bool initialise(float musicVolume, float effectsVolume, float ambientRatio);
    void setIdleTrack(const kTokenPath& path) { m_idle.path = path; }
    void setAmbientTrack(const kTokenPath& path) { m_ambient.path = path; }
    void addActionTrack(const kTokenPath& path) { m_actionTracks.add(path); }

    void startMusic();
    void stopMusic();
    void startAmbientTrack();
    void stopAmbientTrack();
    void setMusicVolume(float volume);
    void setAmbientVolume(float volume);

    // The first enemy engaged a player; the last one let go.
    void actionStarted();
    void actionStopped();
    // Plays the track once over whatever plays.
    void playSpecificTrack(const kTokenPath& path);

    void tick(float seconds);

    // aiDialogStreamBorrower: every fading stream is cut.
    void returnBorrowedStream() override;

    // 20 log10(v), with silence for values below the float epsilon.
    static float decibels(float volume);

    bool isMusicOn() const { return m_musicOn; }
    float getMusicVolume() const { return m_musicVolume; }
    std::int32_t getActionState() const { return m_actionState; }
    const tMusicStream* getActiveStream() const { return m_active; }
    const tMusicStream& getIdleStream() const { return m_idle; }
    const tMusicStream& getActionStream() const { return m_action; }
    const tMusicStream& getSpecificStream() const { return m_specific; }
    const tMusicStream& getAmbientStream() const { return m_ambient; }
    bool isDialogStreamBorrowed() const { return m_borrowed; }

private:
    using tStateHandler = void (aMusicManager::*)(float, tMusicStream&);

    void setActiveStream(tMusicStream& stream);
    void startDynamicMusic();
    void actionCooldownElapsed();
    void updateVolumeFadeDelta();
    void updateStreamVolume(tMusicStream& stream);
    void updateActiveMusicStream(float seconds, tMusicStream& stream);
    void updateInactiveMusicStream(float seconds, tMusicStream& stream);
    void processActiveMusicStreamPriming(float seconds, tMusicStream& stream);
    void processActiveMusicStreamPrimedReady(float seconds, tMusicStream& stream);
    void processActiveMusicStreamPlaying(float seconds, tMusicStream& stream);
    void processActiveMusicStreamFinished(float seconds, tMusicStream& stream);
    // Stops the stream and forgets its handle.
    void close(tMusicStream& stream);
    // Gives a borrowed dialog stream back.
    void returnDialogStream();

    aiMusicStreams& m_streams;
    bool m_musicOn = false;
    float m_musicVolume = 0.0f;
    float m_ambientRatio = 1.0f;
    float m_fadeRate = 0.0f;
    bool m_borrowed = false;
    tMusicStream m_idle{true, 3.0f};
    tMusicStream m_action{true, 3.0f};
    tMusicStream m_specific{false, 1.0f};
    tMusicStream* m_active = nullptr;
    tMusicStream* m_musicStreams[3] = {&m_idle, &m_action, &m_specific};
    tMusicStream m_ambient{true, 0.0f};
    ktArray<kTokenPath> m_actionTracks;
    std::int32_t m_actionState = ACTION_IDLE;
    float m_actionCooldown = ACTION_COOLDOWN;
    float m_cooldownRemaining = 0.0f;
    float m_instantVolumeHold = 0.0f;
    // By stream state 0 to 3.
    tStateHandler m_stateHandlers[4];
};
