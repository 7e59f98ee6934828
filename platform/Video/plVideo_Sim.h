#pragma once
// Test controls of the video interface: the television format, what the
// television shows, and a reset.
#include <cstdint>

#include "platform/Video/plVideo_Interface.h"

namespace pl
{

void viSetTvFormat(std::int32_t format);

// Whether the television shows black now. The host starts with the picture
// on: its renderer never switches it on the way the console's start-up does.
bool viIsScreenBlack();
// The external frame buffer the television shows now (null before any).
const void* viGetShownFrameBuffer();
ViRetraceCallback viGetPreRetraceCallback();
ViRetraceCallback viGetPostRetraceCallback();
// Whether a digital cable is plugged in (viGetDtvStatus).
void viSetDtvStatus(std::uint32_t status);
// Runs the virtual 60 Hz clock on by ticks of the time base
// (TIME_BASE_TICKS_PER_SECOND a second): every retrace whose tick falls in
// that time happens, callbacks and all. Answers the retraces that happened.
std::uint32_t viRunVirtualTime(std::uint64_t ticks);
// The virtual clock, in time-base ticks since the reset.
std::uint64_t viGetVirtualTime();
// Count 0, picture on, no frame buffer, nothing pending, no callbacks,
// the default mode, the virtual clock at 0.
void viReset();

} // namespace pl
