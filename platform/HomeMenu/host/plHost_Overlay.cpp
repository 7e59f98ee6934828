#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/HomeMenu/plHomeMenu_Backend.h"
#include "platform/HomeMenu/plHomeMenu_HostChoice.h"
#include "platform/HomeMenu/plHomeMenu_HostDraw.h"

namespace pl
{

namespace
{
HomeMenuHostChoice g_choice;
} // namespace

// The primitive is drawn into the embedded frame buffer.
void gxBackendDraw(GxDraw&& draw)
{
    gxQueueRasterDraw(std::move(draw));
}
// The game keeps no record of its calls.
void gxBackendCall(const GxCall&) {}
bool gxBackendKeepsCalls()
{
    return false;
}

std::int32_t homeMenuBackendChoose(const HBMControllerData& controllers, std::uint32_t step)
{
    return homeMenuHostChoose(g_choice, controllers, step);
}

void homeMenuBackendDraw()
{
    homeMenuHostDraw(g_choice.highlighted);
}

} // namespace pl
