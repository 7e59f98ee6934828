/*
 * Starts and stops a looping track's cue and turns fade times into the signed rate that tick
 * applies to the volume.
 */
#include "game/AudioSystem/aAudioSystem_LoopingSound.h"

#include "engine/Math/kMath.h"
#include "game/AudioSystem/aAudioSystem_Output.h"

namespace
{
// Volume units per second that cover the whole range in seconds; an
// instant change for 0.
float rateOver(float seconds)
{
    // 0.5 seconds give 2 per second, so a tick of 0.1 moves the volume by 0.2.
    return seconds == 0.0f ? kMath::K_FLOAT_MAX : 1.0f / seconds;
}
} // namespace

aLoopingSound::aLoopingSound(kSoundInstance* instance, const kToken& cue, float fadeTime)
    : m_instance(instance), m_fadeRate(rateOver(fadeTime))
{
    if (m_instance)
        m_handle = aiAudioOutput::get().playSound(*m_instance, cue);
}

aLoopingSound::~aLoopingSound()
{
    if (m_instance && m_handle != -1)
        aiAudioOutput::get().stopSound(*m_instance, m_handle);
}

void aLoopingSound::fadeOut(float fadeTime)
{
    m_fadeRate = -rateOver(fadeTime);
}

void aLoopingSound::end()
{
    aiAudioOutput::get().stopSound(*m_instance, m_handle);
    // Keeps the destructor from stopping the handle again and makes later ticks return false.
    m_handle = -1;
}
