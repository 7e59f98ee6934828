#pragma once
// The host program around the game: what the game's entry point calls
// before it starts the game and after the game has ended.
//
// hostStart takes the host's options out of the command line
// (plHost_Options.h), mounts the disc folder, opens the window, the keyboard
// and the game pads (unless headless), and arranges for the end of the run:
// a frame limit, Ctrl-C and closing the window each press the console's
// POWER button once, so the game leaves through its own power-off path, at
// the end of which the report function runs (hostRunGame). Frames are paced at 60 a
// second (not at all headless in a run that repeats exactly, which steps the
// time base instead of following the host's clock).
//
// The keyboard and the game pads are read once a frame, right after the
// window's events; the game's reads within the frame all see that state.
// --record-input writes each frame's state to an input log at the end of the
// run; --replay-input takes the states from a log instead of the devices
// (through the same mapping into the Remote's records) and presses POWER at
// the frame where the recorded run pressed it.
//
// Limitations:
// [ ] a log from a run that crashes: the log is written when the run ends
// [ ] replaying from another save area, console settings or disc: the log does not hold
//     them
#include <cstdint>
#include <string>
#include <vector>

namespace pl
{

// how: "powered off", "restart requested" or "returned to menu".
using HostReport = void (*)(const char* how);

// Answers -1 when the game should run, with its own arguments (the program
// name first) in gameArgs; otherwise the status the program should exit with
// at once (0 after --help, 2 for a malformed option, 1 when the disc folder
// cannot be used, the input log to replay cannot be read, or a file the run
// would write (input log, pictures, first frame's number) cannot be written
// where it is asked for). demoDisc is the disc folder when none is given; a
// relative one is taken from the running program's folder, not the working
// folder.
int hostStart(int argc, char** argv, const char* demoDisc, std::vector<std::string>& gameArgs, HostReport report);

// The game's digest of its own state, which the host prints at exit when
// --state-hash is given ("quorvel: state hash 0123456789abcdef"). The host
// only calls it: what it covers is the game's business.
using HostStateHash = std::uint64_t (*)();
void hostSetStateHash(HostStateHash hash);

// Why the run ended: "the game asked to quit", "interrupted", "frame limit
// reached", "the window was closed", "the replay ended" or "the game could
// not start".
const char* hostStopReason();

// The game could not start (it has said why): the run ends for that reason
// and the program's exit status (hostExitStatus) is 1 instead of 0. It is 1
// too when the input log, a picture (--screenshot, --screenshot-at) or the
// first frame's number could not be written (their paths are checked at
// start, but the disc may fill meanwhile).
void hostFailStart();
int hostExitStatus();

// Runs the game: game(context), until the game has ended. The exits
// (power off, return to the console's menu, restart) do not end the process
// inside the game: the report runs ("powered off", "returned to menu",
// "restart requested") and the game's run unwinds back to this call; then
// afterRun(context) releases what the run left for the console's system to
// take. After a power-off or a return to the menu this call returns (the
// program then stops the host and ends with status 0); after a restart the
// game runs again from the start in the same process. The frame count, the
// window, the devices and the input log being replayed or recorded go on
// across a restart, so a log holds the whole session, restarts included.
// Outside this call an exit ends the process at once, after the report and
// hostStop.
void hostRunGame(void (*game)(void* context), void (*afterRun)(void* context), void* context);
// The restarts hostRunGame has made so far.
std::uint32_t hostRestartCount();

// Closes the window and the devices, and the first time prints the state
// hash asked for, writes the input log being recorded and the screenshot
// asked for: the last picture shown before the screen went black for the end
// (a black one when none was shown).
void hostStop();

} // namespace pl
