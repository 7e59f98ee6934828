#pragma once
// The HOME-button menu's picture on the host, where the console's menu
// library and its layouts do not exist: the game's picture dimmed, a band
// with the menu's name, and how to go back to the game, in the system font.
// Drawn with the graphics processor's calls, after the program has set up
// the graphics state for the library's drawing; it leaves the state that the
// program restores after the library's drawing.
namespace pl
{

void homeMenuHostDraw();

} // namespace pl
