#pragma once
// aiAudioOutput: everything the game's object audio and dialog ask of the
// sound engine, in one place, so that a scripted stand-in can answer instead
// of the engine (tests, benchmarks). The default forwards to kSoundSystem and
// to the sound instances themselves.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"

class kSoundElement;
class kSoundInstance;
class kiGameLevel;

class aiAudioOutput
{
public:
    // Sound-instance states of getSoundState.
    static constexpr std::int32_t SOUND_PLAYING = 0;
    // Stream states of getStreamState.
    static constexpr std::int32_t STREAM_PREPARING = 0;
    static constexpr std::int32_t STREAM_PRIMED = 1;
    static constexpr std::int32_t STREAM_PLAYING = 2;
    static constexpr std::int32_t STREAM_ENDED = 3;

    virtual ~aiAudioOutput() = default;

    virtual bool cueExists(const kToken& cue) = 0;
    virtual kStreamHandle primeStream(const kTokenPath& path, bool loop, bool music) = 0;
    virtual void startStream(kStreamHandle stream) = 0;
    virtual void stopStream(kStreamHandle stream) = 0;
    virtual std::int32_t getStreamState(kStreamHandle stream) = 0;
    virtual void setStreamVolume(kStreamHandle stream, float decibels) = 0;

    // A new element of the level world's sound component; null with the
    // reason in error.
    virtual kSoundElement* loadSoundElement(kiGameLevel& level, float radius, const char*& error) = 0;
    virtual kSoundInstance* createInstance(kSoundElement& element, const kTransform& transform) = 0;
    virtual void destroyInstance(kSoundInstance& instance) = 0;
    virtual bool isActive(const kSoundInstance& instance) = 0;
    virtual void setTransform(kSoundInstance& instance, const kTransform& transform) = 0;
    virtual kSoundHandle playSound(kSoundInstance& instance, const kToken& cue) = 0;
    virtual void stopSound(kSoundInstance& instance, kSoundHandle sound) = 0;
    virtual void stopAllSounds(kSoundInstance& instance) = 0;
    virtual std::int32_t getSoundState(kSoundInstance& instance, kSoundHandle sound) = 0;
    virtual void setSoundVolume(kSoundInstance& instance, kSoundHandle sound, float decibels) = 0;
    // A cue without a place of its own (a shop's till, a prompt); -1 without
    // a sound system. The engine's sound system plays it by default.
    virtual kSoundHandle playUnplacedSound(const kToken& cue);

    // The output in use: the engine's unless one was set.
    static aiAudioOutput& get() { return *s_current; }
    // Sets the output in use; null goes back to the engine's.
    static void set(aiAudioOutput* output);

private:
    static aiAudioOutput* s_current;
};
