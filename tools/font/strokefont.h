#pragma once
// The project's own stroke font, shared by the tools that draw glyph sheets
// from it (the host's system font and the demo disc's UI fonts).
//
// Each printable ASCII character is a set of strokes on a grid 5 points wide
// (x 0 to 4) and 8 high (y 0 at the top of capitals, 6 the baseline, 7 the
// bottom of descenders). A stroke is points joined by '-', each point two
// digits "xy"; strokes are separated by spaces; a lone point is a dot.
#include <cstdint>
#include <vector>

namespace strokefont
{

// The sheet at scale 1: 16 cells a row, 12 x 16 pixels a cell; every size
// is multiplied by the scale. Character c sits in cell c - 32.
constexpr int CELL_W = 12, CELL_H = 16, COLUMNS = 16, ROWS = 6, GLYPH_COUNT = 95;
// Where a cell's grid row 6 (the baseline) lies, in pixels from its top.
constexpr int BASELINE = 13;

struct Sheet
{
    int scale = 1;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> px; // 0 or 15, row by row
};

// Draws every glyph; false (with a message on standard error naming the
// glyph) when the table holds a malformed stroke.
bool draw(Sheet& sheet, int scale, const char* tool);

// The pad's action button, which the game's texts write as the byte 0xBD
// (the action prompt starts with it): a disc a little taller than a
// capital with the font's own "C" (the Nunchuk's C makes the action), two
// thirds of a capital's height and its strokes as thick as the text's
// uprights, cut out of it, drawn into the sheet's
// one spare cell (96 cells hold the 95 printable characters). Only fonts
// whose texts can hold the byte draw it, after draw().
constexpr int BUTTON_CELL = GLYPH_COUNT;
constexpr unsigned char BUTTON_BYTE = 0xBD;
bool drawButton(Sheet& sheet, const char* tool);

} // namespace strokefont
