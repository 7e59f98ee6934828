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
    timeBaseState().manualTicks.fetch_add(ticks, std::memory_order_acq_rel);
}

namespace
{
// Back to the running counter from a clock that stood at `from`: the
// counter continues from there if it is behind, so time never goes back.
void resumeSteadyFrom(std::atomic<bool>& mode, const std::atomic<std::uint64_t>& from)
{
    TimeBaseState& s = timeBaseState();
    if (!mode.load(std::memory_order_acquire))
        return;
    const std::uint64_t then = from.load(std::memory_order_acquire);
    const std::uint64_t now = timeBaseSteadyTicks();
    const std::uint64_t offset = s.offset.load(std::memory_order_acquire);
    if (then > now + offset)
        s.offset.store(then - now, std::memory_order_release);
    mode.store(false, std::memory_order_release);
}
} // namespace

void useSteadyTimeBase()
{
    resumeSteadyFrom(timeBaseState().manual, timeBaseState().manualTicks);
}

void leaveSteppedTimeBase()
{
    resumeSteadyFrom(timeBaseState().stepped, timeBaseState().steppedTicks);
}

bool isTimeBaseManual()
{
    return timeBaseState().manual.load(std::memory_order_acquire);
}

} // namespace pl
