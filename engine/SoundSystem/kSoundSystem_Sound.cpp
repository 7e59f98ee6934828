/*
 * Runs the tracks of one chosen sound against a clock and, while it holds them, on hardware
 * channels. The order is initialise, play, then update until it returns true; acquireChannels and
 * relinquishChannels may come in between. m_setupPending links them: when it is set, the next
 * update sends each unfinished track through setupTrack, and otherwise updateTrackState looks for
 * the track's end. Volume and position are kept in the sound as well as passed on, so channels
 * acquired later start with the current values.
 */
#include "engine/SoundSystem/kSoundSystem_Sound.h"

#include <cmath>

#include "engine/SoundSystem/kSoundSystem_HardwareChannel.h"
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"

kSound::~kSound()
{
    relinquishChannels();
}

bool kSound::initialise(kSoundCue& cue, kOwnerHandle owner)
{
    m_owner = owner;
    m_sound = cue.getVariedSound();
    if (!m_sound || !setupTrackStates(*m_sound))
        return false;
    m_state = STATE_READY;
    return true;
}

bool kSound::setupTrackStates(kSoundEffect& sound)
{
    if (sound.tracks.isEmpty())
        return false;
    m_tracks.clear();
    if (!m_tracks.reserve(sound.tracks.getCount()))
        return false;
    for (kSoundTrack* track : sound.tracks)
    {
        kTrackState state;
        state.track = track;
        m_tracks.add(state);
    }
    m_setupPending = true;
    return true;
}

void kSound::play(float clock)
{
    // setupTrack measures its phase from this time when a track is set up or rejoins.
    m_startTime = clock;
    m_state = STATE_PLAYING;
}

void kSound::stop()
{
    m_state = STATE_STOPPED;
    relinquishChannels();
}

bool kSound::update(float clock)
{
    if (m_state == STATE_STOPPED)
        return true;
    bool unfinished = false;
    for (kTrackState& state : m_tracks)
    {
        if (state.finished)
            continue;
        // Noted before the track is updated, so a sound whose last track finishes in this call
        // still returns false; the next update finds nothing unfinished and stops it.
        unfinished = true;
        updateTrackState(state, clock, m_setupPending);
    }
    m_setupPending = false;
    if (unfinished)
        return false;
    stop();
    return true;
}

void kSound::acquireChannels()
{
    kHardwareManagerBase* manager = kHardwareManagerBase::get();
    if (m_hasChannels || !manager)
        return;
    for (kTrackState& state : m_tracks)
    {
        // The manager asks only when enough channels are free; a shortfall
        // leaves that track silent, keeping time by the clock.
        kHardwareChannelWii* channel = manager->acquireHardwareChannel();
        state.channel = channel;
        if (!channel)
            continue;
        channel->setVolumeBase(m_volume);
        channel->setPitchBase(m_pitch);
        channel->m_position = m_position;
        channel->m_3dParameters = m_sound ? m_sound->parameters : nullptr;
        channel->m_positional = m_owner != -1;
    }
    m_hasChannels = true;
    // Makes the next update queue each unfinished track on its new channel, at the point the clock
    // has reached.
    m_setupPending = true;
}

void kSound::relinquishChannels()
{
    if (!m_hasChannels)
        return;
    kHardwareManagerBase* manager = kHardwareManagerBase::get();
    for (kTrackState& state : m_tracks)
    {
        if (state.channel && manager)
            manager->returnHardwareChannel(*state.channel);
        state.channel = nullptr;
    }
    m_hasChannels = false;
    m_setupPending = false;
}

void kSound::setVolume(float db)
{
    m_volume = db;
    for (kTrackState& state : m_tracks)
        if (state.channel)
            state.channel->setVolumeBase(db);
}

void kSound::set3dPosition(const kVectorF3& position)
{
    m_position = position;
    for (kTrackState& state : m_tracks)
        if (state.channel)
            state.channel->m_position = position;
}

void kSound::updateTrackState(kTrackState& state, float clock, bool setUp)
{
    if (setUp)
    {
        setupTrack(state, clock, true);
        return;
    }
    const kSoundTrack& track = *state.track;
    // The hardware repeats the wave, so there is no end to wait for; from here the track keeps the
    // sound unfinished until stop() is called.
    if (track.loopMode == kSoundTrack::LOOP_WAVE)
        return;
    // An untimed track with a channel ends when the channel says so; one that is timed or silent
    // ends at endTime.
    if (state.channel && !state.timed)
    {
        if (!state.channel->hasFinished())
            return;
    }
    else if (clock < state.endTime)
        return;

    if (track.loopMode == kSoundTrack::REPLAY_TRACK)
    {
        // The count is of replays after the first play: with loopCount 2 the counter reaches 1, 2
        // and then 3, so the wave is played three times. A count of -1 replays without limit.
        if (track.loopCount != -1 && ++state.replays > static_cast<std::uint32_t>(track.loopCount))
            finishTrack(state);
        else
            setupTrack(state, clock, false);
        return;
    }
    finishTrack(state);
}

void kSound::setupTrack(kTrackState& state, float clock, bool resume)
{
    if (state.channel)
        state.channel->clearQueue();
    kSoundTrack& track = *state.track;
    kSoundWave* wave = track.getVariedWave();
    if (!wave)
    {
        finishTrack(state);
        return;
    }
    const bool loop = track.loopMode == kSoundTrack::LOOP_WAVE;
    const float volumeModifier = m_sound->volume + track.getVariedVolume();
    const float pitchModifier = m_sound->pitch * track.getVariedPitch();
    float delay = track.getVariedStartTime();
    float length;
    if (track.stopTime < 0.0f)
    {
        state.timed = false;
        // A higher pitch plays the wave faster, so it is over sooner.
        const kHardwareManagerBase* manager = kHardwareManagerBase::get();
        const float pitch = pitchModifier * (manager ? manager->getSoundPitchScale() : 1.0f);
        // With a delay of 0.5 s, a 2 s wave and a pitch of 2, the length is 0.5 + 2 / 2 = 1.5 s.
        length = delay + (pitch > 0.0f ? wave->getTotalTime() / pitch : 0.0f);
    }
    else
    {
        state.timed = true;
        // The stop time counts from the start of the track, so the delay is already inside it.
        length = track.stopTime;
    }
    // A track of no length would make the phase NaN; it simply ends now.
    if (resume && length > 0.0f)
    {
        // Started at 10 with length 2 and delay 0.5, a track rejoining at 13.5 has phase 1.5: no
        // delay is left, 0.5 s remains and it ends at 14.
        const float phase = std::fmod(clock - m_startTime, length);
        delay = std::fmax(delay - phase, 0.0f);
        length = std::fmax(length - phase, 0.0f);
    }
    // Stored before the channel check, so that a track without a channel still ends or replays by
    // the clock.
    state.endTime = clock + length;
    if (!state.channel)
        return;
    state.channel->setVolumeBase(m_volume);
    state.channel->setPitchBase(m_pitch);
    state.channel->setVolumeModifier(volumeModifier);
    state.channel->setPitchModifier(pitchModifier);
    kQueuedSound request;
    request.wave = wave;
    request.delay = delay;
    request.loop = loop ? 1.0f : 0.0f;
    state.channel->queueSound(request);
}

void kSound::finishTrack(kTrackState& state)
{
    if (state.channel)
        state.channel->clearQueue();
    state.finished = true;
}
