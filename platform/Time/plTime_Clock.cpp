/*
 * Answers the time base from one of three sources held in a shared state: the manual value first,
 * then the stepped clock, then the host's steady counter plus an offset. Reads of the stepped
 * clock move it on, and stepTimeBaseToRetrace lifts it to the next field boundary.
 */
#include "platform/Time/plTime_Clock.h"

#include <chrono>
#include <ctime>

#include "platform/Time/plTime_Backend.h"

namespace pl
{

TimeBaseState& timeBaseState()
{
    static TimeBaseState state;
    return state;
}

std::uint64_t timeBaseSteadyTicks()
{
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    // The product needs 128 bits: at 60,750,000 ticks a second, 64 bits would overflow after about
    // five minutes of nanoseconds.
    const auto n = static_cast<unsigned __int128>(static_cast<std::uint64_t>(ns));
    return static_cast<std::uint64_t>(n * TIME_BASE_TICKS_PER_SECOND / 1000000000u);
}

std::uint32_t getBusClock() { return BUS_CLOCK_HZ; }

std::uint64_t getTimeBase()
{
    TimeBaseState& s = timeBaseState();
    if (s.manual.load(std::memory_order_acquire))
        return s.manualTicks.load(std::memory_order_acquire);
    // Answers the value before the step: from 0, successive reads give 0, 60, 120.
    if (s.stepped.load(std::memory_order_acquire))
        return s.steppedTicks.fetch_add(STEPPED_TICKS_PER_READ, std::memory_order_acq_rel);
    return timeBaseSteadyTicks() + s.offset.load(std::memory_order_acquire);
}

void useSteppedTimeBase()
{
    TimeBaseState& s = timeBaseState();
    s.steppedTicks.store(0, std::memory_order_release);
    s.steppedRetrace = 0;
    // Stored last, so a reader that sees the mode on also sees the cleared value.
    s.stepped.store(true, std::memory_order_release);
}

bool isTimeBaseStepped()
{
    return timeBaseState().stepped.load(std::memory_order_acquire);
}

void stepTimeBaseToRetrace()
{
    TimeBaseState& s = timeBaseState();
    if (!s.stepped.load(std::memory_order_acquire))
        return;
    // One field is 1,012,500 ticks, the length of 16,875 reads.
    s.steppedRetrace += TIME_BASE_TICKS_PER_SECOND / 60u;
    // A frame that read the clock more than a field's worth of times has
    // run past the boundary: the clock stays where the reads took it.
    std::uint64_t now = s.steppedTicks.load(std::memory_order_acquire);
    // A failed exchange reloads now, so a read made meanwhile is taken into account and the clock
    // is never set back.
    while (now < s.steppedRetrace &&
           !s.steppedTicks.compare_exchange_weak(now, s.steppedRetrace, std::memory_order_acq_rel))
    {
    }
}

double getProcessorSeconds()
{
    if (isTimeBaseStepped())
        return static_cast<double>(getTimeBase()) / static_cast<double>(TIME_BASE_TICKS_PER_SECOND);
    return static_cast<double>(std::clock()) / static_cast<double>(CLOCKS_PER_SEC);
}

} // namespace pl
