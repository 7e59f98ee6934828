#pragma once
// The records a presentation's bitmap fonts and laid-out texts are made of:
// the glyphs and kerning pairs of a loaded font, the font itself, the
// formatting request a text element makes with its results, and the lines
// and placed glyphs the layout produces.
#include <cstdint>
#include <vector>

#include "ui/kernel/VZKernel_Memory.h"
#include "ui/kernel/VZKernel_Values.h"

namespace Vuzor
{

// One glyph of a font image; all in pixels of the font's own size.
struct FontmapChar
{
    std::uint16_t textureX;
    std::uint16_t textureY;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t code;
    std::uint16_t advance;
    std::int16_t xOffset; // of the glyph's left edge from the pen
    std::int16_t yOffset; // of the glyph's top above the baseline
};
static_assert(sizeof(FontmapChar) == 16);

// Pixels added to the pen between two characters. The codes are kept
// signed: they are compared with the glyphs' unsigned codes as numbers, so a
// pair for a code of 0x8000 or above never applies.
struct FontmapKerningInfo
{
    std::int32_t amount;
    std::int16_t first;
    std::int16_t second;
};
static_assert(sizeof(FontmapKerningInfo) == 8);

// The order of a font's kerning table: by first code, then second code.
inline bool KerningPairBefore(const FontmapKerningInfo& a, const FontmapKerningInfo& b)
{
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}

struct RuntimeFont
{
    FontmapChar* glyphs = nullptr;         // sorted by ascending code
    FontmapKerningInfo* kerning = nullptr; // sorted by KerningPairBefore
    std::int32_t glyphCount = 0;
    std::int32_t kerningCount = 0;
    std::int32_t size = 0; // points; with the name it identifies the font
    std::int32_t lineHeight = 0;
    std::int32_t baseline = 0; // of the first line, below the box's top
    TString name;
    TString longName;
};

// A text element's formatting request and what the layout writes back.
struct FontAttribute
{
    _COLOR4 backColor{};
    _COLOR4 textColor{};
    float boxWidth = 0;  // fraction of the render width
    float boxHeight = 0; // fraction of the render height
    std::int32_t tracking = 0;
    std::int32_t leading = 0;
    std::int32_t fontSize = 0; // of the loaded font the request uses
    std::int32_t size = 0;     // asked for
    float vertScroll = 0;
    float horzScroll = 0;
    TString fontName;
    TString text;
    std::uint16_t extentWidth = 0;
    std::uint16_t extentHeight = 0;
    std::uint8_t renderStyle = 0;
    std::uint8_t horzAlign = 0;
    std::uint8_t vertAlign = 0;
    std::uint8_t textType = 0; // 0: the box follows the text; otherwise fixed
    bool useBackColor = false;
    bool wordWrap = false;
};

struct FontLine
{
    const char* start = nullptr;
    std::uint16_t length = 0; // characters, without the line break
    std::uint16_t width = 0;  // pixels
};

// A placed glyph: its source rectangle in the font image and the top-left
// corner in the text box, in pixels of the font's size.
struct FontRenderGlyph
{
    std::int32_t textureX;
    std::int32_t textureY;
    std::int32_t width;
    std::int32_t height;
    std::int32_t x;
    std::int32_t y;
};

using TFontLines = std::vector<FontLine, CAllocator<FontLine>>;

struct FontRenderObject
{
    std::vector<FontRenderGlyph, CAllocator<FontRenderGlyph>> glyphs;
};

} // namespace Vuzor
