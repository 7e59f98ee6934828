/*
 * Jolts the eye by a random offset each tick, fading linearly over the life time.
 */
#include "engine/CameraSystem/kCameraSystem_ShakeEffect.h"

#include "engine/External/kExternal_System.h"

float kShakeEffect::getAmplitude() const
{
    // Strength 40 and life time 1000 give 30 at 250 elapsed.
    const float share = m_elapsed / m_lifeTime;
    return m_strength * (1.0f - (share < 1.0f ? share : 1.0f));
}

void kShakeEffect::tick(float seconds, kCameraParams& params)
{
    m_elapsed += seconds;
    const float amplitude = getAmplitude();
    float offsets[3];
    // A rand() of 0 gives minus half the amplitude, 32767 plus half.
    for (float& offset : offsets)
        offset = amplitude * (static_cast<float>(kSystem::rand()) / 32767.0f) - amplitude * 0.5f;
    params.m_position.x += offsets[0];
    params.m_position.y += offsets[1];
    params.m_position.z += offsets[2];
}
