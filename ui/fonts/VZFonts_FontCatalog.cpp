/*
 * Keeps fonts in a vector of counted slots and answers name, glyph and kerning lookups on them. A
 * font enters through ReferenceFont, which takes over its tables, and each reference is given back
 * through UnreferenceFont, whose last call frees the tables with CFontLoader. FormatString finds
 * the font by name and passes it with the stored render size to the layout engine, which calls
 * back into the static glyph and kerning lookups. GetFont answers pointers into the vector, so
 * they must not be kept across a ReferenceFont call that may grow it.
 */
#include "ui/fonts/VZFonts_FontCatalog.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "ui/fonts/VZFonts_FontLoader.h"

namespace Vuzor
{

namespace
{

// A null name matches nothing; the test comes first because strcasecmp must not be given a null
// pointer.
bool SameNameIgnoringCase(const TString& name, const char* other)
{
    return other != nullptr && strcasecmp(name.c_str(), other) == 0;
}

// Expects a non-null table with at least one glyph, which GetFontmapCharFromCharCode checks before
// calling. With a first code of 32, code 65 is tried at index 33; if another code sits there, the
// binary search takes over and relies on ascending codes.
const FontmapChar* FindCode(const RuntimeFont& font, std::uint16_t code)
{
    // Fonts mostly cover a run of consecutive codes: there the glyph sits
    // at its code's distance from the first one.
    const std::int32_t guess = std::int32_t{code} - font.glyphs[0].code;
    if (guess >= 0 && guess < font.glyphCount && font.glyphs[guess].code == code)
    {
        return &font.glyphs[guess];
    }
    std::int32_t low = 0;
    std::int32_t high = font.glyphCount - 1;
    while (low <= high)
    {
        const std::int32_t middle = low + (high - low) / 2;
        const std::uint16_t found = font.glyphs[middle].code;
        if (found == code)
        {
            return &font.glyphs[middle];
        }
        if (found < code)
        {
            low = middle + 1;
        }
        else
        {
            high = middle - 1;
        }
    }
    return nullptr;
}

} // namespace

CFontCatalog::~CFontCatalog()
{
    UnloadFonts();
}

int CFontCatalog::ReferenceFont(RuntimeFont& font)
{
    CFontLoader loader;
    int freeSlot = -1;
    // The search runs on past a free slot because the same font may sit in a later one, and
    // stopping early would store it twice. With counts 1, 0, 2, 0 and no match, slot 3 is reused,
    // the last free one seen.
    for (std::size_t i = 0; i < m_Fonts.size(); ++i)
    {
        FontInfo& info = m_Fonts[i];
        if (info.references == 0)
        {
            freeSlot = static_cast<int>(i);
            continue;
        }
        if (info.font.name == font.name && info.font.size == font.size)
        {
            ++info.references;
            loader.UnloadFont(font);
            return static_cast<int>(i);
        }
    }
    FontInfo entry;
    entry.font = font;
    entry.references = 1;
    // The entry owns the tables now.
    font.glyphs = nullptr;
    font.kerning = nullptr;
    font.glyphCount = 0;
    font.kerningCount = 0;
    if (freeSlot >= 0)
    {
        m_Fonts[static_cast<std::size_t>(freeSlot)] = entry;
        return freeSlot;
    }
    m_Fonts.push_back(entry);
    return static_cast<int>(m_Fonts.size() - 1);
}

void CFontCatalog::UnreferenceFont(int id)
{
    if (id < 0 || static_cast<std::size_t>(id) >= m_Fonts.size() ||
        m_Fonts[static_cast<std::size_t>(id)].references <= 0)
    {
        return;
    }
    FontInfo& info = m_Fonts[static_cast<std::size_t>(id)];
    if (--info.references == 0)
    {
        CFontLoader().UnloadFont(info.font);
    }
}

int CFontCatalog::GetReferenceCount(int id) const
{
    if (id < 0 || static_cast<std::size_t>(id) >= m_Fonts.size())
    {
        return 0;
    }
    return m_Fonts[static_cast<std::size_t>(id)].references;
}

RuntimeFont* CFontCatalog::GetFont(int id)
{
    if (id < 0 || static_cast<std::size_t>(id) >= m_Fonts.size())
    {
        return nullptr;
    }
    return &m_Fonts[static_cast<std::size_t>(id)].font;
}

RuntimeFont* CFontCatalog::GetFont(const char* name, int size)
{
    for (FontInfo& info : m_Fonts)
    {
        // A released slot keeps its old name and size, so the count has to be tested as well.
        if (info.font.size == size && info.references > 0 && SameNameIgnoringCase(info.font.name, name))
        {
            return &info.font;
        }
    }
    return nullptr;
}

bool CFontCatalog::IsFontNameLoaded(const char* name, int* size) const
{
    int best = 0;
    const int want = *size;
    for (const FontInfo& info : m_Fonts)
    {
        if (info.references <= 0 || !SameNameIgnoringCase(info.font.name, name))
        {
            continue;
        }
        if (info.font.size == want)
        {
            return true;
        }
        // Wanting 20 with slots of 12, 16, 24 and 30, best goes 12, 16, 24 and then stays, since
        // it is no longer below 20. The loop still runs on, because a later slot of exactly 20
        // returns true and leaves size untouched.
        if (best < want && info.font.size > best)
        {
            best = info.font.size;
        }
    }
    if (best == 0)
    {
        return false;
    }
    *size = best;
    return true;
}

void CFontCatalog::UnloadFonts()
{
    CFontLoader loader;
    for (FontInfo& info : m_Fonts)
    {
        // Slots released earlier have null tables, which UnloadFont passes over, so nothing is
        // freed twice.
        loader.UnloadFont(info.font);
    }
}

void CFontCatalog::FormatString(FontRenderObject& render, FontAttribute& attributes)
{
    const RuntimeFont* font = GetFont(attributes.fontName.c_str(), attributes.fontSize);
    if (font == nullptr)
    {
        return;
    }
    // The layout keeps its own copy of the render size and measures the box with it, so it must be
    // set before either format call.
    m_Layout.SetRenderSize(m_lRenderWidth, m_lRenderHeight);
    if (attributes.wordWrap && attributes.textType != 0)
    {
        m_Layout.FormatStringWordWrap(render, *font, attributes);
    }
    else
    {
        m_Layout.FormatString(render, *font, attributes);
    }
}

const FontmapChar* CFontCatalog::GetFontmapCharFromCharCode(const RuntimeFont* font, std::uint16_t code)
{
    if (font == nullptr || font->glyphs == nullptr || font->glyphCount <= 0)
    {
        return nullptr;
    }
    const FontmapChar* glyph = FindCode(*font, code);
    return glyph != nullptr ? glyph : FindCode(*font, ' ');
}

std::int32_t CFontCatalog::GetKerningInfo(const RuntimeFont* font, const FontmapChar* first,
                                          const FontmapChar* second)
{
    if (font == nullptr || first == nullptr || second == nullptr || font->kerning == nullptr ||
        first->code > 0x7FFF || second->code > 0x7FFF)
    {
        // A pair's codes are signed 16-bit numbers: none equals a code of
        // 0x8000 or above.
        return 0;
    }
    const FontmapKerningInfo key{0, static_cast<std::int16_t>(first->code),
                                 static_cast<std::int16_t>(second->code)};
    const FontmapKerningInfo* begin = font->kerning;
    const FontmapKerningInfo* end = begin + std::max(font->kerningCount, 0);
    // The empty test must come first: end[-1] exists only when there is at least one pair.
    if (begin == end || key.first < begin->first || key.first > end[-1].first)
    {
        return 0; // most characters start no pair at all
    }
    // The last pair of equal codes is the one just before the upper bound.
    const FontmapKerningInfo* after = std::upper_bound(begin, end, key, KerningPairBefore);
    // With the pairs (65, 86), (65, 86), (84, 111) and the key (65, 86), after is index 2 and
    // index 1 gives the amount. The entry before the bound never sorts after the key, so if it
    // does not sort before it either, its codes are equal.
    if (after == begin || KerningPairBefore(after[-1], key))
    {
        return 0;
    }
    return after[-1].amount;
}

} // namespace Vuzor
