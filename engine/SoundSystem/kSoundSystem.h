#pragma once
// The sound system: sound hardware, banks, sounds and streams. It gives
// every world a component and is ticked once initialised. It owns the
// hardware manager (voices, channels, streams, listeners, master volumes),
// the bank manager (sound and wave banks), the sound manager (playing cues)
// and the stream manager (Ogg Vorbis music and voice), and forwards to them.
#include <cstdint>

#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "engine/WorldSystem/kWorldSystem.h"

class kToken;
class kTokenPath;
class kWorld;
class kWorldComponent;

class kSoundSystem : public ktBaseSingletonSystem<kSoundSystem>,
                     public kABCWorldableSystem,
                     public kABCTemporalSystem
{
public:
    // Silence, in decibels.
    static constexpr float SILENT_DB = -80.0f;

    kSoundSystem();
    ~kSoundSystem() override;

    // Starts the sound hardware and the channel pool; answers whether they
    // started.
    bool initialise();
    // Hardware channels and streams, finished bank loads, the sounds, then
    // the Ogg Vorbis streams.
    void tick(float seconds) override;

    // Banks load asynchronously and become usable in a later tick.
    bool loadWaveBank(const kTokenPath& path);
    bool loadSoundBank(const kTokenPath& path);
    void unloadWaveBank(const kTokenPath& path);
    void unloadSoundBank(const kTokenPath& path);
    bool cueExists(const kToken& name) const;

    // A sound of the cue without a position; -1 when the cue is unknown.
    kSoundHandle playSound(const kToken& cue);
    void stopSound(kSoundHandle handle);
    // Sounds, then streams, then the hardware.
    void stopAll();

    // Ogg Vorbis streams: -1 when the file is not on the disc. States: 0
    // preparing, 1 primed, 2 playing, 3 finished, failed or unknown.
    kStreamHandle primeStream(const kTokenPath& path, bool loop, bool music);
    void startStream(kStreamHandle handle);
    void stopStream(kStreamHandle handle);
    std::int32_t getStreamState(kStreamHandle handle) const;
    void setStreamVolume(kStreamHandle handle, float db);

    // Master volumes in decibels, at most 0.
    float getMasterSoundVolume() const;
    float getMasterStreamVolume() const;
    void setMasterSoundVolume(float db);
    void setMasterStreamVolume(float db);

    // The listeners of the 3-D model, one per split-screen player.
    void setListenerCount(unsigned long count);
    // 0 until the hardware has started.
    std::uint32_t getListenerCount() const;
    void setListener(unsigned long index, const kVectorF3& position, const kVectorF3& forward,
                     const kVectorF3& up);

    // Every world's sound component; null when it cannot be allocated.
    kWorldComponent* createWorldComponent(kWorld& world) override;
    void releaseWorldComponent(kWorldComponent* component) override;

    bool isInitialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};
