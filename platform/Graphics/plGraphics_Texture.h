#pragma once
// Texture sampling for the pixel stage (plGraphics_Raster.h): a texture map
// with its levels and palette worked out once per draw, then filtered reads
// at texel coordinates.
//
// Coordinates are in texels of level 0 (the texture coordinate times the
// texture's width or height). The level of detail is log2 of the pixel's
// footprint in level-0 texels: with edge LOD the longer of the steps to the
// right and down, without it the longer of the two diagonal steps divided by
// the square root of two (the same for an axis-aligned footprint). The bias
// is added; with bias clamping the sum does not go below the level of detail
// of the footprint's shorter extent. The filter is the magnifying one when the
// biased level of detail is 0 or less, the minifying one otherwise; the
// level then comes from the level of detail clamped to the texture's minimum
// and maximum and to its last level. Linear filters and blends between
// levels use 8-bit fractions and round to nearest.
//
// Limitations:
// [ ] anisotropic filtering: the texture's maximum anisotropy is not looked at
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Graphics/plGraphics_State.h"

namespace pl
{

// Tile of a texture or copy format: texels across and down, bytes.
struct GxTileShape
{
    std::uint32_t width = 0, height = 0, bytes = 0;
};

// The tile of a format (GX_TF_* or GX_CTF_*); all zero for an unknown one.
// Known at compile time, so that code made for one format walks its tiles
// with shifts.
constexpr GxTileShape gxTileShape(std::uint32_t format)
{
    switch (format)
    {
    case GX_TF_I4:
    case GX_TF_C4:
    case GX_TF_CMPR:
    case GX_CTF_R4:
    case GX_CTF_Z4:
        return {8, 8, 32};
    case GX_TF_I8:
    case GX_TF_IA4:
    case GX_TF_C8:
    case GX_TF_Z8:
    case GX_CTF_RA4:
    case GX_CTF_A8:
    case GX_CTF_R8:
    case GX_CTF_G8:
    case GX_CTF_B8:
    case GX_CTF_Z8M:
    case GX_CTF_Z8L:
        return {8, 4, 32};
    case GX_TF_IA8:
    case GX_TF_RGB565:
    case GX_TF_RGB5A3:
    case GX_TF_C14X2:
    case GX_TF_Z16:
    case GX_CTF_RA8:
    case GX_CTF_RG8:
    case GX_CTF_GB8:
    case GX_CTF_Z16L:
        return {4, 4, 32};
    case GX_TF_RGBA8:
    case GX_TF_Z24X8:
        return {4, 4, 64};
    default:
        return {};
    }
}

// Bytes one level of width x height takes in the format's tiles.
std::uint32_t gxTiledSize(std::uint32_t format, std::uint32_t width, std::uint32_t height);

struct GxDecodedTexture;

// The copy engine has just written an RGBA8 texture of one level at data
// from these texels: they are its decode (the format keeps every colour as
// it is), which the draws that read those bytes next take instead of
// decoding them again.
void gxKeepCopiedTexels(const void* data, std::uint32_t width, std::uint32_t height, const GxColor* texels);

// The same kept decode, filled in place by a copy as it writes the texture:
// room for its width x height texels (row after row) and for the bytes it
// writes at data, which the copy's workers fill each their own rows of and
// gxKeepCopyRoom then hands to the draws. A copy of every frame into the
// same texture gets back the room of the frame before, unless a queued
// draw still holds it. Both pointers are null for no data or no texels.
struct GxCopyRoom
{
    GxColor* texels = nullptr;
    std::uint8_t* bytes = nullptr;
    std::shared_ptr<GxDecodedTexture> decode;
};
GxCopyRoom gxCopyRoom(const void* data, std::uint32_t width, std::uint32_t height);
void gxKeepCopyRoom(GxCopyRoom& room);

// The 8-bit lerp of the graphics processor: a to b by c (0 to 255, 255 being
// all of b), rounded to nearest.
inline std::int32_t gxLerp8(std::int32_t a, std::int32_t b, std::int32_t c)
{
    const std::int32_t w = c + (c >> 7);
    return (a * (256 - w) + b * w + 128) >> 8;
}

// A coordinate in 1/256 texels, floored, kept to a range no texture reaches.
// Always inlined: it runs for every texel read, and the compiler's own
// choice kept it a call.
[[gnu::always_inline]] inline std::int32_t gxFixed8(float v)
{
    const float limit = 1 << 22;
    if (!(v > -limit))
        v = -limit;
    if (v > limit)
        v = limit;
    // The floor, without a call: the product fits 31 bits.
    const float x = v * 256.0f;
    const auto i = static_cast<std::int32_t>(x);
    return static_cast<float>(i) > x ? i - 1 : i;
}

// (x (256 - f) + y f + 128) / 256 for each channel of two colours' words,
// f 0 to 255: two channels at a time in 16-bit lanes of a 32-bit word,
// which no lane overflows (at most 255 * 256 + 128).
inline std::uint32_t gxBlendWords(std::uint32_t x, std::uint32_t y, std::uint32_t f)
{
    const std::uint32_t g = 256 - f;
    constexpr std::uint32_t LANES = 0x00FF00FFu, ROUND = 0x00800080u;
    const std::uint32_t even = ((x & LANES) * g + (y & LANES) * f + ROUND) >> 8 & LANES;
    const std::uint32_t odd = ((x >> 8 & LANES) * g + (y >> 8 & LANES) * f + ROUND) >> 8 & LANES;
    return even | odd << 8;
}

// Texel i of a row or column of size texels under a wrap mode (GX_CLAMP,
// GX_REPEAT, GX_MIRROR).
inline std::int32_t gxWrapTexel(std::int32_t i, std::int32_t size, std::uint32_t mode)
{
    if (i >= 0 && i < size)
        return i;
    // Of a size that is a power of two (most are), the remainders below are
    // the index's low bits: a mask, not a division, for each texel read.
    const bool powerOfTwo = size > 0 && (size & (size - 1)) == 0;
    switch (mode)
    {
    case GX_REPEAT:
    {
        if (powerOfTwo)
            return i & (size - 1);
        const std::int32_t m = i % size;
        return m < 0 ? m + size : m;
    }
    case GX_MIRROR:
    {
        std::int32_t m = powerOfTwo ? i & (2 * size - 1) : i % (2 * size);
        if (m < 0)
            m += 2 * size;
        return m < size ? m : 2 * size - 1 - m;
    }
    default:
        return i < 0 ? 0 : size - 1;
    }
}

// One decoded level read the same way magnified and minified: what a loop
// over many pixels needs to read it without the sampler's choices.
struct GxFlatTexture
{
    const GxColor* texels = nullptr; // row after row
    std::int32_t width = 0, height = 0;
    std::int32_t repeatMask[2] = {}; // size - 1 for a repeat of a power-of-two size, else 0
    std::uint32_t wrap[2] = {};      // wrap modes across and down
    bool linear = false;

    std::uint32_t wrapS(std::int32_t i) const
    {
        return static_cast<std::uint32_t>(repeatMask[0] ? i & repeatMask[0] : gxWrapTexel(i, width, wrap[0]));
    }
    std::uint32_t wrapT(std::int32_t i) const
    {
        return static_cast<std::uint32_t>(repeatMask[1] ? i & repeatMask[1]
                                                        : gxWrapTexel(i, height, wrap[1]));
    }

    // The rows a read at v (in texels) takes its texels from, and the
    // fraction of the way to the second (bilinear reads).
    struct Rows
    {
        const GxColor* first = nullptr;
        const GxColor* second = nullptr;
        std::uint32_t fraction = 0;
    };
    template <bool LINEAR> [[gnu::always_inline]] Rows rows(float v) const
    {
        return rowsAt<LINEAR>(gxFixed8(LINEAR ? v - 0.5f : v));
    }
    // rows() from the fixed-point coordinate it reads at: gxFixed8 of v, or
    // of v - 0.5 for a bilinear read.
    template <bool LINEAR> [[gnu::always_inline]] Rows rowsAt(std::int32_t fv) const
    {
        const auto w = static_cast<std::uint32_t>(width);
        if (!LINEAR)
            return {texels + static_cast<std::size_t>(wrapT(fv >> 8)) * w, nullptr, 0};
        const std::int32_t y = fv >> 8;
        return {texels + static_cast<std::size_t>(wrapT(y)) * w,
                texels + static_cast<std::size_t>(wrapT(y + 1)) * w, static_cast<std::uint32_t>(fv & 255)};
    }

    // The four texels (as words) a bilinear read at u in the rows of a read
    // blends, and the fractions it blends them by.
    struct Taps
    {
        std::uint32_t topLeft, topRight, bottomLeft, bottomRight, across, down;
    };
    [[gnu::always_inline]] Taps taps(const Rows& r, float u) const { return tapsAt(r, gxFixed8(u - 0.5f)); }
    // taps() from gxFixed8 of u - 0.5.
    [[gnu::always_inline]] Taps tapsAt(const Rows& r, std::int32_t fu) const
    {
        const std::int32_t x = fu >> 8;
        const std::uint32_t x0 = wrapS(x), x1 = wrapS(x + 1);
        return {word(r.first[x0]),
                word(r.first[x1]),
                word(r.second[x0]),
                word(r.second[x1]),
                static_cast<std::uint32_t>(fu & 255),
                r.fraction};
    }
    // The blend of a bilinear read's taps: across, then down.
    static std::uint32_t bilinear(std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomLeft,
                                  std::uint32_t bottomRight, std::uint32_t across, std::uint32_t down)
    {
        const std::uint32_t top = gxBlendWords(topLeft, topRight, across);
        const std::uint32_t bottom = gxBlendWords(bottomLeft, bottomRight, across);
        return gxBlendWords(top, bottom, down);
    }

    // The colour at u (in texels) in the rows of a read, nearest or bilinear
    // as LINEAR says (which must be `linear`).
    template <bool LINEAR> [[gnu::always_inline]] GxColor sample(const Rows& r, float u) const
    {
        if (!LINEAR)
            return sampleAt(r, gxFixed8(u));
        const Taps t = taps(r, u);
        return std::bit_cast<GxColor>(
            bilinear(t.topLeft, t.topRight, t.bottomLeft, t.bottomRight, t.across, t.down));
    }

    // A nearest read's colour from gxFixed8 of u.
    [[gnu::always_inline]] GxColor sampleAt(const Rows& r, std::int32_t fu) const
    {
        return r.first[wrapS(fu >> 8)];
    }

    // The colour at (u, v) in texels.
    template <bool LINEAR> [[gnu::always_inline]] GxColor sample(float u, float v) const
    {
        return sample<LINEAR>(rows<LINEAR>(v), u);
    }

private:
    static std::uint32_t word(const GxColor& c) { return std::bit_cast<std::uint32_t>(c); }
};

// A texture's levels decoded to colours, row after row, shared by the draws
// that read the same bytes (declared above).

class GxSampler
{
public:
    GxSampler() = default;
    // texture's palette: the slot it names in state (colour-index formats),
    // copied.
    // With decode, every level is decoded once up front (or taken from the
    // decodes of earlier draws whose bytes and palette are unchanged), and
    // the texture's bytes are not read again; without it, each read decodes
    // its texels from the bytes as they are then.
    void prepare(const GxTexObj& texture, const GxTlutObj* palette, bool decode = false);

    std::uint32_t width() const { return m_width[0]; }
    std::uint32_t height() const { return m_height[0]; }
    // One level, read the same way magnified and minified: sample() does not
    // look at du and dv.
    bool oneFilter() const { return m_oneFilter || !m_levels; }

    // The filtered colour at (u, v) in level-0 texels; du and dv are the
    // changes of (u, v) one pixel to the right and one pixel down.
    GxColor sample(float u, float v, const float du[2], const float dv[2]) const
    {
        return m_flat ? flat(u, v) : sampleLevels(u, v, du, dv);
    }

    // Reads several levels, each pixel's chosen by its footprint: sample()
    // goes through read(readsOf()).
    bool levelled() const { return !m_flat && m_levels && !m_oneFilter; }
    // How a read of several levels reads: its level, and the fraction of
    // the way to the next one it blends in (0: none), read bilinear or not.
    struct Read
    {
        std::uint32_t level = 0;
        std::int32_t between = 0;
        bool linear = false;
    };
    // The reads (levelled()) of n pixels whose coordinates' changes one
    // pixel right and one down are (du[0][i], du[1][i]) and (dv[0][i],
    // dv[1][i]).
    void readsOf(std::uint32_t n, const float* const du[2], const float* const dv[2], Read* reads) const;
    // The colour a read gives at (u, v) in level-0 texels.
    GxColor read(const Read& r, float u, float v) const;
    // A level decoded, as a texture of its own (wrapped as the sampler's),
    // or null when it is not; and its scale from level-0 texels.
    const GxFlatTexture* levelTexture(std::uint32_t level) const
    {
        return level < MAX_LEVELS && m_levelTextures[level].texels ? &m_levelTextures[level] : nullptr;
    }
    const float* levelScale(std::uint32_t level) const { return m_scale[level]; }

    // The decoded single level that sample() reads alone, when it does
    // (prepared with decode and one filter); otherwise null.
    const GxFlatTexture* flatTexture() const { return m_flat ? &m_levelTextures[0] : nullptr; }

    // One texel of a level after wrapping.
    GxColor texel(std::uint32_t level, std::int32_t x, std::int32_t y) const;

private:
    static constexpr std::uint32_t MAX_LEVELS = 11;
    GxColor filtered(std::uint32_t level, float u, float v, bool linear) const;
    GxColor at(std::uint32_t level, std::uint32_t x, std::uint32_t y) const; // inside the level
    // The decoded single level, read the one way: no scaling, repeats of
    // power-of-two sizes as masks.
    GxColor flat(float u, float v) const
    {
        const GxFlatTexture& f = m_levelTextures[0];
        return f.linear ? f.sample<true>(u, v) : f.sample<false>(u, v);
    }
    GxColor sampleLevels(float u, float v, const float du[2], const float dv[2]) const;
    // The read of a footprint of these extents (in level-0 texels).
    Read readOf(float longer, float shorter) const;

    GxTexObj m_texture;
    // A copy: the state the palette slot was taken from is a draw's, gone
    // before the rasteriser reads its pixels.
    GxTlutObj m_paletteSlot;
    bool m_hasPalette = false;
    GxTileShape m_tile;
    bool m_oneFilter = false;
    bool m_flat = false;
    // The decoded levels as flat textures (the first is what a flat
    // sampler reads).
    GxFlatTexture m_levelTextures[MAX_LEVELS];
    std::uint32_t m_levels = 0;
    std::uint32_t m_across[MAX_LEVELS] = {}; // tiles in a row
    float m_scale[MAX_LEVELS][2] = {};       // level-0 texels to the level's
    const std::uint8_t* m_data[MAX_LEVELS] = {};
    std::shared_ptr<const GxDecodedTexture> m_decoded;
    const GxColor* m_texels[MAX_LEVELS] = {}; // decoded levels, when decoded
    std::uint32_t m_width[MAX_LEVELS] = {}, m_height[MAX_LEVELS] = {};
};

} // namespace pl
