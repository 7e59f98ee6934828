// NiDevImageConverter: conversion of pixel data between formats, mipmap and
// bump-map generation, and image reading through the registered readers.
//
// Map of the file, in order:
//  - format tests and packers; converters by word, by byte, by table and by
//    shuffle; PixelBits and ConvertPixelDataFormat;
//  - mipmap levels (GenerateMipmapLevels) and bump maps (GenerateBumpMap);
//  - readers;
//  - mip chains from files, alpha scaling and planes;
//  - other platforms' format choices.
#include "scenegraph/main/NiMain_DevImageConverter.h"

#include <cmath>
#include <cstring>

#include "scenegraph/system/NiSystem_File.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "scenegraph/system/NiSystem_Path.h"

namespace
{
using PF = NiPixelFormat;
using Bits = NiDevImageConverter::PixelBits;

bool IsColour(const PF& f)
{
    return f.GetFormat() == PF::FORMAT_RGB || f.GetFormat() == PF::FORMAT_RGBA;
}
bool IsBump(const PF& f)
{
    return f.GetFormat() == PF::FORMAT_BUMP || f.GetFormat() == PF::FORMAT_BUMPLUMA;
}
bool IsPal4(const PF& f)
{
    return f == PF::PAL4 || f == PF::PALA4;
}
bool IsPal8(const PF& f)
{
    return f == PF::PAL8 || f == PF::PALA8;
}
// These are the pixel sizes of two, three and four bytes for which the converters below have
// instances.
bool Bits16To32(const PF& f)
{
    return f.GetBitsPerPixel() == 16 || f.GetBitsPerPixel() == 24 || f.GetBitsPerPixel() == 32;
}

// A 24-bit format must keep green in the middle byte and red at one end.
bool Valid24(const PF& f)
{
    // The masks are those of the word read most significant byte first, so 0xFF00 is the middle
    // byte. Blue is not tested.
    const Bits b(f);
    return b.m_uiMask[1] == 0xFF00 && (b.m_uiMask[0] == 0xFF || b.m_uiMask[0] == 0xFF0000);
}

// Loss drops the low bits a narrow channel cannot hold, then shift puts the rest in place. A red
// of 255 in a 5-bit channel at bit 10 becomes 255 >> 3 = 31, then 31 << 10 = 0x7C00. Channels with
// a zero mask are absent and skipped.
std::uint32_t Pack(const Bits& b, const std::uint8_t rgba[4])
{
    std::uint32_t w = 0;
    for (int c = 0; c < 4; ++c)
        if (b.m_uiMask[c])
            w |= ((std::uint32_t(rgba[c]) >> b.m_ucLoss[c]) << b.m_ucShift[c]) & b.m_uiMask[c];
    return w;
}

// How one source pixel becomes red, green, blue and alpha bytes.
enum class Source
{
    Word,     // channels by the source's masks (bump offsets as colour);
              // no alpha mask: opaque
    Palette4, // 4-bit indices into the palette
    Palette8, // 8-bit indices
};

// Describes how a source is decoded. It is chosen once per conversion and passed down to each
// level.
struct Job
{
    Source kind;
    // False makes the palette's colours opaque whatever its entries hold in alpha.
    bool paletteAlpha = false;
};

// The palette entries as red, green, blue, alpha; entries the palette does
// not have are 0.
void PaletteTable(const NiPalette* palette, unsigned int count, bool alpha, std::uint8_t (*table)[4])
{
    // The table is filled up to count even when the palette is shorter, so any index the pixel
    // size allows has a defined entry.
    for (unsigned int i = 0; i < count; ++i)
    {
        if (palette && i < palette->GetNumEntries())
        {
            const NiPalette::PaletteEntry& e = palette->GetEntries()[i];
            table[i][0] = e.m_ucRed;
            table[i][1] = e.m_ucGreen;
            table[i][2] = e.m_ucBlue;
            table[i][3] = alpha ? e.m_ucAlpha : 255;
        }
        else
        {
            table[i][0] = table[i][1] = table[i][2] = 0;
            table[i][3] = alpha ? 0 : 255;
        }
    }
}

// The first byte in memory becomes the most significant: 0x12 0x34 reads as 0x1234. PixelBits
// builds its masks for this order, so it and WriteFixed have to change together.
template <unsigned int Bytes> std::uint32_t ReadFixed(const std::uint8_t* p)
{
    std::uint32_t w = 0;
    for (unsigned int i = 0; i < Bytes; ++i)
        w = (w << 8) | p[i];
    return w;
}

// Stores from the last byte back to the first, the inverse of ReadFixed; bits above the pixel size
// are dropped.
template <unsigned int Bytes> void WriteFixed(std::uint8_t* p, std::uint32_t w)
{
    for (unsigned int i = Bytes; i-- > 0;)
    {
        p[i] = static_cast<std::uint8_t>(w);
        w >>= 8;
    }
}

// Source words re-packed channel by channel; a source without alpha gives
// opaque alpha.
template <unsigned int S, unsigned int D>
void WordLevel(std::size_t n, std::uint8_t* dest, const Bits& db, const std::uint8_t* src, const Bits& sb)
{
    std::uint8_t rgba[4] = {0, 0, 0, 255};
    // Computed once outside the loop. It is 0 when the source has its own alpha, and also when the
    // destination has no alpha mask.
    const std::uint32_t opaque = sb.m_uiMask[3] ? 0u : Pack(db, rgba) & db.m_uiMask[3];
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::uint32_t word = ReadFixed<S>(src + i * S);
        std::uint32_t out = opaque;
        for (int c = 0; c < 4; ++c)
        {
            // Brings the channel up to eight bits by shifting alone: a 5-bit 31 becomes 31 << 3 =
            // 248, not 255. A channel the source lacks gives 0.
            const std::uint32_t v = (((word & sb.m_uiMask[c]) >> sb.m_ucShift[c]) << sb.m_ucLoss[c]) & 0xFFu;
            out |= ((v >> db.m_ucLoss[c]) << db.m_ucShift[c]) & db.m_uiMask[c];
        }
        WriteFixed<D>(dest + i * D, out);
    }
}

// When every channel of both layouts is a whole byte, each destination
// byte is one source byte or a constant (opaque alpha, absent colour or
// padding 0): map gives the source byte or -1 for the constant in fill.
bool WholeByte(const Bits& b, int c, unsigned int bytes)
{
    // The byte-count test also protects the callers, which compute bytes - 1 - shift / 8 as an
    // unsigned index that would wrap for a channel outside the pixel.
    return b.m_ucLoss[c] == 0 && b.m_ucShift[c] % 8 == 0 && b.m_ucShift[c] / 8u < bytes &&
           b.m_uiMask[c] == 0xFFu << b.m_ucShift[c];
}

bool ByteMap(const Bits& db, unsigned int destBytes, const Bits& sb, unsigned int srcBytes, int* map,
             std::uint8_t* fill)
{
    for (unsigned int k = 0; k < destBytes; ++k)
    {
        map[k] = -1;
        fill[k] = 0;
    }
    // A false return can leave map and fill partly set, so they are usable only after true. Source
    // channels that the destination lacks are not examined.
    for (int c = 0; c < 4; ++c)
    {
        if (!db.m_uiMask[c])
            continue;
        if (!WholeByte(db, c, destBytes))
            return false;
        // Words are read and written most significant byte first.
        const unsigned int at = destBytes - 1 - db.m_ucShift[c] / 8u;
        if (sb.m_uiMask[c])
        {
            if (!WholeByte(sb, c, srcBytes))
                return false;
            // For example, a destination red at shift 8 of four bytes is byte 3 - 1 = 2, and a
            // source red at shift 24 is byte 3 - 3 = 0, so destination byte 2 copies source byte
            // 0.
            map[at] = static_cast<int>(srcBytes - 1 - sb.m_ucShift[c] / 8u);
        }
        else if (c == 3)
            fill[at] = 255;
    }
    return true;
}

template <unsigned int S, unsigned int D>
void ShuffleLevel(std::size_t n, std::uint8_t* dest, const std::uint8_t* src, const int* map,
                  const std::uint8_t* fill)
{
    // No channel arithmetic is needed: a non-negative map entry is an offset within the current
    // source pixel, and -1 selects the constant.
    for (std::size_t i = 0; i < n; ++i, dest += D, src += S)
        for (unsigned int k = 0; k < D; ++k)
            dest[k] = map[k] >= 0 ? src[map[k]] : fill[k];
}

// A source whose channels are whole bytes packs through one table per
// source byte: the destination bits that byte's value gives.
template <unsigned int S, unsigned int D>
bool TableLevel(std::size_t n, std::uint8_t* dest, const Bits& db, const std::uint8_t* src, const Bits& sb)
{
    // Starting from zeros means a padding byte contributes nothing, whatever it holds.
    std::uint32_t table[S][256] = {};
    for (int c = 0; c < 4; ++c)
    {
        if (!sb.m_uiMask[c])
            continue;
        // Refusal happens before any pixel is written, so WordOrShuffle can fall back to WordLevel
        // with an untouched destination.
        if (!WholeByte(sb, c, S))
            return false;
        if (!db.m_uiMask[c])
            continue;
        // The table is chosen by the byte's place in memory: in a four-byte pixel a channel at
        // shift 24 uses table 0. The main loop can then index by k with no shifts.
        std::uint32_t* part = table[S - 1 - sb.m_ucShift[c] / 8u];
        for (std::uint32_t v = 0; v < 256; ++v)
            part[v] |= ((v >> db.m_ucLoss[c]) << db.m_ucShift[c]) & db.m_uiMask[c];
    }
    std::uint8_t rgba[4] = {0, 0, 0, 255};
    const std::uint32_t opaque = sb.m_uiMask[3] ? 0u : Pack(db, rgba) & db.m_uiMask[3];
    for (std::size_t i = 0; i < n; ++i, dest += D, src += S)
    {
        // The channels occupy separate bits of the destination word, so OR-ing one lookup per
        // source byte assembles the pixel.
        std::uint32_t out = opaque;
        for (unsigned int k = 0; k < S; ++k)
            out |= table[k][src[k]];
        WriteFixed<D>(dest, out);
    }
    return true;
}

template <unsigned int S, unsigned int D>
void WordOrShuffle(std::size_t n, std::uint8_t* dest, const Bits& db, const std::uint8_t* src, const Bits& sb)
{
    // Tries the fastest method first. Whole bytes on both sides are shuffled; a whole-byte source
    // going to a packed destination, such as 8-bit channels to 5-bit ones, uses tables; a packed
    // source needs the general word loop.
    int map[4];
    std::uint8_t fill[4];
    if (ByteMap(db, D, sb, S, map, fill))
        ShuffleLevel<S, D>(n, dest, src, map, fill);
    else if (!TableLevel<S, D>(n, dest, db, src, sb))
        WordLevel<S, D>(n, dest, db, src, sb);
}

// Indices replaced by destination words built once from the palette.
template <unsigned int D>
void PaletteLevel(const Job& job, std::uint32_t w, std::uint32_t h, std::uint8_t* dest, const Bits& db,
                  const std::uint8_t* src, std::uint32_t srcSize, const NiPalette* palette)
{
    // The source kind fixes both the table length, 16 or 256 entries, and the way indices are
    // unpacked.
    const bool four = job.kind == Source::Palette4;
    std::uint8_t rgba[256][4];
    // Each entry's destination bytes, so that a pixel is one copy.
    std::uint8_t words[256][D];
    const unsigned int count = four ? 16 : 256;
    PaletteTable(palette, count, job.paletteAlpha, rgba);
    // Packing is paid once per palette entry rather than once per pixel.
    for (unsigned int k = 0; k < count; ++k)
        WriteFixed<D>(words[k], Pack(db, rgba[k]));
    if (!four)
    {
        // One byte per pixel and no row padding let the whole level run as a single sequence.
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
            std::memcpy(dest + i * D, words[src[i]], D);
        return;
    }
    // Odd 4-bit widths take whole bytes a row; bytes the level does not hold
    // read as index 0.
    const std::uint32_t rowBytes = (w + 1) / 2;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
        {
            // For a width of 5 a row takes (5 + 1) / 2 = 3 bytes, so pixel 4 of row 1 is in byte 3
            // + 2 = 5.
            const std::size_t at = std::size_t(y) * rowBytes + x / 2;
            const std::uint8_t byte = at < srcSize ? src[at] : 0;
            // Even columns use the high half of the byte: 0x3A gives index 3 and then index 10.
            // The destination has no row padding, so it is addressed by width alone.
            std::memcpy(dest + (std::size_t(y) * w + x) * D, words[(x & 1) ? (byte & 15) : (byte >> 4)], D);
        }
}

// D is fixed by ConvertLevel; this step picks the source size. Palette jobs branch off first
// because srcBytes does not describe them: for 4-bit indices it is 4 / 8 = 0.
template <unsigned int D>
void ConvertLevelTo(const Job& job, std::uint32_t w, std::uint32_t h, std::uint8_t* dest, const Bits& db,
                    const std::uint8_t* src, std::uint32_t srcSize, const Bits& sb, unsigned int srcBytes,
                    const NiPalette* palette)
{
    const std::size_t n = std::size_t(w) * h;
    if (job.kind != Source::Word)
        PaletteLevel<D>(job, w, h, dest, db, src, srcSize, palette);
    else if (srcBytes == 2)
        WordOrShuffle<2, D>(n, dest, db, src, sb);
    else if (srcBytes == 3)
        WordOrShuffle<3, D>(n, dest, db, src, sb);
    else if (srcBytes == 4)
        WordOrShuffle<4, D>(n, dest, db, src, sb);
}

// Converts one level of one face: width x height pixels without padding.
void ConvertLevel(const Job& job, std::uint32_t w, std::uint32_t h, std::uint8_t* dest, const Bits& destBits,
                  unsigned int destBytes, const std::uint8_t* src, std::uint32_t srcSize, const Bits& srcBits,
                  unsigned int srcBytes, const NiPalette* palette)
{
    // Turns the run-time pixel size into a template argument. Any other size would write nothing,
    // which is why ConvertPixelDataFormat rules such formats out before calling.
    if (destBytes == 2)
        ConvertLevelTo<2>(job, w, h, dest, destBits, src, srcSize, srcBits, srcBytes, palette);
    else if (destBytes == 3)
        ConvertLevelTo<3>(job, w, h, dest, destBits, src, srcSize, srcBits, srcBytes, palette);
    else if (destBytes == 4)
        ConvertLevelTo<4>(job, w, h, dest, destBits, src, srcSize, srcBits, srcBytes, palette);
}
} // namespace

// Derives mask, shift and loss for red, green, blue and alpha from the format's component list.
// The first pass finds each channel's slot and bit offset, and the second turns them into word
// positions. This needs two passes because the byte order depends on whether all the channels
// found are aligned whole bytes.
NiDevImageConverter::PixelBits::PixelBits(const NiPixelFormat& format)
{
    const unsigned int bpp = format.GetBitsPerPixel();
    bool wholeBytes = true;
    int found[4] = {-1, -1, -1, -1};
    unsigned int offset = 0, offsets[4] = {};
    for (unsigned int slot = 0; slot < NiPixelFormat::NUM_COMPS; ++slot)
    {
        const auto& c = format.GetComponent(slot);
        offsets[slot] = offset;
        // Component values up to COMP_ALPHA serve directly as indices into found, so the
        // enumeration has to keep them within 0 to 3.
        int ch = c.m_eComponent <= NiPixelFormat::COMP_ALPHA ? static_cast<int>(c.m_eComponent) : -1;
        // Bump offsets travel in the colour channels (u red, v green, w blue)
        // and luminance in alpha, so that bump layouts convert into each
        // other instead of to zeros.
        if (IsBump(format))
            switch (c.m_eComponent)
            {
            case NiPixelFormat::COMP_OFFSET_U:
                ch = 0;
                break;
            case NiPixelFormat::COMP_OFFSET_V:
                ch = 1;
                break;
            case NiPixelFormat::COMP_OFFSET_W:
                ch = 2;
                break;
            case NiPixelFormat::COMP_LUMA:
                ch = 3;
                break;
            default:
                break;
            }
        // The first component of a kind wins; a repeated one is skipped but still takes up bits.
        if (ch >= 0 && found[ch] < 0)
        {
            found[ch] = static_cast<int>(slot);
            // A single narrow or unaligned channel switches the whole format to the shared-byte
            // treatment below.
            if (c.m_ucBPC != 8 || offset % 8 != 0)
                wholeBytes = false;
        }
        // Components without a channel, such as padding, advance the offset too, or the channels
        // after them would be misplaced.
        offset += c.m_ucBPC;
    }
    for (int ch = 0; ch < 4; ++ch)
    {
        if (found[ch] < 0)
            continue;
        unsigned int n = format.GetComponent(static_cast<unsigned int>(found[ch])).m_ucBPC;
        unsigned int at = offsets[found[ch]];
        // A channel that is empty or ends beyond bit 32 cannot be held in the word, so it is left
        // as absent.
        if (n == 0 || at + n > 32)
            continue;
        // Channels wider than a byte give their top eight bits.
        if (n > 8)
        {
            // A 16-bit channel at bit 0 becomes an 8-bit one at bit 8.
            at += n - 8;
            n = 8;
        }
        // Components are listed from the least significant bit of the pixel
        // as it lies in memory. Whole-byte layouts are read as a word most
        // significant byte first, so the first component is the top byte of
        // that word; layouts whose channels share bytes are 16-bit words kept
        // in the console's byte order, where the listing already is the
        // order in the word.
        const std::uint32_t raw = ((1u << n) - 1u) << at;
        if (wholeBytes && format.GetLittleEndian() && bpp >= 8 && bpp <= 32 && bpp % 8 == 0)
        {
            // An 8-bit channel listed first in a 32-bit pixel has raw mask 0xFF; swapped it is
            // 0xFF000000 with shift 32 - 0 - 8 = 24. At 24 bits the swapped mask moves down by 8
            // to 0xFF0000, with shift 16.
            m_uiMask[ch] = __builtin_bswap32(raw) >> (32 - bpp);
            m_ucShift[ch] = static_cast<std::uint8_t>(bpp - at - n);
        }
        else
        {
            m_uiMask[ch] = raw;
            m_ucShift[ch] = static_cast<std::uint8_t>(at);
        }
        // The number of low bits lost from an 8-bit value: 3 for a 5-bit channel, 0 for a full
        // byte.
        m_ucLoss[ch] = static_cast<std::uint8_t>(8 - n);
    }
}

// Answers from the two formats alone, without looking at sizes, levels or palettes, so a
// conversion it accepts can still fail on the data.
bool NiDevImageConverter::CanConvertPixelData(const NiPixelFormat& src, const NiPixelFormat& dst) const
{
    // Equality comes before the other rules because a plain copy works even for compressed or
    // big-endian formats.
    if (src == dst)
        return true;
    if (!src.GetLittleEndian() || !dst.GetLittleEndian() || dst.GetCompressed())
        return false;
    const unsigned int bits = dst.GetBitsPerPixel();
    if (bits == 24 && !Valid24(dst))
        return false;
    // 4-bit palettes expand to 24 or 32 bits but not to 16, while 8-bit palettes may go to all
    // three. Between palettes the index size has to match.
    if (IsPal4(src))
        return IsColour(dst) ? (bits == 24 || bits == 32) : IsPal4(dst);
    if (IsPal8(src))
        return IsColour(dst) ? Bits16To32(dst) : IsPal8(dst);
    // Compressed sources are accepted on the strength of ConvertPixelData, which expands them
    // first; ConvertPixelDataFormat by itself does not decode blocks.
    if (src == PF::RGB24 || src == PF::RGBA32 || src.GetCompressed())
        return (src == PF::RGBA32 && dst == PF::BGRA4443) ||
               ((IsColour(dst) || IsBump(dst)) && Bits16To32(dst));
    if (src == PF::BGRA8888 || src == PF::BGRX8888 || src == PF::BGR888)
        return IsColour(dst) && Bits16To32(dst);
    if (src == PF::BUMP16 || src == PF::BUMPLUMA32)
        return IsBump(dst) && Bits16To32(dst);
    if (src == PF::RGBA16 || src == PF::BGRA16)
    {
        if (src == PF::RGBA16 && dst == PF::RGBA32)
            return true;
        const PixelBits b(dst);
        // Accepts 16-bit layouts with a one-bit alpha on top and five bits per colour, with red
        // and blue in either order. Testing masks covers both without naming the formats.
        return bits == 16 && b.m_uiMask[ALPHA] == 0x8000 && b.m_uiMask[GREEN] == 0x3E0 &&
               ((b.m_uiMask[RED] == 0x1F && b.m_uiMask[BLUE] == 0x7C00) ||
                (b.m_uiMask[RED] == 0x7C00 && b.m_uiMask[BLUE] == 0x1F));
    }
    return false;
}

// Converts pixels into storage the caller has already sized and formatted. Level -1 converts all
// the destination's levels, and another value converts that one level. The checks all precede the
// first write, so a false return leaves dest as it was.
bool NiDevImageConverter::ConvertPixelDataFormat(NiPixelData& dest, const NiPixelData& src, int level)
{
    const std::uint32_t destLevels = dest.GetNumMipmapLevels(), srcLevels = src.GetNumMipmapLevels();
    if (!destLevels || !srcLevels || dest.GetWidth(0) != src.GetWidth(0) ||
        dest.GetHeight(0) != src.GetHeight(0) || dest.GetNumFaces() != src.GetNumFaces())
        return false;
    std::uint32_t first = 0, end = destLevels;
    if (level == -1)
    {
        // The source may have more levels than the destination; the extra ones are ignored.
        if (srcLevels < destLevels)
            return false;
    }
    else if (level < 0 || std::uint32_t(level) >= destLevels || std::uint32_t(level) >= srcLevels)
        return false;
    else
    {
        first = std::uint32_t(level);
        end = first + 1;
    }
    // A loaded chain need not halve like a made one: levels must agree.
    for (std::uint32_t l = first; l < end; ++l)
        if (dest.GetWidth(l) != src.GetWidth(l) || dest.GetHeight(l) != src.GetHeight(l))
            return false;

    const PF& sf = src.GetPixelFormat();
    const PF& df = dest.GetPixelFormat();
    const unsigned int bits = df.GetBitsPerPixel();
    auto copyLevels = [&]() { CopyLevels(dest, src, first, end, dest.GetNumFaces()); };
    auto copyPalette = [&](const NiPalette* palette) { CopyPalette(dest, palette); };
    // Equal formats are copied without decoding, which is also the one way compressed data passes
    // through here.
    if (sf == df)
    {
        copyLevels();
        copyPalette(src.GetPalette());
        return true;
    }
    if (df.GetCompressed() || (bits == 24 && !Valid24(df)))
        return false;

    Job job{Source::Word};
    if (IsPal4(sf) || IsPal8(sf))
    {
        // Indices mean nothing without a palette, even when just the palette kind changes.
        if (!src.GetPalette())
            return false;
        const bool four = IsPal4(sf);
        if (!IsColour(df))
        {
            if (!(four ? IsPal4(df) : IsPal8(df)))
                return false;
            // Between the alpha and the plain palette kinds only the palette
            // changes.
            copyLevels();
            // The formats differ and the index size agrees, so an alpha destination implies a
            // plain source: its entries are made opaque.
            if (df.GetFormat() == PF::FORMAT_PALALPHA)
            {
                copyPalette(src.GetPalette());
                NiPalette* p = dest.GetPalette();
                for (std::uint32_t i = 0; i < p->GetNumEntries(); ++i)
                    p->GetEntries()[i].m_ucAlpha = 255;
                p->SetAlpha(true);
            }
            else
            {
                const unsigned int count = four ? 16 : 256;
                std::uint8_t table[256][4];
                // Passing false sets alpha to 255, and a short source palette is padded with black
                // to the full 16 or 256 entries.
                PaletteTable(src.GetPalette(), count, false, table);
                dest.SetPalette(
                    new (&dest) NiPalette(false, count, reinterpret_cast<NiPalette::PaletteEntry*>(table)));
            }
            return true;
        }
        // The 16-bit case is left to 8-bit palettes, in step with CanConvertPixelData.
        if (!(bits == 24 || bits == 32 || (!four && bits == 16)))
            return false;
        // Palette alpha is used when the source is an alpha palette; a plain one decodes as
        // opaque.
        job = {four ? Source::Palette4 : Source::Palette8, sf.GetFormat() == PF::FORMAT_PALALPHA};
    }
    else if (sf == PF::BUMP16 || sf == PF::BUMPLUMA32)
    {
        if (!IsBump(df) || (bits != 16 && bits != 32))
            return false;
    }
    else if (sf == PF::RGB24 || sf == PF::RGBA32)
    {
        if (!(IsColour(df) && Bits16To32(df)))
            return false;
    }
    else if (sf == PF::BGRA8888 || sf == PF::BGRX8888 || sf == PF::BGR888)
    {
        // Every destination that the acceptance rules promise for these
        // layouts: the word routine serves them all.
        if (!(IsColour(df) && Bits16To32(df)))
            return false;
    }
    else if (sf == PF::RGBA16 || sf == PF::BGRA16)
    {
        if (!CanConvertPixelData(sf, df))
            return false;
    }
    else
    {
        // Remaining colour layouts are decoded through their masks, to RGBA32 or RGB24 alone.
        // CanConvertPixelData does not promise these pairs, so a caller that asks it first will
        // not reach this branch.
        if (!IsColour(sf) || !(df == PF::RGBA32 || df == PF::RGB24) || !Bits16To32(sf))
            return false;
        if (sf.GetBitsPerPixel() == 24 && !Valid24(sf))
            return false;
    }

    // Masks are worked out once for all faces and levels. The dimensions passed below are the
    // destination's, already checked against the source's.
    const PixelBits srcBits(sf), destBits(df);
    const unsigned int srcBytes = sf.GetBitsPerPixel() / 8u, destBytes = bits / 8u;
    for (std::uint32_t face = 0; face < dest.GetNumFaces(); ++face)
        for (std::uint32_t l = first; l < end; ++l)
            ConvertLevel(job, dest.GetWidth(l), dest.GetHeight(l), dest.GetPixels(l, face), destBits,
                         destBytes, src.GetPixels(l, face), src.GetSizeInBytes(l), srcBits, srcBytes,
                         src.GetPalette());
    return true;
}

namespace
{
bool PowerOfTwo(std::uint32_t v)
{
    // v & (v - 1) clears the lowest set bit: 8 & 7 is 0, while 12 & 11 is 8. Zero needs its own
    // test because it would pass.
    return v && !(v & (v - 1));
}
} // namespace

// Runs the whole conversion as a pipeline: expand compressed blocks, build mipmaps, try the
// caller's destination, derive a bump map, then convert into new pixel data. work points at the
// latest stage, while the smart pointers keep intermediates alive until return. The result can be
// the destination or a new object, and null means failure.
NiPixelData* NiDevImageConverter::ConvertPixelData(const NiPixelData& source, const NiPixelFormat& format,
                                                   NiPixelData* destination, bool mipmap)
{
    if (!source.GetPixelFormat().GetLittleEndian() || !format.GetLittleEndian())
        return nullptr;
    // Intermediates are held here and released on the way out.
    NiPixelDataPtr expanded, levels, bump;
    const NiPixelData* work = &source;
    // Blocks of the same kind as the target are not expanded, since they can be copied as they
    // are.
    if (source.GetPixelFormat().GetCompressed() && source.GetPixelFormat().GetFormat() != format.GetFormat())
    {
        expanded = m_kCodec.ExpandCompressedData(source);
        if (!expanded)
            return nullptr;
        work = expanded;
    }
    const bool colourOrBump = IsColour(format) || IsBump(format);
    // Mipmaps are made just for single-level images whose sides are both powers of two; others go
    // on with the levels they have.
    if (mipmap && work->GetNumMipmapLevels() == 1 && PowerOfTwo(work->GetWidth(0)) &&
        PowerOfTwo(work->GetHeight(0)) && colourOrBump)
    {
        levels = GenerateMipmapLevels(work, destination);
        // Failing to make levels is not an error: conversion continues from the unmipmapped image.
        if (levels)
            work = levels;
    }
    // A destination with the wrong format, or with one level when mipmaps are wanted, is passed
    // over in favour of new data.
    if (destination && destination->GetPixelFormat() == format &&
        (!mipmap || destination->GetNumMipmapLevels() > 1))
    {
        // GenerateMipmapLevels may have built the chain in the destination itself, in which case
        // it is already complete.
        if (destination == work)
            return destination;
        if (ConvertPixelDataFormat(*destination, *work, -1))
            return destination;
    }
    if (IsBump(format))
    {
        bump = GenerateBumpMap(*work, format);
        // A null here covers sources that already hold bump data as well as unsupported ones; the
        // conversion below then decides.
        if (bump)
            work = bump;
    }
    if (!work->GetNumMipmapLevels())
        return nullptr;
    auto* result = new (work) NiPixelData(work->GetWidth(0), work->GetHeight(0), format,
                                          work->GetNumMipmapLevels(), work->GetNumFaces());
    if (result && !ConvertPixelDataFormat(*result, *work, -1))
    {
        // The new object has no other reference, so taking one and letting it go out of scope
        // deletes it.
        NiPixelDataPtr discard = result;
        return nullptr;
    }
    return result;
}

// Builds a chain by repeated 2 x 2 averaging in RGB24 or RGBA32. The result is in that working
// format, not the source's, so palettes come back expanded. It is the caller's destination when
// that fits and a new object otherwise.
NiPixelData* NiDevImageConverter::GenerateMipmapLevels(const NiPixelData* source, NiPixelData* destination)
{
    if (!source || !source->GetNumMipmapLevels())
        return nullptr;
    const PF& sf = source->GetPixelFormat();
    const PF* working = IsANonAlphaSupportedMipmapGenerationFormat(sf) ? &PF::RGB24
                       : IsAnAlphaSupportedMipmapGenerationFormat(sf) ? &PF::RGBA32
                                                                      : nullptr;
    if (!working)
        return nullptr;
    NiPixelData* made = nullptr;
    NiPixelData* dest = destination;
    // A destination is reusable when it has the working format, more than one level and as many
    // faces as the source.
    if (!dest || dest->GetPixelFormat() != *working || dest->GetNumMipmapLevels() <= 1 ||
        dest->GetNumFaces() != source->GetNumFaces())
    {
        made = new (source)
            NiPixelData(source->GetWidth(0), source->GetHeight(0), *working, 0, source->GetNumFaces());
        dest = made;
    }
    if (!dest)
        return nullptr;
    // Only level 0 is converted, as the loop below derives the rest. When source and destination
    // are the same object, level 0 is already in place.
    if (dest != source && !ConvertPixelDataFormat(*dest, *source, 0))
    {
        // made is null when the caller's destination was in use, so this frees just what was
        // allocated here.
        NiPixelDataPtr discard = made;
        return nullptr;
    }
    const unsigned int channels = *working == PF::RGB24 ? 3 : 4;
    // Levels must be made in rising order because each is averaged from the one before it.
    for (std::uint32_t face = 0; face < dest->GetNumFaces(); ++face)
        for (std::uint32_t k = 1; k < dest->GetNumMipmapLevels(); ++k)
        {
            const std::uint32_t iw = dest->GetWidth(k - 1), ih = dest->GetHeight(k - 1);
            const std::uint32_t ow = dest->GetWidth(k), oh = dest->GetHeight(k);
            const std::uint8_t* in = dest->GetPixels(k - 1, face);
            std::uint8_t* out = dest->GetPixels(k, face);
            // Input coordinates stay inside the level above even where a
            // chain does not halve exactly.
            auto at = [&](std::uint32_t x, std::uint32_t y, unsigned int c)
            { return in[(std::size_t(y < ih ? y : ih - 1) * iw + (x < iw ? x : iw - 1)) * channels + c]; };
            for (std::uint32_t y = 0; y < oh; ++y)
                for (std::uint32_t x = 0; x < ow; ++x)
                    for (unsigned int c = 0; c < channels; ++c)
                    {
                        unsigned int v;
                        // Once one side has shrunk to 1, two samples along the other side are
                        // averaged instead of four.
                        if (iw == 1)
                            v = (at(0, 2 * y, c) + at(0, 2 * y + 1, c)) >> 1;
                        else if (ih == 1)
                            v = (at(2 * x, 0, c) + at(2 * x + 1, 0, c)) >> 1;
                        else
                            v = (at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                 at(2 * x + 1, 2 * y + 1, c)) >>
                                2;
                        // The shifts above truncate: samples 10, 11, 11 and 11 sum to 43, and 43
                        // >> 2 is 10.
                        out[(std::size_t(y) * ow + x) * channels + c] = static_cast<std::uint8_t>(v);
                    }
        }
    return dest;
}

// Treats the first byte of a pixel as a height and stores the slopes in x and y. The layout
// produced depends on the source and may differ from format: RGBA32 always gives BUMPLUMA32.
// ConvertPixelData therefore converts the result once more. Only face 0 is read.
NiPixelData* NiDevImageConverter::GenerateBumpMap(const NiPixelData& source, const NiPixelFormat& format)
{
    const PF& sf = source.GetPixelFormat();
    const PF* result = sf == PF::RGBA32                             ? &PF::BUMPLUMA32
                      : sf == PF::RGB24 && format == PF::BUMPLUMA32 ? &PF::BUMPLUMA32
                      : sf == PF::RGB24                            ? &PF::BUMP16
                                                                  : nullptr;
    if (!result || !source.GetNumMipmapLevels())
        return nullptr;
    auto* bump = new (&source)
        NiPixelData(source.GetWidth(0), source.GetHeight(0), *result, source.GetNumMipmapLevels(), 1);
    const unsigned int in = sf.GetBitsPerPixel() / 8u, out = result->GetBitsPerPixel() / 8u;
    for (std::uint32_t l = 0; l < bump->GetNumMipmapLevels(); ++l)
    {
        const std::uint32_t w = bump->GetWidth(l), h = bump->GetHeight(l);
        // The pixel loops index both images with one width, so a loaded chain whose levels differ
        // in size cannot be used.
        if (w != source.GetWidth(l) || h != source.GetHeight(l))
        {
            NiPixelDataPtr discard = bump;
            return nullptr;
        }
        const std::uint8_t* src = source.GetPixels(l, 0);
        std::uint8_t* dst = bump->GetPixels(l, 0);
        auto height = [&](std::uint32_t x, std::uint32_t y) { return src[(std::size_t(y) * w + x) * in]; };
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
            {
                std::uint8_t* p = dst + (std::size_t(y) * w + x) * out;
                const std::uint8_t hxy = height(x, y);
                // The slope is the difference to the next column, and the last column looks back
                // instead. Heights 10, 14, 9 give 4, -5, -5, where -5 is stored as the byte 251. A
                // single column has slope 0.
                p[0] = w == 1 ? 0
                              : static_cast<std::uint8_t>(x + 1 < w ? height(x + 1, y) - hxy
                                                                    : hxy - height(x - 1, y));
                // The same rule applied down the rows.
                p[1] = h == 1 ? 0
                              : static_cast<std::uint8_t>(y + 1 < h ? height(x, y + 1) - hxy
                                                                    : hxy - height(x, y - 1));
                if (out == 4)
                {
                    // The third byte takes the source's alpha, or 255 for a source without it, and
                    // the fourth keeps the height itself.
                    p[2] = in == 4 ? src[(std::size_t(y) * w + x) * 4 + 3] : 255;
                    p[3] = hxy;
                }
            }
    }
    return bump;
}

// Picks the target format for a platform, or null for a platform without a case. The pointer may
// refer to the caller's own referenceFormat, so it must not outlive that argument.
const NiPixelFormat* NiDevImageConverter::FindClosestPixelFormat(Platform platform,
                                                                 const NiTexture::FormatPrefs& prefs,
                                                                 const NiPixelFormat& dataFormat,
                                                                 const NiPixelFormat& referenceFormat)
{
    switch (platform)
    {
    case ANY:
        // For bump maps, palette and 16-bit references are replaced by RGBA32, which
        // GenerateBumpMap can read.
        if ((referenceFormat.GetFormat() == PF::FORMAT_PAL ||
             referenceFormat.GetFormat() == PF::FORMAT_PALALPHA || referenceFormat.GetBitsPerPixel() == 16) &&
            prefs.m_ePixelLayout == NiTexture::FormatPrefs::BUMPMAP)
            return &PF::RGBA32;
        return &referenceFormat;
    case PS2:
        return &FindClosestPixelFormatPS2(prefs, dataFormat, referenceFormat);
    case NGC:
        return &FindClosestPixelFormatNGC(prefs, dataFormat, referenceFormat);
    case XENON:
        return &FindClosestPixelFormatXenon(prefs, dataFormat, referenceFormat);
    case PS3:
        return &FindClosestPixelFormatPS3(prefs, dataFormat, referenceFormat);
    case DX9:
        return &FindClosestPixelFormatDX9(prefs, dataFormat, referenceFormat);
    default:
        return nullptr;
    }
}

// The choice rests on the requested layout, with the data's alpha deciding just the 16-bit case;
// the reference format is not consulted.
const NiPixelFormat& NiDevImageConverter::FindClosestPixelFormatNGC(const NiTexture::FormatPrefs& prefs,
                                                                    const NiPixelFormat& dataFormat,
                                                                    const NiPixelFormat&)
{
    switch (prefs.m_ePixelLayout)
    {
    case NiTexture::FormatPrefs::HIGH_COLOR_16:
        return dataFormat.HasAlpha() ? PF::BGRA4443 : PF::DXT1;
    case NiTexture::FormatPrefs::COMPRESSED:
        return PF::DXT1;
    default:
        return PF::RGBA32;
    }
}

// Gives back the input itself when it already has the chosen format, so the result may be the same
// object as pixels. Otherwise it returns new data with the same levels and faces.
NiPixelData* NiDevImageConverter::ConvertForPlatform(Platform platform, const NiTexture::FormatPrefs& prefs,
                                                     const NiPixelData* pixels,
                                                     const NiPixelFormat& referenceFormat)
{
    if (!pixels)
        return nullptr;
    const PF* target = FindClosestPixelFormat(platform, prefs, pixels->GetPixelFormat(), referenceFormat);
    if (!target)
        return nullptr;
    if (target == &pixels->GetPixelFormat() || *target == pixels->GetPixelFormat())
        return const_cast<NiPixelData*>(pixels);
    // This tests the formats; the call below can still refuse the data, for instance a palette
    // image without a palette, and the new object is then discarded.
    if (!CanConvertPixelData(pixels->GetPixelFormat(), *target) || !pixels->GetNumMipmapLevels())
        return nullptr;
    auto* result = new (pixels) NiPixelData(pixels->GetWidth(0), pixels->GetHeight(0), *target,
                                            pixels->GetNumMipmapLevels(), pixels->GetNumFaces());
    if (result && !ConvertPixelDataFormat(*result, *pixels, -1))
    {
        NiPixelDataPtr discard = result;
        return nullptr;
    }
    return result;
}

// ---------------------------------------------------------------- readers

NiDevImageConverter::NiDevImageConverter()
{
    // Readers are added at the head of the list, so this first one is asked last and readers
    // registered later take precedence.
    AddReader(new (this) NiNIFImageReader());
}

NiDevImageConverter::~NiDevImageConverter()
{
    // The converter owns its readers. GetNext moves pos on before the reader is deleted, and
    // RemoveAll then drops the dangling pointers.
    for (NiTListIterator pos = m_kReaders.GetHeadPos(); pos;)
        delete m_kReaders.GetNext(pos);
    m_kReaders.RemoveAll();
}

// Ownership passes to the converter even on failure: a reader the list could not take is deleted
// here.
void NiDevImageConverter::AddReader(NiImageReader* reader)
{
    if (reader && !m_kReaders.AddHead(reader))
        delete reader;
}

// Offers the file to the readers in list order until ask returns true. A reader is considered by
// file extension first, and the file is opened afresh for each candidate so that one reader's
// progress does not affect the next.
template <class Ask>
bool NiDevImageConverter::WalkReaders(const char* path, Ask ask)
{
    if (!path)
        return false;
    char standard[1024];
    // strncpy leaves no terminator when the path fills the buffer, hence the explicit one; paths
    // are cut at 1023 characters.
    std::strncpy(standard, path, sizeof(standard) - 1);
    standard[sizeof(standard) - 1] = '\0';
    NiPath::Standardize(standard);
    const NiFilename name(standard);
    for (NiTListIterator pos = m_kReaders.GetHeadPos(); pos;)
    {
        NiImageReader* reader = m_kReaders.GetNext(pos);
        if (!reader || !reader->CanReadFile(name.GetExt()))
            continue;
        NiFile* file = OpenImageFile(standard);
        // All readers would be given the same path, so a failed open ends the walk.
        if (!file)
            return false;
        const bool answered = ask(*reader, *file);
        // The file is gone once ask returns, so ask must not keep a reference to it.
        delete file;
        if (answered)
            return true;
    }
    return false;
}

// The output values are meaningful only after true, because readers that refuse the file are
// handed the same variables.
bool NiDevImageConverter::ReadImageFileInfo(const char* path, NiPixelFormat& format, bool& mipmapped,
                                            std::uint32_t& width, std::uint32_t& height, std::uint32_t& faces)
{
    return WalkReaders(path, [&](NiImageReader& reader, NiFile& file)
                       { return reader.ReadHeader(file, width, height, format, mipmapped, faces); });
}

NiPixelData* NiDevImageConverter::ReadImageFile(const char* path, NiPixelData* destination)
{
    NiPixelData* result = nullptr;
    WalkReaders(path,
                [&](NiImageReader& reader, NiFile& file)
                {
                    // A null result makes the walk try the next suitable reader, so result ends as
                    // the last answer given.
                    result = reader.ReadFile(file, destination);
                    return result != nullptr;
                });
    return result;
}

// Succeeds as soon as a reader takes the extension and the file opens; the contents are not
// examined.
bool NiDevImageConverter::CanReadImageFile(const char* path)
{
    bool opens = false;
    WalkReaders(path,
                [&](NiImageReader&, NiFile&)
                {
                    opens = true;
                    return true;
                });
    return opens;
}

// ---------------------------------------------------------------- mip chains from files, alpha, planes

bool NiDevImageConverter::IsASupportedMipmapGenerationFormat(const NiPixelFormat& format)
{
    return IsAnAlphaSupportedMipmapGenerationFormat(format) || IsANonAlphaSupportedMipmapGenerationFormat(format);
}

// These sources are averaged in RGBA32 by GenerateMipmapLevels, so ConvertPixelDataFormat must be
// able to turn any format added here into it.
bool NiDevImageConverter::IsAnAlphaSupportedMipmapGenerationFormat(const NiPixelFormat& format)
{
    return format == PF::PALA4 || format == PF::PALA8 || format == PF::RGBA32;
}

// The counterpart for sources averaged in RGB24; palettes are included because they are expanded
// before averaging.
bool NiDevImageConverter::IsANonAlphaSupportedMipmapGenerationFormat(const NiPixelFormat& format)
{
    return format == PF::PAL4 || format == PF::PAL8 || format == PF::RGB24;
}

// Assembles a chain from one image file per level, in order from the largest. The first file's
// header sets the format and size, and level i then receives the first level of file i. Any
// failure discards the whole chain.
NiPixelData* NiDevImageConverter::GenerateMipmapPyramidFromFiles(const char** files, std::uint32_t count,
                                                                 const NiPixelData* firstLevel)
{
    if (!files || !files[0] || count == 0 || count > NiPixelData::MAX_LEVELS)
        return nullptr;
    NiPixelFormat format;
    bool mipmapped = false;
    std::uint32_t width = 0, height = 0, faces = 0;
    if (!ReadImageFileInfo(files[0], format, mipmapped, width, height, faces) || faces != 1)
        return nullptr;
    auto* chain = new (this) NiPixelData(width, height, format, count, 1);
    // A chain that cannot be finished is deleted through a reference.
    auto discard = [chain]()
    {
        NiPixelDataPtr drop = chain;
        return nullptr;
    };
    if (!chain)
        return nullptr;
    // The constructor may settle on another number of levels than it was asked for, and the loop
    // needs storage for all count of them.
    if (chain->GetNumMipmapLevels() != count)
        return discard();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!files[i])
            return discard();
        NiPixelDataPtr read;
        // A caller that already has the first image spares a second read; the header of the first
        // file is read regardless.
        const NiPixelData* image = i == 0 && firstLevel ? firstLevel : nullptr;
        if (!image)
        {
            read = ReadImageFile(files[i], nullptr);
            image = read;
        }
        // The copy below takes the chain's byte count for the level, so an image of another size
        // must be turned away first.
        if (!image || !image->GetNumMipmapLevels() || image->GetSizeInBytes(0) != chain->GetSizeInBytes(i))
            return discard();
        std::memcpy(chain->GetPixels(i), image->GetPixels(0), chain->GetSizeInBytes(i));
        // One palette serves the whole chain, so the indices of later levels are looked up in the
        // first image's palette.
        if (i == 0 && (format.GetFormat() == PF::FORMAT_PAL || format.GetFormat() == PF::FORMAT_PALALPHA))
            chain->SetPalette(image->GetPalette());
    }
    return chain;
}

namespace
{
// The integer part of value, kept to 8 bits as a wrapping store would keep
// it (values beyond any integer width included).
std::uint8_t Wrap8(double value)
{
    // Going through fmod avoids converting an out-of-range double to an integer, which C++ leaves
    // undefined. 300.7 becomes 300 and then 44; -1.5 becomes -1 and then 255.
    if (!std::isfinite(value))
        return 0;
    double whole = std::fmod(std::trunc(value), 256.0);
    if (whole < 0)
        whole += 256.0;
    return static_cast<std::uint8_t>(whole);
}
} // namespace

bool NiDevImageConverter::ScalePixelDataAlpha(NiPixelData* pixels, float alpha)
{
    if (!pixels)
        return false;
    // A value of 255 means a factor of 1, so there is nothing to do; this answers true for formats
    // that would otherwise be refused as well.
    if (alpha == 255.0f)
        return true;
    const double factor = double(alpha / 255.0f);
    const PF& format = pixels->GetPixelFormat();
    if (format == PF::RGBA32)
    {
        for (std::uint32_t l = 0; l < pixels->GetNumMipmapLevels(); ++l)
        {
            std::uint8_t* p = pixels->GetPixels(l, 0);
            const std::size_t n = std::size_t(pixels->GetWidth(l)) * pixels->GetHeight(l);
            // With alpha 128 the factor is about 0.502, so a stored 200 becomes 100. A factor
            // above 1 can wrap: 200 doubled is 400, stored as 144.
            for (std::size_t i = 0; i < n; ++i)
                p[i * 4 + 3] = Wrap8(factor * p[i * 4 + 3]);
        }
        return true;
    }
    if (format == PF::PALA8 || format == PF::PALA4)
    {
        // Palette images keep alpha in their entries, so scaling these covers all levels at once
        // and leaves the indices alone.
        if (NiPalette* palette = pixels->GetPalette())
            for (std::uint32_t i = 0; i < palette->GetNumEntries(); ++i)
                palette->GetEntries()[i].m_ucAlpha = Wrap8(factor * palette->GetEntries()[i].m_ucAlpha);
        return true;
    }
    return false;
}

NiPixelData* NiDevImageConverter::ConvertForPS2ThreePass(NiPixelData* pixels, float alpha)
{
    // Holds a reference for the length of the call; pixels that nobody else refers to are thus
    // released on return, failures included.
    NiPixelDataPtr hold = pixels;
    if (!pixels)
        return nullptr;
    // Owns the temporary RGB24 image that rgb may point to, so it has to live until the planes are
    // filled.
    NiPixelDataPtr converted;
    const NiPixelData* rgb = pixels;
    if (pixels->GetPixelFormat() != PF::RGB24)
    {
        if (!CanConvertPixelData(pixels->GetPixelFormat(), PF::RGB24))
            return nullptr;
        // Mipmaps are requested only when the input has a chain, so a single-level image stays
        // single-level.
        converted = ConvertPixelData(*pixels, PF::RGB24, nullptr, pixels->GetNumMipmapLevels() > 1);
        if (!converted)
            return nullptr;
        rgb = converted;
    }
    if (!rgb->GetNumMipmapLevels())
        return nullptr;
    // Describes red, green and blue as three 8-bit components held in separate planes instead of
    // side by side.
    const NiPixelFormat planar(PF::FORMAT_RGB24NONINTERLEAVED, PF::COMP_RED, PF::REP_NORM_INT, 8,
                               PF::COMP_GREEN, PF::REP_NORM_INT, 8, PF::COMP_BLUE, PF::REP_NORM_INT, 8);
    auto* planes =
        new (this) NiPixelData(rgb->GetWidth(0), rgb->GetHeight(0), planar, rgb->GetNumMipmapLevels(), 1);
    if (!planes)
        return nullptr;
    // Here alpha scales the colours themselves, as the planes have no alpha channel.
    const double factor = double(alpha / 255.0f);
    for (std::uint32_t l = 0; l < planes->GetNumMipmapLevels(); ++l)
    {
        // Loaded chains need not halve like the planes' one.
        if (rgb->GetWidth(l) != planes->GetWidth(l) || rgb->GetHeight(l) != planes->GetHeight(l))
        {
            NiPixelDataPtr discard = planes;
            return nullptr;
        }
        const std::size_t n = std::size_t(planes->GetWidth(l)) * planes->GetHeight(l);
        const std::uint8_t* src = rgb->GetPixels(l, 0);
        std::uint8_t* dst = planes->GetPixels(l, 0);
        // Each level holds n reds, then n greens, then n blues. In a 4-pixel level the green of
        // pixel 1 is read from byte 1 * 3 + 1 = 4 and written to byte 1 * 4 + 1 = 5.
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < 3; ++c)
                dst[c * n + i] = Wrap8(factor * src[i * 3 + c]);
    }
    return planes;
}

// ---------------------------------------------------------------- other platforms' format choices

namespace
{
using Prefs = NiTexture::FormatPrefs;

// Tests the kind alone, whatever the index size, unlike IsPal4 and IsPal8, which compare whole
// formats.
bool IsPalette(const PF& f)
{
    return f.GetFormat() == PF::FORMAT_PAL || f.GetFormat() == PF::FORMAT_PALALPHA;
}

// Layout 3 of the platforms that keep a compressed reference's own kind;
// other references get the platform's block format.
const PF& CompressedLayout(const PF& reference, const PF& otherwise)
{
    switch (reference.GetFormat())
    {
    case PF::FORMAT_DXT1:
        return PF::DXT1;
    case PF::FORMAT_DXT3:
        return PF::DXT3;
    case PF::FORMAT_DXT5:
        return PF::DXT5;
    default:
        return otherwise;
    }
}
} // namespace

// An explicit layout decides first; the default layout goes by the reference's bit depth. Whatever
// is left falls out of the switch to a true-colour format picked by the data's alpha.
const NiPixelFormat& NiDevImageConverter::FindClosestPixelFormatPS2(const NiTexture::FormatPrefs& prefs,
                                                                    const NiPixelFormat& dataFormat,
                                                                    const NiPixelFormat& referenceFormat)
{
    switch (prefs.m_ePixelLayout)
    {
    case Prefs::HIGH_COLOR_16:
        return PF::RGBA5551;
    case 5:
        return PF::PALA4;
    case Prefs::PALETTIZED:
        return PF::PALA8;
    case Prefs::PIX_DEFAULT:
        if (referenceFormat.GetBitsPerPixel() == 4)
            return PF::PALA4;
        if (referenceFormat.GetBitsPerPixel() == 8)
            return PF::PALA8;
        if (referenceFormat.GetBitsPerPixel() == 16)
            return PF::RGBA5551;
        // Other depths, 24 and 32 bits among them, leave the switch for the true-colour choice
        // below.
        break;
    default:
        break;
    }
    return dataFormat.HasAlpha() ? PF::RGBA32 : PF::RGB24;
}

// Works from the requested layout and alpha preference, and ignores the data format. Some paths
// return referenceFormat itself, so the result must not outlive that argument.
const NiPixelFormat& NiDevImageConverter::FindClosestPixelFormatDX9(const NiTexture::FormatPrefs& prefs,
                                                                    const NiPixelFormat&,
                                                                    const NiPixelFormat& referenceFormat)
{
    const std::uint32_t a = prefs.m_eAlphaFmt;
    const PF& dxt = a == 2 ? PF::DXT5 : PF::DXT1;
    switch (prefs.m_ePixelLayout)
    {
    case 7:
        return a != 0 ? PF::A8 : PF::L8;
    case 8:
        return PF::R16;
    case 9:
        return PF::R32;
    case 10:
        return PF::RG32;
    case 11:
        return PF::RG64;
    case 12:
    case 13:
        return PF::RGBA64;
    case 14:
        return PF::RGBA128;
    case Prefs::TRUE_COLOR_32:
        return a != 0 ? PF::BGRA8888 : PF::BGRX8888;
    case Prefs::HIGH_COLOR_16:
        // An alpha preference of 1 gets the one-bit alpha layout, 2 gets four bits of alpha, and
        // other values get no alpha.
        return a == 1 ? PF::BGRA5551 : a == 2 ? PF::BGRA4444 : PF::BGR565;
    case Prefs::PALETTIZED:
    case 5:
        return dxt;
    case Prefs::COMPRESSED:
        return CompressedLayout(referenceFormat, dxt);
    case Prefs::BUMPMAP:
        return PF::BUMPLUMA32;
    case Prefs::PIX_DEFAULT:
        // A DXT1, DXT3 or DXT5 reference keeps its kind; palettes have no such kind and take the
        // block format chosen above.
        if (referenceFormat.GetCompressed() || IsPalette(referenceFormat))
            return CompressedLayout(referenceFormat, dxt);
        if (referenceFormat.GetBitsPerPixel() == 16)
        {
            if (a == 1)
                return PF::BGRA5551;
            if (a == 2)
                return PF::BGRA4444;
            if (a == 0)
                return PF::BGR565;
            // Reached when the preference is none of 0, 1 and 2; the reference's own alpha then
            // decides.
            return referenceFormat.HasAlpha() ? PF::BGRA4444 : PF::BGR565;
        }
        if (referenceFormat.GetBitsPerPixel() == 32)
        {
            if (a == 0)
                return PF::BGRX8888;
            if (a == 1 || a == 2)
                return PF::BGRA8888;
            // The preference gave no answer, so the reference's kind does; a 32-bit format of
            // another kind is returned unchanged.
            if (referenceFormat.GetFormat() == PF::FORMAT_RGB)
                return PF::BGRX8888;
            if (referenceFormat.GetFormat() == PF::FORMAT_RGBA)
                return PF::BGRA8888;
        }
        return referenceFormat;
    default:
        return referenceFormat;
    }
}

const NiPixelFormat& NiDevImageConverter::FindClosestPixelFormatXenon(const NiTexture::FormatPrefs& prefs,
                                                                      const NiPixelFormat& dataFormat,
                                                                      const NiPixelFormat& referenceFormat)
{
    // Alpha comes from the data here, not from the preferences as it does for DX9.
    const bool alpha = dataFormat.HasAlpha();
    const PF& dxt = alpha ? PF::DXT5 : PF::DXT1;
    switch (prefs.m_ePixelLayout)
    {
    case 14:
        return PF::RGBA128;
    case 13:
        return PF::RGBA64;
    case Prefs::HIGH_COLOR_16:
        return alpha ? PF::BGRA4444 : PF::BGR565;
    case Prefs::PALETTIZED:
    case 5:
        return dxt;
    case Prefs::COMPRESSED:
        return CompressedLayout(referenceFormat, dxt);
    case Prefs::BUMPMAP:
        return PF::BUMPLUMA32;
    case Prefs::PIX_DEFAULT:
        if (referenceFormat.GetCompressed() || IsPalette(referenceFormat))
            return CompressedLayout(referenceFormat, dxt);
        // The default layout keeps the reference's depth for 16, 64 and 128 bits and uses BGRA8888
        // for the rest.
        switch (referenceFormat.GetBitsPerPixel())
        {
        case 16:
            return alpha ? PF::BGRA4444 : PF::BGR565;
        case 64:
            return PF::RGBA64;
        case 128:
            return PF::RGBA128;
        default:
            return PF::BGRA8888;
        }
    default:
        return PF::BGRA8888;
    }
}

const NiPixelFormat& NiDevImageConverter::FindClosestPixelFormatPS3(const NiTexture::FormatPrefs& prefs,
                                                                    const NiPixelFormat& dataFormat,
                                                                    const NiPixelFormat& referenceFormat)
{
    // The preference drives the block format and the default layout, while the explicit 16-bit
    // layout goes by the data's alpha.
    const std::uint32_t a = prefs.m_eAlphaFmt;
    const PF& dxt = a == 2 ? PF::DXT5 : PF::DXT1;
    switch (prefs.m_ePixelLayout)
    {
    case 14:
        return PF::RGBA128;
    case 12:
    case 13:
        return PF::RGBA64;
    case Prefs::HIGH_COLOR_16:
        return dataFormat.HasAlpha() ? PF::BGRA4444 : PF::BGR565;
    case Prefs::PALETTIZED:
    case 5:
        return dxt;
    case Prefs::COMPRESSED:
        return CompressedLayout(referenceFormat, dxt);
    case Prefs::PIX_DEFAULT:
        if (referenceFormat.GetCompressed() || IsPalette(referenceFormat))
            return CompressedLayout(referenceFormat, dxt);
        if (referenceFormat.GetBitsPerPixel() == 16)
        {
            // Both alpha preferences lead to the 4-bit alpha layout, without the separate one-bit
            // choice made for DX9.
            if (a == 1 || a == 2)
                return PF::BGRA4444;
            if (a == 0)
                return PF::BGR565;
            return referenceFormat.HasAlpha() ? PF::BGRA4444 : PF::BGR565;
        }
        // References that are neither compressed, palettized nor 16-bit end here, whatever their
        // depth.
        return PF::ARGB8888;
    default:
        return PF::ARGB8888;
    }
}
