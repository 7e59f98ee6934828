// The program's entry point. The host layer takes its own options (the disc
// folder, a frame limit) out of the command line and mounts the disc folder
// as the disc's root (by default the demo disc the build makes); everything
// else goes to the game as it is.
//
// On the console the player ends the game with the POWER button. The host
// does the same for a frame limit and for an interrupt from the terminal
// (Ctrl-C): it presses POWER, and the game leaves through its own power-off
// path, at the end of which the host prints what it ran.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Application/kApplication.h"
#include "platform/Disc/plDisc_Folder.h"
#include "platform/Host/plHost_Options.h"
#include "platform/System/plSystem_Power.h"
#include "platform/Video/plVideo_Interface.h"

#ifndef QUORVEL_DEMO_DISC
#define QUORVEL_DEMO_DISC ""
#endif

namespace
{
std::atomic<bool> g_interrupted{false};
bool g_powerPressed = false;
const char* g_reason = "the game asked to quit";

void onSignal(int) { g_interrupted = true; }

void onRetrace(std::uint32_t retraces)
{
    if (g_powerPressed)
        return;
    const std::uint64_t limit = pl::hostOptions().frameLimit;
    if (g_interrupted)
        g_reason = "interrupted";
    else if (limit != 0 && retraces >= limit)
        g_reason = "frame limit reached";
    else
        return;
    g_powerPressed = true;
    pl::pressPowerButton();
}

void report(const char* how)
{
    const std::uint32_t frames = pl::viGetRetraceCount();
    int ticking = 0;
    if (kApplication* app = ktSingleton<kApplication>::get())
        ticking = app->getSystems().getTickList().getCount();
    std::printf("quorvel: %s after %u frames (%.1f s at 60 Hz) with %d engine systems ticking; %s.\n", how, frames,
                frames / 60.0, ticking, g_reason);
    std::fflush(stdout);
}

void onSystemExit(pl::SystemExit how, std::uint32_t)
{
    report(how == pl::SystemExit::Shutdown ? "powered off" : how == pl::SystemExit::Restart ? "restart requested"
                                                                                              : "returned to menu");
}
} // namespace

int main(int argc, char** argv)
{
    pl::HostOptions options;
    std::vector<std::string> rest;
    std::string error;
    if (!pl::hostParseOptions(argc, argv, options, rest, error))
    {
        std::fprintf(stderr, "quorvel: %s\nusage: quorvel [--data <disc folder>] [--frames <count>]\n", error.c_str());
        return 2;
    }
    if (options.dataFolder.empty())
        options.dataFolder = QUORVEL_DEMO_DISC;
    pl::hostSetOptions(options);
    if (!options.dataFolder.empty() && !pl::discMountRoot(options.dataFolder.c_str(), error))
    {
        std::fprintf(stderr, "quorvel: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    pl::viSetRealTimePacing(true);
    pl::viSetHostRetraceHook(onRetrace);
    pl::setSystemExitHook(onSystemExit);

    ktArray<kString> args;
    for (const std::string& a : rest)
        args.add(kString(a.c_str()));
    kApplicationCreate(args);
    args.clear();
    report("ended");
    return 0;
}
