/*
 * Plays an act's music on three streams (idle, action, one-off) of which at most one is active,
 * plus a separate ambient stream. Events such as actionStarted mostly just change the action state
 * or clear the active stream; the next tick then picks a stream, primes it, starts it once primed
 * and moves the volumes. Streams that are no longer active fade out in the same tick and are
 * closed at zero, which also gives the dialog system's channel back. The tracks and volumes have
 * to be set before music or ambient sound can be heard.
 */
#include "game/PlayStates/aPlayStates_MusicManager.h"

#include <cmath>

#include "engine/External/kExternal_System.h"
#include "engine/SoundSystem/kSoundSystem.h"
#include "engine/SoundSystem/kSoundSystem_Util.h"

namespace
{
// The sound system's streams; without a sound system nothing opens.
class aMMSoundSystemStreams : public aiMusicStreams
{
public:
    kStreamHandle primeStream(const kTokenPath& path, bool loop, bool music) override
    {
        // Looked up on each call, not stored, so this object holds no state and a sound system
        // that comes or goes is noticed.
        kSoundSystem* sound = kSoundSystem::get();
        return sound ? sound->primeStream(path, loop, music) : -1;
    }
    void startStream(kStreamHandle handle) override
    {
        if (kSoundSystem* sound = kSoundSystem::get())
            sound->startStream(handle);
    }
    void stopStream(kStreamHandle handle) override
    {
        if (kSoundSystem* sound = kSoundSystem::get())
            sound->stopStream(handle);
    }
    std::int32_t getStreamState(kStreamHandle handle) const override
    {
        const kSoundSystem* sound = kSoundSystem::get();
        // Without a sound system a stream counts as finished, so the manager lets go of its handle
        // instead of waiting for it.
        return sound ? sound->getStreamState(handle) : 3;
    }
    void setStreamVolume(kStreamHandle handle, float decibels) override
    {
        if (kSoundSystem* sound = kSoundSystem::get())
            sound->setStreamVolume(handle, decibels);
    }
};
} // namespace

aiMusicStreams& aiMusicStreams::soundSystem()
{
    static aMMSoundSystemStreams s_streams;
    return s_streams;
}

// The handlers stand in the order of the stream states, because updateActiveMusicStream uses the
// state as the index.
aMusicManager::aMusicManager(aiMusicStreams& streams)
    : m_streams(streams), m_stateHandlers{&aMusicManager::processActiveMusicStreamPriming,
                                          &aMusicManager::processActiveMusicStreamPrimedReady,
                                          &aMusicManager::processActiveMusicStreamPlaying,
                                          &aMusicManager::processActiveMusicStreamFinished}
{
}

aMusicManager::~aMusicManager()
{
    for (tMusicStream* stream : m_musicStreams)
        if (stream->isOpen())
            close(*stream);
    returnDialogStream();
    if (m_ambient.isOpen())
        close(m_ambient);
}

float aMusicManager::decibels(float volume)
{
    return kSoundUtil::amplitudeToDecibels(volume);
}

bool aMusicManager::initialise(float musicVolume, float effectsVolume, float ambientRatio)
{
    // Only stores the volume; nothing plays until startMusic switches the music on and a tick
    // follows.
    m_musicVolume = musicVolume;
    m_ambientRatio = ambientRatio;
    m_ambient.volume = effectsVolume * ambientRatio;
    return true;
}

void aMusicManager::close(tMusicStream& stream)
{
    if (stream.isOpen())
        m_streams.stopStream(stream.handle);
    stream.handle = -1;
}

void aMusicManager::returnDialogStream()
{
    // The flag makes this harmless to call when nothing is borrowed, so every path that ends a
    // fade may call it.
    if (m_borrowed)
        if (aDialogSystem* dialog = aDialogSystem::get())
            dialog->streamReturned();
    m_borrowed = false;
}

void aMusicManager::startMusic()
{
    // At zero volume the music stays off; setMusicVolume calls this again once the volume rises
    // above zero.
    if (m_musicVolume <= 0.0f)
        return;
    m_musicOn = true;
    m_instantVolumeHold = INSTANT_VOLUME_HOLD;
}

void aMusicManager::stopMusic()
{
    // The active stream stays chosen though its handle is gone, so after a new startMusic the next
    // tick primes that same stream again.
    m_musicOn = false;
    for (tMusicStream* stream : m_musicStreams)
        if (stream->isOpen())
            close(*stream);
    returnDialogStream();
}

void aMusicManager::setMusicVolume(float volume)
{
    const float previous = m_musicVolume;
    // Stored before the calls below, because startMusic reads it to decide whether to start.
    m_musicVolume = volume;
    if (previous <= 0.0f && volume > 0.0f)
        startMusic();
    else if (previous > 0.0f && volume <= 0.0f)
        stopMusic();
    // The active stream jumps straight to the new volume, which also ends a fade-in under way.
    if (m_active)
    {
        m_active->volume = volume;
        updateStreamVolume(*m_active);
    }
}

void aMusicManager::setAmbientVolume(float volume)
{
    m_ambient.volume = volume * m_ambientRatio;
    if (m_ambient.isOpen())
        m_streams.setStreamVolume(m_ambient.handle, decibels(m_ambient.volume));
}

void aMusicManager::startAmbientTrack()
{
    // The path must be set before this call. An ambient track that already plays is left alone
    // rather than started twice.
    if (m_ambient.isOpen() || m_ambient.path.isEmpty() || !(m_ambient.volume > 0.0f))
        return;
    m_ambient.handle = m_streams.primeStream(m_ambient.path, true, false);
    if (!m_ambient.isOpen())
        return;
    m_streams.setStreamVolume(m_ambient.handle, decibels(m_ambient.volume));
    m_streams.startStream(m_ambient.handle);
}

void aMusicManager::stopAmbientTrack()
{
    if (m_ambient.isOpen())
        close(m_ambient);
}

void aMusicManager::actionStarted()
{
    // With no action track to play, the idle track simply goes on.
    if (m_actionTracks.getCount() == 0)
        return;
    m_actionState = ACTION_ON;
    // Only the idle track gives way. A one-off track plays to its end, and an action track still
    // cooling down carries on without a restart.
    if (m_active == &m_idle)
        m_active = nullptr;
}

void aMusicManager::actionStopped()
{
    // The action track stays active while cooling, so enemies that engage again within the 3 s
    // find it still playing.
    m_actionState = ACTION_COOLING;
    m_cooldownRemaining = m_actionCooldown;
}

void aMusicManager::actionCooldownElapsed()
{
    m_actionState = ACTION_IDLE;
    // Clearing the active stream makes the next tick go back to the idle track; a one-off track is
    // not cut short.
    if (m_active != &m_specific)
        m_active = nullptr;
}

void aMusicManager::playSpecificTrack(const kTokenPath& path)
{
    m_specific.path = path;
    // A one-off still playing shares this stream, so it is stopped first; otherwise the open
    // handle would keep the new path from being primed.
    if (m_specific.isOpen())
        close(m_specific);
    setActiveStream(m_specific);
}

void aMusicManager::tick(float seconds)
{
    // This hold and the action cooldown run down even while the music is off.
    if (m_instantVolumeHold > 0.0f)
        m_instantVolumeHold -= seconds;
    if (m_actionState == ACTION_COOLING)
    {
        m_cooldownRemaining -= seconds;
        if (m_cooldownRemaining < 0.0f)
            actionCooldownElapsed();
    }
    if (!m_musicOn)
        return;
    if (!m_active)
        startDynamicMusic();
    for (tMusicStream* stream : m_musicStreams)
        if (stream == m_active)
            updateActiveMusicStream(seconds, *stream);
        else
            updateInactiveMusicStream(seconds, *stream);
}

void aMusicManager::startDynamicMusic()
{
    // While cooling neither branch applies, so a one-off that ends then is followed by silence
    // until the cooldown has elapsed.
    if (m_actionState == ACTION_ON)
    {
        setActiveStream(m_action);
        const std::int32_t count = m_actionTracks.getCount();
        if (count > 0)
        {
            std::int32_t index =
                static_cast<std::int32_t>(std::floor(kSystem::rand() / 32767.0 * static_cast<double>(count)));
            // The top draw lands one past the end: with 3 tracks, 32767 gives index 3, which
            // becomes 2, while 20000 gives 1.83 and so index 1.
            if (index > count - 1)
                index = count - 1;
            m_action.path = m_actionTracks[index];
        }
    }
    else if (m_actionState == ACTION_IDLE)
        setActiveStream(m_idle);
}

void aMusicManager::setActiveStream(tMusicStream& stream)
{
    m_active = &stream;
    // Making a stream active is what allows another try after a failed prime.
    stream.primeFailed = false;
    returnDialogStream();
    aDialogSystem* dialog = aDialogSystem::get();
    for (tMusicStream* other : m_musicStreams)
    {
        // Without a dialog system there is no channel to ask for, and the old stream just fades
        // out.
        if (other == &stream || !other->isOpen() || !dialog)
            continue;
        if (dialog->borrowStream(*this))
            m_borrowed = true;
        else
        {
            // No channel to fade on: a cut instead.
            other->volume = 0.0f;
            close(*other);
        }
    }
}

void aMusicManager::updateActiveMusicStream(float seconds, tMusicStream& stream)
{
    if (!stream.isOpen())
    {
        // A failed prime is remembered, or every tick would try the same path again.
        if (!stream.path.isEmpty() && !stream.primeFailed)
        {
            stream.handle = m_streams.primeStream(stream.path, stream.loop, true);
            stream.primeFailed = !stream.isOpen();
            if (stream.isOpen())
                m_streams.setStreamVolume(stream.handle, decibels(stream.volume));
        }
        updateVolumeFadeDelta();
        return;
    }
    const std::int32_t state = m_streams.getStreamState(stream.handle);
    if (state >= 0 && state < 4)
        (this->*m_stateHandlers[state])(seconds, stream);
}

void aMusicManager::updateVolumeFadeDelta()
{
    if (!m_active)
        return;
    // These cases switch at once, and the test also keeps a zero fade time out of the division
    // below. Streams set to 0 here are closed by updateStreamVolume, except the active one.
    if (m_active->fadeTime == 0.0f || m_instantVolumeHold > 0.0f || m_musicVolume == 0.0f)
    {
        m_fadeRate = 0.0f;
        for (tMusicStream* stream : m_musicStreams)
            stream->volume = stream == m_active ? m_musicVolume : 0.0f;
        for (tMusicStream* stream : m_musicStreams)
            if (stream->isOpen())
                updateStreamVolume(*stream);
        return;
    }
    // Volume per second: music volume 0.6 over the idle stream's 3 s gives 0.2. The outgoing
    // stream falls at this same rate, that of the incoming one.
    m_fadeRate = m_musicVolume / m_active->fadeTime;
}

void aMusicManager::processActiveMusicStreamPriming(float, tMusicStream&) {}

void aMusicManager::processActiveMusicStreamPrimedReady(float, tMusicStream& stream)
{
    // The volume goes in before the start, so the first sound is already at the right level.
    updateStreamVolume(stream);
    if (m_active)
        m_streams.startStream(m_active->handle);
}

void aMusicManager::processActiveMusicStreamPlaying(float seconds, tMusicStream& stream)
{
    if (!(stream.volume < m_musicVolume))
        return;
    stream.volume += m_fadeRate * seconds;
    if (stream.volume > m_musicVolume)
        stream.volume = m_musicVolume;
    updateStreamVolume(stream);
}

void aMusicManager::processActiveMusicStreamFinished(float, tMusicStream& stream)
{
    // The stream has ended by itself, so its handle is dropped without a stop, and the next tick
    // chooses what follows.
    m_active = nullptr;
    stream.handle = -1;
}

void aMusicManager::updateInactiveMusicStream(float seconds, tMusicStream& stream)
{
    // Only a stream in the playing state fades.
    if (!stream.isOpen() || m_streams.getStreamState(stream.handle) != 2 || !(stream.volume > 0.0f))
        return;
    stream.volume -= m_fadeRate * seconds;
    if (stream.volume < 0.0f)
        stream.volume = 0.0f;
    if (stream.volume <= 0.0f && &stream != m_active)
    {
        close(stream);
        returnDialogStream();
        return;
    }
    m_streams.setStreamVolume(stream.handle, decibels(stream.volume));
}

void aMusicManager::updateStreamVolume(tMusicStream& stream)
{
    if (stream.volume <= 0.0f && &stream != m_active)
    {
        close(stream);
        returnDialogStream();
        return;
    }
    // The active stream may not be open yet; it gets its volume when it is.
    if (stream.isOpen())
        m_streams.setStreamVolume(stream.handle, decibels(stream.volume));
}

void aMusicManager::returnBorrowedStream()
{
    // The active stream keeps playing; only those fading out are cut to free the lent channel.
    for (tMusicStream* stream : m_musicStreams)
        if (stream != m_active && stream->isOpen())
        {
            stream->volume = 0.0f;
            close(*stream);
        }
    returnDialogStream();
}
