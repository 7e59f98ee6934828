// Pixels of the frame buffer written in the tiled layout of a copy format, as
// a copy to a texture stores them.
//
// The intensity formats (I4, I8, IA4, IA8) take the luma of the colour as the
// video encoder computes it, 16 + (66 R + 129 G + 25 B + 128) / 256; wider
// fields are cut to narrower ones by dropping low bits; RGB5A3 keeps the
// opaque form for alpha of 224 and above. Depth formats take their bits from
// the 24-bit depth (Z24X8 with alpha 255); pairs are stored first byte first
// (RA8: alpha, red; RG8: red, green; GB8: green, blue; Z16: bits 23-16 then
// 15-8; Z16L: bits 15-8 then 7-0). Texels of a tile beyond the width or
// height are written as 0.
//
// Limitations:
// [ ] writing the colour-index formats, CMPR and YUVA8: they give 0 bytes
//     (test: GraphicsTexture.CopyFormatsRoundTripThroughTheirTextureLayouts)
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Graphics/plGraphics_Texture.h"

namespace pl
{

namespace
{

std::uint8_t luma(const GxColor& c)
{
    return static_cast<std::uint8_t>(16 + ((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8));
}

// The bytes (or, for 4-bit formats, the nibble in bytes[0]) one pixel becomes.
// Always inlined: made for one format, the choice of format goes.
[[gnu::always_inline]] inline void pixelBytes(std::uint32_t format, const GxColor& c, std::uint32_t z,
                                              std::uint8_t bytes[4])
{
    const auto z2 = static_cast<std::uint8_t>(z >> 16), z1 = static_cast<std::uint8_t>(z >> 8),
               z0 = static_cast<std::uint8_t>(z);
    switch (format)
    {
    case GX_TF_I4:
        bytes[0] = luma(c) >> 4;
        break;
    case GX_TF_I8:
        bytes[0] = luma(c);
        break;
    case GX_TF_IA4:
        bytes[0] = static_cast<std::uint8_t>((c.a & 0xF0) | luma(c) >> 4);
        break;
    case GX_TF_IA8:
        bytes[0] = c.a;
        bytes[1] = luma(c);
        break;
    case GX_TF_RGB565:
    {
        const std::uint32_t v = (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3;
        bytes[0] = static_cast<std::uint8_t>(v >> 8);
        bytes[1] = static_cast<std::uint8_t>(v);
        break;
    }
    case GX_TF_RGB5A3:
    {
        const std::uint32_t v = c.a >= 0xE0 ? 0x8000u | (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3
                                            : (c.a >> 5) << 12 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | c.b >> 4;
        bytes[0] = static_cast<std::uint8_t>(v >> 8);
        bytes[1] = static_cast<std::uint8_t>(v);
        break;
    }
    case GX_TF_RGBA8:
        bytes[0] = c.a, bytes[1] = c.r, bytes[2] = c.g, bytes[3] = c.b;
        break;
    case GX_TF_Z8:
        bytes[0] = z2;
        break;
    case GX_TF_Z16:
        bytes[0] = z2, bytes[1] = z1;
        break;
    case GX_TF_Z24X8:
        bytes[0] = 255, bytes[1] = z2, bytes[2] = z1, bytes[3] = z0;
        break;
    case GX_CTF_R4:
        bytes[0] = c.r >> 4;
        break;
    case GX_CTF_RA4:
        bytes[0] = static_cast<std::uint8_t>((c.a & 0xF0) | c.r >> 4);
        break;
    case GX_CTF_RA8:
        bytes[0] = c.a, bytes[1] = c.r;
        break;
    case GX_CTF_A8:
        bytes[0] = c.a;
        break;
    case GX_CTF_R8:
        bytes[0] = c.r;
        break;
    case GX_CTF_G8:
        bytes[0] = c.g;
        break;
    case GX_CTF_B8:
        bytes[0] = c.b;
        break;
    case GX_CTF_RG8:
        bytes[0] = c.r, bytes[1] = c.g;
        break;
    case GX_CTF_GB8:
        bytes[0] = c.g, bytes[1] = c.b;
        break;
    case GX_CTF_Z4:
        bytes[0] = z2 >> 4;
        break;
    case GX_CTF_Z8M:
        bytes[0] = z1;
        break;
    case GX_CTF_Z8L:
        bytes[0] = z0;
        break;
    case GX_CTF_Z16L:
        bytes[0] = z1, bytes[1] = z0;
        break;
    default:
        break;
    }
}

// The pixels written into their tiles (zeroed before) in one format, whose
// tile shape is then known here: the tile and the place in it come from
// shifts and masks, not divisions.
template <std::uint32_t FORMAT>
void encodeTiles(const GxColor* color, const std::uint32_t* depth, std::uint32_t width, std::uint32_t height,
                 std::uint8_t* out)
{
    constexpr GxTileShape tile = gxTileShape(FORMAT);
    constexpr std::uint32_t bits = tile.bytes * 8 / (tile.width * tile.height);
    const std::uint32_t across = (width + tile.width - 1) / tile.width;
    // Colours of 16 bits in whole 4 x 4 tiles (a frame buffer's copies):
    // each row of a tile row goes out four pixels, eight bytes, to a tile.
    if constexpr (bits == 16 && tile.width == 4 && tile.height == 4)
        if (color && width % 4 == 0 && height % 4 == 0)
        {
            for (std::uint32_t y = 0; y < height; ++y)
            {
                const std::size_t first = static_cast<std::size_t>(y) * width;
                std::uint8_t* t = out + static_cast<std::size_t>(y / 4) * across * tile.bytes + (y % 4) * 8;
                for (std::uint32_t x = 0; x < width; x += 4, t += tile.bytes)
                {
                    if constexpr (FORMAT == GX_TF_RGB565)
                    {
                        // The four pixels' values at once (as pixelBytes
                        // makes them, big-endian): each colour word's
                        // red, green and blue cut to their top 5, 6 and 5
                        // bits, the bytes of each value swapped, the four
                        // values' low halves stored together.
                        typedef std::uint32_t Words4 __attribute__((vector_size(16)));
                        typedef std::uint16_t Shorts8 __attribute__((vector_size(16)));
                        Words4 c;
                        std::memcpy(&c, color + first + x, sizeof c);
                        const Words4 v = (c & 0xF8u) << 8 | (c >> 8 & 0xFCu) << 3 | (c >> 16 & 0xF8u) >> 3;
                        const auto swapped = reinterpret_cast<Shorts8>((v >> 8 | v << 8) & 0xFFFFu);
                        const Shorts8 values = __builtin_shufflevector(swapped, swapped, 0, 2, 4, 6, 0, 2, 4, 6);
                        std::memcpy(t, &values, 8);
                        continue;
                    }
                    for (std::uint32_t i = 0; i < 4; ++i)
                    {
                        std::uint8_t bytes[4] = {};
                        pixelBytes(FORMAT, color[first + x + i], depth ? depth[first + x + i] : 0, bytes);
                        t[2 * i] = bytes[0];
                        t[2 * i + 1] = bytes[1];
                    }
                }
            }
            return;
        }
    for (std::uint32_t y = 0; y < height; ++y)
    {
        std::uint8_t* const tileRow = out + std::size_t(y / tile.height) * across * tile.bytes;
        const std::uint32_t rowInTile = (y % tile.height) * tile.width;
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            std::uint8_t bytes[4] = {};
            pixelBytes(FORMAT, color ? color[i] : GxColor{}, depth ? depth[i] : 0, bytes);
            std::uint8_t* t = tileRow + std::size_t(x / tile.width) * tile.bytes;
            const std::uint32_t k = rowInTile + x % tile.width;
            if constexpr (bits == 4)
                t[k / 2] = static_cast<std::uint8_t>(t[k / 2] | (bytes[0] & 15) << (k & 1 ? 0 : 4));
            else if constexpr (bits == 8)
                t[k] = bytes[0];
            else if constexpr (bits == 16)
            {
                t[2 * k] = bytes[0];
                t[2 * k + 1] = bytes[1];
            }
            else // alpha and red pairs, then green and blue pairs
            {
                t[2 * k] = bytes[0];
                t[2 * k + 1] = bytes[1];
                t[32 + 2 * k] = bytes[2];
                t[33 + 2 * k] = bytes[3];
            }
        }
    }
}

} // namespace

std::uint32_t gxEncodeTexture(std::uint32_t format, const GxColor* color, const std::uint32_t* depth,
                              std::uint32_t width, std::uint32_t height, void* dest, void* twin)
{
    const GxTileShape tile = gxTileShape(format);
    if (!tile.bytes || format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2 ||
        format == GX_TF_CMPR)
        return 0;
    const std::uint32_t size = gxTiledSize(format, width, height);
    auto* out = static_cast<std::uint8_t*>(dest);
    // Colours in whole 4 x 4 tiles (a frame buffer's copies): each row of a
    // tile row goes out four pixels to a tile, alpha and red pairs in the
    // tile's first half, green and blue pairs in its second.
    // The twin's bytes are stored from the same registers, not read back.
    auto* const twinOut = static_cast<std::uint8_t*>(twin);
    if (format == GX_TF_RGBA8 && color && width % 4 == 0 && height % 4 == 0)
    {
        // A tile at a time, from its four rows of four pixels: a copy of the
        // whole frame buffer is made every frame a glow or a reflection is
        // drawn, and written in whole tiles its stores are a quarter as
        // many as a row at a time.
        static_assert(sizeof(GxColor) == 4);
        const std::ptrdiff_t toTwin = twinOut ? twinOut - out : 0;
        for (std::uint32_t y = 0; y < height; y += 4)
        {
            const GxColor* const rows = color + static_cast<std::size_t>(y) * width;
            std::uint8_t* t = out + static_cast<std::size_t>(y / 4) * (width / 4) * 64;
            for (std::uint32_t x = 0; x < width; x += 4, t += 64)
            {
#if defined(__SSE2__)
                // Without a byte shuffle: each pixel's word turned by a
                // byte (r g b a becomes a r g b, an alpha-red pair and a
                // green-blue pair), then the pairs' 16-bit halves sorted
                // into a row's four alpha-red pairs and four green-blue;
                // the tile's first half is its rows' alpha-red pairs, the
                // second their green-blue.
                __m128i sorted[4];
                for (std::uint32_t j = 0; j < 4; ++j)
                {
                    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + j * width + x));
                    p = _mm_or_si128(_mm_slli_epi32(p, 8), _mm_srli_epi32(p, 24));
                    p = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
                    sorted[j] = _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 1, 2, 0));
                }
                const __m128i quarters[4] = {
                    _mm_unpacklo_epi64(sorted[0], sorted[1]), _mm_unpacklo_epi64(sorted[2], sorted[3]),
                    _mm_unpackhi_epi64(sorted[0], sorted[1]), _mm_unpackhi_epi64(sorted[2], sorted[3])};
                for (std::uint32_t k = 0; k < 4; ++k)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 16 * k), quarters[k]);
                if (twinOut)
                    for (std::uint32_t k = 0; k < 4; ++k)
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + toTwin + 16 * k), quarters[k]);
#else
                typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));
                typedef std::uint8_t Bytes8 __attribute__((vector_size(8)));
                for (std::uint32_t j = 0; j < 4; ++j)
                {
                    Bytes16 pixels;
                    std::memcpy(&pixels, rows + j * width + x, sizeof pixels);
                    const Bytes8 alphaRed = __builtin_shufflevector(pixels, pixels, 3, 0, 7, 4, 11, 8, 15, 12);
                    const Bytes8 greenBlue = __builtin_shufflevector(pixels, pixels, 1, 2, 5, 6, 9, 10, 13, 14);
                    std::memcpy(t + 8 * j, &alphaRed, sizeof alphaRed);
                    std::memcpy(t + 32 + 8 * j, &greenBlue, sizeof greenBlue);
                }
                if (twinOut)
                    std::memcpy(t + toTwin, t, 64);
#endif
            }
        }
        return size;
    }
    // Texels of a tile beyond the width or height are 0, and 4-bit texels
    // are put in by halves: otherwise every byte is written.
    const std::uint32_t bits = tile.bytes * 8 / (tile.width * tile.height);
    if (bits == 4 || width % tile.width != 0 || height % tile.height != 0)
        std::memset(out, 0, size);
    switch (format)
    {
#define PL_ENCODE_CASE(f)                                                                                    \
    case f:                                                                                                  \
        encodeTiles<f>(color, depth, width, height, out);                                                    \
        break;
        PL_ENCODE_CASE(GX_TF_I4)
        PL_ENCODE_CASE(GX_TF_I8)
        PL_ENCODE_CASE(GX_TF_IA4)
        PL_ENCODE_CASE(GX_TF_IA8)
        PL_ENCODE_CASE(GX_TF_RGB565)
        PL_ENCODE_CASE(GX_TF_RGB5A3)
        PL_ENCODE_CASE(GX_TF_RGBA8)
        PL_ENCODE_CASE(GX_TF_Z8)
        PL_ENCODE_CASE(GX_TF_Z16)
        PL_ENCODE_CASE(GX_TF_Z24X8)
        PL_ENCODE_CASE(GX_CTF_R4)
        PL_ENCODE_CASE(GX_CTF_RA4)
        PL_ENCODE_CASE(GX_CTF_RA8)
        PL_ENCODE_CASE(GX_CTF_A8)
        PL_ENCODE_CASE(GX_CTF_R8)
        PL_ENCODE_CASE(GX_CTF_G8)
        PL_ENCODE_CASE(GX_CTF_B8)
        PL_ENCODE_CASE(GX_CTF_RG8)
        PL_ENCODE_CASE(GX_CTF_GB8)
        PL_ENCODE_CASE(GX_CTF_Z4)
        PL_ENCODE_CASE(GX_CTF_Z8M)
        PL_ENCODE_CASE(GX_CTF_Z8L)
        PL_ENCODE_CASE(GX_CTF_Z16L)
#undef PL_ENCODE_CASE
    default:
        std::memset(out, 0, size);
        break;
    }
    if (twinOut)
        std::memcpy(twinOut, out, size);
    return size;
}

} // namespace pl
