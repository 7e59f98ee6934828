#pragma once
// The console's system font as the renderer draws text with it: a font is
// copied into a buffer the caller allocates (OS_FONT_SIZE_ANSI bytes), and
// each character of a string is looked up as a cell of a glyph sheet, an I4
// texture the graphics processor can draw from.
//
// The host's font is the project's own (tools/font/fontgen draws it): the
// printable ASCII characters, every cell the same width; any other byte is
// drawn as '?'.
//
// Limitations:
// [ ] the console's Japanese font: only the single-byte (ANSI) encoding exists
#include <cstdint>

namespace pl
{

enum OsFontEncode : std::uint16_t
{
    OS_FONT_ENCODE_ANSI = 0,
    OS_FONT_ENCODE_SJIS = 1,
};

// The buffer sizes the console's fonts need.
constexpr std::uint32_t OS_FONT_SIZE_ANSI = 0x20120;
constexpr std::uint32_t OS_FONT_SIZE_SJIS = 0x120F00;

struct OsFontHeader
{
    std::uint16_t fontType = OS_FONT_ENCODE_ANSI;
    std::uint16_t firstChar = 0, lastChar = 0, invalidChar = 0;
    std::uint16_t ascent = 0, descent = 0, width = 0, leading = 0;
    std::uint16_t cellWidth = 0, cellHeight = 0;
    std::uint32_t sheetSize = 0;
    std::uint16_t sheetFormat = 0; // a texture format (plGraphics_State.h: GX_TF_I4)
    std::uint16_t sheetColumns = 0, sheetRows = 0, sheetWidth = 0, sheetHeight = 0;
    std::uint32_t sheetOffset = 0; // from the header's start, 32-byte aligned
};

// The encoding of the console's font (always ANSI on the host).
std::uint16_t osGetFontEncode();
// Copies the font into buffer (at least OS_FONT_SIZE_ANSI bytes, 32-byte
// aligned); later lookups use it. Answers false for a null buffer.
bool osInitFont(OsFontHeader* buffer);
// Looks up the character at text in the font osInitFont set up: the sheet
// it is on, the cell's top-left texel (s, t) and its width. Answers where
// the next character starts (text itself when no font is set up).
const char* osGetFontTexture(const char* text, void** sheet, std::int32_t* s, std::int32_t* t,
                             std::int32_t* width);

// The sheet as tools/font/fontgen drew it.
extern const std::uint8_t OS_FONT_SHEET[9216];

} // namespace pl
