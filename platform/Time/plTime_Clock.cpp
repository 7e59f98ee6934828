#include "platform/Time/plTime_Sim.h"

#include <atomic>
#include <chrono>

namespace pl
{

namespace
{
std::atomic<bool> g_manual{false};
std::atomic<std::uint64_t> g_manualTicks{0};
// Added to the steady counter so that leaving manual mode never goes back.
std::atomic<std::uint64_t> g_offset{0};

std::uint64_t steadyTicks()
{
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    const auto n = static_cast<unsigned __int128>(static_cast<std::uint64_t>(ns));
    return static_cast<std::uint64_t>(n * TIME_BASE_TICKS_PER_SECOND / 1000000000u);
}
} // namespace

std::uint32_t getBusClock() { return BUS_CLOCK_HZ; }

std::uint64_t getTimeBase()
{
    if (g_manual.load(std::memory_order_acquire))
        return g_manualTicks.load(std::memory_order_acquire);
    return steadyTicks() + g_offset.load(std::memory_order_acquire);
}

void setManualTimeBase(std::uint64_t ticks)
{
    g_manualTicks.store(ticks, std::memory_order_release);
    g_manual.store(true, std::memory_order_release);
}

void advanceTimeBase(std::uint64_t ticks) { g_manualTicks.fetch_add(ticks, std::memory_order_acq_rel); }

void useSteadyTimeBase()
{
    if (!g_manual.load(std::memory_order_acquire))
        return;
    const std::uint64_t frozen = g_manualTicks.load(std::memory_order_acquire);
    const std::uint64_t now = steadyTicks();
    const std::uint64_t offset = g_offset.load(std::memory_order_acquire);
    if (frozen > now + offset)
        g_offset.store(frozen - now, std::memory_order_release);
    g_manual.store(false, std::memory_order_release);
}

bool isTimeBaseManual() { return g_manual.load(std::memory_order_acquire); }

} // namespace pl
