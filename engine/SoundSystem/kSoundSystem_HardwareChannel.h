#pragma once
// A hardware channel plays one wave for one track of a playing sound. It
// holds a queue of one pending wave with a start time on the channel's own
// clock, the volume and pitch the sound and its track ask for and, for
// positional sounds, the source position and its 3-D parameters. Each tick
// it starts the pending wave when its time has come and pushes volume, pitch
// and the speaker mix to its voice (positional channels every tick, the
// others when something changed).
#include <cstdint>

#include "engine/Math/kMath_Vector.h"
#include "engine/SoundSystem/kSoundSystem_Data.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "platform/Audio/plAudio_Device.h"

// What a sound hands to a channel.
struct kQueuedSound
{
    kSoundWave* wave = nullptr;
    // Seconds from now when queued; the channel keeps the absolute start
    // time on its clock instead.
    float delay = 0.0f;
    // 0 plays once; anything else loops the wave endlessly.
    float loop = 0.0f;
};

class kHardwareChannelBase : public kPooledObject
{
public:
    kHardwareChannelBase() : m_id(s_nextId++) {}
    virtual ~kHardwareChannelBase() = default;
    kHardwareChannelBase(const kHardwareChannelBase&) = delete;
    kHardwareChannelBase& operator=(const kHardwareChannelBase&) = delete;

    // Starts a due request, advances the clock, pushes changed parameters;
    // force pushes them anyway (the master volume changed).
    virtual void tick(float seconds, bool force);
    // Replaces whatever was pending.
    virtual void queueSound(const kQueuedSound& request);
    // Forgets the pending request and stops the voice.
    virtual void clearQueue();
    virtual std::int32_t getQueueLength() const { return m_queueEmpty ? 0 : 1; }
    virtual void updateParameters(float volume, float pitch) = 0;
    virtual bool hasSoundCompleted() const = 0;
    virtual bool prepare(const kQueuedSound& request) = 0;
    virtual void start(const kQueuedSound& request) = 0;
    virtual void stop() = 0;

    void setVolumeBase(float db);
    void setVolumeModifier(float db);
    void setPitchBase(float ratio);
    void setPitchModifier(float ratio);
    bool hasFinished() const { return getQueueLength() <= 0 && hasSoundCompleted(); }
    // dB: base + modifier + the master sound volume.
    float getVolume() const;
    float getPitch() const;
    bool is3d() const;
    void playSound(const kQueuedSound& request);

    std::uint32_t getId() const { return m_id; }
    float getClock() const { return m_clock; }
    const kQueuedSound& getQueuedSound() const { return m_queuedSound; }

    // Written by the sound that holds the channel.
    kVectorF3 m_position;
    const k3dParameters* m_3dParameters = nullptr;
    bool m_positional = false;

protected:
    std::uint32_t m_id;
    float m_clock = 0.0f;
    float m_volumeBase = 0.0f;
    float m_volumeModifier = 0.0f;
    float m_pitchBase = 1.0f;
    float m_pitchModifier = 1.0f;
    bool m_parametersChanged = true;
    kQueuedSound m_queuedSound;
    bool m_queueEmpty = true;

private:
    static std::uint32_t s_nextId;
};

class kHardwareChannelWii : public kHardwareChannelBase
{
public:
    ~kHardwareChannelWii() override;

    // Volume in dB, pitch as a ratio: rate conversion, then the mix (the 3-D
    // gains for a positional channel, else the level on left and right).
    void updateParameters(float volume, float pitch) override;
    // True when no voice plays; a voice freed or dropped behind the
    // channel's back is forgotten here.
    bool hasSoundCompleted() const override;
    // Makes the wave's voice; false when the wave cannot be played or no
    // voice is free, which ends the track as if its wave had finished.
    bool prepare(const kQueuedSound& request) override;
    // The new voice is started by the next audio frame.
    void start(const kQueuedSound&) override {}
    void stop() override;
    // From the drop callback: the library has already taken the voice.
    void onDroppedVoice(pl::AxVoice* voice);

    // The wave playing or last played, to tell which bank it reads.
    const kSoundWave* getWave() const { return m_wave; }
    // The voice playing it, null when none.
    const pl::AxVoice* getVoice() const { return m_voice; }

private:
    mutable pl::AxVoice* m_voice = nullptr;
    std::uint32_t m_voiceIndex = 0;
    std::uint32_t m_sampleRate = 0;
    const kSoundWave* m_wave = nullptr;
};
