// The program's entry point. The host layer takes its own options (the disc
// folder, a frame limit, headless; --help lists them) out of the command
// line, mounts the disc folder as the disc's root (by default the demo disc
// the build makes) and opens its window; everything else goes to the game as
// it is, except a "--" option the host does not know, which is refused with
// the table of options. A game that cannot start (no disc, or a broken one) says why and
// ends with status 1.
//
// On the console the player ends the game with the POWER button, or leaves
// it through the HOME-button menu's "Wii Menu". The host presses POWER for a
// frame limit, an interrupt from the terminal (Ctrl-C) and the window being
// closed; the game then leaves in order: its loop ends, it releases itself
// and the engine, and the error system takes the way out, at which this
// prints what it ran, releases what the console's system would take, and
// ends with status 0. A reset (the HOME-button menu's "Reset", or RESET)
// runs the game again from the start in this process (plHost_Session.h).
//
// A run that must repeat (headless, recording or replaying input) starts
// the random sequence from the host's fixed seed, and the game gives the
// host its state hash to print at exit when asked (--state-hash).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Application/kApplication.h"
#include "engine/External/kExternal_System.h"
#include "game/GameEngine/aGameEngine_StateHash.h"
#include "game/GameEngine/aQuorvel.h"
#include "platform/Host/plHost_Options.h"
#include "platform/Host/plHost_Session.h"
#include "platform/Video/plVideo_Interface.h"
#include "platform/Log/plLog_Channel.h"

#ifndef QUORVEL_DEMO_DISC
#define QUORVEL_DEMO_DISC ""
#endif

namespace
{
void report(const char* how)
{
    const std::uint32_t frames = pl::viGetRetraceCount();
    std::printf("quorvel: %s after %u frames (%.1f s at 60 Hz); %s.\n", how, frames, frames / 60.0,
                pl::hostStopReason());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const int status = pl::hostStart(argc, argv, QUORVEL_DEMO_DISC, rest, report);
    if (status >= 0)
        return status;
    // The game's own arguments are written "-name"; a "--" option the host
    // does not know is a mistake (a misspelt --data would otherwise run the
    // demo disc).
    for (const std::string& a : rest)
        if (a.rfind("--", 0) == 0)
        {
            pl::logLine(pl::LogLevel::Error, "GameEngine", "quorvel: unknown option \"%s\"\n\n", a.c_str());
            pl::hostPrintOptions(stderr);
            pl::hostStop();
            return 2;
        }
    if (pl::hostOptions().fixedStep())
        kSystem::srand(pl::HOST_FIXED_SEED);
    pl::hostSetStateHash(&aStateHashOfRunningGame);

    ktArray<kString> args;
    for (const std::string& a : rest)
        args.add(kString(a.c_str()));
    pl::hostRunGame([](void* a) { kApplicationCreate(*static_cast<ktArray<kString>*>(a)); },
                    [](void*) { kApplication::releaseLeftAtExit(); }, &args);
    args.clear();
    if (aQuorvel::didNotStart())
    {
        pl::hostFailStart();
        report("ended");
    }
    pl::hostStop();
    return pl::hostExitStatus();
}
