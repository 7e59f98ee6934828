/*
 * Connects the game's object audio to the engine: tEngineOutput passes its calls on to the
 * kSoundSystem singleton or to the sound instance it is given. The singleton is looked up on each
 * call and may be null, in which case the call does nothing or answers with a fallback. Instance
 * calls have no such test and need a live instance. Callers reach all this through s_current,
 * which points to the engine output until set changes it.
 */
#include "game/AudioSystem/aAudioSystem_Output.h"

#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Component.h"
#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"

namespace
{
// The engine's sound system and instances; without a sound system every
// cue is missing and every stream gone.
class tEngineOutput : public aiAudioOutput
{
public:
    bool cueExists(const kToken& cue) override
    {
        const kSoundSystem* sound = kSoundSystem::get();
        return sound && sound->cueExists(cue);
    }
    kStreamHandle primeStream(const kTokenPath& path, bool loop, bool music) override
    {
        kSoundSystem* sound = kSoundSystem::get();
        // aAudioComponent reads -1 as no stream, so its queue goes on to the next path.
        return sound ? sound->primeStream(path, loop, music) : -1;
    }
    void startStream(kStreamHandle stream) override
    {
        if (kSoundSystem* sound = kSoundSystem::get())
            sound->startStream(stream);
    }
    void stopStream(kStreamHandle stream) override
    {
        if (kSoundSystem* sound = kSoundSystem::get())
            sound->stopStream(stream);
    }
    std::int32_t getStreamState(kStreamHandle stream) override
    {
        const kSoundSystem* sound = kSoundSystem::get();
        // Ended rather than another state, so that processVoiceOver lets go of a held stream
        // instead of waiting on it.
        return sound ? sound->getStreamState(stream) : STREAM_ENDED;
    }
    void setStreamVolume(kStreamHandle stream, float decibels) override
    {
        if (kSoundSystem* sound = kSoundSystem::get())
            sound->setStreamVolume(stream, decibels);
    }
    kSoundElement* loadSoundElement(kiGameLevel& level, float radius, const char*& error) override
    {
        kWorld* world = level.getWorld();
        kSoundSystem* sound = kSoundSystem::get();
        kSoundComponent* component =
            world && sound ? world->getWorldComponentAs<kSoundComponent>(*sound) : nullptr;
        // Null here can mean no world, no sound system or no component in the world. error is
        // written on failure only and points to a string literal, so it stays valid after the
        // call.
        if (!component)
        {
            error = "Audio Foundation was unable to get the Sound component from the world";
            return nullptr;
        }
        kSoundElement* element = component->loadSoundElement(radius);
        if (!element)
            error = "Audio Foundation was unable to create a new Sound element";
        return element;
    }
    kSoundInstance* createInstance(kSoundElement& element, const kTransform& transform) override
    {
        // The cast is unchecked, so the element must make kSoundInstance objects; null stays null
        // and is caught in aAudioComponent::initialise.
        return static_cast<kSoundInstance*>(element.createInstance(transform));
    }
    void destroyInstance(kSoundInstance& instance) override { instance.submitDestroyTransaction(); }
    bool isActive(const kSoundInstance& instance) override { return instance.isActive(); }
    void setTransform(kSoundInstance& instance, const kTransform& transform) override
    {
        instance.submitTransformTransaction(transform);
    }
    kSoundHandle playSound(kSoundInstance& instance, const kToken& cue) override
    {
        return instance.playSound(cue);
    }
    void stopSound(kSoundInstance& instance, kSoundHandle sound) override { instance.stopSound(sound); }
    void stopAllSounds(kSoundInstance& instance) override { instance.stopAllSounds(); }
    std::int32_t getSoundState(kSoundInstance& instance, kSoundHandle sound) override
    {
        return instance.getSoundState(sound);
    }
    void setSoundVolume(kSoundInstance& instance, kSoundHandle sound, float decibels) override
    {
        instance.setSoundVolume(sound, decibels);
    }
};

tEngineOutput s_engineOutput;
} // namespace

// An address constant, so it is set before dynamic initialisation of static objects begins.
aiAudioOutput* aiAudioOutput::s_current = &s_engineOutput;

// The pointer is kept but not owned: the output must outlive its use, or be replaced before it is
// destroyed.
void aiAudioOutput::set(aiAudioOutput* output)
{
    s_current = output ? output : &s_engineOutput;
}

kSoundHandle aiAudioOutput::playUnplacedSound(const kToken& cue)
{
    kSoundSystem* sound = kSoundSystem::get();
    return sound ? sound->playSound(cue) : -1;
}
