#include "platform/Video/plVideo_Interface.h"

#include <chrono>
#include <thread>

#include "platform/System/plSystem_Interrupts.h"

namespace pl
{

namespace
{

struct Registers
{
    bool black = false;
};

struct VideoInterface
{
    Registers shadow;    // what was set
    Registers committed; // what was flushed, shown from the next retrace
    Registers shown;     // what the television shows
    std::uint32_t retraces = 0;
    ViRetraceCallback pre = nullptr;
    ViRetraceCallback post = nullptr;
};

VideoInterface g_vi;

bool g_realTime = false;
ViHostRetraceHook g_hostHook = nullptr;
std::chrono::steady_clock::time_point g_nextRetrace;

void paceToNextRetrace()
{
    using namespace std::chrono;
    constexpr auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / 60.0));
    const auto now = steady_clock::now();
    if (g_nextRetrace.time_since_epoch().count() == 0 || now > g_nextRetrace + 4 * period)
        g_nextRetrace = now; // first frame, or a long stall: do not race to catch up
    g_nextRetrace += period;
    std::this_thread::sleep_until(g_nextRetrace);
}

std::int32_t g_tvFormat = VI_TVFORMAT_NTSC;

} // namespace

std::int32_t viGetTvFormat() { return g_tvFormat; }
void viSetTvFormat(std::int32_t format) { g_tvFormat = format; }

void viSetRealTimePacing(bool on) { g_realTime = on; }

void viSetHostRetraceHook(ViHostRetraceHook hook) { g_hostHook = hook; }

void viSetBlack(bool black) { g_vi.shadow.black = black; }

void viFlush() { g_vi.committed = g_vi.shadow; }

void viWaitForRetrace()
{
    if (g_realTime)
        paceToNextRetrace();
    const bool interrupts = areInterruptsEnabled();
    ++g_vi.retraces;
    if (interrupts && g_vi.pre)
        g_vi.pre(g_vi.retraces);
    g_vi.shown = g_vi.committed;
    if (interrupts && g_vi.post)
        g_vi.post(g_vi.retraces);
    if (g_hostHook)
        g_hostHook(g_vi.retraces);
}

std::uint32_t viGetRetraceCount() { return g_vi.retraces; }

ViRetraceCallback viSetPreRetraceCallback(ViRetraceCallback callback)
{
    const ViRetraceCallback previous = g_vi.pre;
    g_vi.pre = callback;
    return previous;
}

ViRetraceCallback viSetPostRetraceCallback(ViRetraceCallback callback)
{
    const ViRetraceCallback previous = g_vi.post;
    g_vi.post = callback;
    return previous;
}

bool viIsScreenBlack() { return g_vi.shown.black; }
ViRetraceCallback viGetPreRetraceCallback() { return g_vi.pre; }
ViRetraceCallback viGetPostRetraceCallback() { return g_vi.post; }

void viReset() { g_vi = VideoInterface(); }

} // namespace pl
