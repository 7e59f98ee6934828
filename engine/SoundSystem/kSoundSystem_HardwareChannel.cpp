/*
 * Carries a queued wave to a hardware voice and keeps that voice's rate and mix up to date. A due
 * request goes through stop, prepare, updateParameters and start, in that order. The setters only
 * store a value and raise a flag, so a tick has to follow before they are heard. Voices live in
 * the manager's tables; the channel remembers a pointer and an index, and asks the manager whether
 * the slot is still its own before it changes the voice's parameters.
 */
#include "engine/SoundSystem/kSoundSystem_HardwareChannel.h"

#include <cmath>

#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"

std::uint32_t kHardwareChannelBase::s_nextId = 0;

namespace
{
// A linear gain as a mix volume, 0x8000 being full level.
std::uint16_t mixVolume(float gain)
{
    // The gain must lie in 0 to 1, as both callers ensure by clamping; 0.5 gives 0x4000.
    return static_cast<std::uint16_t>(static_cast<float>(pl::AX_UNITY) * gain);
}
} // namespace

void kHardwareChannelBase::setVolumeBase(float db)
{
    m_volumeBase = db;
    m_parametersChanged = true;
}

void kHardwareChannelBase::setVolumeModifier(float db)
{
    m_volumeModifier = db;
    m_parametersChanged = true;
}

void kHardwareChannelBase::setPitchBase(float ratio)
{
    m_pitchBase = ratio;
    m_parametersChanged = true;
}

void kHardwareChannelBase::setPitchModifier(float ratio)
{
    m_pitchModifier = ratio;
    m_parametersChanged = true;
}

float kHardwareChannelBase::getVolume() const
{
    const kHardwareManagerBase* manager = kHardwareManagerBase::get();
    // Decibels add where ratios would multiply: a base of -6, a modifier of -3 and a master of -10
    // give -19 dB.
    return m_volumeBase + m_volumeModifier + (manager ? manager->getMasterSoundVolume() : 0.0f);
}

float kHardwareChannelBase::getPitch() const
{
    const kHardwareManagerBase* manager = kHardwareManagerBase::get();
    return m_pitchBase * m_pitchModifier * (manager ? manager->getSoundPitchScale() : 1.0f);
}

bool kHardwareChannelBase::is3d() const
{
    return m_positional && (!m_3dParameters || !m_3dParameters->nonPositional);
}

void kHardwareChannelBase::queueSound(const kQueuedSound& request)
{
    m_queuedSound = request;
    // Queued at clock 2.0 with a delay of 0.5, the wave is due at 2.5.
    m_queuedSound.delay = m_clock + request.delay;
    m_queueEmpty = false;
}

void kHardwareChannelBase::clearQueue()
{
    m_queueEmpty = true;
    stop();
}

void kHardwareChannelBase::playSound(const kQueuedSound& request)
{
    stop();
    prepare(request);
    // Needs the voice prepare() has just made, and gives it rate and mix before it is first heard.
    // If prepare() failed there is no voice and nothing happens.
    updateParameters(getVolume(), getPitch());
    start(request);
}

void kHardwareChannelBase::tick(float seconds, bool force)
{
    // The clock before this tick's advance: a request queued with no delay
    // starts at the channel's next tick.
    if (!m_queueEmpty && m_queuedSound.delay <= m_clock)
    {
        playSound(m_queuedSound);
        m_queueEmpty = true;
    }
    m_clock += seconds;
    // A source or listener can move without a setter being called, so the changed flag alone would
    // miss it for positional channels.
    if (is3d() || m_parametersChanged || force)
    {
        updateParameters(getVolume(), getPitch());
        m_parametersChanged = false;
    }
}

kHardwareChannelWii::~kHardwareChannelWii()
{
    stop();
}

bool kHardwareChannelWii::prepare(const kQueuedSound& request)
{
    kHardwareManagerWii* manager = kHardwareManagerWii::getWii();
    m_wave = request.wave;
    if (!manager || !request.wave)
        return false;
    m_voice = manager->createVoice(this, *request.wave, kHardwareManagerWii::CHANNEL_PRIORITY,
                                   request.loop != 0.0f);
    if (!m_voice)
        return false;
    m_voiceIndex = m_voice->index;
    m_sampleRate = request.wave->sampleRate;
    // Full level with no ramp, which leaves loudness to the mix alone.
    pl::AxVe envelope;
    envelope.currentVolume = pl::AX_UNITY;
    envelope.currentDelta = 0;
    pl::axSetVoiceVe(m_voice, envelope);
    return true;
}

void kHardwareChannelWii::stop()
{
    if (!m_voice)
        return;
    // This only marks the voice; the next audio callback frees it. The pointer is dropped at once,
    // so the channel can take a new voice while the old one is still ending.
    if (kHardwareManagerWii* manager = kHardwareManagerWii::getWii())
        manager->stopVoice(this, m_voiceIndex);
    m_voice = nullptr;
}

bool kHardwareChannelWii::hasSoundCompleted() const
{
    if (!m_voice)
        return true;
    kHardwareManagerWii* manager = kHardwareManagerWii::getWii();
    // The audio callback empties a finished voice's slot, so a slot that is empty or has another
    // owner means this wave has ended.
    if (manager && manager->isVoiceValid(this, m_voiceIndex))
        return false;
    if (manager)
        manager->stopVoice(this, m_voiceIndex);
    m_voice = nullptr;
    return true;
}

void kHardwareChannelWii::onDroppedVoice(pl::AxVoice* voice)
{
    // The manager tells every used channel, and only the one holding this voice may react.
    if (m_voice == voice)
        m_voice = nullptr;
}

void kHardwareChannelWii::updateParameters(float volume, float pitch)
{
    if (hasSoundCompleted())
        return;
    // Not null here: hasSoundCompleted() returns false only after a manager has confirmed the
    // voice.
    kHardwareManagerWii* manager = kHardwareManagerWii::getWii();
    const float rate = static_cast<float>(m_sampleRate) * pitch;
    pl::axSetVoiceSrcType(m_voice, static_cast<std::uint32_t>(rate) == pl::AX_SAMPLE_RATE
                                       ? pl::AX_SRC_NONE
                                       : pl::AX_SRC_LINEAR);
    // Source samples used per output sample: 48,000 Hz at pitch 1 gives 1.5, and 16,000 Hz at
    // pitch 2 gives 1.
    pl::axSetVoiceSrcRatio(m_voice, rate / 32000.0f);

    // Decibels to linear gain: 0 dB is 1, and -20 dB is 0.1.
    const float gain = std::pow(10.0f, 0.05f * volume);
    pl::AxMix mix;
    if (is3d() && m_3dParameters)
    {
        float gains[kHardwareManagerBase::MAX_SPEAKERS] = {};
        manager->calculate3d(gain, m_position, *m_3dParameters, gains, true);
        // The gains follow the speaker order of init3d(): a lone speaker feeds both sides, and the
        // third of three is the one behind the listener.
        switch (manager->getSpeakerCount())
        {
        case 1:
            mix.left = mix.right = mixVolume(gains[0]);
            break;
        case 3:
            mix.surround = mixVolume(gains[2]);
            [[fallthrough]];
        case 2:
            mix.left = mixVolume(gains[0]);
            mix.right = mixVolume(gains[1]);
            break;
        default:
            break;
        }
    }
    else
    {
        // Anything above 0 dB is cut to full level; a gain of 2 would need 0x10000, which does not
        // fit the 16-bit mix volume.
        const float level = gain > 1.0f ? 1.0f : (gain < 0.0f ? 0.0f : gain);
        mix.left = mix.right = mixVolume(level);
    }
    pl::axSetVoiceMix(m_voice, mix);
}
