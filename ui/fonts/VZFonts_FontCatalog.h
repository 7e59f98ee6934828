#pragma once
// The fonts of a UI face's presentations, shared by reference count: a font
// is identified by its name and size, and loading one that is already
// referenced only counts one more reference. A font id is an index into the
// catalog's slots and stays valid while the font is referenced; a slot whose
// count falls to 0 has its tables released and is reused by a later font.
// The catalog also answers glyph and kerning queries and holds the render
// size with which it hands texts to its layout engine.
#include <cstdint>
#include <vector>

#include "ui/fonts/VZFonts_Font.h"
#include "ui/fonts/VZFonts_FontLayout.h"

namespace Vuzor
{

class CFontCatalog
{
public:
    struct FontInfo
    {
        RuntimeFont font;
        std::int32_t references = 0; // 0: a free slot without tables
    };

    CFontCatalog() = default;
    ~CFontCatalog();
    CFontCatalog(const CFontCatalog&) = delete;
    CFontCatalog& operator=(const CFontCatalog&) = delete;

    // Takes over a freshly loaded font's tables and answers its id: an
    // already referenced font of the same name (letter case significant)
    // and size gains a reference and the new tables are released.
    int ReferenceFont(RuntimeFont& font);
    // An id out of range, or of a free slot, changes nothing.
    void UnreferenceFont(int id);
    // 0 for an id out of range.
    int GetReferenceCount(int id) const;
    // Null for an id out of range.
    RuntimeFont* GetFont(int id);
    // A referenced font of that name (any letter case) and size, or null.
    RuntimeFont* GetFont(const char* name, int size);
    // Whether a font of that name (any letter case) is referenced: true at
    // once for the wanted size; otherwise the first size reached or passed
    // while the best so far was below the wanted one, or else the largest,
    // is written into size.
    bool IsFontNameLoaded(const char* name, int* size) const;
    // Releases the tables of every slot; the counts stay as they are.
    void UnloadFonts();

    // Lays the request's text out with the font of its name and font size;
    // nothing without such a font.
    void FormatString(FontRenderObject& render, FontAttribute& attributes);

    void SetRenderWidth(int width) { m_lRenderWidth = width; }
    void SetRenderHeight(int height) { m_lRenderHeight = height; }
    int GetRenderWidth() const { return m_lRenderWidth; }
    int GetRenderHeight() const { return m_lRenderHeight; }

    // The glyph of the code, else the space glyph, else null.
    static const FontmapChar* GetFontmapCharFromCharCode(const RuntimeFont* font, std::uint16_t code);
    // The amount of the last pair (in file order) for the two glyphs'
    // codes; 0 when either glyph is null or no pair matches. The font's
    // pairs must be in KerningPairBefore order, as the loader leaves them.
    static std::int32_t GetKerningInfo(const RuntimeFont* font, const FontmapChar* first,
                                       const FontmapChar* second);

private:
    std::vector<FontInfo, CAllocator<FontInfo>> m_Fonts;
    CFontLayout m_Layout;
    std::int32_t m_lRenderWidth = 0;
    std::int32_t m_lRenderHeight = 0;
};

} // namespace Vuzor
