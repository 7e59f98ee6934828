/*
 * Parses font descriptions and font lists from memory, little-endian, into tables taken from the
 * global memory manager. LoadFont reads the header, checks the announced counts against the bytes
 * left, and only then allocates and fills the glyph and kerning tables. Those tables belong to the
 * font until UnloadFont frees them, which needs the counts LoadFont stored. Both loads clear the
 * error text first, and their failures go through Fail, so the text describes the latest load.
 */
#include "ui/fonts/VZFonts_FontLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ui/loader/VZLoader_MemoryInputStream.h"

namespace Vuzor
{

namespace
{

constexpr const char* FILE_TAG = "VZFontLoader";

// A name field: up to its first zero byte, never past the field.
TString FieldString(const char* field, long bytes)
{
    const void* end = std::memchr(field, 0, static_cast<std::size_t>(bytes));
    const long length = end != nullptr ? static_cast<const char*>(end) - field : bytes;
    return TString(field, static_cast<std::size_t>(length));
}

// The type of value decides how many bytes are taken from the file, so changing the type of a
// field read through here changes the file layout that is expected. A short read answers false.
template <class T> bool ReadNumber(CMemoryInputStream& stream, T& value)
{
    return stream.ReadWithEndian(&value, sizeof value) == static_cast<long>(sizeof value);
}

} // namespace

void CFontLoader::Fail(const char* fileName, long offset, const char* what)
{
    char text[256];
    // snprintf cuts a long message at 255 characters and still ends it with a zero byte.
    std::snprintf(text, sizeof text, "%s: offset %ld: %s", fileName != nullptr ? fileName : "font file",
                  offset, what);
    m_Error = text;
}

bool CFontLoader::LoadFont(RuntimeFont& font, const void* bytes, int count, const char* fileName)
{
    m_Error.clear();
    // Cleared before the first check, so every failure below leaves the font without tables. Its
    // names and metrics are only written once the tables exist and keep their old values on
    // failure.
    font.glyphs = nullptr;
    font.kerning = nullptr;
    font.glyphCount = 0;
    font.kerningCount = 0;
    if (bytes == nullptr || count <= 0)
    {
        Fail(fileName, 0, "the font description is empty");
        return false;
    }
    CMemoryInputStream stream(bytes, count);
    stream.SetBigEndian(false);
    char longName[LONG_NAME_BYTES];
    char name[NAME_BYTES];
    std::uint32_t glyphs = 0;
    std::uint32_t pairs = 0;
    std::int32_t header[4] = {};
    // The operands run from left to right and stop at the first short read, so their order is the
    // file's order: 128 + 64 name bytes and six 4-byte numbers make the 216 of HEADER_BYTES. The
    // last number is not stored, but must be read for the glyphs to start at the right byte.
    if (stream.Read(longName, LONG_NAME_BYTES) != LONG_NAME_BYTES ||
        stream.Read(name, NAME_BYTES) != NAME_BYTES || !ReadNumber(stream, glyphs) ||
        !ReadNumber(stream, pairs) || !ReadNumber(stream, header[0]) || !ReadNumber(stream, header[1]) ||
        !ReadNumber(stream, header[2]) || !ReadNumber(stream, header[3]))
    {
        char what[96];
        std::snprintf(what, sizeof what, "the %ld-byte header ends early (the file has %d bytes)",
                      HEADER_BYTES, count);
        Fail(fileName, stream.GetCurrentPosition(), what);
        return false;
    }
    // 64-bit sizes: counts near 2^32 must not wrap into something that fits.
    const std::uint64_t glyphBytes = std::uint64_t{glyphs} * GLYPH_BYTES;
    const std::uint64_t pairBytes = std::uint64_t{pairs} * KERNING_BYTES;
    // Cannot be negative, because the whole header has been read by now.
    const std::uint64_t available = static_cast<std::uint64_t>(count - HEADER_BYTES);
    // Glyphs are tested first so that the subtraction cannot wrap. In a file of 1000 bytes 784 are
    // available; 40 glyphs take 640 and leave 144, room for 18 pairs at most.
    if (glyphBytes > available || pairBytes > available - glyphBytes)
    {
        char what[160];
        std::snprintf(what, sizeof what, "%u glyphs and %u kerning pairs need %llu bytes, %llu remain",
                      glyphs, pairs, static_cast<unsigned long long>(glyphBytes + pairBytes),
                      static_cast<unsigned long long>(available));
        Fail(fileName, HEADER_BYTES, what);
        return false;
    }
    CMemoryPoolManager& memory = GetGlobalMemoryManager();
    FontmapChar* glyphTable = nullptr;
    // A count of 0 leaves the table null, which is not an error; the test for failed allocations
    // therefore looks at the counts too.
    if (glyphs != 0)
    {
        // The table is allocated by its size in the file but indexed as FontmapChar, so that
        // struct must not grow beyond GLYPH_BYTES. The same holds for FontmapKerningInfo and
        // KERNING_BYTES.
        glyphTable = static_cast<FontmapChar*>(
            memory.Allocate(static_cast<long>(glyphBytes), "FontmapChar[]", FILE_TAG, "LoadFont", __LINE__));
    }
    FontmapKerningInfo* pairTable = nullptr;
    if (pairs != 0)
    {
        pairTable = static_cast<FontmapKerningInfo*>(memory.Allocate(
            static_cast<long>(pairBytes), "FontmapKerningInfo[]", FILE_TAG, "LoadFont", __LINE__));
    }
    if ((glyphs != 0 && glyphTable == nullptr) || (pairs != 0 && pairTable == nullptr))
    {
        // One of the two allocations may have succeeded, so both are handed back before the load
        // fails.
        memory.Free(glyphTable, static_cast<long>(glyphBytes));
        memory.Free(pairTable, static_cast<long>(pairBytes));
        Fail(fileName, HEADER_BYTES, "no memory for the glyph and kerning tables");
        return false;
    }
    font.glyphs = glyphTable;
    font.kerning = pairTable;
    // Fits in 32 signed bits, because the tables were found to fit in a file whose size is an int.
    font.glyphCount = static_cast<std::int32_t>(glyphs);
    font.kerningCount = static_cast<std::int32_t>(pairs);
    font.size = header[0];
    font.lineHeight = header[1];
    font.baseline = header[2];
    font.name = FieldString(name, NAME_BYTES);
    font.longName = FieldString(longName, LONG_NAME_BYTES);
    // The sizes were checked above, so every read below succeeds.
    for (std::uint32_t i = 0; i < glyphs; ++i)
    {
        FontmapChar& g = glyphTable[i];
        ReadNumber(stream, g.textureX);
        ReadNumber(stream, g.textureY);
        ReadNumber(stream, g.width);
        ReadNumber(stream, g.height);
        ReadNumber(stream, g.code);
        ReadNumber(stream, g.advance);
        ReadNumber(stream, g.xOffset);
        ReadNumber(stream, g.yOffset);
    }
    for (std::uint32_t i = 0; i < pairs; ++i)
    {
        FontmapKerningInfo& k = pairTable[i];
        ReadNumber(stream, k.amount);
        ReadNumber(stream, k.first);
        ReadNumber(stream, k.second);
    }
    // Kerning is looked up by binary search; a stable sort keeps pairs of
    // the same codes in file order, so the last of them still wins.
    std::stable_sort(pairTable, pairTable + pairs, KerningPairBefore);
    return true;
}

bool CFontLoader::UnloadFont(RuntimeFont& font)
{
    CMemoryPoolManager& memory = GetGlobalMemoryManager();
    if (font.glyphs != nullptr)
    {
        // The size must be the one that was allocated, so the counts are zeroed only after both
        // tables are freed. With the pointers null afterwards, a second call frees nothing.
        memory.Free(font.glyphs, static_cast<long>(font.glyphCount) * GLYPH_BYTES);
    }
    if (font.kerning != nullptr)
    {
        memory.Free(font.kerning, static_cast<long>(font.kerningCount) * KERNING_BYTES);
    }
    font.glyphs = nullptr;
    font.kerning = nullptr;
    font.glyphCount = 0;
    font.kerningCount = 0;
    return true;
}

bool CFontLoader::LoadFontList(TNames& names, const void* bytes, long count, const char* fileName)
{
    m_Error.clear();
    names.clear();
    std::uint32_t fonts = 0;
    // With null bytes the stream gets a length of 0, whatever count says.
    CMemoryInputStream stream(bytes, bytes != nullptr ? count : 0);
    stream.SetBigEndian(false);
    if (bytes == nullptr || !ReadNumber(stream, fonts))
    {
        Fail(fileName, 0, "the font list has no count");
        return false;
    }
    const std::uint64_t wanted = 4 + std::uint64_t{fonts} * LIST_RECORD_BYTES;
    // The size must match exactly, so trailing bytes are refused as well as missing ones: 3 names
    // need 4 + 3 × 64 = 196 bytes.
    if (wanted != static_cast<std::uint64_t>(count))
    {
        char what[128];
        std::snprintf(what, sizeof what, "%u font names need %llu bytes, the file has %ld", fonts,
                      static_cast<unsigned long long>(wanted), count);
        Fail(fileName, 4, what);
        return false;
    }
    const char* records = static_cast<const char*>(bytes) + 4;
    for (std::uint32_t i = 0; i < fonts; ++i)
    {
        const char* record = records + std::size_t{i} * LIST_RECORD_BYTES;
        // The string is built from a bare pointer and runs to the first zero byte, so without one
        // in the record it would read on into the next record or past the end of the file.
        if (std::memchr(record, 0, LIST_RECORD_BYTES) == nullptr)
        {
            // The offset is that of the record's start: record 2 is reported at 4 + 2 × 64 = 132.
            Fail(fileName, 4 + static_cast<long>(i) * LIST_RECORD_BYTES,
                 "a font name does not end in its record");
            // Names already collected are dropped, so a caller never sees part of a list.
            names.clear();
            return false;
        }
        names.push_back(TString(record));
    }
    return true;
}

} // namespace Vuzor
