#include "platform/HomeMenu/plHomeMenu_HostChoice.h"

namespace pl
{

std::int32_t homeMenuHostChoose(HomeMenuHostChoice& choice, const HBMControllerData& controllers,
                                std::uint32_t step)
{
    if (step <= 1)
        choice.highlighted = HOME_MENU_SELECT_NULL;
    std::uint32_t pressed = 0;
    for (std::int32_t c = 0; c < PAD_PORT_COUNT; ++c)
    {
        const KPADStatus* sample = controllers.wiiCon[c].kpad;
        const std::uint32_t held = sample ? sample->remote.held : 0;
        if (step > 1)
            pressed |= held & ~choice.heldBefore[c];
        choice.heldBefore[c] = held;
    }
    // Going back wins over a choice made in the same step: leaving the
    // program must never be the result of an ambiguous step.
    if (pressed & (PAD_BUTTON_HOME | PAD_BUTTON_B))
        return HOME_MENU_SELECT_HOME_BUTTON;
    if ((pressed & PAD_BUTTON_LEFT) && !(pressed & PAD_BUTTON_RIGHT))
        choice.highlighted = HOME_MENU_SELECT_BUTTON1;
    else if ((pressed & PAD_BUTTON_RIGHT) && !(pressed & PAD_BUTTON_LEFT))
        choice.highlighted = HOME_MENU_SELECT_BUTTON2;
    else if (pressed & PAD_BUTTON_A)
        return choice.highlighted;
    return HOME_MENU_SELECT_NULL;
}

} // namespace pl
