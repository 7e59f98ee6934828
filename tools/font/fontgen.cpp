// fontgen: draws the host's system font, the project's own stroke font, and
// writes its glyph sheet as platform/System/plSystem_FontSheet.cpp.
// usage: fontgen <output.cpp>
//
// Each printable ASCII character is a set of strokes on a grid 5 points wide
// (x 0 to 4) and 8 high (y 0 at the top of capitals, 6 the baseline, 7 the
// bottom of descenders). A stroke is points joined by '-', each point two
// digits "xy"; strokes are separated by spaces; a lone point is a dot.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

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

// The sheet: 16 cells a row, 12 x 16 pixels a cell, 4-bit intensities.
constexpr int CELL_W = 12, CELL_H = 16, COLUMNS = 16, ROWS = 6;
constexpr int SHEET_W = CELL_W * COLUMNS, SHEET_H = CELL_H * ROWS;

struct Sheet
{
    std::vector<std::uint8_t> px = std::vector<std::uint8_t>(SHEET_W * SHEET_H, 0);
    void plot(int x, int y)
    {
        if (x >= 0 && x < SHEET_W && y >= 0 && y < SHEET_H)
            px[y * SHEET_W + x] = 15;
    }
};

// A grid point's pixel inside its cell.
void gridToPixel(int gx, int gy, float& x, float& y)
{
    x = 2.0f + 2.0f * gx;
    y = 1.0f + 2.0f * gy;
}

// Strokes two pixels wide.
void stroke(Sheet& s, int cellX, int cellY, int ax, int ay, int bx, int by)
{
    float x0, y0, x1, y1;
    gridToPixel(ax, ay, x0, y0);
    gridToPixel(bx, by, x1, y1);
    const int steps = 4 * static_cast<int>(std::fmax(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const int x = cellX + static_cast<int>(std::lround(x0 + (x1 - x0) * t));
        const int y = cellY + static_cast<int>(std::lround(y0 + (y1 - y0) * t));
        s.plot(x, y);
        s.plot(x + 1, y);
    }
}

bool drawGlyph(Sheet& s, int index)
{
    const int cellX = index % COLUMNS * CELL_W, cellY = index / COLUMNS * CELL_H;
    const char* p = GLYPHS[index];
    while (*p)
    {
        int lastX = -1, lastY = -1;
        for (;;)
        {
            if (p[0] < '0' || p[0] > '4' || p[1] < '0' || p[1] > '7')
            {
                std::fprintf(stderr, "fontgen: glyph '%c': a point must be x 0-4 and y 0-7\n", 32 + index);
                return false;
            }
            const int x = p[0] - '0', y = p[1] - '0';
            if (lastX < 0)
                stroke(s, cellX, cellY, x, y, x, y);
            else
                stroke(s, cellX, cellY, lastX, lastY, x, y);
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
            std::fprintf(stderr, "fontgen: glyph '%c': expected '-' or ' '\n", 32 + index);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fontgen <output.cpp>\n");
        return 2;
    }
    Sheet sheet;
    for (int i = 0; i < 95; ++i)
        if (!drawGlyph(sheet, i))
            return 1;
    // The texture unit's I4 layout: 8 x 8 tiles, row by row, two texels a
    // byte with the left one in the high nibble.
    std::vector<std::uint8_t> i4;
    for (int ty = 0; ty < SHEET_H; ty += 8)
        for (int tx = 0; tx < SHEET_W; tx += 8)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; x += 2)
                {
                    const std::uint8_t* row = &sheet.px[(ty + y) * SHEET_W + tx + x];
                    i4.push_back(static_cast<std::uint8_t>(row[0] << 4 | row[1]));
                }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out)
    {
        std::fprintf(stderr, "fontgen: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// The host's system font: the glyph sheet drawn by tools/font/fontgen from\n"
                 "// the project's own stroke font (printable ASCII, %d x %d cells, %d a row,\n"
                 "// 4-bit intensities in the texture unit's tiled layout).\n"
                 "#include \"platform/System/plSystem_Font.h\"\n\nnamespace pl\n{\n\n",
                 CELL_W, CELL_H, COLUMNS);
    std::fprintf(out, "alignas(32) const std::uint8_t OS_FONT_SHEET[%zu] = {\n", i4.size());
    for (std::size_t i = 0; i < i4.size(); ++i)
        std::fprintf(out, "%s0x%02x,%s", i % 16 == 0 ? "    " : " ", i4[i], i % 16 == 15 ? "\n" : "");
    std::fprintf(out, "};\n\n} // namespace pl\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
