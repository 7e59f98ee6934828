/*
 * Switches the shared time-base state between the frozen, stepped and running clocks. Entering
 * manual mode stores a value and then the flag; leaving either mode raises the steady counter's
 * offset where needed, then clears the flag.
 */
#include "platform/Time/plTime_Sim.h"

#include "platform/Time/plTime_Backend.h"

namespace pl
{

void setManualTimeBase(std::uint64_t ticks)
{
    TimeBaseState& s = timeBaseState();
    s.manualTicks.store(ticks, std::memory_order_release);
    s.manual.store(true, std::memory_order_release);
}

void advanceTimeBase(std::uint64_t ticks)
{
    // Changes only the manual value, so it has no effect on reads until manual mode is on, and
    // setManualTimeBase overwrites it.
    timeBaseState().manualTicks.fetch_add(ticks, std::memory_order_acq_rel);
}

void useSteadyTimeBase()
{
    TimeBaseState& s = timeBaseState();
    if (!s.manual.load(std::memory_order_acquire))
        return;
    const std::uint64_t frozen = s.manualTicks.load(std::memory_order_acquire);
    const std::uint64_t now = timeBaseSteadyTicks();
    const std::uint64_t offset = s.offset.load(std::memory_order_acquire);
    // With frozen 1000, now 700 and offset 100, the counter would read 800, so the offset becomes
    // 300 and it continues at 1000. A counter already ahead keeps its offset.
    if (frozen > now + offset)
        s.offset.store(frozen - now, std::memory_order_release);
    s.manual.store(false, std::memory_order_release);
}

void leaveSteppedTimeBase()
{
    TimeBaseState& s = timeBaseState();
    if (!s.stepped.load(std::memory_order_acquire))
        return;
    const std::uint64_t stepped = s.steppedTicks.load(std::memory_order_acquire);
    const std::uint64_t now = timeBaseSteadyTicks();
    const std::uint64_t offset = s.offset.load(std::memory_order_acquire);
    if (stepped > now + offset)
        s.offset.store(stepped - now, std::memory_order_release);
    // Cleared after the offset is stored, so a reader that sees the mode off does not get the
    // older offset.
    s.stepped.store(false, std::memory_order_release);
}

bool isTimeBaseManual()
{
    return timeBaseState().manual.load(std::memory_order_acquire);
}

} // namespace pl
