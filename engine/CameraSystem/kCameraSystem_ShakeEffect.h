#pragma once
// kShakeEffect: a camera effect that lives for a set time. Its owner polls
// isFinished and then removes and destroys it.
// Limitations: the effect only keeps its time; it does not move the eye yet.
#include "engine/CameraSystem/kCameraSystem_Camera.h"

class kShakeEffect : public kABCCameraEffect, public kPooledObject
{
public:
    static constexpr float DEFAULT_STRENGTH = 40.0f;
    static constexpr float DEFAULT_LIFETIME = 1000.0f;

    kShakeEffect() = default;

    void tick(float seconds, kCameraParams&) override { m_elapsed += seconds; }
    void setStrength(float strength) { m_strength = strength; }
    void setLifeTime(float seconds) { m_lifeTime = seconds; }
    void resetTime() { m_elapsed = 0.0f; }
    bool isFinished() const { return m_elapsed > m_lifeTime; }
    float getStrength() const { return m_strength; }

private:
    float m_strength = DEFAULT_STRENGTH;
    float m_elapsed = 0.0f;
    float m_lifeTime = DEFAULT_LIFETIME;
};
