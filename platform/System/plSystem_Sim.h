#pragma once
// Test controls of the system services: the console settings a test sets,
// and the delivery and reset of the RESET and POWER buttons; with the
// buttons' presses and the exit hook that both backends drive
// (plSystem_Backend.h). Only tests, tools and the sim backend include this
// header.
#include <cstdint>

#include "platform/System/plSystem_Backend.h"
#include "platform/System/plSystem_Config.h"
#include "platform/System/plSystem_Power.h"

namespace pl
{

void setConsoleLanguage(int code);
void setAspectRatioSetting(int setting);
void setSoundMode(int mode);
void setProgressiveModeSetting(int setting);
void setEuRgb60ModeSetting(int setting);

// A delivery point: runs the callbacks of held presses (only while
// interrupts are enabled), and whatever else is pending.
void deliverButtonPresses();

// No callbacks installed, no presses held, default exit hook.
void resetPowerState();

} // namespace pl
