#pragma once
// The sound manager keeps every playing sound under its handle, advances
// them on its own clock once per frame, and decides which sounds hold the
// hardware channels: sounds without a position first, then those nearest a
// listener. Sounds that do not fit go on silently and keep time.
//
// The sounds are kept in one array in start order; handles are looked up by
// a walk, which is as cheap as a hash for the few dozen sounds alive at once.
#include <cstdint>

#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kSound;
class kToken;

class kSoundManager : public ktSingleton<kSoundManager>
{
public:
    // Weight of a sound without a position, or at a listener.
    static constexpr float MAX_WEIGHT = 10000.0f;

    enum : std::int32_t
    {
        STATE_AUDIBLE = 0,
        STATE_SILENT = 1,
        STATE_GONE = 2,
    };

    kSoundManager() = default;
    ~kSoundManager();
    kSoundManager(const kSoundManager&) = delete;
    kSoundManager& operator=(const kSoundManager&) = delete;

    // A new sound of the cue, started by the next update; -1 when the cue is
    // unknown or has nothing to play.
    kSoundHandle playSound(const kToken& cue, kOwnerHandle owner, const kVectorF3& position);
    kSoundHandle playSound(const kToken& cue);
    void stopSound(kSoundHandle handle);
    // -1 stops every sound without an owner.
    void stopSounds(kOwnerHandle owner);
    // Destroys every sound now.
    void stopAll();
    // 0 holds channels, 1 exists without, 2 no such sound.
    std::int32_t getSoundState(kSoundHandle handle) const;
    void setSoundVolume(kSoundHandle handle, float db);
    void updatePosition(kOwnerHandle owner, const kVectorF3& position);
    void update(float seconds);
    void recalculateWeights();

    float getClock() const { return m_clock; }
    std::int32_t getSoundCount() const { return m_sounds.getCount(); }
    kSound* getSound(kSoundHandle handle) const;

private:
    ktArray<kSound*> m_sounds;
    ktArray<kSound*> m_ranked;
    float m_clock = 0.0f;
    kSoundHandle m_nextHandle = 0;
};
