#pragma once
// Reads a presentation's font files: the font list ("FONTLIST.DAT", the
// names of the presentation's fonts) and a font description (".fmi": the
// font's names, metrics, glyphs and kerning pairs). Both come from the disc,
// so every count is checked against the bytes that are there; a file that
// is short, or that announces more than it holds, is refused with a message
// naming the file and the offset where it fails.
//
// Limitations:
// [ ] checking the glyph order: in a file whose glyphs are not in ascending code order
//     some are not found by their codes and draw as spaces
#include <vector>

#include "ui/fonts/VZFonts_Font.h"

namespace Vuzor
{

class CFontLoader
{
public:
    // The description's layout: a 216-byte header, then the glyphs, then
    // the kerning pairs.
    static constexpr long LONG_NAME_BYTES = 128;
    static constexpr long NAME_BYTES = 64;
    static constexpr long HEADER_BYTES = 216;
    static constexpr long GLYPH_BYTES = 16;
    static constexpr long KERNING_BYTES = 8;
    // A font list: a 32-bit count, then one 64-byte record per name.
    static constexpr long LIST_RECORD_BYTES = 64;

    using TNames = std::vector<TString, CAllocator<TString>>;

    // Fills font from a description; the font's previous tables are not
    // freed. The kerning pairs are sorted by their codes (pairs of the same
    // codes stay in file order) for the catalog's lookup. False, with the font left without tables, when
    // there are no bytes, when the file is shorter than its header says or when the tables cannot be
    // allocated (GetErrorString says why). fileName only names the file in the message.
    bool LoadFont(RuntimeFont& font, const void* bytes, int count, const char* fileName = nullptr);
    // Frees the tables and zeroes the table pointers and counts.
    bool UnloadFont(RuntimeFont& font);

    // The names of a font list, in file order. False (names left empty)
    // unless the file is exactly 4 + 64 × count bytes and every name ends
    // within its record.
    bool LoadFontList(TNames& names, const void* bytes, long count, const char* fileName = nullptr);

    // Why the last load failed; empty after a load that succeeded.
    const char* GetErrorString() const { return m_Error.c_str(); }

private:
    void Fail(const char* fileName, long offset, const char* what);

    TString m_Error;
};

} // namespace Vuzor
