#pragma once
// What the backends share of the system services: the console settings as
// the host stands in for them (read by the settings' getters, set by the sim
// backend's setters), and the RESET and POWER buttons and the exit hook that
// both backends drive (the host presses POWER for Ctrl-C, a closed window or
// the frame limit, and hooks the exits for its report; tests press either
// and record the exits). Included by the backends and plSystem_Sim.h only.
#include <cstdint>

#include "platform/System/plSystem_Power.h"

namespace pl
{

// A setting not yet set is taken from the host's options at its first read.
struct ConsoleSettings
{
    bool languageSet = false;
    int language = 1;
    bool aspectSet = false;
    int aspect = 0;
    int soundMode = 1;
    // The host has no option for these: interlaced, 50 Hz for PAL.
    int progressive = 0;
    int euRgb60 = 0;
};
ConsoleSettings& consoleSettings();

// The player presses a button.
void pressResetButton();
void pressPowerButton();

// how: which exit; code: the restart code (0 for the other two).
using SystemExitHook = void (*)(SystemExit how, std::uint32_t code);
// Null restores the default clean exit.
void setSystemExitHook(SystemExitHook hook);

struct PowerButton
{
    ButtonCallback callback = nullptr;
    bool held = false;
};

struct PowerState
{
    PowerButton reset;
    PowerButton power;
    SystemExitHook exitHook = nullptr;
};
PowerState& powerState();

} // namespace pl
