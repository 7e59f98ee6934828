/*
 * Keeps one callback pointer, null at first; setting it hands back the previous one so a caller
 * can restore it.
 */
#include "platform/Graphics/plGraphics_Sim.h"

namespace pl
{

namespace
{
GxBreakPointCallback g_breakPoint = nullptr;
} // namespace

GxBreakPointCallback gxSetBreakPointCallback(GxBreakPointCallback callback)
{
    const GxBreakPointCallback previous = g_breakPoint;
    g_breakPoint = callback;
    return previous;
}

GxBreakPointCallback gxGetBreakPointCallback() { return g_breakPoint; }

} // namespace pl
