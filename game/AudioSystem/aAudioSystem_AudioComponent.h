#pragma once
// aAudioComponent: the sounds of one game object: its cues, the looping
// tracks of its channels and its queue of voice-over streams.
// aAudioComponentFoundation: the type-side data of an object's sounds.
// Limitations: only the interface exists. No cue, track or voice-over is
// played: every request is accepted and forgotten, and the foundation
// reads no data. The operations are virtual so that a recording stand-in
// can take the component's place.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kAnimationInstance;
class kGameObjectArchetype;
class kiGameLevel;

class aAudioComponentFoundation
{
public:
    virtual ~aAudioComponentFoundation() = default;
    virtual bool initialise(kiGameLevel&, kString&) { return true; }
    virtual void onLoad(const kGameObjectArchetype&) {}
    virtual void onDeload(const kGameObjectArchetype&) {}
};

class aAudioComponent : public kPooledObject
{
public:
    // Seconds over which one looping track gives way to the next.
    static constexpr float DEFAULT_LOOPING_CROSSFADE_TIME = 0.5f;

    aAudioComponent() = default;
    virtual ~aAudioComponent() = default;
    aAudioComponent(const aAudioComponent&) = delete;
    aAudioComponent& operator=(const aAudioComponent&) = delete;

    virtual bool initialise(const aAudioComponentFoundation&, const kTransform&, kString&) { return true; }
    virtual void listenForAnimationTagSoundCues(kAnimationInstance&) {}
    virtual void stopListeningForAnimationTagSoundCues() {}
    // The named cue at the object; nothing for an empty name.
    virtual void playSoundCue(const kToken&) {}
    // The track looping on channel, faded in over fadeSeconds; queued behind
    // the channel's playing track.
    virtual void playLoopingTrack(const kToken&, float, std::int32_t) {}
    // Fades out the channel's looping track, or drops its oldest queued request.
    virtual void stopLoopingTrack(float, std::int32_t) {}
    virtual void queueVoiceOver(const kTokenPath&) {}
    virtual void clearAllVoiceOvers() {}
    virtual void setTransform(const kTransform&) {}
    virtual void tick(float) {}
};
