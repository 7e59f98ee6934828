#include "engine/CameraSystem/kCameraSystem_Camera.h"

kCamera::kCamera() : m_name("Uninitialized") {}

bool kCamera::initialise(const kToken& name, const kCameraParams& params)
{
    m_base = params;
    m_effective = params;
    m_name = name;
    return true;
}

void kCamera::tick(float seconds)
{
    if (m_controller)
        m_controller->tick(seconds, m_base);
    m_effective = m_base;
    for (std::int32_t i = 0; i < m_effects.getCount(); ++i)
        if (m_effects[i].enabled)
            m_effects[i].effect->tick(seconds, m_effective);
}

void kCamera::addCameraEffect(kABCCameraEffect* effect, std::int32_t priority)
{
    if (priority == NEXT_PRIORITY)
        priority = m_nextPriority++;
    if (!m_effects.add(kCameraEffectState{effect, true, priority}))
        return;
    // A bubble pass that swaps only strictly smaller later entries: stable.
    for (std::int32_t i = m_effects.getCount() - 1; i > 0; --i)
    {
        if (m_effects[i].priority >= m_effects[i - 1].priority)
            break;
        const kCameraEffectState held = m_effects[i];
        m_effects[i] = m_effects[i - 1];
        m_effects[i - 1] = held;
    }
}

void kCamera::removeCameraEffect(kABCCameraEffect* effect)
{
    for (std::int32_t i = 0; i < m_effects.getCount();)
    {
        if (m_effects[i].effect == effect)
            m_effects.remove(m_effects.begin() + i);
        else
            ++i;
    }
}
