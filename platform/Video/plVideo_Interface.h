#pragma once
// Host stand-in for the console's video interface: the retrace (one per
// field) with its count and its pre- and post-retrace callbacks, and the
// black-screen setting.
//
// Settings are written to shadow registers and take effect the way the
// hardware takes them: viFlush() commits what was set, and the next retrace
// makes the committed settings what the television shows. The host has no
// display to wait for, so viWaitForRetrace() performs the next retrace
// itself. The retrace callbacks run at "interrupt time", so they run only
// while interrupts are enabled (platform/System/plSystem_Interrupts.h).
#include <cstdint>

namespace pl
{

using ViRetraceCallback = void (*)(std::uint32_t retraceCount);

// The television format: the field rate the console drives the television
// at, which movie pacing depends on.
enum ViTvFormat : std::int32_t
{
    VI_TVFORMAT_NTSC = 0,    // 59.94 Hz
    VI_TVFORMAT_PAL = 1,     // 50 Hz
    VI_TVFORMAT_MPAL = 2,    // 59.94 Hz
    VI_TVFORMAT_EURGB60 = 5, // 59.94 Hz
};

// NTSC until set.
std::int32_t viGetTvFormat();
// Host side.
void viSetTvFormat(std::int32_t format);

void viSetBlack(bool black);
void viFlush();
// Returns after the next retrace.
void viWaitForRetrace();
// Retraces since start-up (or the last viReset).
std::uint32_t viGetRetraceCount();
// Each answers the callback it replaces; null removes it.
ViRetraceCallback viSetPreRetraceCallback(ViRetraceCallback callback);
ViRetraceCallback viSetPostRetraceCallback(ViRetraceCallback callback);

// Host side. Whether the television shows black now. The host starts with
// the picture on: its renderer never switches it on the way the console's
// start-up does.
bool viIsScreenBlack();
ViRetraceCallback viGetPreRetraceCallback();
ViRetraceCallback viGetPostRetraceCallback();
// Count 0, picture on, nothing pending, no callbacks.
void viReset();

// The host program's own pacing and observation of retraces (not part of the
// console's interface). With real-time pacing on, a retrace waits for the
// next tick of a 60 Hz clock, as a television would; tests leave it off.
void viSetRealTimePacing(bool on);
using ViHostRetraceHook = void (*)(std::uint32_t retraceCount);
// Called after every retrace, whatever the interrupt state; null removes it.
void viSetHostRetraceHook(ViHostRetraceHook hook);

} // namespace pl
