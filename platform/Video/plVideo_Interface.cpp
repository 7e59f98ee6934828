#include "platform/Video/plVideo_Interface.h"

#include "platform/System/plSystem_Interrupts.h"
#include "platform/Video/plVideo_Backend.h"
#include "platform/Video/plVideo_Sim.h"

namespace pl
{

namespace
{

struct Registers
{
    bool black = false;
    const void* xfb = nullptr;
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

std::int32_t g_tvFormat = VI_TVFORMAT_NTSC;

} // namespace

std::int32_t viGetTvFormat() { return g_tvFormat; }
void viSetTvFormat(std::int32_t format) { g_tvFormat = format; }

void viSetBlack(bool black) { g_vi.shadow.black = black; }

void viSetNextFrameBuffer(const void* xfb)
{
    if (xfb)
        g_vi.shadow.xfb = xfb;
}

void viFlush() { g_vi.committed = g_vi.shadow; }

void viWaitForRetrace()
{
    viBackendBeforeRetrace();
    const bool interrupts = areInterruptsEnabled();
    ++g_vi.retraces;
    if (interrupts && g_vi.pre)
        g_vi.pre(g_vi.retraces);
    g_vi.shown = g_vi.committed;
    if (interrupts && g_vi.post)
        g_vi.post(g_vi.retraces);
    viBackendAfterRetrace(g_vi.retraces, g_vi.shown.xfb, g_vi.shown.black);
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
const void* viGetShownFrameBuffer() { return g_vi.shown.xfb; }
ViRetraceCallback viGetPreRetraceCallback() { return g_vi.pre; }
ViRetraceCallback viGetPostRetraceCallback() { return g_vi.post; }

void viReset() { g_vi = VideoInterface(); }

} // namespace pl
