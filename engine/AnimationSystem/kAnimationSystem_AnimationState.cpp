/*
 * Turns clock time, or a position set by hand, into steps along a clip and reports each step to
 * the drive and the listeners. Both ways meet in updateAnimation, which stores the new position,
 * has process report the part of the step inside the clip, and then calls loop or finish when an
 * end is reached. A reset has to come first, as it binds the clip, its duration and the listener
 * array that the later calls use.
 */
#include "engine/AnimationSystem/kAnimationSystem_AnimationState.h"

#include <cmath>

#include "engine/AnimationSystem/kAnimationSystem_Read.h"

namespace
{
constexpr float K_WORD_STEP = 1.0f / 65535.0f;
} // namespace

void kAnimationState::reset(float now, const kToken& name, kAnimation& clip, float timeScale, bool loop,
                            bool manual, const ktArray<kABCAnimationListener*>& listeners)
{
    // The old reference is dropped while m_clip still names the old clip. This also sets
    // PHASE_DONE, so the phase is set again further down.
    releaseAnimation();
    m_clip = &clip;
    expandAnimation();
    m_startTime = m_lastUpdateTime = now;
    m_name = name;
    m_timeScale = timeScale;
    m_loop = loop;
    m_manual = manual;
    m_position = 0.0f;
    // Read after expandAnimation, because a clip answers 0 while its payload is not expanded.
    m_duration = clip.getDuration();
    m_phase = PHASE_RESET;
    m_listeners = &listeners;
}

void kAnimationState::update(float now, float rate)
{
    if (m_phase == PHASE_DONE)
        return;
    if (m_phase == PHASE_RESET)
        start();
    if (m_manual)
    {
        m_lastUpdateTime = now;
        return;
    }
    const float delta = now - m_lastUpdateTime;
    // A clock that stands still or runs back changes nothing, and the last update time stays until
    // the clock has passed it.
    if (delta > 0.0f)
    {
        m_lastUpdateTime = now;
        updateAnimation(m_position + rate * (delta * m_timeScale));
    }
}

void kAnimationState::fixLoopingDelta(float now, float rate)
{
    const float speed = std::fabs(rate * m_timeScale);
    if (!m_loop || !(speed > 0.0f))
        return;
    // With a 2 second clip at speed 2 the period is 1 second; 3.5 seconds behind moves the last
    // update time on by 3 and leaves 0.5 to play. The skipped loops send no notices.
    const float period = m_duration / speed;
    const float behind = now - m_lastUpdateTime;
    if (period > 0.0f && behind >= period)
        m_lastUpdateTime += std::trunc(behind / period) * period;
}

void kAnimationState::manualUpdateAnimationPercent(float fraction)
{
    if (m_manual && m_phase != PHASE_DONE)
        updateAnimation(m_duration * fraction);
}

void kAnimationState::manualUpdateAnimationTime(float seconds)
{
    if (m_manual && m_phase != PHASE_DONE)
        updateAnimation(seconds);
}

void kAnimationState::expandAnimation()
{
    if (m_clip && !m_referenced)
    {
        m_clip->incRefCount();
        m_referenced = true;
    }
}

void kAnimationState::releaseAnimation()
{
    // m_clip stays set, so expandAnimation can take the reference again, but only a reset leaves
    // PHASE_DONE.
    if (m_clip && m_referenced)
        m_clip->decRefCount();
    m_referenced = false;
    m_phase = PHASE_DONE;
}

void kAnimationState::start()
{
    tell([this](kABCAnimationListener& l) { l.onAnimationStart(m_name); });
    m_phase = PHASE_PLAYING;
}

void kAnimationState::updateAnimation(float position)
{
    const float old = m_position;
    const bool forward = position > old;
    m_position = position;
    process(old, position);
    if (forward && m_position >= m_duration)
    {
        if (m_loop)
            loop();
        else
        {
            m_position = m_duration;
            finish();
        }
    }
    else if (!forward && m_position <= 0.0f)
    {
        if (m_loop)
            loop();
        else
        {
            m_position = 0.0f;
            finish();
        }
    }
}

void kAnimationState::process(float from, float to)
{
    // The part of a step beyond an end is cut off here; loop reports what continues after the
    // wrap.
    from = from < 0.0f ? 0.0f : from > m_duration ? m_duration : from;
    to = to < 0.0f ? 0.0f : to > m_duration ? m_duration : to;
    // The drive is told before the swap below, since it needs the direction; the tag scan only
    // needs the lower and upper time.
    if (m_drive)
        m_drive->onAnimationUpdate(from, to);
    if (from > to)
    {
        const float swap = from;
        from = to;
        to = swap;
    }
    const unsigned char* payload = m_clip ? m_clip->getPayload() : nullptr;
    if (!payload)
        return;
    const unsigned char* table = payload + kAnimationRead::be32(payload + 96);
    const ktArray<kToken>& names = m_clip->getTagNames();
    const std::int32_t tags = payload[103] < names.getCount() ? payload[103] : names.getCount();
    for (std::int32_t i = 0; i < tags; ++i)
    {
        // Tag times are stored as fractions of the duration: 13107 in a 2 second clip gives 0.4
        // seconds.
        const float time = static_cast<float>(kAnimationRead::be16(table + 6 * i)) * K_WORD_STEP * m_duration;
        if (from <= time && time <= to)
            tell([&](kABCAnimationListener& l) { l.onAnimationTag(m_name, names[i], time); });
    }
}

void kAnimationState::loop()
{
    // A position a length cannot be taken off (not a number, infinite, or
    // beyond float precision) would never wrap.
    if (!(m_duration > 0.0f) || !std::isfinite(m_position) ||
        (m_position > m_duration && m_position - m_duration == m_position) ||
        (m_position < 0.0f && m_position + m_duration == m_position))
    {
        m_position = 0.0f;
        process(0.0f, 0.0f);
        tell([this](kABCAnimationListener& l) { l.onAnimationLoop(m_name); });
        return;
    }
    // With a duration of 2, position 5 goes to 3 and then 1, with two loop notices. A position
    // exactly at the duration is not wrapped until a later step passes it.
    while (m_position > m_duration)
    {
        m_position -= m_duration;
        process(0.0f, m_position);
        tell([this](kABCAnimationListener& l) { l.onAnimationLoop(m_name); });
    }
    while (m_position < 0.0f)
    {
        m_position += m_duration;
        process(m_duration, m_position);
        tell([this](kABCAnimationListener& l) { l.onAnimationLoop(m_name); });
    }
}

void kAnimationState::finish()
{
    // A manual state keeps its phase, so it can be moved again after reaching an end.
    if (m_manual)
        return;
    m_phase = PHASE_DONE;
    tell([this](kABCAnimationListener& l) { l.onAnimationEnd(m_name); });
}
