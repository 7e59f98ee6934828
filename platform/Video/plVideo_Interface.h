#pragma once
// The console's video interface (VI): the retrace (one per field) with its
// count and its pre- and post-retrace callbacks, the external frame buffer
// the television shows, and the black-screen setting.
//
// Settings are written to shadow registers and take effect the way the
// hardware takes them: viFlush() commits what was set, and the next retrace
// makes the committed settings what the television shows. The retrace
// callbacks run at "interrupt time", so they run only while interrupts are
// enabled (platform/System/plSystem_Interrupts.h).
//
// What a backend provides at each retrace (viWaitForRetrace):
//
//   host backend                                    sim backend
//   waits for the next tick of a 60 Hz clock, as    returns at once (the retrace happens when
//   a television would                              asked for)
//   shows the frame buffer in its window (black     keeps what is shown for tests
//   while the screen is set black); headless: none  (plVideo_Sim.h)
//   handles the window's events: the keyboard and
//   game pads, closing the window presses POWER
#include <cstdint>

#include "platform/Video/plVideo_Xfb.h"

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

void viSetBlack(bool black);
// The external frame buffer (VI_XFB_SIZE bytes, plVideo_Xfb.h) to show from
// the retrace after the next flush; it must stay valid while it is shown.
// Null shows nothing new.
void viSetNextFrameBuffer(const void* xfb);
void viFlush();
// Returns after the next retrace.
void viWaitForRetrace();
// Retraces since start-up.
std::uint32_t viGetRetraceCount();
// Each answers the callback it replaces; null removes it.
ViRetraceCallback viSetPreRetraceCallback(ViRetraceCallback callback);
ViRetraceCallback viSetPostRetraceCallback(ViRetraceCallback callback);

} // namespace pl
