/*
 * Keeps submitted draws and formatted graphics calls in memory for reading back. A draw goes into
 * the list and, while rasterising is on, also to the raster queue; a call becomes a line of text
 * while the log is on. Errors, the command queue and the break-point callback are left to the
 * shared part.
 */
#include "platform/Graphics/plGraphics_Sim.h"

#include <cstdio>

namespace pl
{

namespace
{
std::vector<GxDraw> g_draws;
std::vector<std::string> g_log;
bool g_rasterise = false;
bool g_keepCalls = true;
} // namespace

void gxBackendDraw(GxDraw&& draw)
{
    // The queue gets a copy, which has to be made before draw is moved into the list.
    if (g_rasterise)
        gxQueueRasterDraw(GxDraw(draw));
    g_draws.push_back(std::move(draw));
}

void gxSimRasterise(bool on)
{
    g_rasterise = on;
}

void gxSimKeepCallLog(bool on)
{
    g_keepCalls = on;
}

void gxBackendCall(const GxCall& call)
{
    if (g_keepCalls)
        g_log.push_back(gxFormatCall(call));
}

bool gxBackendKeepsCalls()
{
    return g_keepCalls;
}

// Integer 3, real 0.5 and a null pointer given to a call f read "f(3, 0.5, null)".
std::string gxFormatCall(const GxCall& call)
{
    std::string text = call.name;
    text += '(';
    for (std::uint32_t i = 0; i < call.count; ++i)
    {
        const GxCallArg& a = call.args[i];
        char buffer[40];
        switch (a.kind)
        {
        case GxCallArg::INTEGER:
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(a.integer));
            break;
        case GxCallArg::REAL:
            std::snprintf(buffer, sizeof buffer, "%g", a.real);
            break;
        case GxCallArg::POINTER:
            if (a.pointer)
                std::snprintf(buffer, sizeof buffer, "0x%llx",
                              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(a.pointer)));
            else
                std::snprintf(buffer, sizeof buffer, "null");
            break;
        }
        if (i)
            text += ", ";
        text += buffer;
    }
    text += ')';
    return text;
}

// This is the live list: later draws or a clear change it and can invalidate references to its
// elements.
const std::vector<GxDraw>& gxGetDraws()
{
    return g_draws;
}

std::uint32_t gxGetErrorCount()
{
    return gxSharedErrorCount();
}

void gxClearDraws()
{
    g_draws.clear();
}

const std::vector<std::string>& gxGetCallLog()
{
    return g_log;
}

void gxClearCallLog()
{
    g_log.clear();
}

// The rasterise and call log switches keep their settings.
void gxResetState()
{
    gxSharedReset();
    g_draws.clear();
    g_log.clear();
}

void gxSimStallProcessor(bool stalled)
{
    gxSharedStallProcessor(stalled);
}

std::uint32_t gxSimQueuedCommands()
{
    return gxSharedQueuedCommands();
}

std::size_t gxSimSpareVertexRoom()
{
    return gxSharedSpareVertexRoom();
}

GxBreakPointCallback gxGetBreakPointCallback()
{
    return gxSharedBreakPointCallback();
}

} // namespace pl
