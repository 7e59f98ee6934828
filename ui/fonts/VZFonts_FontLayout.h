#pragma once
// Text layout: breaks a text element's string into lines (at line breaks
// and, for a wrapping fixed box, at the box's right edge), places every
// glyph of every line with kerning, tracking and leading, and writes the
// text's extents back into the request. Positions are in pixels of the
// font's own size; the scale factor u = font size ÷ requested size turns
// them into pixels at the requested size where they meet the box.
//
// Each byte of the text is sign-extended to a 16-bit code, so bytes 0x80 to
// 0xFF look up the codes 0xFF80 to 0xFFFF. A character the font has no glyph
// for, and no space glyph to stand in, takes no room and places nothing.
//
// Limitations:
// [ ] lines of more than 65,535 characters: a longer run is broken there as by a line break
// [ ] line widths and extents beyond 16 bits: they are kept to 16 bits
#include <cstddef>
#include <cstdint>
#include <limits>

#include "ui/fonts/VZFonts_Font.h"

namespace Vuzor
{

class CFontLayout
{
public:
    static constexpr std::size_t MAX_LINE_LENGTH = 0xFFFF;

    // Both run BuildLineList, RenderLineList and SetTextExtents; wrapping is
    // decided in the line breaker from the request.
    void FormatString(FontRenderObject& render, const RuntimeFont& font, FontAttribute& attributes);
    void FormatStringWordWrap(FontRenderObject& render, const RuntimeFont& font, FontAttribute& attributes);

    void BuildLineList(TFontLines& lines, const RuntimeFont& font, const FontAttribute& attributes);
    void RenderLineList(FontRenderObject& render, TFontLines& lines, const RuntimeFont& font,
                        const FontAttribute& attributes);
    void SetTextExtents(const TFontLines& lines, const RuntimeFont& font, FontAttribute& attributes);

    // Whether a glyph with its pen at (x, y) lies at least partly inside the
    // box, and whether it crosses the box's right edge.
    bool IsCharVisible(const FontmapChar& glyph, int x, int y, const FontAttribute& attributes) const;
    bool IsCharClippingBBWidth(const FontmapChar& glyph, int x, int y, const FontAttribute& attributes) const;

    void SetRenderSize(std::int32_t width, std::int32_t height)
    {
        m_lRenderWidth = width;
        m_lRenderHeight = height;
    }

private:
    std::int32_t BoxWidth(const FontAttribute& attributes) const;
    std::int32_t BoxHeight(const FontAttribute& attributes) const;

    std::int32_t m_lRenderWidth = 0;
    std::int32_t m_lRenderHeight = 0;
};

// Float to int toward zero, clamped to the int range; NaN gives 0. Values
// from the disc or scripts never reach a cast out of range.
inline std::int32_t TruncateToInt(double value)
{
    if (!(value > -2147483648.0)) // also NaN
    {
        return value != value ? 0 : std::numeric_limits<std::int32_t>::min();
    }
    if (value >= 2147483647.0)
    {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

// a ÷ b, with b = 0 giving an infinity of a's sign (0 ÷ 0: 0), so that a
// zero size compares as beyond every box instead of dividing by zero.
inline float SafeDivide(float a, float b)
{
    if (b != 0)
    {
        return a / b;
    }
    if (!(a != 0) || a != a)
    {
        return 0;
    }
    return a > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

} // namespace Vuzor
