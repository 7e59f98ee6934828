/*
 * Plays one object's sounds through aiAudioOutput. Much of what the owner and animation tags ask
 * for is first recorded: cues wait in m_pendingCues while the instance is inactive, track requests
 * wait in their channel and voice-overs in a queue. tick then drops finished cues, advances and
 * starts tracks, moves the voice-over queue on and replays the waiting cues. Cues and tracks need
 * the instance made by initialise, while voice-over streams are handled without it.
 */
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/AudioSystem/aAudioSystem_LoopingSound.h"
#include "game/AudioSystem/aAudioSystem_Output.h"

namespace
{
// Animation tags that carry a cue name: the marker, one separator, the cue.
constexpr const char* SOUND_PREFIX = "SOUND";
// The five letters of SOUND plus the separator: in SOUND_step the cue starts at 6, which gives
// step.
constexpr std::int32_t SOUND_PREFIX_CUT = 6;
constexpr float SOUND_ELEMENT_RADIUS = 1.0f;
} // namespace

bool aAudioComponentFoundation::initialise(kiGameLevel& level, kString& error)
{
    const char* reason = "";
    m_element = aiAudioOutput::get().loadSoundElement(level, SOUND_ELEMENT_RADIUS, reason);
    if (!m_element)
        error = reason;
    return m_element != nullptr;
}

void aAudioComponentFoundation::onLoad(const kGameObjectArchetype& archetype)
{
    archetype.preloadAssets(m_element);
}

void aAudioComponentFoundation::onDeload(const kGameObjectArchetype& archetype)
{
    archetype.unPreloadAssets(m_element);
}

aAudioComponent::~aAudioComponent()
{
    // Must run while m_instance still exists, since clear deletes the tracks and their destructors
    // stop their sounds on it.
    clear();
    stopListeningForAnimationTagSoundCues();
    if (m_instance)
    {
        aiAudioOutput::get().destroyInstance(*m_instance);
        m_instance = nullptr;
    }
    if (aAudioSystem* system = aAudioSystem::get())
        system->onAudioComponentDestroy(*this);
}

bool aAudioComponent::initialise(const aAudioComponentFoundation& foundation, const kTransform& transform,
                                 kString& error)
{
    kSoundElement* element = foundation.getSoundElement();
    m_instance = element ? aiAudioOutput::get().createInstance(*element, transform) : nullptr;
    if (!m_instance)
    {
        error = "Creation of a sound instance from its element failed";
        return false;
    }
    processResetMessage(false);
    return true;
}

void aAudioComponent::listenForAnimationTagSoundCues(kAnimationInstance& animation)
{
    stopListeningForAnimationTagSoundCues();
    m_animation = &animation;
    animation.registerListener(*this);
}

void aAudioComponent::stopListeningForAnimationTagSoundCues()
{
    if (!m_animation)
        return;
    m_animation->unregisterListener(*this);
    m_animation = nullptr;
}

// Callers check m_instance first, as it is dereferenced here at once. A cue for an inactive
// instance is queued without a look at whether it exists; that test comes when tick replays it.
void aAudioComponent::startCue(const kToken& cue)
{
    aiAudioOutput& output = aiAudioOutput::get();
    if (!output.isActive(*m_instance))
    {
        m_pendingCues.add(cue);
        return;
    }
    if (output.cueExists(cue))
        m_playingCues.add(output.playSound(*m_instance, cue));
}

void aAudioComponent::playSoundCue(const kToken& cue)
{
    if (m_instance && !cue.isEmpty())
        startCue(cue);
}

void aAudioComponent::onAnimationTag(const kToken&, const kToken& tag, float)
{
    if (!m_instance)
        return;
    const kString name(tag.str());
    const std::int32_t at = name.find(0, SOUND_PREFIX);
    // The marker may stand anywhere in the tag, but a character must follow the separator: SOUND_
    // alone has length 6, and 0 + 6 >= 6 returns.
    if (at < 0 || at + SOUND_PREFIX_CUT >= name.length())
        return;
    const kToken cue(name.substr(at + SOUND_PREFIX_CUT).c_str());
    // Tested before startCue so that a missing cue isn't queued while the instance is inactive.
    if (aiAudioOutput::get().cueExists(cue))
        startCue(cue);
}

void aAudioComponent::stopAllSoundCues()
{
    // The handles leave the list on the following ticks, as each sound
    // reports that it no longer plays.
    if (m_instance)
        for (kSoundHandle handle : m_playingCues)
            aiAudioOutput::get().stopSound(*m_instance, handle);
    m_pendingCues.clear();
}

void aAudioComponent::playLoopingTrack(const kToken& cue, float fadeTime, std::int32_t channel)
{
    if (!aiAudioOutput::get().cueExists(cue))
    {
        stopLoopingTrack(fadeTime, channel);
        return;
    }
    // Only queued here; updateLoopingTracks starts the track and fades out the one before it.
    m_channels.get(channel).requests.add({cue, fadeTime});
}

void aAudioComponent::stopLoopingTrack(float fadeTime, std::int32_t channel)
{
    auto* found = m_channels.find(channel);
    if (found == m_channels.end())
        return;
    tLoopingSoundChannel& c = found->data();
    if (c.current)
    {
        c.current->fadeOut(fadeTime);
        // The fading track stays in c.tracks, which still owns it; the channel is merely free of a
        // current track.
        c.current = nullptr;
    }
    else if (!c.requests.isEmpty())
        c.requests.delHead();
}

void aAudioComponent::stopAllLoopingTracks(float fadeTime)
{
    for (auto& pair : m_channels)
        stopLoopingTrack(fadeTime, pair.key());
}

void aAudioComponent::queueVoiceOver(const kTokenPath& path)
{
    m_voiceOvers.add(path);
}

void aAudioComponent::clearAllVoiceOvers()
{
    if (m_voiceOver != -1)
    {
        aiAudioOutput::get().stopStream(m_voiceOver);
        m_voiceOver = -1;
    }
    m_voiceOvers.clear();
}

void aAudioComponent::setTransform(const kTransform& transform)
{
    if (m_instance)
        aiAudioOutput::get().setTransform(*m_instance, transform);
}

// Ticks each channel's tracks and deletes the ended ones, then starts at most one request per
// channel, so three queued requests take three updates, oldest first. While the instance is
// inactive they stay queued. A new track is added after the ticking and gets its first tick on the
// next update.
void aAudioComponent::updateLoopingTracks(aiAudioOutput& output, float dt)
{
    // Asked once, and only when a request waits for it.
    std::int32_t active = -1;
    for (auto& pair : m_channels)
    {
        tLoopingSoundChannel& c = pair.data();
        for (std::int32_t i = 0; i < c.tracks.getCount();)
        {
            aLoopingSound* track = c.tracks[i];
            if (track->tick(output, dt))
            {
                ++i;
                continue;
            }
            // Cleared before the delete, or fadeOut could later be called on a freed track.
            if (track == c.current)
                c.current = nullptr;
            c.tracks.remove(c.tracks.begin() + i);
            delete track;
        }
        if (c.requests.isEmpty())
            continue;
        if (active == -1)
            active = output.isActive(*m_instance) ? 1 : 0;
        if (active == 0)
            continue;
        const tLoopingSoundRequest request = c.requests.head();
        c.requests.delHead();
        // Both fades use the request's time: at 0.5 seconds the old track falls by 2 volume units
        // a second while the new one rises by 2.
        if (c.current)
            c.current->fadeOut(request.fadeTime);
        aLoopingSound* track = new (getHeap()) aLoopingSound(m_instance, request.cue, request.fadeTime);
        if (!track)
            continue;
        c.tracks.add(track);
        c.current = track;
    }
}

// Holds one stream at a time. With a and b queued, one call primes a, a later call that sees it
// primed starts it, and the call that sees it ended primes b.
void aAudioComponent::processVoiceOver()
{
    aiAudioOutput& output = aiAudioOutput::get();
    if (m_voiceOver != -1)
    {
        const std::int32_t state = output.getStreamState(m_voiceOver);
        // A primed voice-over has to be started, or it would hold the queue
        // (and keep a released component alive) for ever.
        if (state == aiAudioOutput::STREAM_PRIMED && !m_voiceOverStarted)
        {
            output.startStream(m_voiceOver);
            // The state can still read primed on the next call; the flag prevents a second start.
            m_voiceOverStarted = true;
        }
        if (state != aiAudioOutput::STREAM_ENDED)
            return;
    }
    m_voiceOver = -1;
    if (m_voiceOvers.isEmpty())
        return;
    m_voiceOver = output.primeStream(m_voiceOvers.head(), false, false);
    m_voiceOverStarted = false;
    m_voiceOvers.delHead();
}

void aAudioComponent::tick(float dt)
{
    if (m_instance)
    {
        aiAudioOutput& output = aiAudioOutput::get();
        for (std::int32_t i = 0; i < m_playingCues.getCount();)
        {
            if (output.getSoundState(*m_instance, m_playingCues[i]) != aiAudioOutput::SOUND_PLAYING)
                m_playingCues.remove(m_playingCues.begin() + i);
            else
                ++i;
        }
        updateLoopingTracks(output, dt);
    }
    if (m_voiceOver != -1 || !m_voiceOvers.isEmpty())
        processVoiceOver();
    if (!m_pendingCues.isEmpty() && m_instance && aiAudioOutput::get().isActive(*m_instance))
    {
        // A copy, because playSoundCue can put a cue back in m_pendingCues through startCue during
        // the loop.
        const ktArray<kToken> pending(m_pendingCues);
        m_pendingCues.clear();
        for (const kToken& cue : pending)
            playSoundCue(cue);
    }
}

// Ends cues and tracks at once, without a fade. The handles in m_playingCues stay until tick finds
// their sounds no longer playing.
void aAudioComponent::clear()
{
    m_pendingCues.clear();
    for (auto& pair : m_channels)
    {
        tLoopingSoundChannel& c = pair.data();
        for (aLoopingSound* track : c.tracks)
            delete track;
        c.tracks.clear();
        c.current = nullptr;
        c.requests.clear();
    }
    if (m_instance)
        aiAudioOutput::get().stopAllSounds(*m_instance);
}

// The instance is dropped without destroyInstance, as it is taken to be gone with the level's
// elements. Each track must forget it too, or its destructor would call stopSound on it.
void aAudioComponent::onFoundationDestroyed()
{
    m_instance = nullptr;
    for (auto& pair : m_channels)
    {
        for (aLoopingSound* track : pair.data().tracks)
            track->forgetInstance();
        pair.data().requests.clear();
    }
}

const aAudioComponent::tLoopingSoundChannel* aAudioComponent::getChannel(std::int32_t channel) const
{
    const auto* found = m_channels.find(channel);
    return found == m_channels.end() ? nullptr : &found->data();
}
