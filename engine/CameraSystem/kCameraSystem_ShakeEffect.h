#pragma once
// kShakeEffect: jolts a camera's eye by a random offset on each axis that
// fades linearly to nothing over the shake's lifetime. Its owner polls
// isFinished and then removes and destroys it.
#include "engine/CameraSystem/kCameraSystem_Camera.h"

class kShakeEffect : public kABCCameraEffect, public kPooledObject
{
public:
    static constexpr float DEFAULT_STRENGTH = 40.0f;
    static constexpr float DEFAULT_LIFETIME = 1000.0f;

    kShakeEffect() = default;

    void tick(float seconds, kCameraParams& params) override;
    // The full amplitude of the shake, in world units.
    void setStrength(float strength) { m_strength = strength; }
    void setLifeTime(float seconds) { m_lifeTime = seconds; }
    void resetTime() { m_elapsed = 0.0f; }
    bool isFinished() const { return m_elapsed > m_lifeTime; }
    // This tick's amplitude (after tick has advanced the time).
    float getAmplitude() const;

private:
    float m_strength = DEFAULT_STRENGTH;
    float m_elapsed = 0.0f;
    float m_lifeTime = DEFAULT_LIFETIME;
};
