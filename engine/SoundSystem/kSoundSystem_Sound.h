#pragma once
// One playing cue: the sound chosen from the cue, played as one hardware
// channel per track. Each track waits for its start delay, plays one varied
// wave and then finishes, replays with a new wave (mode 2) or loops the wave
// on the hardware (mode 1). Tracks keep time on the manager's clock even
// without channels, so a sound that loses its channels and gets them back
// rejoins in step.
#include <cstdint>

#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/SoundSystem/kSoundSystem_Data.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kHardwareChannelWii;

class kSound : public kPooledObject
{
public:
    enum : std::int32_t
    {
        STATE_NEW = 0,
        STATE_READY = 1,
        STATE_PLAYING = 2,
        STATE_STOPPED = 3,
    };

    struct kTrackState
    {
        kSoundTrack* track = nullptr;
        kHardwareChannelWii* channel = nullptr;
        std::uint32_t replays = 0;
        // When the current play is over by the clock.
        float endTime = 0.0f;
        bool finished = false;
        // The track has a stop time: the clock ends it even with a channel.
        bool timed = false;
    };

    kSound() = default;
    ~kSound();
    kSound(const kSound&) = delete;
    kSound& operator=(const kSound&) = delete;

    // Picks the cue's sound and prepares its tracks; false when the cue has
    // no playable sound or the sound no tracks.
    bool initialise(kSoundCue& cue, kOwnerHandle owner);
    bool setupTrackStates(kSoundEffect& sound);
    void play(float clock);
    void stop();
    // Advances every track to the clock; true when the sound is finished.
    bool update(float clock);
    void acquireChannels();
    void relinquishChannels();
    void setVolume(float db);
    void set3dPosition(const kVectorF3& position);

    std::int32_t getState() const { return m_state; }
    bool isStopped() const { return m_state == STATE_STOPPED; }
    bool hasChannels() const { return m_hasChannels; }
    kOwnerHandle getOwner() const { return m_owner; }
    const kVectorF3& getPosition() const { return m_position; }
    std::uint32_t getTrackCount() const { return static_cast<std::uint32_t>(m_tracks.getCount()); }
    const kTrackState& getTrackState(std::uint32_t i) const { return m_tracks[static_cast<std::int32_t>(i)]; }
    float getWeight() const { return m_weight; }
    void setWeight(float weight) { m_weight = weight; }
    kSoundHandle getHandle() const { return m_handle; }
    void setHandle(kSoundHandle handle) { m_handle = handle; }

private:
    void updateTrackState(kTrackState& state, float clock, bool setUp);
    void setupTrack(kTrackState& state, float clock, bool resume);
    void finishTrack(kTrackState& state);

    kSoundEffect* m_sound = nullptr;
    kOwnerHandle m_owner = -1;
    kVectorF3 m_position = kVectorF3(0, 0, 0);
    float m_volume = 0.0f;
    float m_pitch = 1.0f;
    ktArray<kTrackState> m_tracks;
    bool m_hasChannels = false;
    std::int32_t m_state = STATE_NEW;
    float m_startTime = -1.0f;
    bool m_setupPending = false;
    float m_weight = 0.0f;
    kSoundHandle m_handle = -1;
};
