/*
 * Keeps the video settings in three stages and moves them on with the retrace: setters write
 * shadow, viFlush copies it to committed, and viRetrace copies that to shown. viWaitForRetrace
 * drives one retrace, with the backend called before and after it. The callbacks go through the
 * interrupt dispatcher, and the remaining functions read or set the shared state.
 */
#include "platform/Video/plVideo_Interface.h"

#include "platform/Audio/plAudio_Device.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Time/plTime_Clock.h"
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
    // Null keeps the buffer set before, so a later flush commits that one again.
    if (xfb)
        viState().shadow.xfb = xfb;
}

// Copies black and xfb together, so both change at the same retrace.
void viFlush() { viState().committed = viState().shadow; }

namespace
{
// The interrupt handlers call whatever callback is installed when they run,
// with the count at that time, as the console's handler does.
void preRetraceInterrupt(void*)
{
    if (viState().pre)
        viState().pre(viState().retraces);
}

void postRetraceInterrupt(void*)
{
    if (viState().post)
        viState().post(viState().retraces);
}

bool retraceStep()
{
    viWaitForRetrace();
    return true;
}
} // namespace

std::uint64_t viRetracePeriod()
{
    return TIME_BASE_TICKS_PER_SECOND / VI_RETRACES_PER_SECOND;
}

void viRetrace()
{
    ViState& vi = viState();
    // Counted before either interrupt is raised, so the first retrace gives its callbacks at least
    // 1.
    ++vi.retraces;
    raiseInterrupt(&preRetraceInterrupt, nullptr);
    // Delivered before shown changes, so with interrupts enabled the pre-retrace callback still
    // runs on the old picture. A viFlush made in that callback takes effect in this same retrace.
    pollInterrupts();
    // committed stays as it is, so a retrace without a new flush shows the same settings again.
    vi.shown = vi.committed;
    raiseInterrupt(&postRetraceInterrupt, nullptr);
    pollInterrupts();
    // The audio output's interrupt comes with the retrace: the frames due by
    // now are mixed here, on the main thread.
    audioOnRetrace();
}

void viWaitForRetrace()
{
    ViState& vi = viState();
    pollInterrupts();
    viBackendBeforeRetrace();
    // Moves to the next whole period of 1,012,500 ticks: a clock at 1,500,000 goes to 2,025,000,
    // and one already on a boundary moves a full period.
    vi.clock = (vi.clock / viRetracePeriod() + 1) * viRetracePeriod();
    viRetrace();
    viBackendAfterRetrace(vi.retraces, vi.shown.xfb, vi.shown.black);
}

void viInit()
{
    addInterruptSource(&retraceStep);
}

void viConfigure(const GxRenderMode& mode)
{
    viState().mode = mode;
}

const GxRenderMode& viGetConfiguration()
{
    return viState().mode;
}

std::uint32_t viGetScanMode()
{
    // The low two bits hold the scan: a mode of 6 is format 1, scan 2 (progressive).
    return viState().mode.viTvMode & 3u;
}

std::uint32_t viGetDtvStatus()
{
    return viState().dtvStatus;
}

std::uint32_t viGetNextField()
{
    // The count's lowest bit alternates with each retrace, so an even count answers 0 and an odd
    // one 1.
    return viGetScanMode() == VI_INTERLACE ? viState().retraces & 1u : 0u;
}

void viSetVSyncTimingTest()
{
    viState().timingTest = 1;
}

std::uint32_t viGetVSyncTimingTest()
{
    return viState().timingTest;
}

std::uint32_t viGetXfbSize()
{
    const GxRenderMode& m = viState().mode;
    // A width of 640 is already a multiple of 16, so 640 x 480 gives 614,400 bytes; a width of 650
    // would count as 656.
    return ((m.fbWidth + 15u) & ~15u) * m.xfbHeight * 2u;
}

std::uint32_t viGetRetraceCount() { return viState().retraces; }

ViRetraceCallback viSetPreRetraceCallback(ViRetraceCallback callback)
{
    // Kept before the overwrite so that a caller can put the earlier callback back later.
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
