#pragma once
// How the player uses the HOME-button menu on the host, where the console's
// menu library and its pointer do not exist. The menu shows the console
// menu's two buttons side by side, "Wii Menu" (HOME_MENU_SELECT_BUTTON1,
// the console's menu) and "Reset" (HOME_MENU_SELECT_BUTTON2); none is
// highlighted when the menu opens. LEFT highlights "Wii Menu", RIGHT
// "Reset", and A chooses the highlighted button (A with none highlighted
// does nothing); HOME or B goes back to the game. Only presses count (a
// button down at this step and up at the one before), on any channel. A pure
// rule over the controller records of each step, so that it can be checked
// without a window.
#include <cstdint>

#include "platform/HomeMenu/plHomeMenu_Library.h"

namespace pl
{

struct HomeMenuHostChoice
{
    // The buttons each channel held at the previous step.
    std::uint32_t heldBefore[PAD_PORT_COUNT] = {};
    // HOME_MENU_SELECT_BUTTON1 or HOME_MENU_SELECT_BUTTON2 when highlighted,
    // else HOME_MENU_SELECT_NULL.
    std::int32_t highlighted = HOME_MENU_SELECT_NULL;
};

// step counts the menu's steps from 1; the first starts with no button
// highlighted, and buttons still held from the press that opened the menu
// do not count. Answers HOME_MENU_SELECT_HOME_BUTTON, the chosen button or
// HOME_MENU_SELECT_NULL (the menu stays open).
std::int32_t homeMenuHostChoose(HomeMenuHostChoice& choice, const HBMControllerData& controllers,
                                std::uint32_t step);

} // namespace pl
