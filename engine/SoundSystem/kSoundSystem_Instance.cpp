/*
 * Ties a placed instance to the sound manager, starting, moving and stopping its sounds under one
 * owner handle so that the instance needs no list of what it plays. Ring changes only submit
 * transactions; the flag playSound depends on is set later, in onActivate, and cleared in
 * onDeactivate. Plays and stops are also passed to the world's replicator, while volume changes
 * and moves go to the manager alone.
 */
#include "engine/SoundSystem/kSoundSystem_Instance.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem_SoundManager.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

TESSAN_DEFINE_TYPEINFO(kSoundInstance, kInstance)
TESSAN_DEFINE_FACTORY(kSoundInstance, kInstance)

std::uint32_t kSoundInstance::s_nextHandle = 0;

// Handles count up from 0, one per instance, because kSound reads an owner of -1 as a sound
// without a position.
kSoundInstance::kSoundInstance() : m_ownerHandle(static_cast<kOwnerHandle>(s_nextHandle++)) {}

kSoundInstance::kSoundInstance(kSoundElement& element, const kTransform& transform)
    : kInstance(element, transform, element.getRadius(), kSoundElement::INSTANCE_PROPERTIES),
      m_ownerHandle(static_cast<kOwnerHandle>(s_nextHandle++))
{
}

// A virtual call made here reaches this class's own onDeactivate, even when the object was of a
// derived type.
kSoundInstance::~kSoundInstance()
{
    // Sounds outliving their source would stay at its last position (the
    // database deactivates what it destroys, but a released world deletes
    // its instances as they are).
    if (m_active)
        onDeactivate();
}

kABCSceneReplicator* kSoundInstance::getReplicator() const
{
    kWorld* world = getWorld();
    return world ? world->getReplicator() : nullptr;
}

kSoundHandle kSoundInstance::playSound(const kToken& cue)
{
    kSoundManager* sounds = kSoundManager::get();
    if (!m_active || !sounds)
        return -1;
    const kVectorF3 position = getPosition();
    const kSoundHandle handle = sounds->playSound(cue, m_ownerHandle, position);
    // The replicator hears of a sound only once it has a handle; a refused cue is not announced.
    if (handle != -1)
        if (kABCSceneReplicator* replicator = getReplicator())
            replicator->onSoundPlayed(position, m_ownerHandle, cue, handle);
    return handle;
}

void kSoundInstance::stopSound(kSoundHandle handle)
{
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->stopSound(handle);
    if (kABCSceneReplicator* replicator = getReplicator())
        replicator->onSoundStopped(handle);
}

void kSoundInstance::stopAllSounds()
{
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->stopSounds(m_ownerHandle);
    if (kABCSceneReplicator* replicator = getReplicator())
        replicator->onOwnerSoundsStopped(m_ownerHandle);
}

std::int32_t kSoundInstance::getSoundState(kSoundHandle handle) const
{
    const kSoundManager* sounds = kSoundManager::get();
    return sounds ? sounds->getSoundState(handle) : kSoundManager::STATE_GONE;
}

void kSoundInstance::setSoundVolume(kSoundHandle handle, float db)
{
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->setSoundVolume(handle, db);
}

void kSoundInstance::ring(std::int32_t, std::int32_t newRing)
{
    if (newRing == -1)
        submitDeactivationTransaction();
    else
        submitActivationTransaction();
}

void kSoundInstance::onActivate()
{
    // Set before the startup cues, since playSound returns -1 while the flag is false.
    m_active = true;
    // A damaged file can tie a sound instance to another kind of element.
    const auto* element = tessan_cast<kSoundElement>(getElement());
    if (!element)
        return;
    for (const kToken& cue : element->getStartupCues())
        playSound(cue);
}

void kSoundInstance::onDeactivate()
{
    // Stopping by owner also reaches the startup cues, whose handles onActivate did not keep.
    stopAllSounds();
    m_active = false;
}

void kSoundInstance::onTransformModified()
{
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->updatePosition(m_ownerHandle, getPosition());
}

void kSoundInstance::scribecall_transcribe(kScribe& scribe)
{
    kInstance::scribecall_transcribe(scribe);
    scribe.transcribeRevision("kSoundInstance", SOUND_REVISION, SOUND_REVISION);
}
