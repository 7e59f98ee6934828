#pragma once
// The bank manager owns every wave bank and sound bank: it starts their
// asynchronous loads, polls them once per frame, publishes the loaded ones
// under their path and under the name stored in the file, and answers the
// lookups by which cues, sounds and waves are found.
//
// A bank that fails is destroyed by the next update, with its reason (file,
// offset, cause) printed once; its cues, sounds and waves stay unknown.
#include <cstdint>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/SoundSystem/kSoundSystem_SoundBank.h"
#include "engine/SoundSystem/kSoundSystem_WaveBank.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"

class kBankManager : public ktSingleton<kBankManager>
{
public:
    kBankManager() = default;
    ~kBankManager();
    kBankManager(const kBankManager&) = delete;
    kBankManager& operator=(const kBankManager&) = delete;

    // Nothing when the path is already loaded or loading. Always true.
    bool loadWaveBank(const kTokenPath& path);
    bool loadSoundBank(const kTokenPath& path);
    // A loaded bank is withdrawn and destroyed, a loading one cancelled; an
    // unknown path does nothing.
    void unloadWaveBank(const kTokenPath& path);
    void unloadSoundBank(const kTokenPath& path);

    // Publishes finished loads and drops failed ones.
    void update();

    // The first loaded sound bank, in name order, that has the cue.
    kSoundCue* getSoundCue(const kToken& name) const;
    kSoundEffect* getSoundEffect(std::uint32_t index, const kToken& bank) const;
    kSoundWave* getSoundWave(std::uint32_t index, const kToken& waveBank) const;

    kSoundBank* getSoundBank(const kTokenPath& path) const;
    kWaveBank* getWaveBank(const kTokenPath& path) const;
    kSoundBank* getSoundBankByName(const kToken& name) const;
    kWaveBank* getWaveBankByName(const kToken& name) const;
    std::int32_t getPendingCount() const { return m_waves.pending.getCount() + m_sounds.pending.getCount(); }

private:
    template <class BANK> struct Maps
    {
        ktArrayMap<kTokenPath, BANK*> pending;
        ktArrayMap<kTokenPath, BANK*> byPath;
        ktArrayMap<kToken, BANK*> byName;
    };

    template <class BANK> void load(Maps<BANK>& maps, const kTokenPath& path);
    template <class BANK> void unload(Maps<BANK>& maps, const kTokenPath& path);
    template <class BANK> void update(Maps<BANK>& maps);
    void destroyBank(kWaveBank* bank, bool published);
    void destroyBank(kSoundBank* bank, bool published);

    Maps<kWaveBank> m_waves;
    Maps<kSoundBank> m_sounds;
};
