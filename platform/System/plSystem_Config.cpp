#include "platform/System/plSystem_Config.h"

#include <cstdlib>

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
        const char* v = std::getenv("QUORVEL_WIDESCREEN");
        g_aspect = (v && v[0] == '1' && v[1] == '\0') ? 1 : 0;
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
        if (const char* v = std::getenv("QUORVEL_CONSOLE_LANGUAGE"))
        {
            char* end = nullptr;
            long code = std::strtol(v, &end, 10);
            if (end != v && *end == '\0' && code >= 0 && code <= 255)
                g_language = static_cast<int>(code);
        }
    }
    return g_language;
}

void setConsoleLanguage(int code)
{
    g_languageSet = true;
    g_language = code;
}

} // namespace pl
