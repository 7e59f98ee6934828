#include "platform/System/plSystem_Config.h"

#include "platform/Host/plHost_Options.h"
#include "platform/System/plSystem_Sim.h"

namespace pl
{

namespace
{
bool g_languageSet = false;
int g_language = 1;
bool g_aspectSet = false;
int g_aspect = 0;
} // namespace

int getAspectRatioSetting()
{
    if (!g_aspectSet)
    {
        g_aspectSet = true;
        g_aspect = hostAspectRatio();
    }
    return g_aspect;
}

void setAspectRatioSetting(int setting)
{
    g_aspectSet = true;
    g_aspect = setting ? 1 : 0;
}

int getConsoleLanguage()
{
    if (!g_languageSet)
    {
        g_languageSet = true;
        g_language = hostConsoleLanguage();
    }
    return g_language;
}

void setConsoleLanguage(int code)
{
    g_languageSet = true;
    g_language = code;
}

} // namespace pl
