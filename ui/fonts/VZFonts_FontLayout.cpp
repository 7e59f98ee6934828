/*
 * Turns a text request into placed glyphs in three passes that must run in order. BuildLineList
 * cuts the text into lines, RenderLineList places their glyphs and fills in each line's width, and
 * SetTextExtents derives the extents from those widths. The lines hold pointers into the request's
 * text, so the text must not change until the passes are done. Glyphs and kerning come from the
 * static lookups of CFontCatalog, and the render size must have been set beforehand, as the box is
 * given as a fraction of it.
 */
#include "ui/fonts/VZFonts_FontLayout.h"

#include <algorithm>
#include <limits>

#include "ui/fonts/VZFonts_FontCatalog.h"

namespace Vuzor
{

namespace
{

// The pen runs in 64 bits so that long texts with large advances cannot
// overflow; it meets the 32-bit interfaces clamped.
std::int32_t Clamp32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The cast through signed char gives the same code whether plain char is signed or not: byte 0xE9
// becomes -23 and then 0xFFE9.
std::uint16_t CodeOf(char c)
{
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c)));
}

// A font of size 24 requested at size 12 gives 2, so 100 font pixels divide down to 50 pixels at
// the requested size.
float Scale(const FontAttribute& attributes)
{
    return SafeDivide(static_cast<float>(attributes.fontSize), static_cast<float>(attributes.size));
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// The character at end is not part of the line. The width stays 0 until RenderLineList measures
// it, and the caller must set the start of the next line, since line.start is left as it was.
void EndLine(TFontLines& lines, FontLine& line, const char* end)
{
    line.length = static_cast<std::uint16_t>(end - line.start);
    line.width = 0;
    lines.push_back(line);
}

} // namespace

// A box width of 0.5 on a render width of 640 gives 320 pixels.
std::int32_t CFontLayout::BoxWidth(const FontAttribute& attributes) const
{
    return TruncateToInt(static_cast<double>(attributes.boxWidth * static_cast<float>(m_lRenderWidth)));
}

std::int32_t CFontLayout::BoxHeight(const FontAttribute& attributes) const
{
    return TruncateToInt(static_cast<double>(attributes.boxHeight * static_cast<float>(m_lRenderHeight)));
}

void CFontLayout::FormatString(FontRenderObject& render, const RuntimeFont& font, FontAttribute& attributes)
{
    TFontLines lines;
    BuildLineList(lines, font, attributes);
    RenderLineList(render, lines, font, attributes);
    SetTextExtents(lines, font, attributes);
}

void CFontLayout::FormatStringWordWrap(FontRenderObject& render, const RuntimeFont& font,
                                       FontAttribute& attributes)
{
    FormatString(render, font, attributes);
}

// The far edges are compared after scaling, since the box is in pixels at the requested size. The
// near edges are only compared with 0, which needs no scaling. A glyph that just touches an edge
// still counts as visible.
bool CFontLayout::IsCharVisible(const FontmapChar& glyph, int x, int y, const FontAttribute& attributes) const
{
    const float u = Scale(attributes);
    const std::int64_t left = std::int64_t{x} + glyph.xOffset;
    const std::int64_t top = std::int64_t{y} - glyph.yOffset;
    if (SafeDivide(static_cast<float>(top), u) > static_cast<float>(BoxHeight(attributes)) ||
        top + glyph.height < 0)
    {
        return false;
    }
    return !(SafeDivide(static_cast<float>(left), u) > static_cast<float>(BoxWidth(attributes)) ||
             left + glyph.width < 0);
}

// With u = 1, a box of 320, an offset of 2 and an advance of 20, a pen at 280 gives right = 282 +
// 2 + 20 + 15 = 319 and fits, while a pen at 282 gives 321 and clips. A glyph that starts beyond
// the box is not reported here but by IsCharVisible.
bool CFontLayout::IsCharClippingBBWidth(const FontmapChar& glyph, int x, int /*y*/,
                                        const FontAttribute& attributes) const
{
    const float u = Scale(attributes);
    const float box = static_cast<float>(BoxWidth(attributes));
    const std::int64_t left = std::int64_t{x} + glyph.xOffset;
    // The offset counts twice and a fixed margin is added: the edge test is
    // deliberately generous, so a glyph breaks a little before it would
    // touch the edge.
    const std::int64_t right = left + glyph.xOffset + glyph.advance + 15;
    return SafeDivide(static_cast<float>(left), u) < box && SafeDivide(static_cast<float>(right), u) > box;
}

void CFontLayout::BuildLineList(TFontLines& lines, const RuntimeFont& font, const FontAttribute& attributes)
{
    const char* p = attributes.text.c_str();
    const bool wrap = attributes.wordWrap && attributes.textType != 0;
    const std::int64_t lineStep = std::int64_t{font.lineHeight} + attributes.leading;
    FontLine line;
    std::int64_t penX = 0;
    std::int64_t penY = font.baseline;
    bool noSpace = true;
    const char* wordStart = nullptr;
    const FontmapChar* previous = nullptr;
    for (; *p != 0; ++p)
    {
        // FontLine keeps its length in 16 bits, so the run is cut before the length could wrap to
        // 0.
        if (line.start != nullptr && static_cast<std::size_t>(p - line.start) >= MAX_LINE_LENGTH)
        {
            EndLine(lines, line, p);
            line.start = nullptr;
        }
        // Set before the tests for spaces and line breaks, so that a line holding nothing but its
        // break still has a start and is stored with length 0.
        if (line.start == nullptr)
        {
            line.start = p;
        }
        if (*p == ' ')
        {
            noSpace = false;
            wordStart = nullptr;
            continue;
        }
        if (IsLineBreak(*p))
        {
            EndLine(lines, line, p);
            line.start = nullptr;
            penX = 0;
            penY += lineStep;
            // Two adjacent break characters count as one, whichever they are, so "\r\n" ends one
            // line and not two; three in a row end two.
            if (IsLineBreak(p[1]))
            {
                ++p;
            }
            noSpace = true;
            continue;
        }
        // Without wrapping, only line breaks and the length limit end a line, so no glyph needs
        // measuring.
        if (!wrap)
        {
            continue;
        }
        const FontmapChar* glyph = CFontCatalog::GetFontmapCharFromCharCode(&font, CodeOf(*p));
        if (wordStart == nullptr)
        {
            wordStart = p;
        }
        if (glyph != nullptr && (!IsCharVisible(*glyph, Clamp32(penX), Clamp32(penY), attributes) ||
                                 IsCharClippingBBWidth(*glyph, Clamp32(penX), Clamp32(penY), attributes)))
        {
            // Without a space in the line there is no earlier place to break, so the word is split
            // before this character. Otherwise the whole word moves down: if the e of "ab cde"
            // does not fit, the line ends as "ab" and the next one starts at the c.
            if (noSpace)
            {
                EndLine(lines, line, p);
                line.start = p;
            }
            else
            {
                // The space before the word belongs to neither line.
                EndLine(lines, line, wordStart - 1);
                line.start = wordStart;
                noSpace = true;
            }
            penX = 0;
            penY += lineStep;
        }
        if (glyph != nullptr)
        {
            penX += std::int64_t{CFontCatalog::GetKerningInfo(&font, previous, glyph)} + glyph->advance +
                    attributes.tracking;
            previous = glyph;
        }
    }
    // Stores the text after the last break. A text that ends in a line break has no open line here
    // and gets no empty one added, and an empty text gives no lines at all.
    if (line.start != nullptr)
    {
        EndLine(lines, line, p);
    }
}

void CFontLayout::RenderLineList(FontRenderObject& render, TFontLines& lines, const RuntimeFont& font,
                                 const FontAttribute& attributes)
{
    const std::int64_t lineStep = std::int64_t{font.lineHeight} + attributes.leading;
    std::int64_t penY = font.baseline;
    for (FontLine& line : lines)
    {
        std::int64_t penX = 0;
        const FontmapChar* previous = nullptr;
        // The 16-bit counter can reach any length, because MAX_LINE_LENGTH is the largest value it
        // holds.
        for (std::uint16_t i = 0; i < line.length; ++i)
        {
            const FontmapChar* glyph = CFontCatalog::GetFontmapCharFromCharCode(&font, CodeOf(line.start[i]));
            if (glyph == nullptr)
            {
                continue;
            }
            // Kerning moves both this glyph and the pen. With advances of 10, tracking 2, kerning
            // -1 and no offsets, the first glyph lands at 0 and leaves the pen at 12; the second
            // lands at 11 and leaves it at 23.
            const std::int32_t kerning = CFontCatalog::GetKerningInfo(&font, previous, glyph);
            const float x = static_cast<float>(penX + kerning + glyph->xOffset) - attributes.horzScroll;
            const float y = static_cast<float>(penY - glyph->yOffset) - attributes.vertScroll;
            render.glyphs.push_back({glyph->textureX, glyph->textureY, glyph->width, glyph->height,
                                     TruncateToInt(static_cast<double>(x)),
                                     TruncateToInt(static_cast<double>(y))});
            penX += std::int64_t{kerning} + glyph->advance + attributes.tracking;
            previous = glyph;
        }
        // The width is where the pen ended, so it includes the last glyph's advance and tracking
        // but not the scroll, which only shifts the placed glyphs.
        line.width = static_cast<std::uint16_t>(penX);
        penY += lineStep;
    }
}

void CFontLayout::SetTextExtents(const TFontLines& lines, const RuntimeFont& font, FontAttribute& attributes)
{
    // A non-zero text type has a fixed box, so its extents come from the box and not from the
    // lines.
    if (attributes.textType != 0)
    {
        attributes.extentWidth = static_cast<std::uint16_t>(BoxWidth(attributes));
        attributes.extentHeight = static_cast<std::uint16_t>(BoxHeight(attributes));
        return;
    }
    std::uint16_t width = 0;
    for (const FontLine& line : lines)
    {
        width = std::max(width, line.width);
    }
    const std::int64_t height =
        (std::int64_t{font.lineHeight} + attributes.leading) * static_cast<std::int64_t>(lines.size());
    // The box follows the text here, as a fraction of the render size: a width of 320 on 640 gives
    // 0.5. Three lines of height 20 with leading 4 are 72 pixels high.
    attributes.boxWidth = SafeDivide(static_cast<float>(width), static_cast<float>(m_lRenderWidth));
    attributes.boxHeight = SafeDivide(static_cast<float>(height), static_cast<float>(m_lRenderHeight));
    attributes.extentWidth = width;
    attributes.extentHeight = static_cast<std::uint16_t>(height);
}

} // namespace Vuzor
