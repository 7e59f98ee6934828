#include "platform/Host/plHost_Session.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Disc/plDisc_Folder.h"
#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/Host/host/plHost_Backend.h"
#include "platform/Host/plHost_Files.h"
#include "platform/Host/plHost_InputLog.h"
#include "platform/Host/plHost_Options.h"
#include "platform/Memory/plMemory_HostAllocator.h"
#include "platform/System/plSystem_Backend.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Video/plVideo_Backend.h"
#include "platform/Video/plVideo_Png.h"
#include "platform/Video/plVideo_Xfb.h"

namespace pl
{

namespace
{
std::atomic<bool> g_interrupted{false};
bool g_windowClosed = false;
bool g_powerPressed = false;
const char* g_reason = "the game asked to quit";
HostReport g_report = nullptr;
std::chrono::steady_clock::time_point g_nextRetrace;
// With --screenshot: the last picture shown (empty while none has been),
// in the host's memory.
HostBytes g_lastShown;
bool g_stopped = false;
bool g_startFailed = false;
// An input log, picture or first frame's number asked for could not be
// written (at its frame or at the end): the run ends failing.
bool g_outputLost = false;
HostStateHash g_stateHash = nullptr;

// The default disc folder, when relative, is the running program's
// neighbour: the build puts the game in <build>/game and its disc in
// <build>/data, and a program started from any working folder finds it
// there. (The build names it so, and not by its absolute path, so that the
// program's compile is the same in every clone and ccache can reuse it.)
std::string hostBesideProgram(const char* folder)
{
    const std::filesystem::path path(folder);
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (path.empty() || path.is_absolute() || ec)
        return folder;
    return (self.parent_path() / path).lexically_normal().string();
}
// What the controllers hold this frame, and the log being recorded or
// replayed.
HostInputFrame g_input;
HostInputLog g_log;
bool g_recording = false;
bool g_replaying = false;
bool g_framePresented = false;

// The devices now: the keyboard plays port 0 while there is a window.
HostInputFrame readDevices()
{
    HostInputFrame frame;
    frame.keys = hostKeysHeld();
    for (int port = 0; port < PAD_PORT_COUNT; ++port)
    {
        HostPad pad;
        const bool hasPad = hostGamePad(port, pad);
        if (hasPad)
            frame.setPad(port, pad);
        if (hasPad || (port == 0 && hostHasWindow()))
            frame.attached = static_cast<std::uint8_t>(frame.attached | (1u << port));
    }
    return frame;
}

// The state of frame `frame`, from the log or from the devices.
void takeInput(std::uint32_t frame)
{
    if (g_replaying)
    {
        g_input = g_log.frame(frame);
        return;
    }
    g_input = readDevices();
    if (g_recording)
        g_log.append(g_input);
}

void onSignal(int) { g_interrupted = true; }

// With --first-frame: the number of the first frame the game presents,
// written the moment it is presented (a start-up benchmark waits for it).
void noteFirstFrame(std::uint32_t retraceCount)
{
    g_framePresented = true;
    const std::string& file = hostOptions().firstFrame;
    if (file.empty())
        return;
    // The number is written whole or the run ends failing: a full disc
    // shows only when the written text is flushed, at the close.
    std::FILE* out = std::fopen(file.c_str(), "w");
    bool written = out && std::fprintf(out, "%u\n", retraceCount) > 0;
    written = out && std::fclose(out) == 0 && written;
    if (!written)
    {
        std::fprintf(stderr, "quorvel: cannot write the first frame's number to %s\n", file.c_str());
        g_outputLost = true;
    }
}
} // namespace

void hostStop();

namespace
{

// What an exit throws back to hostRunGame.
struct HostExit
{
    SystemExit how;
};
bool g_inRun = false;
std::uint32_t g_restarts = 0;

void onSystemExit(SystemExit how, std::uint32_t)
{
    if (g_report)
        g_report(how == SystemExit::Shutdown  ? "powered off"
                 : how == SystemExit::Restart ? "restart requested"
                                              : "returned to menu");
    if (g_inRun)
        throw HostExit{how};
    hostStop();
}

// Where a replay presses POWER: where its recording did, or, when the game
// ended that run by itself, past the last recorded frame (a replay that
// does not end the same way still ends).
std::uint64_t replayEnd()
{
    return g_log.powerFrame() != 0 ? g_log.powerFrame() : g_log.frameCount();
}

// The end of the run, once: POWER is pressed and the game powers off.
void checkEnd(std::uint32_t retraces)
{
    if (g_powerPressed)
        return;
    const std::uint64_t limit = hostOptions().frameLimit;
    if (g_interrupted)
        g_reason = "interrupted";
    else if (g_windowClosed)
        g_reason = "the window was closed";
    else if (limit != 0 && retraces >= limit)
        g_reason = "frame limit reached";
    else if (g_replaying && retraces >= replayEnd())
        g_reason = "the replay ended";
    else
        return;
    g_powerPressed = true;
    if (g_recording)
        g_log.setPowerFrame(retraces);
    pressPowerButton();
}
} // namespace

const HostInputFrame& hostCurrentInput()
{
    return g_input;
}

// A television's 60 Hz: each retrace waits for the next tick. A run that
// repeats exactly steps its clock instead, and waits only to be watched.
void viBackendBeforeRetrace()
{
    stepTimeBaseToRetrace();
    if (hostOptions().fixedStep() && !hostHasWindow())
        return;
    using namespace std::chrono;
    constexpr auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / 60.0));
    const auto now = steady_clock::now();
    if (g_nextRetrace.time_since_epoch().count() == 0 || now > g_nextRetrace + 4 * period)
        g_nextRetrace = now; // first frame, or a long stall: do not race to catch up
    g_nextRetrace += period;
    std::this_thread::sleep_until(g_nextRetrace);
}

void viBackendAfterRetrace(std::uint32_t retraceCount, const void* xfb, bool black)
{
    // The picture is worked out only when something reads it: the window,
    // the last picture kept for --screenshot, a picture taken at this frame.
    bool looked = hostHasWindow() || !hostOptions().screenshot.empty();
    for (const HostOptions::Shot& shot : hostOptions().screenshotsAt)
        looked = looked || shot.frame == retraceCount;
    if (looked && xfb && !black)
        gxResolveDisplayCopy(xfb);
    hostWindowPresent(xfb, black);
    if (!g_framePresented && xfb && !black)
        noteFirstFrame(retraceCount);
    // The game may reuse or free the buffer before the end, so the picture
    // is kept. The black screen of the power-off is not a picture.
    if (!hostOptions().screenshot.empty() && xfb && !black)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(xfb);
        g_lastShown.assign(bytes, bytes + VI_XFB_SIZE);
    }
    for (const HostOptions::Shot& shot : hostOptions().screenshotsAt)
    {
        if (shot.frame != retraceCount)
            continue;
        std::string error;
        if (!viWriteXfbPng(shot.file.c_str(), black ? nullptr : static_cast<const std::uint8_t*>(xfb), error))
        {
            std::fprintf(stderr, "quorvel: no screenshot at frame %u: %s\n", retraceCount, error.c_str());
            g_outputLost = true;
        }
    }
    if (!hostWindowPumpEvents())
        g_windowClosed = true;
    takeInput(retraceCount);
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
        options.dataFolder = hostBesideProgram(demoDisc);
    if (!options.dataFolder.empty() && !discMountRoot(options.dataFolder.c_str(), error))
    {
        std::fprintf(stderr, "quorvel: %s\n", error.c_str());
        return 1;
    }
    if (!options.replayInput.empty())
    {
        if (!g_log.readFile(options.replayInput, error))
        {
            std::fprintf(stderr, "quorvel: %s\n", error.c_str());
            return 1;
        }
        g_replaying = true;
    }
    // What the run writes at its end, or at a frame, is found out now: a run
    // played through only to learn that its input log or picture had nowhere
    // to go would be lost.
    // Each path takes the spelling it is checked by and written at.
    std::vector<std::string*> outputs = {&options.recordInput, &options.screenshot, &options.firstFrame};
    for (HostOptions::Shot& shot : options.screenshotsAt)
        outputs.push_back(&shot.file);
    for (std::string* output : outputs)
        if (!output->empty() && !hostOutputPath(*output, error))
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
    g_recording = !options.recordInput.empty();
    hostSetOptions(options);
    // Without a window most frames are never looked at (see
    // viBackendAfterRetrace): their display copies are held, not converted.
    gxHoldDisplayCopies(options.headless);
    if (options.fixedStep())
        useSteppedTimeBase();
    takeInput(0);
    padSetSource(&hostPadSource());
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    g_report = report;
    setSystemExitHook(onSystemExit);
    return -1;
}

void hostRunGame(void (*game)(void* context), void (*afterRun)(void* context), void* context)
{
    for (;;)
    {
        bool restart = false;
        g_inRun = true;
        try
        {
            game(context);
        }
        catch (const HostExit& exit)
        {
            restart = exit.how == SystemExit::Restart;
        }
        g_inRun = false;
        if (afterRun)
            afterRun(context);
        if (!restart)
            return;
        ++g_restarts;
    }
}

std::uint32_t hostRestartCount()
{
    return g_restarts;
}

const char* hostStopReason()
{
    return g_reason;
}

void hostFailStart()
{
    g_reason = "the game could not start";
    g_startFailed = true;
}

int hostExitStatus()
{
    return g_startFailed || g_outputLost ? 1 : 0;
}

void hostSetStateHash(HostStateHash hash)
{
    g_stateHash = hash;
}

void hostStop()
{
    padSetSource(nullptr);
    hostWindowClose();
    if (g_stopped)
        return;
    g_stopped = true;
    const HostOptions& options = hostOptions();
    if (options.stateHash)
    {
        if (g_stateHash)
            std::printf("quorvel: state hash %016llx\n", static_cast<unsigned long long>(g_stateHash()));
        else
            std::printf("quorvel: no state hash (the game gave none)\n");
        std::fflush(stdout);
    }
    if (g_recording)
    {
        std::string error;
        if (!g_log.writeFile(options.recordInput, error))
        {
            std::fprintf(stderr, "quorvel: the input was not recorded: %s\n", error.c_str());
            g_outputLost = true;
        }
    }
    const std::uint32_t frames = viState().retraces;
    for (const HostOptions::Shot& shot : options.screenshotsAt)
        if (shot.frame > frames)
            std::fprintf(stderr, "quorvel: no screenshot at frame %llu: the run ended at frame %u\n",
                         static_cast<unsigned long long>(shot.frame), frames);
    const std::string& path = options.screenshot;
    if (!path.empty())
    {
        std::string error;
        if (!viWriteXfbPng(path.c_str(), g_lastShown.empty() ? nullptr : g_lastShown.data(), error))
        {
            std::fprintf(stderr, "quorvel: no screenshot: %s\n", error.c_str());
            g_outputLost = true;
        }
    }
}

} // namespace pl
