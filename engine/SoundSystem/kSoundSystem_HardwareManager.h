#pragma once
// The platform layer under the sound system: the console's audio libraries,
// the pool of hardware channels, the listeners, and the 3-D model that turns
// a source position into one gain per speaker. The console class owns the
// voice table: each voice acquired here remembers its owner (a channel), and
// the audio-frame callback starts it, watches it and frees it. The main
// thread never frees a voice; it only asks for a stop.
//
// Voice life state, kept in the voice's user-context word: 0 created, 1
// started, 2 running, 3 stop requested.
//
// Limitations:
// [ ] PCM waves of more than one channel: they play as one channel
#include <cstdint>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/SoundSystem/kSoundSystem_Data.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "platform/Audio/plAudio_Device.h"
#include "platform/System/plSystem_Interrupts.h"

class kHardwareChannelWii;
class kHardwareManagerWii;
class kHardwareStreamWii;
class kWaveBank;

// One point the 3-D model hears from: x right, y forward, z up.
struct kListener
{
    kVectorF3 position;
    kVectorF3 forward;
    kVectorF3 up;
    kVectorF3 right;
};

class kHardwareManagerBase : public ktSingleton<kHardwareManagerBase>
{
public:
    static constexpr std::uint32_t MAX_CHANNELS = 64;
    static constexpr std::uint32_t MAX_STREAMS = 3;
    static constexpr std::uint32_t GAIN_TABLE_SIZE = 720;
    static constexpr std::uint32_t MAX_SPEAKERS = 9;
    static const float COUNT_OVER_RAD;

    kHardwareManagerBase();
    virtual ~kHardwareManagerBase();
    kHardwareManagerBase(const kHardwareManagerBase&) = delete;
    kHardwareManagerBase& operator=(const kHardwareManagerBase&) = delete;

    virtual kHardwareManagerWii& getPlatform() = 0;
    // The panning curve and the channel pool; false when a channel cannot
    // be allocated.
    virtual bool initialise();
    // Ticks every channel in use (pushing a changed master volume).
    virtual void startUpdate(float seconds);
    virtual void endUpdate() {}
    virtual void flush() = 0;
    virtual void onWaveBankLoad(kWaveBank&) {}
    // Stops every channel in use that plays or waits to play a wave of the
    // bank, so that no voice reads its data once it is freed.
    virtual void onWaveBankUnload(kWaveBank& bank);
    virtual std::uint32_t getSpeakerCount() const = 0;
    // One gain per speaker for a source at position; only the first
    // getSpeakerCount() entries are written. Linear: volume and results are
    // factors 0..1; otherwise decibels -80..0.
    virtual void calculate3d(float volume, const kVectorF3& position, const k3dParameters& params,
                             float (&gains)[MAX_SPEAKERS], bool linear);

    void setMasterSoundVolume(float db);
    void setMasterStreamVolume(float db);
    float getMasterSoundVolume() const { return m_masterSoundVolume; }
    float getMasterStreamVolume() const { return m_masterStreamVolume; }
    float getSoundPitchScale() const { return m_soundPitchScale; }
    float getStreamPitchScale() const { return m_streamPitchScale; }

    bool setListenerCount(std::uint32_t count);
    std::uint32_t getListenerCount() const { return static_cast<std::uint32_t>(m_listeners.getCount()); }
    // The index must be below the listener count.
    void setListener(std::uint32_t index, const kVectorF3& position, const kVectorF3& forward,
                     const kVectorF3& up);
    const kListener& getListener(std::uint32_t index) const
    {
        return m_listeners[static_cast<std::int32_t>(index)];
    }

    // The last free channel, or null when all are in use.
    kHardwareChannelWii* acquireHardwareChannel();
    // Stops the channel's voice and pools it again.
    void returnHardwareChannel(kHardwareChannelWii& channel);
    std::uint32_t getFreeChannelCount() const
    {
        return static_cast<std::uint32_t>(m_freeChannels.getCount());
    }
    const ktArray<kHardwareChannelWii*>& getUsedChannels() const { return m_usedChannels; }

    // The last free stream, or null when all are lent.
    kHardwareStreamWii* acquireHardwareStream();
    // Stops the stream and pools it again.
    void returnHardwareStream(kHardwareStreamWii& stream);
    const ktArray<kHardwareStreamWii*>& getUsedStreams() const { return m_usedStreams; }
    std::uint32_t getFreeStreamCount() const { return static_cast<std::uint32_t>(m_freeStreams.getCount()); }

    void init3d();
    float getGain(std::uint32_t i) const { return m_gainTable[i]; }
    const ktArray<kVectorF3>& getSpeakerPositions() const { return m_speakerPositions; }

protected:
    void freeChannels();
    std::uint32_t m_speakerCount = 2;

private:
    ktArray<kHardwareChannelWii*> m_freeChannels;
    ktArray<kHardwareChannelWii*> m_usedChannels;
    ktArray<kHardwareStreamWii*> m_freeStreams;
    ktArray<kHardwareStreamWii*> m_usedStreams;
    bool m_masterVolumeChanged = true;
    float m_masterSoundVolume = 0.0f;
    float m_masterStreamVolume = 0.0f;
    float m_soundPitchScale = 1.0f;
    float m_streamPitchScale = 1.0f;
    ktArray<kListener> m_listeners;
    float m_gainTable[GAIN_TABLE_SIZE] = {};
    ktArray<kVectorF3> m_speakerPositions;
};

// Interrupts masked for the scope: voices, rings and play positions are
// shared with the audio-frame and drop callbacks.
struct kAudioInterruptGuard
{
    bool enabled = pl::disableInterrupts();
    ~kAudioInterruptGuard() { pl::restoreInterrupts(enabled); }
    kAudioInterruptGuard() = default;
    kAudioInterruptGuard(const kAudioInterruptGuard&) = delete;
    kAudioInterruptGuard& operator=(const kAudioInterruptGuard&) = delete;
};

class kHardwareManagerWii : public kHardwareManagerBase
{
public:
    // The console manager, when there is a hardware manager.
    static kHardwareManagerWii* getWii()
    {
        kHardwareManagerBase* manager = get();
        return manager ? &manager->getPlatform() : nullptr;
    }

    // Channels ask for this priority; streams will ask for the highest, so
    // that a stream can take a channel's voice but never the reverse.
    static constexpr std::uint32_t CHANNEL_PRIORITY = 15;

    kHardwareManagerWii() = default;
    ~kHardwareManagerWii() override;

    kHardwareManagerWii& getPlatform() override { return *this; }
    // The audio output and voice library, the speaker count from the
    // console's sound setting, then the base.
    bool initialise() override;
    void flush() override {}
    std::uint32_t getSpeakerCount() const override { return m_speakerCount; }
    bool isInitialised() const { return m_initialised; }

    // A voice (state 0, not yet running) playing the wave: a DSP-ADPCM wave
    // through its header's addresses and decoder state, a PCM wave directly
    // from its data. Null when the wave cannot be played or no voice is free
    // at that priority.
    pl::AxVoice* createVoice(const void* owner, const kSoundWave& wave, std::uint32_t priority, bool loop);
    // A looping-or-not PCM voice (state 0) over a zeroed ring of bufferSize
    // bytes that this call allocates and the frame callback releases with
    // the voice; the ring is handed back in ring. Null when no voice is free
    // at that priority or the ring cannot be allocated.
    pl::AxVoice* createVoice(const void* owner, std::uint32_t priority, std::uint32_t sampleRate,
                             std::uint32_t bitsPerSample, std::uint32_t bufferSize, bool loop,
                             unsigned char*& ring);
    void stopVoice(const void* owner, std::uint32_t index);
    bool isVoiceValid(const void* owner, std::uint32_t index) const;

    // The audio-frame callback and the voice-drop callback.
    static void updateAudio();
    static void dropVoice(void* voice);

private:
    bool m_initialised = false;
    void releaseVoice(std::uint32_t index);

    pl::AxVoice* m_voices[pl::AX_MAX_VOICES] = {};
    unsigned char* m_voiceBuffers[pl::AX_MAX_VOICES] = {};
    const void* m_voiceOwners[pl::AX_MAX_VOICES] = {};
};
