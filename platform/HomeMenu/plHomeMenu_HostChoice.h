#pragma once
// How the player closes the HOME-button menu on the host, where the menu is
// not drawn: HOME or B, pressed while the menu is open, goes back to the
// game. A pure rule over the controller records of each step, so that it
// can be checked without a window.
#include <cstdint>

#include "platform/HomeMenu/plHomeMenu_Library.h"

namespace pl
{

struct HomeMenuHostChoice
{
    // The buttons each channel held at the previous step.
    std::uint32_t heldBefore[PAD_PORT_COUNT] = {};
};

// step counts the menu's steps from 1; at the first, buttons still held from
// the press that opened the menu do not count. Answers
// HOME_MENU_SELECT_HOME_BUTTON or HOME_MENU_SELECT_NULL.
std::int32_t homeMenuHostChoose(HomeMenuHostChoice& choice, const HBMControllerData& controllers,
                                std::uint32_t step);

} // namespace pl
