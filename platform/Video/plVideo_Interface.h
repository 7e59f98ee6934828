#pragma once
// The console's video interface (VI): the retrace (one per field) with its
// count and its pre- and post-retrace callbacks, the external frame buffer
// the television shows, and the black-screen setting.
//
// Settings are written to shadow registers and take effect the way the
// hardware takes them: viFlush() commits what was set, and the next retrace
// makes the committed settings what the television shows.
//
// Retraces follow a 60 Hz clock. The retrace callbacks run at "interrupt
// time": they are interrupts raised through the dispatcher
// (platform/System/plSystem_Interrupts.h): with interrupts enabled they run at
// the retrace, the pre-retrace one before the field changes and the
// post-retrace one after; a retrace that comes while they are masked leaves
// them pending for the next delivery point (where the callback installed
// then runs). viInit makes the retraces a source a waiting thread can step.
//
// What a backend provides at each retrace (viWaitForRetrace):
//
//   host backend                                    sim backend
//   waits for the next tick of a 60 Hz clock, as    moves a virtual 60 Hz clock on to the next tick
//   a television would                              at once; a test may also run the virtual clock
//                                                   (plVideo_Sim.h)
//   shows the frame buffer in its window (black     keeps what is shown for tests
//   while the screen is set black); headless: none  (plVideo_Sim.h)
//   handles the window's events: the keyboard and
//   game pads, closing the window presses POWER
#include <cstdint>

#include "platform/Video/plVideo_Xfb.h"

namespace pl
{

using ViRetraceCallback = void (*)(std::uint32_t retraceCount);

// A render mode: what the video interface shows and what the graphics
// processor's copies need. The defaults are the host's non-anti-aliased
// 640 x 480 progressive mode.
struct GxRenderMode
{
    std::uint32_t viTvMode = 2;    // format x 4 + scan (0 interlaced, 1 non-interlaced, 2 progressive)
    std::uint16_t fbWidth = 640;   // frame-buffer width
    std::uint16_t efbHeight = 480; // embedded-frame-buffer height
    std::uint16_t xfbHeight = 480; // external-frame-buffer lines
    std::uint16_t viXOrigin = 40;  // where the picture sits on the 720 x 480 (574) television
    std::uint16_t viYOrigin = 0;
    std::uint16_t viWidth = 640;
    std::uint16_t viHeight = 480;
    std::uint32_t xfbMode = 0; // 0 single field, 1 double field
    bool fieldRendering = false;
    bool antiAliasing = false;
    std::uint8_t samplePattern[12][2] = {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                                         {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}};
    std::uint8_t verticalFilter[7] = {0, 0, 21, 22, 21, 0, 0};
};

// The scan modes viGetScanMode answers.
enum ViScanMode : std::uint32_t
{
    VI_INTERLACE = 0,
    VI_NON_INTERLACE = 1,
    VI_PROGRESSIVE = 2,
};

// Retraces a second.
constexpr std::uint32_t VI_RETRACES_PER_SECOND = 60;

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

// Starts the interface: retraces become a source that a waiting thread
// steps (plSystem_Interrupts.h). Again: nothing more.
void viInit();
// The mode to show (copied). Before any: the defaults of GxRenderMode.
void viConfigure(const GxRenderMode& mode);
const GxRenderMode& viGetConfiguration();
// The configured mode's scan (ViScanMode).
std::uint32_t viGetScanMode();
// 1 when a digital (component) cable is plugged in; 0 on the host unless a
// test says otherwise.
std::uint32_t viGetDtvStatus();
// The field the next retrace shows: 0 upper, 1 lower, alternating with each
// retrace of an interlaced mode; always 0 otherwise.
std::uint32_t viGetNextField();
// The timing test of progressive modes: the host has nothing to measure, so
// the test is recorded and viGetVSyncTimingTest answers the last value set.
void viSetVSyncTimingTest();
std::uint32_t viGetVSyncTimingTest();
// The external frame buffer's size for the configured mode, 2 bytes a
// pixel: ((fbWidth + 15) rounded down to 16) x xfbHeight x 2.
std::uint32_t viGetXfbSize();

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
