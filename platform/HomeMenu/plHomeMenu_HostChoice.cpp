#include "platform/HomeMenu/plHomeMenu_HostChoice.h"

namespace pl
{

std::int32_t homeMenuHostChoose(HomeMenuHostChoice& choice, const HBMControllerData& controllers,
                                std::uint32_t step)
{
    std::int32_t chosen = HOME_MENU_SELECT_NULL;
    for (std::int32_t c = 0; c < PAD_PORT_COUNT; ++c)
    {
        const KPADStatus* sample = controllers.wiiCon[c].kpad;
        const std::uint32_t held = sample ? sample->remote.held : 0;
        const std::uint32_t pressed = step <= 1 ? 0 : held & ~choice.heldBefore[c];
        choice.heldBefore[c] = held;
        if (pressed & (PAD_BUTTON_HOME | PAD_BUTTON_B))
            chosen = HOME_MENU_SELECT_HOME_BUTTON;
    }
    return chosen;
}

} // namespace pl
