#include "tools/font/strokefont.h"

#include <cmath>
#include <cstdio>

namespace strokefont
{

namespace
{

const char* const GLYPHS[95] = {
    "",                                    // space
    "20-24 26",                            // !
    "10-11 30-31",                         // "
    "10-16 30-36 02-42 04-44",             // #
    "41-01-03-43-45-05 20-26",             // $
    "00-11 35-46 06-40",                   // %
    "46-02-01-10-21-22-04-05-16-26-44",    // &
    "20-21",                               // '
    "30-12-14-36",                         // (
    "10-32-34-16",                         // )
    "21-25 03-43 12-34 32-14",             // *
    "21-25 03-43",                         // +
    "26-17",                               // ,
    "03-43",                               // -
    "26",                                  // .
    "06-40",                               // /
    "00-40-46-06-00 06-40",                // 0
    "11-20-26 06-46",                      // 1
    "00-40-43-03-06-46",                   // 2
    "00-40-46-06 03-43",                   // 3
    "00-03-43 40-46",                      // 4
    "40-00-03-43-46-06",                   // 5
    "40-00-06-46-43-03",                   // 6
    "00-40-26",                            // 7
    "00-40-46-06-00 03-43",                // 8
    "43-03-00-40-46-06",                   // 9
    "22 25",                               // :
    "22 25-16",                            // ;
    "41-03-45",                            // <
    "02-42 04-44",                         // =
    "01-43-05",                            // >
    "00-40-42-22-24 26",                   // ?
    "43-23-24-44-40-00-06-46",             // @
    "06-20-46 13-33",                      // A
    "06-00-30-41-32-03 32-43-45-36-06",    // B
    "40-00-06-46",                         // C
    "00-30-41-45-36-06-00",                // D
    "40-00-06-46 03-33",                   // E
    "40-00-06 03-33",                      // F
    "40-00-06-46-43-23",                   // G
    "00-06 40-46 03-43",                   // H
    "00-40 20-26 06-46",                   // I
    "40-45-36-16-05",                      // J
    "00-06 40-03-46",                      // K
    "00-06-46",                            // L
    "06-00-23-40-46",                      // M
    "06-00-46-40",                         // N
    "00-40-46-06-00",                      // O
    "06-00-40-43-03",                      // P
    "00-40-45-36-06-00 25-47",             // Q
    "06-00-40-43-03-46",                   // R
    "41-30-10-01-02-13-33-44-45-36-16-05", // S
    "00-40 20-26",                         // T
    "00-06-46-40",                         // U
    "00-26-40",                            // V
    "00-06-23-46-40",                      // W
    "00-46 40-06",                         // X
    "00-23-40 23-26",                      // Y
    "00-40-06-46",                         // Z
    "30-10-16-36",                         // [
    "00-46",                               // backslash
    "10-30-36-16",                         // ]
    "12-20-32",                            // ^
    "07-47",                               // _
    "10-21",                               // `
    "12-42-46-06-04-44",                   // a
    "00-06-46-42-02",                      // b
    "42-02-06-46",                         // c
    "40-46-06-02-42",                      // d
    "04-44-42-02-06-46",                   // e
    "40-20-26 02-42",                      // f
    "45-05-02-42-47-07",                   // g
    "00-06 02-42-46",                      // h
    "21 23-26",                            // i
    "31 33-37-17",                         // j
    "00-06 42-04-46",                      // k
    "10-20-26-36",                         // l
    "06-02-42-46 22-26",                   // m
    "06-02-42-46",                         // n
    "02-42-46-06-02",                      // o
    "07-02-42-45-05",                      // p
    "47-42-02-05-45",                      // q
    "06-02 03-22-42",                      // r
    "42-02-04-44-46-06",                   // s
    "20-25-36-46 12-32",                   // t
    "02-06-46-42",                         // u
    "02-26-42",                            // v
    "02-06-24-46-42",                      // w
    "02-46 42-06",                         // x
    "02-05-45 42-47-07",                   // y
    "02-42-06-46",                         // z
    "30-21-22-03-24-25-36",                // {
    "20-27",                               // |
    "10-21-22-43-24-25-16",                // }
    "04-13-33-42",                         // ~
};

// How strokes land in a cell, in pixels at scale 1: where grid point (0, 0)
// lies, how far apart the grid's points are, the pen's size, and what it
// leaves (15 draws, 0 erases).
struct Pen
{
    int originX, originY, unit, width, height;
    std::uint8_t value;
};

// The letters: points 2 pixels apart, strokes two pixels wide and one high.
constexpr Pen LETTER_PEN{2, 1, 2, 2, 1, 15};
// The button's letter, cut out of the disc's middle: the prompt asks for
// the button that makes the action, the Nunchuk's C (INPUTMAP.XML's
// UP_ATTACK). It is the font's own "C" drawn down to the descender row on
// points one pixel apart, with strokes two pixels thick both ways: at half
// size with one-pixel strokes it read as a speck on a dot once the GUI
// drew it on the television.
const char* const BUTTON_LETTER = "40-00-07-47";
constexpr Pen BUTTON_LETTER_PEN{4, 3, 1, 2, 2, 0};

void plot(Sheet& s, int x, int y, std::uint8_t value)
{
    if (x >= 0 && x < s.width && y >= 0 && y < s.height)
        s.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)] =
            value;
}

// A grid point's pixel inside its cell.
void gridToPixel(int scale, const Pen& pen, int gx, int gy, float& x, float& y)
{
    x = static_cast<float>(scale * (pen.originX + pen.unit * gx));
    y = static_cast<float>(scale * (pen.originY + pen.unit * gy));
}

// A line of pen marks from grid point a to b, close enough together to
// leave no gaps.
void stroke(Sheet& s, const Pen& pen, int cellX, int cellY, int ax, int ay, int bx, int by)
{
    float x0, y0, x1, y1;
    gridToPixel(s.scale, pen, ax, ay, x0, y0);
    gridToPixel(s.scale, pen, bx, by, x1, y1);
    const int steps = 4 * static_cast<int>(std::fmax(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const int x = cellX + static_cast<int>(std::lround(x0 + (x1 - x0) * t));
        const int y = cellY + static_cast<int>(std::lround(y0 + (y1 - y0) * t));
        for (int dy = 0; dy < pen.height * s.scale; ++dy)
            for (int dx = 0; dx < pen.width * s.scale; ++dx)
                plot(s, x + dx, y + dy, pen.value);
    }
}

// Draws the strokes of the character named `name` into cell with pen.
bool drawStrokes(Sheet& s, const char* strokes, char name, int cell, const Pen& pen, const char* tool)
{
    const int cellX = cell % COLUMNS * CELL_W * s.scale, cellY = cell / COLUMNS * CELL_H * s.scale;
    const char* p = strokes;
    while (*p)
    {
        int lastX = -1, lastY = -1;
        for (;;)
        {
            if (p[0] < '0' || p[0] > '4' || p[1] < '0' || p[1] > '7')
            {
                std::fprintf(stderr, "%s: glyph '%c': a point must be x 0-4 and y 0-7\n", tool, name);
                return false;
            }
            const int x = p[0] - '0', y = p[1] - '0';
            if (lastX < 0)
                stroke(s, pen, cellX, cellY, x, y, x, y);
            else
                stroke(s, pen, cellX, cellY, lastX, lastY, x, y);
            lastX = x;
            lastY = y;
            p += 2;
            if (*p != '-')
                break;
            ++p;
        }
        if (*p == ' ')
            ++p;
        else if (*p)
        {
            std::fprintf(stderr, "%s: glyph '%c': expected '-' or ' '\n", tool, name);
            return false;
        }
    }
    return true;
}

bool drawGlyph(Sheet& s, int glyph, int cell, const Pen& pen, const char* tool)
{
    return drawStrokes(s, GLYPHS[glyph], static_cast<char>(32 + glyph), cell, pen, tool);
}

} // namespace

bool draw(Sheet& sheet, int scale, const char* tool)
{
    sheet.scale = scale;
    sheet.width = CELL_W * COLUMNS * scale;
    sheet.height = CELL_H * ROWS * scale;
    sheet.px.assign(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height), 0);
    for (int i = 0; i < GLYPH_COUNT; ++i)
        if (!drawGlyph(sheet, i, i, LETTER_PEN, tool))
            return false;
    return true;
}

bool drawButton(Sheet& sheet, const char* tool)
{
    // Drawn at scale 1 and then enlarged, pixel for pixel, so that the small
    // letter keeps its shape (and its hole) at every scale.
    Sheet one;
    one.scale = 1;
    one.width = CELL_W;
    one.height = CELL_H;
    one.px.assign(static_cast<std::size_t>(CELL_W * CELL_H), 0);
    // A disc as wide as the capitals and taller than they are, round the
    // letter (6 x 9 pixels from its pen's origin, its middle half a pixel
    // right of the disc's, where the open side of a C leaves it lighter),
    // which leaves two or three pixels of disc round the letter.
    constexpr float CENTRE_X = 6.5f, CENTRE_Y = 7.5f, RADIUS_X = 5.5f, RADIUS_Y = 7.0f;
    for (int y = 0; y < CELL_H; ++y)
        for (int x = 0; x < CELL_W; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f - CENTRE_X) / RADIUS_X;
            const float dy = (static_cast<float>(y) + 0.5f - CENTRE_Y) / RADIUS_Y;
            if (dx * dx + dy * dy <= 1.0f)
                plot(one, x, y, 15);
        }
    if (!drawStrokes(one, BUTTON_LETTER, 'C', 0, BUTTON_LETTER_PEN, tool))
        return false;
    const int s = sheet.scale;
    const int cellX = BUTTON_CELL % COLUMNS * CELL_W * s, cellY = BUTTON_CELL / COLUMNS * CELL_H * s;
    for (int y = 0; y < CELL_H * s; ++y)
        for (int x = 0; x < CELL_W * s; ++x)
            plot(sheet, cellX + x, cellY + y, one.px[static_cast<std::size_t>(y / s * CELL_W + x / s)]);
    return true;
}

} // namespace strokefont
