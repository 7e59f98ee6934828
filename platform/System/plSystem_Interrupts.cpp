/*
 * Queues raised handlers and runs them on the calling thread at delivery points, gated by one
 * enabled flag. pollInterrupts drains the queue in order, and waitForInterrupts alternates that
 * with steps of the registered sources until its condition holds. The state is plain globals
 * without a lock, so callers must share one thread.
 */
#include "platform/System/plSystem_Interrupts.h"

#include <algorithm>
#include <vector>

namespace pl
{

namespace
{
bool g_enabled = true;

struct Pending
{
    InterruptHandler handler;
    void* context;
};
std::vector<Pending> g_pending;
std::vector<InterruptSourceStep> g_sources;
} // namespace

bool disableInterrupts()
{
    const bool previous = g_enabled;
    g_enabled = false;
    return previous;
}

bool restoreInterrupts(bool enabled)
{
    const bool previous = g_enabled;
    g_enabled = enabled;
    return previous;
}

bool areInterruptsEnabled()
{
    return g_enabled;
}

void raiseInterrupt(InterruptHandler handler, void* context)
{
    if (!handler)
        return;
    // Both parts must match: one handler raised with two contexts is queued twice.
    for (const Pending& p : g_pending)
        if (p.handler == handler && p.context == context)
            return;
    g_pending.push_back({handler, context});
}

std::uint32_t pollInterrupts()
{
    std::uint32_t ran = 0;
    while (g_enabled && !g_pending.empty())
    {
        // Copied out and removed before the call, because the handler may raise interrupts and so
        // reallocate the vector; it may also queue this same pair again.
        const Pending next = g_pending.front();
        g_pending.erase(g_pending.begin());
        // Masked, so a poll made inside the handler delivers nothing and handlers do not nest that
        // way.
        g_enabled = false;
        next.handler(next.context);
        g_enabled = true;
        ++ran;
    }
    return ran;
}

std::uint32_t pendingInterruptCount()
{
    return static_cast<std::uint32_t>(g_pending.size());
}

void clearPendingInterrupts()
{
    g_pending.clear();
}

void addInterruptSource(InterruptSourceStep step)
{
    if (step && std::find(g_sources.begin(), g_sources.end(), step) == g_sources.end())
        g_sources.push_back(step);
}

void removeInterruptSource(InterruptSourceStep step)
{
    g_sources.erase(std::remove(g_sources.begin(), g_sources.end(), step), g_sources.end());
}

bool waitForInterrupts(bool (*done)(void*), void* context, std::uint32_t maxSteps)
{
    const bool enabled = g_enabled;
    g_enabled = true;
    bool held = false;
    for (std::uint32_t step = 0;; ++step)
    {
        pollInterrupts();
        // The condition is tested before the limit, so maxSteps 0 still gives one delivery and one
        // test.
        if ((held = done(context)) || step >= maxSteps)
            break;
        // A copy: a source's step may run code that registers or removes one.
        const std::vector<InterruptSourceStep> sources = g_sources;
        bool moved = false;
        // s() stands left of the ||, so each source steps even after an earlier one has moved.
        for (InterruptSourceStep s : sources)
            moved = s() || moved;
        // A source that could not move may still have raised an interrupt; the next round delivers
        // it.
        if (!moved && g_pending.empty())
            break;
    }
    g_enabled = enabled;
    return held;
}

} // namespace pl
