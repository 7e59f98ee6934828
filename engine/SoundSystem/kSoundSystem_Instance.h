#pragma once
// One placed positional sound source. It plays cues at its position under
// an owner handle of its own, moves them when it moves and stops them when
// it is deactivated; while active it plays its element's startup cues.
// Limitations: the world does not yet call instances (no distance rings or
// transactions), so ring() activates and deactivates the instance at once,
// and there is no scene replicator to notify.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

class kSoundElement;
class kToken;

class kSoundInstance : public kInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t SOUND_REVISION = 1;

    kSoundInstance();
    kSoundInstance(kSoundElement& element, const kVectorF3& position);
    ~kSoundInstance() override;

    // -1 while the instance is not active or the cue is unknown.
    kSoundHandle playSound(const kToken& cue);
    void stopSound(kSoundHandle handle);
    void stopAllSounds();
    std::int32_t getSoundState(kSoundHandle handle) const;
    void setSoundVolume(kSoundHandle handle, float db);

    // The distance rings' call: outside every ring is -1.
    void ring(long ring, long outside);
    void onActivate();
    void onDeactivate();
    // Moves the instance; its sounds follow.
    void setPosition(const kVectorF3& position);
    void onTransformModified();

    void scribecall_transcribe(kScribe& scribe) override;

    kOwnerHandle getOwnerHandle() const { return m_ownerHandle; }
    bool isActive() const { return m_active; }
    const kVectorF3& getPosition() const { return m_position; }

private:
    static std::uint32_t s_nextHandle;

    kSoundElement* m_element = nullptr;
    kVectorF3 m_position = kVectorF3(0, 0, 0);
    kOwnerHandle m_ownerHandle;
    bool m_active = false;
};

void registerFactory_kSoundInstance();
