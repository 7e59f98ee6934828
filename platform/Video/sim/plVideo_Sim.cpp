#include "platform/Video/plVideo_Sim.h"

#include "platform/Video/plVideo_Backend.h"

namespace pl
{

// Tests ask for retraces when they want them, and read what is shown through
// viIsScreenBlack and viGetShownFrameBuffer.
void viBackendBeforeRetrace() {}
void viBackendAfterRetrace(std::uint32_t, const void*, bool) {}

void viSetTvFormat(std::int32_t format) { viState().tvFormat = format; }
bool viIsScreenBlack() { return viState().shown.black; }
const void* viGetShownFrameBuffer() { return viState().shown.xfb; }
ViRetraceCallback viGetPreRetraceCallback() { return viState().pre; }
ViRetraceCallback viGetPostRetraceCallback() { return viState().post; }

void viSetDtvStatus(std::uint32_t status)
{
    viState().dtvStatus = status;
}

std::uint32_t viRunVirtualTime(std::uint64_t ticks)
{
    ViState& vi = viState();
    const std::uint64_t end = vi.clock + ticks;
    std::uint32_t retraces = 0;
    for (std::uint64_t next = (vi.clock / viRetracePeriod() + 1) * viRetracePeriod(); next <= end;
         next += viRetracePeriod())
    {
        vi.clock = next;
        viRetrace();
        ++retraces;
    }
    vi.clock = end;
    return retraces;
}

std::uint64_t viGetVirtualTime()
{
    return viState().clock;
}

void viReset()
{
    // The television format is the console's setting, not the interface's
    // state: a reset keeps it.
    const std::int32_t format = viState().tvFormat;
    viState() = ViState();
    viState().tvFormat = format;
}

} // namespace pl
