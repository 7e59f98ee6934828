#include "platform/System/plSystem_Interrupts.h"

namespace pl
{

namespace
{
bool g_enabled = true;
} // namespace

bool disableInterrupts()
{
    const bool previous = g_enabled;
    g_enabled = false;
    return previous;
}

bool restoreInterrupts(bool enabled)
{
    const bool previous = g_enabled;
    g_enabled = enabled;
    return previous;
}

bool areInterruptsEnabled()
{
    return g_enabled;
}

} // namespace pl
