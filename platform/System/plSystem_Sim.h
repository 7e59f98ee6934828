#pragma once
// Test and host controls of the system services: the console settings a test
// sets (sim backend only), the RESET and POWER buttons a test or the host
// backend presses, and the hook through which the program's exits go. Only
// tests, tools and the backends include this header.
#include <cstdint>

#include "platform/System/plSystem_Config.h"
#include "platform/System/plSystem_Power.h"

namespace pl
{

void setConsoleLanguage(int code);
void setAspectRatioSetting(int setting);
void setSoundMode(int mode);
void setProgressiveModeSetting(int setting);
void setEuRgb60ModeSetting(int setting);

// The player presses a button.
void pressResetButton();
void pressPowerButton();
// A delivery point: runs the callbacks of held presses (only while
// interrupts are enabled), and whatever else is pending.
void deliverButtonPresses();

// how: which exit; code: the restart code (0 for the other two).
using SystemExitHook = void (*)(SystemExit how, std::uint32_t code);
// Null restores the default clean exit.
void setSystemExitHook(SystemExitHook hook);

// No callbacks installed, no presses held, default exit hook.
void resetPowerState();

} // namespace pl
