/*
 * Answers the settings' getters from one shared ConsoleSettings object. The language and the
 * aspect ratio come from the host at their first read and are then kept, unless a setter has
 * already marked them as set. The other settings are returned as stored.
 */
#include "platform/System/plSystem_Config.h"

#include "platform/Host/plHost_Options.h"
#include "platform/System/plSystem_Backend.h"

namespace pl
{

ConsoleSettings& consoleSettings()
{
    static ConsoleSettings settings;
    return settings;
}

int getAspectRatioSetting()
{
    ConsoleSettings& s = consoleSettings();
    if (!s.aspectSet)
    {
        s.aspectSet = true;
        s.aspect = hostAspectRatio();
    }
    return s.aspect;
}

int getProgressiveModeSetting()
{
    return consoleSettings().progressive;
}

int getEuRgb60ModeSetting()
{
    return consoleSettings().euRgb60;
}

int getConsoleLanguage()
{
    ConsoleSettings& s = consoleSettings();
    if (!s.languageSet)
    {
        s.languageSet = true;
        s.language = hostConsoleLanguage();
    }
    return s.language;
}

int getSoundMode()
{
    return consoleSettings().soundMode;
}

} // namespace pl
