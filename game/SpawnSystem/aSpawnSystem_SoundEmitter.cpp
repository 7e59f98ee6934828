/*
 * Turns the script messages "playSound" and "stopSound" into work on one sound instance, which
 * initialise creates and the destructor asks to have destroyed. playSound, whether reached by
 * message or from tick, restarts the timer and takes the repeat flag from the archetype. While
 * that flag is set, tick counts the timer up and calls playSound again at the loop interval.
 */
#include "game/SpawnSystem/aSpawnSystem_SoundEmitter.h"

#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem_Instance.h"
#include "framework/MessageSystem/kMessageSystem.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/SpawnSystem/aSpawnSystem_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aSoundEmitter, kGameObject)

aSoundEmitter::~aSoundEmitter()
{
    // Null when initialise failed before it had an instance.
    if (m_soundInstance)
        m_soundInstance->submitDestroyTransaction();
}

bool aSoundEmitter::initialise(const kGameObjectRecord& record, const aSoundEmitterArchetype& archetype,
                               kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    m_emitterArchetype = &archetype;
    kSoundElement* element = archetype.getSoundElement();
    m_soundInstance =
        element ? static_cast<kSoundInstance*>(element->createInstance(getTransform())) : nullptr;
    // A kind without a sound element fails here too, so an emitter that initialised has an
    // instance and the methods below use it unchecked.
    if (!m_soundInstance)
    {
        err = "Failed to create the Sound Instance.";
        return false;
    }
    m_soundInstance->submitActivationTransaction();
    return aReadRecordItem(record, kToken("soundEffectName"), m_soundName, err);
}

void aSoundEmitter::onActivate()
{
    kGameObject::onActivate();
    // A name already registered is refused and keeps its handler.
    kABCHeap& heap = getHeap();
    registerMessage(kToken("playSound"), ktMessageFunc(this, &aSoundEmitter::playSound, heap));
    registerMessage(kToken("stopSound"), ktMessageFunc(this, &aSoundEmitter::stopSound, heap));
}

void aSoundEmitter::playSound()
{
    m_soundInstance->playSound(m_soundName);
    m_timeSincePlay = 0.0f;
    m_repeating = m_emitterArchetype->loops();
}

void aSoundEmitter::stopSound()
{
    if (!m_repeating)
        return;
    m_repeating = false;
    m_timeSincePlay = 0.0f;
}

void aSoundEmitter::tick(float dt)
{
    kGameObject::tick(dt);
    if (!m_repeating)
        return;
    m_timeSincePlay += dt;
    // playSound sets the timer to 0, so any overshoot is dropped: with an interval of 1.0 and
    // ticks of 0.4 the cue sounds again at 1.2, then at 2.4.
    if (m_timeSincePlay >= m_emitterArchetype->getLoopInterval())
        playSound();
}

void aSoundEmitter::onFinalizeTransform(const kTransform& transform)
{
    m_soundInstance->submitTransformTransaction(transform);
    kGameObject::onFinalizeTransform(transform);
}
