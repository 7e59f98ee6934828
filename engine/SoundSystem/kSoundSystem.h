#pragma once
// The sound system: sound hardware, banks, sounds and streams. It gives
// every world a component and is ticked once initialised.
// Limitations: no banks, cues, voices or streams yet: only the master volumes are kept.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/Foundation/kFoundation_TemporalSystem.h"
#include "engine/WorldSystem/kWorldSystem.h"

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

private:
    float m_masterSound = 0.0f;
    float m_masterStream = 0.0f;
    bool m_initialised = false;
};
