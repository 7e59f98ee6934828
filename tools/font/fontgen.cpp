// fontgen: draws the host's system font, the project's own stroke font
// (tools/font/strokefont.h), and writes its glyph sheet as
// platform/System/plSystem_FontSheet.cpp.
// usage: fontgen <output.cpp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/font/strokefont.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fontgen <output.cpp>\n");
        return 2;
    }
    strokefont::Sheet sheet;
    if (!strokefont::draw(sheet, 1, "fontgen"))
        return 1;
    const int SHEET_W = sheet.width, SHEET_H = sheet.height;
    // The texture unit's I4 layout: 8 x 8 tiles, row by row, two texels a
    // byte with the left one in the high nibble.
    std::vector<std::uint8_t> i4;
    for (int ty = 0; ty < SHEET_H; ty += 8)
        for (int tx = 0; tx < SHEET_W; tx += 8)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; x += 2)
                {
                    const std::uint8_t* row = &sheet.px[static_cast<std::size_t>((ty + y) * SHEET_W + tx + x)];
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
                 strokefont::CELL_W, strokefont::CELL_H, strokefont::COLUMNS);
    std::fprintf(out, "alignas(32) const std::uint8_t OS_FONT_SHEET[%zu] = {\n", i4.size());
    for (std::size_t i = 0; i < i4.size(); ++i)
        std::fprintf(out, "%s0x%02x,%s", i % 16 == 0 ? "    " : " ", i4[i], i % 16 == 15 ? "\n" : "");
    std::fprintf(out, "};\n\n} // namespace pl\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
