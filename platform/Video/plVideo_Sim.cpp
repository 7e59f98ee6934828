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

void viReset()
{
    // The television format is the console's setting, not the interface's
    // state: a reset keeps it.
    const std::int32_t format = viState().tvFormat;
    viState() = ViState();
    viState().tvFormat = format;
}

} // namespace pl
