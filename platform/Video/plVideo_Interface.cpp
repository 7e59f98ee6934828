#include "platform/Video/plVideo_Interface.h"

#include "platform/Audio/plAudio_Device.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Video/plVideo_Backend.h"

namespace pl
{

ViState& viState()
{
    static ViState state;
    return state;
}

std::int32_t viGetTvFormat() { return viState().tvFormat; }

void viSetBlack(bool black) { viState().shadow.black = black; }

void viSetNextFrameBuffer(const void* xfb)
{
    if (xfb)
        viState().shadow.xfb = xfb;
}

void viFlush() { viState().committed = viState().shadow; }

void viWaitForRetrace()
{
    ViState& vi = viState();
    viBackendBeforeRetrace();
    const bool interrupts = areInterruptsEnabled();
    ++vi.retraces;
    if (interrupts && vi.pre)
        vi.pre(vi.retraces);
    vi.shown = vi.committed;
    if (interrupts && vi.post)
        vi.post(vi.retraces);
    audioOnRetrace();
    viBackendAfterRetrace(vi.retraces, vi.shown.xfb, vi.shown.black);
}

std::uint32_t viGetRetraceCount() { return viState().retraces; }

ViRetraceCallback viSetPreRetraceCallback(ViRetraceCallback callback)
{
    const ViRetraceCallback previous = viState().pre;
    viState().pre = callback;
    return previous;
}

ViRetraceCallback viSetPostRetraceCallback(ViRetraceCallback callback)
{
    const ViRetraceCallback previous = viState().post;
    viState().post = callback;
    return previous;
}

} // namespace pl
