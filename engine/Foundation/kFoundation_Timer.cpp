/*
 * Measures time as a counter of 1024 units per time-base tick, starting from initialise(), and
 * converts it to and from seconds. Frame checks and deadlines compare such counters.
 */
#include "engine/Foundation/kFoundation_Timer.h"

#include "platform/Time/plTime_Clock.h"

namespace
{
constexpr std::uint64_t COUNTER_PER_TICK = 1024;
} // namespace

std::uint64_t kTimer::s_startCounter = 0;
std::uint64_t kTimer::s_frameTime = 0;
std::uint64_t kTimer::s_upBuffer = 0;
std::uint64_t kTimer::s_frameStart = 0;

std::uint64_t kTimer::getSystemTimer()
{
    return pl::getTimeBase();
}

std::uint64_t kTimer::getTimeBaseFrequency()
{
    return pl::getBusClock() / 4u;
}

std::uint64_t kTimer::getCounter()
{
    return (getSystemTimer() - s_startCounter) * COUNTER_PER_TICK;
}

std::uint64_t kTimer::toCounter(double seconds)
{
    const double ticks = seconds * static_cast<double>(getTimeBaseFrequency());
    // Negative and NaN spans (the comparison fails for NaN) are empty.
    if (!(ticks > 0.0))
        return 0;
    constexpr std::uint64_t MAX_TICKS = UINT64_MAX / COUNTER_PER_TICK;
    // Clamping comes before the cast, because converting a double too large for the integer type
    // is undefined.
    if (ticks >= static_cast<double>(MAX_TICKS))
        return MAX_TICKS * COUNTER_PER_TICK;
    // The cast drops part ticks: 2.7 ticks give 2048.
    return static_cast<std::uint64_t>(ticks) * COUNTER_PER_TICK;
}

double kTimer::toTime(std::uint64_t counter)
{
    return static_cast<double>(counter / COUNTER_PER_TICK) / static_cast<double>(getTimeBaseFrequency());
}

void kTimer::initialise()
{
    // The start point is set first, since frameStart() reads a counter relative to it.
    s_startCounter = getSystemTimer();
    setFrameTime(DEFAULT_FRAME_SECONDS, DEFAULT_MARGIN_SECONDS);
    frameStart();
}

void kTimer::setFrameTime(double frameSeconds, double marginSeconds)
{
    s_frameTime = toCounter(frameSeconds);
    s_upBuffer = toCounter(marginSeconds);
}

void kTimer::frameStart()
{
    s_frameStart = getCounter();
}

bool kTimer::isFrameUp()
{
    // True once the frame time less the margin has passed; the margin must not exceed the frame
    // time, as the difference is unsigned.
    return getCounter() - s_frameStart >= s_frameTime - s_upBuffer;
}

void kTimer::prime(std::uint64_t span)
{
    m_deadline = getCounter() + span;
}

bool kTimer::timeUp() const
{
    return getCounter() >= m_deadline;
}

std::uint64_t kTimer::remaining() const
{
    return m_deadline - getCounter();
}
