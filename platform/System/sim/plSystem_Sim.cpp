/*
 * Writes a test's choices into the state that the settings' getters and the buttons use. Setting
 * the language or aspect ratio also marks it as set, so the first read does not replace it with
 * the host's.
 */
#include "platform/System/plSystem_Sim.h"

#include "platform/System/plSystem_Backend.h"
#include "platform/System/plSystem_Interrupts.h"

namespace pl
{

void setAspectRatioSetting(int setting)
{
    consoleSettings().aspectSet = true;
    consoleSettings().aspect = setting ? 1 : 0;
}

void setProgressiveModeSetting(int setting)
{
    consoleSettings().progressive = setting ? 1 : 0;
}

void setEuRgb60ModeSetting(int setting)
{
    consoleSettings().euRgb60 = setting ? 1 : 0;
}

void setConsoleLanguage(int code)
{
    consoleSettings().languageSet = true;
    consoleSettings().language = code;
}

void setSoundMode(int mode)
{
    consoleSettings().soundMode = mode;
}

void deliverButtonPresses()
{
    pollInterrupts();
}

// Assigned in place, so interrupts still queued keep valid button addresses.
void resetPowerState() { powerState() = PowerState(); }

} // namespace pl
