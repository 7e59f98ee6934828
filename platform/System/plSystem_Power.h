#pragma once
// Host stand-in for the console's RESET and POWER buttons and for the calls
// that leave the program: restart, return to the console's menu, power off.
//
// The button callbacks run at "interrupt time": a press raises an interrupt
// (platform/System/plSystem_Interrupts.h) and is a delivery point, so it
// runs the installed callback at once when interrupts are enabled; else the
// press is held until the next delivery point with interrupts enabled (such
// as deliverButtonPresses()). A callback is spent by the press
// that runs it; a handler that wants the next press installs itself again. A
// press with no callback installed is dropped.
//
// The exits never return. They go through an exit hook: the default ends the
// process cleanly with status 0; the host program and tests install their own
// (plSystem_Backend.h; a test's hook typically records the exit and unwinds back
// to the test). Should a hook return, the default exit follows.
//
// What a backend provides:
//
//   call                 host backend                                 sim backend
//   button presses       Ctrl-C, closing the window, frame limit:    pressResetButton / pressPowerButton
//                        POWER                                        (plSystem_Backend.h)
//   systemRestart...     the host's report, then back to the         the exit hook a test installs
//                        program's entry point (plHost_Session.h's
//                        hostRunGame), or a clean exit outside it
#include <cstdint>

namespace pl
{

using ButtonCallback = void (*)();

// Install the callback; each answers the one it replaces (null allowed).
ButtonCallback setResetCallback(ButtonCallback callback);
ButtonCallback setPowerCallback(ButtonCallback callback);
ButtonCallback getResetCallback();
ButtonCallback getPowerCallback();

enum class SystemExit : std::int32_t
{
    Restart,
    ReturnToMenu,
    Shutdown,
};

// Restarts the program; code is the console's reset code (1 restarts this
// disc's program).
[[noreturn]] void systemRestart(std::uint32_t code);
[[noreturn]] void systemReturnToMenu();
[[noreturn]] void systemShutdown();

} // namespace pl
