#include "platform/Time/plTime_Clock.h"

#include <chrono>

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
    const auto n = static_cast<unsigned __int128>(static_cast<std::uint64_t>(ns));
    return static_cast<std::uint64_t>(n * TIME_BASE_TICKS_PER_SECOND / 1000000000u);
}

std::uint32_t getBusClock() { return BUS_CLOCK_HZ; }

std::uint64_t getTimeBase()
{
    TimeBaseState& s = timeBaseState();
    if (s.manual.load(std::memory_order_acquire))
        return s.manualTicks.load(std::memory_order_acquire);
    return timeBaseSteadyTicks() + s.offset.load(std::memory_order_acquire);
}

} // namespace pl
