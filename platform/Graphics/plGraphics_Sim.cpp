/*
 * Holds recorded draws in one list, which gxBackendDraw fills in order; references from gxGetDraws
 * see later draws and clears too.
 */
#include "platform/Graphics/plGraphics_Sim.h"

namespace pl
{

namespace
{
std::vector<GxDraw> g_draws;
} // namespace

void gxBackendDraw(GxDraw&& draw)
{
    g_draws.push_back(std::move(draw));
}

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

void gxResetState()
{
    gxSharedReset();
    g_draws.clear();
}

} // namespace pl
