#pragma once
// Conversions between amplitudes (0 silent, 1 full) and the decibel volumes
// the sound system takes, with silence at kSoundSystem::SILENT_DB.
#include <cmath>
#include <limits>

#include "engine/SoundSystem/kSoundSystem.h"

class kSoundUtil
{
public:
    // Silence for amplitudes below the float epsilon; otherwise
    // 20 log10(amplitude), never below silence.
    static float amplitudeToDecibels(float amplitude)
    {
        if (amplitude < std::numeric_limits<float>::epsilon())
            return kSoundSystem::SILENT_DB;
        const float decibels = std::log(amplitude) * (20.0f / std::log(10.0f));
        return decibels < kSoundSystem::SILENT_DB ? kSoundSystem::SILENT_DB : decibels;
    }
    static float decibelsToAmplitude(float decibels) { return std::pow(10.0f, 0.05f * decibels); }
};
