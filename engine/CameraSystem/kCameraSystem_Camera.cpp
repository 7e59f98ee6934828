/*
 * Keeps a camera's effects sorted by priority and replays the enabled ones over a fresh copy of
 * the base parameters on each tick.
 */
#include "engine/CameraSystem/kCameraSystem_Camera.h"

bool kCamera::initialise(const kToken& name, const kCameraParams& params)
{
    m_name = name;
    m_base = params;
    m_effective = params;
    return true;
}

void kCamera::tick(float seconds)
{
    m_effective = m_base;
    for (std::int32_t i = 0; i < m_effects.getCount(); ++i)
        if (m_effects[i].enabled)
            m_effects[i].effect->tick(seconds, m_effective);
}

void kCamera::addCameraEffect(kABCCameraEffect* effect, std::int32_t priority)
{
    if (!effect)
        return;
    kCameraEffectState state;
    state.effect = effect;
    // An explicit priority leaves the counter as it is.
    state.priority = priority == NEXT_PRIORITY ? m_nextPriority++ : priority;
    // Walks back past greater priorities only: adding 1 to 0, 1, 5 gives index 2.
    std::int32_t at = m_effects.getCount();
    while (at > 0 && m_effects[at - 1].priority > state.priority)
        --at;
    m_effects.insertAt(at, state);
}

void kCamera::removeCameraEffect(kABCCameraEffect* effect)
{
    // Runs backwards so that a removal shifts only entries already visited.
    for (std::int32_t i = m_effects.getCount() - 1; i >= 0; --i)
        if (m_effects[i].effect == effect)
            m_effects.remove(m_effects.begin() + i);
}
