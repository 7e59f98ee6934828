/*
 * Paces the game at the display's retraces and turns each outside reason to end the run into a
 * single press of the console's POWER button. hostStart must come first: it settles the options,
 * mounts the disc, opens the window and installs the pad source, signal handlers and exit hook.
 * From then on the two retrace functions do the work, one sleeping until the next tick, the other
 * showing the picture, reading window events and checking for the end. When the game exits, the
 * hook reports how and calls hostStop.
 */
#include "platform/Host/plHost_Session.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/Disc/plDisc_Folder.h"
#include "platform/Host/plHost_Backend.h"
#include "platform/Host/plHost_Options.h"
#include "platform/System/plSystem_Sim.h"
#include "platform/Video/plVideo_Backend.h"
#include "platform/Video/plVideo_Png.h"
#include "platform/Video/plVideo_Xfb.h"

namespace pl
{

namespace
{
// Written by the signal handler and read at the next retrace, so the handler does nothing beyond
// one atomic store.
std::atomic<bool> g_interrupted{false};
bool g_windowClosed = false;
bool g_powerPressed = false;
// Stands when the game exits by itself; checkEnd replaces it just before it presses POWER.
const char* g_reason = "the game asked to quit";
HostReport g_report = nullptr;
std::chrono::steady_clock::time_point g_nextRetrace;
// With --screenshot: the last picture shown (empty while none has been).
std::vector<std::uint8_t> g_lastShown;
bool g_screenshotWritten = false;

void onSignal(int) { g_interrupted = true; }
} // namespace

void hostStop();

namespace
{

void onSystemExit(SystemExit how, std::uint32_t)
{
    if (g_report)
        g_report(how == SystemExit::Shutdown  ? "powered off"
                 : how == SystemExit::Restart ? "restart requested"
                                              : "returned to menu");
    hostStop();
}

// The end of the run, once: POWER is pressed and the game powers off.
void checkEnd(std::uint32_t retraces)
{
    // The game goes on retracing while it powers off; leaving here keeps the first reason and a
    // single press.
    if (g_powerPressed)
        return;
    const std::uint64_t limit = hostOptions().frameLimit;
    if (g_interrupted)
        g_reason = "interrupted";
    else if (g_windowClosed)
        g_reason = "the window was closed";
    else if (limit != 0 && retraces >= limit)
        g_reason = "frame limit reached";
    else
        return;
    g_powerPressed = true;
    pressPowerButton();
}
} // namespace

// A television's 60 Hz: each retrace waits for the next tick.
void viBackendBeforeRetrace()
{
    using namespace std::chrono;
    constexpr auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / 60.0));
    const auto now = steady_clock::now();
    // Lateness is measured from the previous tick. At 50 ms the schedule is kept, and about three
    // retraces pass without waiting until it has caught up; beyond four periods (about 67 ms) it
    // restarts from now.
    if (g_nextRetrace.time_since_epoch().count() == 0 || now > g_nextRetrace + 4 * period)
        g_nextRetrace = now; // first frame, or a long stall: do not race to catch up
    g_nextRetrace += period;
    std::this_thread::sleep_until(g_nextRetrace);
}

void viBackendAfterRetrace(std::uint32_t retraceCount, const void* xfb, bool black)
{
    hostWindowPresent(xfb, black);
    // The game may reuse or free the buffer before the end, so the picture
    // is kept. The black screen of the power-off is not a picture.
    if (!hostOptions().screenshot.empty() && xfb && !black)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(xfb);
        g_lastShown.assign(bytes, bytes + VI_XFB_SIZE);
    }
    // Events are read before checkEnd, so a closed window presses POWER at this same retrace.
    if (!hostWindowPumpEvents())
        g_windowClosed = true;
    checkEnd(retraceCount);
}

int hostStart(int argc, char** argv, const char* demoDisc, std::vector<std::string>& gameArgs, HostReport report)
{
    HostOptions options;
    std::string error;
    if (!hostParseOptions(argc, argv, options, gameArgs, error))
    {
        std::fprintf(stderr, "quorvel: %s (--help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.help)
    {
        hostPrintOptions(stdout);
        return 0;
    }
    if (options.dataFolder.empty() && demoDisc)
        options.dataFolder = demoDisc;
    // With no folder given and no demoDisc, nothing is mounted and the start goes on. A folder
    // that fails ends here, before a window opens.
    if (!options.dataFolder.empty() && !discMountRoot(options.dataFolder.c_str(), error))
    {
        std::fprintf(stderr, "quorvel: %s\n", error.c_str());
        return 1;
    }
    if (!options.headless && !hostWindowOpen(error))
    {
        std::fprintf(stderr, "quorvel: no window can be opened (%s); running headless (--headless skips this).\n",
                     error.c_str());
        options.headless = true;
    }
    // Stored only now, because the data folder and headless may have been changed above.
    hostSetOptions(options);
    padSetSource(&hostPadSource());
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    g_report = report;
    setSystemExitHook(onSystemExit);
    return -1;
}

const char* hostStopReason()
{
    return g_reason;
}

void hostStop()
{
    padSetSource(nullptr);
    hostWindowClose();
    const std::string& path = hostOptions().screenshot;
    // hostStop may run more than once; the flag is set before the attempt, so a failed write is
    // not tried again.
    if (!path.empty() && !g_screenshotWritten)
    {
        g_screenshotWritten = true;
        std::string error;
        if (!viWriteXfbPng(path.c_str(), g_lastShown.empty() ? nullptr : g_lastShown.data(), error))
            std::fprintf(stderr, "quorvel: no screenshot: %s\n", error.c_str());
    }
}

} // namespace pl
