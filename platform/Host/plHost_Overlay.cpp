#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/HomeMenu/plHomeMenu_Backend.h"

namespace pl
{

namespace
{
std::uint32_t g_heldBefore[PAD_PORT_COUNT] = {};
} // namespace

// Nothing is rasterised yet: the primitive has been checked and goes.
void gxBackendDraw(GxDraw&&) {}

// The player closes the menu with HOME or B, pressed while it is open (the
// press that opened it does not count).
std::int32_t homeMenuBackendChoose(const HBMControllerData& controllers, std::uint32_t step)
{
    std::int32_t chosen = HOME_MENU_SELECT_NULL;
    for (std::int32_t c = 0; c < PAD_PORT_COUNT; ++c)
    {
        const KPADStatus* sample = controllers.wiiCon[c].kpad;
        const std::uint32_t held = sample ? sample->remote.held : 0;
        const std::uint32_t pressed = step <= 1 ? 0 : held & ~g_heldBefore[c];
        g_heldBefore[c] = held;
        if (pressed & (PAD_BUTTON_HOME | PAD_BUTTON_B))
            chosen = HOME_MENU_SELECT_HOME_BUTTON;
    }
    return chosen;
}

} // namespace pl
