#pragma once
// The HOME-button menu's picture on the host, where the console's menu
// library and its layouts do not exist: the game's picture dimmed, a band
// with the menu's name, its two buttons side by side ("Wii Menu" and
// "Reset", the highlighted one framed in white), and how to choose and how
// to go back to the game, in the system font.
// Drawn with the graphics processor's calls, after the program has set up
// the graphics state for the library's drawing; it leaves the state that the
// program restores after the library's drawing.
#include <cstdint>

namespace pl
{

// highlighted: HOME_MENU_SELECT_BUTTON1 or _BUTTON2 (plHomeMenu_Library.h)
// frames that button; any other value frames none.
void homeMenuHostDraw(std::int32_t highlighted);

} // namespace pl
