#pragma once
// One placed positional sound source. It plays cues at its position under
// an owner handle of its own while the world has it active: entering a
// distance ring asks for activation, leaving every ring for deactivation,
// and the scene database's commits then start its element's startup cues,
// move its sounds with it and stop them all. The world's replicator, when
// there is one, hears of every sound it plays and stops.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

class kABCSceneReplicator;
class kSoundElement;
class kToken;

class kSoundInstance : public kInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t SOUND_REVISION = 1;

    // For loading; both constructors take a fresh owner handle.
    kSoundInstance();
    // Submits the insert into the element's database.
    kSoundInstance(kSoundElement& element, const kTransform& transform);
    ~kSoundInstance() override;

    // -1 while the instance is not active or the cue is unknown.
    kSoundHandle playSound(const kToken& cue);
    void stopSound(kSoundHandle handle);
    void stopAllSounds();
    std::int32_t getSoundState(kSoundHandle handle) const;
    void setSoundVolume(kSoundHandle handle, float db);

    // The distance rings' call: a new ring of -1 is outside every ring.
    void ring(std::int32_t oldRing, std::int32_t newRing) override;
    void onActivate() override;
    void onDeactivate() override;
    void onTransformModified() override;

    // The "kInstance" section, then an empty "kSoundInstance" one: the
    // owner handle and the active flag are not kept.
    virtual void scribecall_transcribe(kScribe& scribe);

    kOwnerHandle getOwnerHandle() const { return m_ownerHandle; }

private:
    static std::uint32_t s_nextHandle;

    kABCSceneReplicator* getReplicator() const;
    kVectorF3 getPosition() const { return getTransform().getTranslate(); }

    kOwnerHandle m_ownerHandle;
    bool m_active = false;
};

void registerFactory_kSoundInstance();
