#pragma once
// aLoopingSound: one looping cue of an object with its volume ramp: it fades
// in from silence, holds, and once told to fade out ends at silence.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/SoundSystem/kSoundSystem_Handles.h"
#include "engine/SoundSystem/kSoundSystem_Util.h"
#include "game/AudioSystem/aAudioSystem_Output.h"

class kSoundInstance;

class aLoopingSound : public kPooledObject
{
public:
    // Starts the cue at once, silent; a fade time of 0 reaches full volume
    // at the first tick.
    aLoopingSound(kSoundInstance* instance, const kToken& cue, float fadeTime);
    virtual ~aLoopingSound();
    aLoopingSound(const aLoopingSound&) = delete;
    aLoopingSound& operator=(const aLoopingSound&) = delete;

    // Advances the ramp; false once the track has ended (its cue is stopped).
    // Inline: every fading track of every released component takes it each
    // frame.
    bool tick(float dt) { return tick(aiAudioOutput::get(), dt); }
    // The same through an output the caller has already looked up, so that a
    // component ticking many tracks asks for it once.
    bool tick(aiAudioOutput& output, float dt)
    {
        if (!m_instance || m_handle == -1)
            return false;
        if ((m_fadeRate < 0.0f && m_volume > 0.0f) || (m_fadeRate > 0.0f && m_volume < 1.0f))
        {
            const float volume = m_volume + m_fadeRate * dt;
            m_volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
            output.setSoundVolume(*m_instance, m_handle, kSoundUtil::amplitudeToDecibels(m_volume));
        }
        // A track only ends at silence on its way out: a new one that has
        // not yet risen (a first tick of no time) goes on.
        if (m_volume == 0.0f && m_fadeRate < 0.0f)
        {
            end();
            return false;
        }
        return true;
    }
    void fadeOut(float fadeTime);
    // The level's sounds are gone: the track ends at its next tick.
    void forgetInstance() { m_instance = nullptr; }

    float getVolume() const { return m_volume; }
    float getFadeRate() const { return m_fadeRate; }
    kSoundHandle getHandle() const { return m_handle; }

private:
    void end();

    kSoundInstance* m_instance;
    kSoundHandle m_handle = -1;
    float m_volume = 0.0f;
    float m_fadeRate;
};
