/*
 * Lays out a font in the caller's buffer and finds characters in it. osInitFont writes a header,
 * copies the glyph sheet behind it and remembers the buffer's address; osGetFontTexture then works
 * from that header alone. The buffer must therefore stay alive and unchanged for as long as
 * lookups are made.
 */
#include "platform/System/plSystem_Font.h"

#include <cstring>

namespace pl
{

namespace
{
// The sheet's layout, as fontgen draws it.
constexpr std::uint16_t CELL_W = 12, CELL_H = 16, COLUMNS = 16, ROWS = 6;
constexpr std::uint16_t GX_TF_I4 = 0;

OsFontHeader* g_font = nullptr;
} // namespace

std::uint16_t osGetFontEncode()
{
    return OS_FONT_ENCODE_ANSI;
}

bool osInitFont(OsFontHeader* buffer)
{
    if (!buffer)
        return false;
    OsFontHeader h;
    h.firstChar = 0x20;
    h.lastChar = 0x7E;
    h.invalidChar = '?';
    h.ascent = 13;
    h.descent = 3;
    h.width = CELL_W;
    h.leading = CELL_H + 2;
    h.cellWidth = CELL_W;
    h.cellHeight = CELL_H;
    h.sheetSize = sizeof OS_FONT_SHEET;
    h.sheetFormat = GX_TF_I4;
    h.sheetColumns = COLUMNS;
    h.sheetRows = ROWS;
    h.sheetWidth = CELL_W * COLUMNS;
    h.sheetHeight = CELL_H * ROWS;
    // Rounds the header's size up to the next multiple of 32, so 40 bytes would put the sheet at
    // offset 64.
    h.sheetOffset = (sizeof(OsFontHeader) + 31u) & ~31u;
    static_assert(((sizeof(OsFontHeader) + 31u) & ~31u) + sizeof OS_FONT_SHEET <= OS_FONT_SIZE_ANSI);
    *buffer = h;
    std::memcpy(reinterpret_cast<std::uint8_t*>(buffer) + h.sheetOffset, OS_FONT_SHEET, sizeof OS_FONT_SHEET);
    g_font = buffer;
    return true;
}

const char* osGetFontTexture(const char* text, void** sheet, std::int32_t* s, std::int32_t* t,
                             std::int32_t* width)
{
    if (!g_font || !text)
        return text;
    const OsFontHeader& h = *g_font;
    std::uint32_t c = static_cast<unsigned char>(*text);
    if (c < h.firstChar || c > h.lastChar)
        c = h.invalidChar;
    // Cells run row by row from firstChar: 'A' is 0x41 - 0x20 = 33, so column 1 and row 2, giving
    // s = 12 and t = 32.
    const std::uint32_t index = c - h.firstChar;
    *sheet = reinterpret_cast<std::uint8_t*>(g_font) + h.sheetOffset;
    *s = static_cast<std::int32_t>(index % h.sheetColumns * h.cellWidth);
    *t = static_cast<std::int32_t>(index / h.sheetColumns * h.cellHeight);
    *width = h.cellWidth;
    // At the terminator the pointer stays put, so a caller cannot step past the string's end; the
    // outputs then describe the '?' cell.
    return *text ? text + 1 : text;
}

} // namespace pl
