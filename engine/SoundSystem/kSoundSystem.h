#pragma once
// The sound system: sound hardware, banks, sounds and streams. It gives
// every world a component and is ticked once initialised.
// Limitations: no banks, cues, voices or streams yet: only the master volumes
// and the listener count are kept; bank loads answer false.
#include <cstdint>

#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/WorldSystem/kWorldSystem.h"

class kTokenPath;

class kSoundSystem : public ktBaseSingletonSystem<kSoundSystem>,
                     public kABCWorldableSystem,
                     public kABCTemporalSystem
{
public:
    // Silence, in decibels.
    static constexpr float SILENT_DB = -80.0f;

    kSoundSystem() = default;
    ~kSoundSystem() override;

    // Starts the sound hardware; answers whether it started.
    bool initialise();
    void tick(float seconds) override;

    float getMasterSoundVolume() const { return m_masterSound; }
    float getMasterStreamVolume() const { return m_masterStream; }
    void setMasterSoundVolume(float db) { m_masterSound = db; }
    void setMasterStreamVolume(float db) { m_masterStream = db; }
    bool isInitialised() const { return m_initialised; }

    // Banks: loading starts asynchronously and the callers do not wait for
    // the outcome; unloading stops every sound first.
    bool loadWaveBank(const kTokenPath&) { return false; }
    bool loadSoundBank(const kTokenPath&) { return false; }
    void unloadWaveBank(const kTokenPath&) {}
    void unloadSoundBank(const kTokenPath&) {}
    // The 3-D listeners: one per player view.
    void setListenerCount(std::uint32_t count) { m_listenerCount = count; }
    std::uint32_t getListenerCount() const { return m_listenerCount; }
    void setListener(std::uint32_t, const kVectorF3&, const kVectorF3&, const kVectorF3&) {}

private:
    float m_masterSound = 0.0f;
    float m_masterStream = 0.0f;
    bool m_initialised = false;
    std::uint32_t m_listenerCount = 0;
};
