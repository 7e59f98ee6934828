/*
 * Builds the system font in a buffer and checks its character sheet as a drawing program would use
 * it. The header supplies the cell size and sheet layout, the lookup turns a character into a
 * position on the sheet, and the last loop decodes the texels themselves to see that the cells are
 * drawn.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Graphics/plGraphics_State.h"
#include "platform/System/plSystem_Font.h"

namespace
{

// A texel of an I4 sheet: 8 x 8 tiles row by row, two texels a byte, the
// left one in the high nibble.
int texel(const std::uint8_t* sheet, int width, int x, int y)
{
    // A tile is 32 bytes, 4 for each row. In a sheet 16 wide, x = 9, y = 10 falls in tile 1 * 2 +
    // 1 = 3, at byte 96 + 8 + 0 = 104, low nibble.
    const int tile = (y / 8) * (width / 8) + x / 8;
    const std::uint8_t b = sheet[tile * 32 + (y % 8) * 4 + (x % 8) / 2];
    return x % 2 == 0 ? b >> 4 : b & 15;
}

TEST(SystemFont, CharactersAreCellsOfAnI4SheetTheGraphicsProcessorCanDraw)
{
    EXPECT_EQ(pl::osGetFontEncode(), pl::OS_FONT_ENCODE_ANSI);
    // The sheet's offset is a multiple of 32, which aligns the sheet itself only if the buffer is
    // aligned too. The lookup takes no font and returns pointers into this buffer, so it must
    // outlive the calls.
    alignas(32) static std::uint8_t buffer[pl::OS_FONT_SIZE_ANSI];
    auto* font = reinterpret_cast<pl::OsFontHeader*>(buffer);
    ASSERT_TRUE(pl::osInitFont(font));
    EXPECT_EQ(font->sheetFormat, pl::GX_TF_I4);
    EXPECT_EQ(font->sheetSize,
              pl::gxGetTexBufferSize(font->sheetWidth, font->sheetHeight, pl::GX_TF_I4, false, 0));
    EXPECT_EQ(font->sheetOffset % 32, 0u);

    struct tCase
    {
        const char* text;
        std::int32_t s, t;
    };
    // Cells are numbered from the space, 16 to a row: "~" is 0x7E - 0x20 = 94, row 5, column 14,
    // and '?' is 31, row 1, column 15.
    const tCase cases[] = {
        {" ", 0, 0},
        {"A", 1 * font->cellWidth, 2 * font->cellHeight},     // 0x41: row 2, column 1
        {"~", 14 * font->cellWidth, 5 * font->cellHeight},    // 0x7E
        {"\x01", 15 * font->cellWidth, 1 * font->cellHeight}, // not in the font: '?'
        {"\xE9", 15 * font->cellWidth, 1 * font->cellHeight},
    };
    for (const tCase& c : cases)
    {
        void* sheet = nullptr;
        std::int32_t s = -1, t = -1, width = 0;
        // The answer points past the one byte used, even for a character the font lacks, so a
        // caller's loop over a string keeps moving.
        EXPECT_EQ(pl::osGetFontTexture(c.text, &sheet, &s, &t, &width), c.text + 1);
        EXPECT_EQ(sheet, buffer + font->sheetOffset);
        EXPECT_EQ(s, c.s) << c.text;
        EXPECT_EQ(t, c.t) << c.text;
        EXPECT_EQ(width, font->cellWidth);
    }

    // The space is blank and every other character leaves ink in its cell.
    const std::uint8_t* sheet = buffer + font->sheetOffset;
    for (int c = font->firstChar; c <= font->lastChar; ++c)
    {
        const int index = c - font->firstChar;
        const int x0 = index % font->sheetColumns * font->cellWidth;
        const int y0 = index / font->sheetColumns * font->cellHeight;
        int ink = 0;
        for (int y = 0; y < font->cellHeight; ++y)
            for (int x = 0; x < font->cellWidth; ++x)
                ink += texel(sheet, font->sheetWidth, x0 + x, y0 + y) != 0;
        if (c == ' ')
            EXPECT_EQ(ink, 0);
        else
            EXPECT_GT(ink, 0) << "character " << c;
    }
}

} // namespace
