#pragma once
// What the shared HOME-button menu asks of the backend: the player's choice
// at a step of the open menu, and its picture. Included by the backends
// only.
#include <cstdint>

#include "platform/HomeMenu/plHomeMenu_Library.h"

namespace pl
{

// step counts the menu's steps from 1 (its first after creation). Answers a
// selection (0 or more) to close the menu with, or HOME_MENU_SELECT_NULL.
std::int32_t homeMenuBackendChoose(const HBMControllerData& controllers, std::uint32_t step);

// Draws the open menu over the frame, in the graphics state the program set
// up for the library's drawing.
void homeMenuBackendDraw();

} // namespace pl
