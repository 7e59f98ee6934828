#pragma once
// The host's settings, all in one place: the command-line options the host
// takes out of the command line before the game sees it, and the environment
// variables that stand in for the console's settings. Nothing else in the
// program reads the environment.
//
//   option           variable                   default                        meaning
//   --data <folder>  QUORVEL_DATA               the build's demo disc          the folder whose files form the disc
//   --frames <n>     QUORVEL_FRAMES             0                              stop after n frames (0: until asked to quit)
//   --headless       QUORVEL_HEADLESS=1         off                            no window, no sound device, no keyboard or pads
//   --screenshot     QUORVEL_SCREENSHOT         none                           at exit, write the last frame shown
//     <file>                                                                   as a PNG file
//   --record-input                                                             write what the keyboard and pads
//     <file>                                                                   hold each frame to the file (an input
//                                                                              log, plHost_InputLog.h)
//   --replay-input                                                             play the input log's frames instead of
//     <file>                                                                   the devices; POWER is pressed where the
//                                                                              recorded run pressed it
//   --screenshot-at                                                            write the picture shown at frame n (from 1)
//     <n>:<file>                                                               as a PNG file (may be repeated)
//   --state-hash                                                               at exit, print the game's state hash
//   --first-frame                                                              when the game presents its first frame
//     <file>                                                                   (the screen no longer blanked), write that
//                                                                              frame's number to the file (for measuring
//                                                                              start-up)
//   --help                                                                     print this table and exit
//                    QUORVEL_SAVE_DIR           $XDG_DATA_HOME/quorvel/nand    the folder of the save area
//                                               or ~/.local/share/quorvel/nand
//                    QUORVEL_CONSOLE_LANGUAGE   1                              the console's language (0 to 9)
//                    QUORVEL_WIDESCREEN         0                              1: the television is 16:9
//                    QUORVEL_MEM1_MB            24                             size of the first memory arena
//                    QUORVEL_MEM2_MB            64                             size of the second memory arena
//                    QUORVEL_RASTER_THREADS     the cores the process may      threads of the software rasteriser
//                                               run on, at most 8              (1 to 64)
//
// The table itself is hostOptionTable(); --help prints it, and under it
// how frames are counted: the television's retraces from 1, on across a
// reset, for --frames, --screenshot-at, --first-frame, an input log's
// entries (entry n is read in frame n) and demoplan's trace.
//
// A run headless, recording or replaying input repeats exactly: the time
// base is stepped (plTime_Clock.h), frames are not paced without a window,
// and the game seeds its random numbers with HOST_FIXED_SEED.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pl
{

struct HostOptions
{
    std::string dataFolder;
    std::uint64_t frameLimit = 0;
    bool headless = false;
    std::string screenshot; // "" for none
    std::string recordInput; // "" for none
    std::string replayInput; // "" for none
    struct Shot
    {
        std::uint64_t frame;
        std::string file;
    };
    std::vector<Shot> screenshotsAt;
    bool stateHash = false;
    std::string firstFrame; // "" for none
    bool help = false;

    // Whether the run must repeat exactly.
    bool fixedStep() const { return headless || !recordInput.empty() || !replayInput.empty(); }
};

// The seed of the game's random numbers in a run that repeats.
constexpr std::uint32_t HOST_FIXED_SEED = 0x5155u;

struct HostOptionInfo
{
    const char* option;   // "" when only the variable sets it
    const char* variable; // "" when only the option sets it
    const char* fallback; // the default
    const char* meaning;
};

// Every setting of the host, in the order --help lists them.
const HostOptionInfo* hostOptionTable(std::size_t& count);
void hostPrintOptions(std::FILE* out);

// Reads the environment, then the command line (which wins). The arguments
// that are not the host's are left in `rest`, the program name first.
// False with a message in error for a malformed option, or a console
// setting's variable whose value is outside what it takes.
bool hostParseOptions(int argc, const char* const* argv, HostOptions& options, std::vector<std::string>& rest,
                      std::string& error);

// The options of this run: those given to hostSetOptions, else the
// environment's.
const HostOptions& hostOptions();
void hostSetOptions(const HostOptions& options);

// The console settings the environment stands in for. Each reads the
// environment when called; a value that cannot be used gives the default
// (the program never meets one: hostParseOptions refuses it at start).
std::string hostSaveFolder();      // "" when not even HOME is set
int hostConsoleLanguage();         // 0 to 9
int hostAspectRatio();             // 0 for 4:3, 1 for 16:9
std::size_t hostArenaSize(int arena, std::size_t fallback); // bytes; arena 0 or 1
// QUORVEL_RASTER_THREADS, else the cores the process's CPU affinity allows
// (at most 8).
std::uint32_t hostRasterThreads();

// Whether the environment names a desktop to open a window on (DISPLAY or
// WAYLAND_DISPLAY).
bool hostDisplayNamed();

} // namespace pl
