#pragma once
// aAudioComponent: the sounds of one game object: its cues, the looping
// tracks of its channels and its queue of voice-over streams.
// aAudioComponentFoundation: the type-side data of an object's sounds (the
// sound element its objects' sound instances are made from).
// Components come from aAudioSystem and go back to it; an owner never
// deletes its own. The operations owners call are virtual so that a
// recording stand-in can take the component's place.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aiAudioOutput;
class aLoopingSound;
class kAnimationInstance;
class kGameObjectArchetype;
class kiGameLevel;
class kSoundElement;
class kSoundInstance;

// Pooled: a projectile kind makes its bounce sound's foundation on its heap
// and deletes it, and a delete must give the block back to the heap it came
// from in any program, not only in one whose global operators go to the
// engine's heaps.
class aAudioComponentFoundation : public kPooledObject
{
public:
    virtual ~aAudioComponentFoundation() = default;
    // Makes the element from the level world's sound component.
    virtual bool initialise(kiGameLevel& level, kString& error);
    virtual void onLoad(const kGameObjectArchetype& archetype);
    virtual void onDeload(const kGameObjectArchetype& archetype);
    kSoundElement* getSoundElement() const { return m_element; }

private:
    kSoundElement* m_element = nullptr;
};

class aAudioComponent : public kABCAnimationListener, public kPooledObject
{
public:
    // Seconds over which one looping track gives way to the next.
    static constexpr float DEFAULT_LOOPING_CROSSFADE_TIME = 0.5f;

    struct tLoopingSoundRequest
    {
        kToken cue;
        float fadeTime;
    };
    struct tLoopingSoundChannel
    {
        aLoopingSound* current = nullptr;
        ktArray<aLoopingSound*> tracks;
        ktArray<tLoopingSoundRequest> requests;
    };

    aAudioComponent() = default;
    ~aAudioComponent() override;
    aAudioComponent(const aAudioComponent&) = delete;
    aAudioComponent& operator=(const aAudioComponent&) = delete;

    // The foundation must have been initialised.
    virtual bool initialise(const aAudioComponentFoundation& foundation, const kTransform& transform,
                            kString& error);
    void processResetMessage(bool) { clear(); }
    virtual void listenForAnimationTagSoundCues(kAnimationInstance& animation);
    virtual void stopListeningForAnimationTagSoundCues();
    // The named cue at the object; nothing for an empty name, or a missing cue.
    virtual void playSoundCue(const kToken& cue);
    void stopAllSoundCues();
    // The track looping on channel, faded in over fadeTime once the next
    // update starts it; a missing cue stops the channel instead.
    virtual void playLoopingTrack(const kToken& cue, float fadeTime, std::int32_t channel);
    // Fades out the channel's looping track, or drops its oldest queued request.
    virtual void stopLoopingTrack(float fadeTime, std::int32_t channel);
    void stopAllLoopingTracks(float fadeTime);
    virtual void queueVoiceOver(const kTokenPath& path);
    virtual void clearAllVoiceOvers();
    virtual void setTransform(const kTransform& transform);
    virtual void tick(float dt);

    // Inline: the audio system asks it of every released component each frame.
    bool isSilent() const
    {
        if (!m_instance)
            return true;
        if (!m_playingCues.isEmpty() || !m_pendingCues.isEmpty() || m_voiceOver != -1 ||
            !m_voiceOvers.isEmpty())
            return false;
        for (const auto& pair : m_channels)
            if (pair.data().current || !pair.data().requests.isEmpty())
                return false;
        return true;
    }
    void clear();
    // The level's sound elements are gone.
    void onFoundationDestroyed();

    void onAnimationTag(const kToken& animation, const kToken& tag, float time) override;

    kSoundInstance* getSoundInstance() const { return m_instance; }
    const ktArray<kSoundHandle>& getPlayingCues() const { return m_playingCues; }
    kStreamHandle getVoiceOverStream() const { return m_voiceOver; }
    std::int32_t getVoiceOverQueueCount() const { return m_voiceOvers.getCount(); }
    // Null when the channel has never been used.
    const tLoopingSoundChannel* getChannel(std::int32_t channel) const;

private:
    void updateLoopingTracks(aiAudioOutput& output, float dt);
    void processVoiceOver();
    void startCue(const kToken& cue);

    kSoundInstance* m_instance = nullptr;
    ktArray<kSoundHandle> m_playingCues;
    kStreamHandle m_voiceOver = -1;
    bool m_voiceOverStarted = false;
    ktArray<kTokenPath> m_voiceOvers;
    ktArrayMap<std::int32_t, tLoopingSoundChannel> m_channels;
    kAnimationInstance* m_animation = nullptr;
    ktArray<kToken> m_pendingCues;
};
