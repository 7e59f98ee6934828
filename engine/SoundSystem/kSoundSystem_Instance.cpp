#include "engine/SoundSystem/kSoundSystem_Instance.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem_SoundManager.h"

TESSAN_DEFINE_TYPEINFO(kSoundInstance, kInstance)
TESSAN_DEFINE_FACTORY(kSoundInstance, kInstance)

std::uint32_t kSoundInstance::s_nextHandle = 0;

kSoundInstance::kSoundInstance() : m_ownerHandle(static_cast<kOwnerHandle>(s_nextHandle++)) {}

kSoundInstance::kSoundInstance(kSoundElement& element, const kVectorF3& position)
    : m_element(&element), m_position(position), m_ownerHandle(static_cast<kOwnerHandle>(s_nextHandle++))
{
}

kSoundInstance::~kSoundInstance()
{
    // Sounds outliving their source would stay at its last position.
    if (m_active)
        onDeactivate();
}

kSoundHandle kSoundInstance::playSound(const kToken& cue)
{
    kSoundManager* sounds = kSoundManager::get();
    if (!m_active || !sounds)
        return -1;
    return sounds->playSound(cue, m_ownerHandle, m_position);
}

void kSoundInstance::stopSound(kSoundHandle handle)
{
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->stopSound(handle);
}

void kSoundInstance::stopAllSounds()
{
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->stopSounds(m_ownerHandle);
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

void kSoundInstance::ring(long, long outside)
{
    if (outside == -1)
    {
        if (m_active)
            onDeactivate();
    }
    else if (!m_active)
        onActivate();
}

void kSoundInstance::onActivate()
{
    m_active = true;
    if (!m_element)
        return;
    for (const kToken& cue : m_element->getStartupCues())
        playSound(cue);
}

void kSoundInstance::onDeactivate()
{
    stopAllSounds();
    m_active = false;
}

void kSoundInstance::setPosition(const kVectorF3& position)
{
    m_position = position;
    onTransformModified();
}

void kSoundInstance::onTransformModified()
{
    if (kSoundManager* sounds = kSoundManager::get())
        sounds->updatePosition(m_ownerHandle, m_position);
}

void kSoundInstance::scribecall_transcribe(kScribe& scribe)
{
    kInstance::scribecall_transcribe(scribe);
    scribe.transcribeRevision("kSoundInstance", SOUND_REVISION, SOUND_REVISION);
}
