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
// Limitations: no anisotropic filtering (the texture's maximum anisotropy is
// not looked at).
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
GxTileShape gxTileShape(std::uint32_t format);

// Bytes one level of width x height takes in the format's tiles.
std::uint32_t gxTiledSize(std::uint32_t format, std::uint32_t width, std::uint32_t height);

// The 8-bit lerp of the graphics processor: a to b by c (0 to 255, 255 being
// all of b), rounded to nearest.
inline std::int32_t gxLerp8(std::int32_t a, std::int32_t b, std::int32_t c)
{
    const std::int32_t w = c + (c >> 7);
    return (a * (256 - w) + b * w + 128) >> 8;
}

// A texture's levels decoded to colours, row after row, shared by the draws
// that read the same bytes.
struct GxDecodedTexture;

class GxSampler
{
public:
    GxSampler() = default;
    // texture's palette: the slot it names in state (colour-index formats).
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

    // One texel of a level after wrapping.
    GxColor texel(std::uint32_t level, std::int32_t x, std::int32_t y) const;

private:
    static constexpr std::uint32_t MAX_LEVELS = 11;
    GxColor filtered(std::uint32_t level, float u, float v, bool linear) const;
    GxColor at(std::uint32_t level, std::uint32_t x, std::uint32_t y) const; // inside the level
    // The decoded single level, read the one way: no scaling, repeats of
    // power-of-two sizes as masks.
    GxColor flat(float u, float v) const;
    GxColor sampleLevels(float u, float v, const float du[2], const float dv[2]) const;

    GxTexObj m_texture;
    const GxTlutObj* m_palette = nullptr;
    GxTileShape m_tile;
    bool m_oneFilter = false;
    bool m_flat = false, m_flatLinear = false;
    std::int32_t m_repeatMask[2] = {}; // size - 1 for a repeat of a power-of-two size, else 0
    std::uint32_t m_levels = 0;
    std::uint32_t m_across[MAX_LEVELS] = {}; // tiles in a row
    float m_scale[MAX_LEVELS][2] = {};       // level-0 texels to the level's
    const std::uint8_t* m_data[MAX_LEVELS] = {};
    std::shared_ptr<const GxDecodedTexture> m_decoded;
    const GxColor* m_texels[MAX_LEVELS] = {}; // decoded levels, when decoded
    std::uint32_t m_width[MAX_LEVELS] = {}, m_height[MAX_LEVELS] = {};
};

} // namespace pl
