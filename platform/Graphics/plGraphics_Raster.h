#pragma once
// The pixels behind the graphics calls: the embedded frame buffer (EFB) the
// rasteriser draws into, and the seams between its three parts, so that each
// can be built and tested alone:
//
//   geometry   (plGraphics_Raster*.cpp)  vertex fetch, transform, lighting,
//              texture-coordinate generation, clipping, set-up, scan
//              conversion, depth test, blending; calls the pixel stage for
//              every covered pixel that passes the early tests
//   pixel      (plGraphics_Pixel*.cpp, plGraphics_Texture*.cpp) texture
//              decoding and sampling, the indirect stage, the texture
//              environment, alpha test, fog
//   copies     (plGraphics_Copy*.cpp) the embedded frame buffer copied out to
//              a texture (encoded in the copy format) or to the external
//              frame buffer, with the clears those copies ask for
//
// Everything here is deterministic: the same calls give the same bytes,
// whatever the number of worker threads.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Graphics/plGraphics_State.h"
#include "platform/Graphics/plGraphics_Texture.h"

namespace pl
{

// The embedded frame buffer: 640 x 528 pixels of colour (red, green, blue,
// alpha) and 24-bit depth, row after row.
struct GxEfb
{
    static constexpr std::uint32_t WIDTH = 640;
    static constexpr std::uint32_t HEIGHT = 528;
    std::vector<GxColor> color = std::vector<GxColor>(WIDTH * HEIGHT);
    std::vector<std::uint32_t> depth = std::vector<std::uint32_t>(WIDTH * HEIGHT, 0x00FFFFFFu);
};

// The one frame buffer of the graphics processor.
GxEfb& gxEfb();

// Runs job(first, end) over 0 .. count cut into one run of consecutive
// items per rasteriser worker (the caller's thread taking the first), and
// returns when all are done: for work on the frame buffer, such as a copy,
// whose rows can be shared out. Items of `pixels` pixels each; work too
// small to pay for waking the workers runs on the caller's thread alone.
// Called from the drawing thread only. A job takes no memory from the heap:
// the game's global allocator serves one thread.
void gxRasterParallel(std::uint32_t count, std::uint32_t pixels,
                      const std::function<void(std::uint32_t, std::uint32_t)>& job);

// a compared with b by one of the compare functions (GX_NEVER ... GX_ALWAYS),
// as the depth test and the alpha test use them.
inline bool gxCompare(std::uint32_t function, std::int32_t a, std::int32_t b)
{
    switch (function)
    {
    case GX_NEVER:
        return false;
    case GX_LESS:
        return a < b;
    case GX_EQUAL:
        return a == b;
    case GX_LEQUAL:
        return a <= b;
    case GX_GREATER:
        return a > b;
    case GX_NEQUAL:
        return a != b;
    case GX_GEQUAL:
        return a >= b;
    default:
        return true;
    }
}

// What the rasteriser hands to the pixel stage for one pixel.
struct GxFragment
{
    std::int32_t x = 0, y = 0;   // in the frame buffer
    std::uint32_t depth = 0;     // 24-bit, after the viewport's mapping
    GxColor color[2];            // colour channels 0 and 1 (colour and alpha)
    // Texture coordinates after the divide by q, in units of the texture
    // (1.0 is its whole width or height), and their changes per pixel to
    // the right and per pixel down, for the level of detail.
    float tex[GX_TEXCOORDS][2] = {};
    float texDx[GX_TEXCOORDS][2] = {};
    float texDy[GX_TEXCOORDS][2] = {};
};

// Fog as a draw's pixel stage applies it: the set-up's A, B and C (a
// perspective type: A / (B - z) - C; an orthographic one: A z - C) and the
// colour red, green and blue are lerped to.
struct GxFogStage
{
    std::uint32_t type = GX_FOG_NONE; // none also when the set-up gives no range
    float a = 0.0f, b = 0.5f, c = 0.0f;
    GxColor colour;
    // Depths below this one get no fog at all (0: not worked out); set by
    // prepare().
    std::uint32_t clearBelow = 0;

    bool on() const { return type != GX_FOG_NONE; }
    // Works out clearBelow for the type, a, b and c as they are now.
    void prepare();
    // The weight of the fog colour at a depth (24-bit), 0 to 255.
    std::int32_t weight(std::uint32_t depth) const;
    // The colour after fog at a depth (24-bit).
    GxColor apply(std::uint32_t depth, GxColor pixel) const;
    // apply() of count colours' words (red in the low byte) at their
    // depths, into out (which may be in).
    void applyWords(std::uint32_t count, const std::uint32_t* depths, const std::uint32_t* in,
                    std::uint32_t* out) const;
};

// A pixel stage of one TEV stage that adds lerp(a, b, c) to d unscaled,
// unbiased and clamped (pass-through, replace, modulate, decal, blend...),
// reading at most one texture (a single decoded level, or a mipmap's
// levels), and fogged or not: the rasteriser shades the spans of such a
// draw itself (gxLerpColor) rather than handing it fragments.
struct GxLerpStage
{
    // The shapes of the sum that need fewer inputs.
    enum Shape : std::uint8_t
    {
        ANY,
        D_ONLY,    // a and b zero: d alone
        B_TIMES_C, // a and d zero: lerp(0, b, c)
        // Of those, the commonest inputs:
        TEXEL,             // d the texel's own channels (replace)
        TEXEL_TIMES_COLOUR // b the texel's channels, c the rasterised colour's (modulate)
    };
    const GxFlatTexture* texture = nullptr; // null: no texel read (or one through levels)
    // The texel read through the levels of a mipmap, whose level each
    // pixel's changes of its coordinate choose (texture null); null: none.
    const GxSampler* levels = nullptr;
    std::uint32_t texCoord = 0;             // the coordinate the texel is read at
    float size[2] = {1.0f, 1.0f};           // the texture's width and height in texels
    std::uint32_t channel = 2;              // colour channel read, 0 or 1; 2: none
    Shape shape = ANY;
    // Each of the sixteen inputs (a, b, c, d of red, green, blue, alpha) is
    // an index into {texel's red, green, blue, alpha; rasterised ditto;
    // constants}.
    std::uint8_t at[4][4] = {};
    std::int32_t constants[16] = {};
    const bool* alphaPasses = nullptr; // the alpha test for each alpha
    const GxFogStage* fog = nullptr;   // null: no fog
};

// The colour a lerp stage makes from its inputs v: the texel's four
// channels, the rasterised colour's four, then the sixteen constants.
template <GxLerpStage::Shape SHAPE>
inline GxColor gxLerpColor(const std::uint8_t at[4][4], const std::int32_t* v)
{
    // The channels gathered into one word (red in the low byte) held in a
    // register: four bytes stored and read back as one colour would wait
    // for the stores, once a pixel.
    static_assert(std::endian::native == std::endian::little);
    std::uint32_t word = 0;
    for (int ch = 0; ch < 4; ++ch)
    {
        const std::uint8_t* in = at[ch];
        std::uint8_t c;
        if (SHAPE == GxLerpStage::D_ONLY || SHAPE == GxLerpStage::TEXEL)
            c = static_cast<std::uint8_t>(std::clamp(v[in[3]], 0, 255));
        else if (SHAPE == GxLerpStage::B_TIMES_C || SHAPE == GxLerpStage::TEXEL_TIMES_COLOUR)
            c = static_cast<std::uint8_t>(gxLerp8(0, v[in[1]], v[in[2]]));
        else
            c = static_cast<std::uint8_t>(std::clamp(v[in[3]] + gxLerp8(v[in[0]], v[in[1]], v[in[2]]), 0, 255));
        word |= std::uint32_t{c} << (8 * ch);
    }
    return std::bit_cast<GxColor>(word);
}

// gxLerpColor from the texel and the rasterised colour alone, for the
// shapes whose inputs are those.
template <GxLerpStage::Shape SHAPE> inline GxColor gxLerpColor(const GxColor& texel, const GxColor& colour)
{
    static_assert(SHAPE == GxLerpStage::TEXEL || SHAPE == GxLerpStage::TEXEL_TIMES_COLOUR);
    if (SHAPE == GxLerpStage::TEXEL)
        return texel;
    return {static_cast<std::uint8_t>(gxLerp8(0, texel.r, colour.r)),
            static_cast<std::uint8_t>(gxLerp8(0, texel.g, colour.g)),
            static_cast<std::uint8_t>(gxLerp8(0, texel.b, colour.b)),
            static_cast<std::uint8_t>(gxLerp8(0, texel.a, colour.a))};
}

// A pixel stage of stages that only add or subtract (no compares), each
// reading at most one texture, a single decoded level: the rasteriser reads
// the texels and the rasterised colours of runs of pixels itself and has
// the stages sum them (GxPixelStage::shadeWords), without fragments.
struct GxStageReads
{
    std::uint32_t count = 0; // stages
    // Each stage's texture (null: no texel read), the coordinate it is read
    // at (GX_TEXCOORDS: at 0, 0) and its width and height in texels.
    const GxFlatTexture* texture[GX_TEV_STAGES] = {};
    std::uint32_t texCoord[GX_TEV_STAGES] = {};
    float size[GX_TEV_STAGES][2] = {};
    std::uint32_t channels = 0;        // bit n set: colour channel n is read
    const bool* alphaPasses = nullptr; // the alpha test for each alpha
    const GxFogStage* fog = nullptr;   // null: no fog
    // Two stages that give the first stage's texel with the second's red,
    // green and blue added, each sum at most 255, and the first's alpha (a
    // glow added over a picture): the rasteriser adds those words itself,
    // which is what shadeWords gives.
    bool texelsAdded = false;
};

// The pixel stage for one primitive's state. Made once per draw; shade() is
// const and may be called from several threads at once.
class GxPixelStage
{
public:
    // Common set-ups (no indirect stages) take a path worked out here, with
    // the textures they read decoded up front; generalOnly keeps every pixel
    // on the one path that handles everything, reading texels as it goes
    // (the two give the same colours).
    // Made on the thread that draws: its texture decodes use the
    // rasteriser's workers (gxRasterParallel).
    explicit GxPixelStage(const GxState& state, bool generalOnly = false);
    ~GxPixelStage();
    GxPixelStage(const GxPixelStage&) = delete;
    GxPixelStage& operator=(const GxPixelStage&) = delete;

    // The colour the texture environment makes for the fragment, after fog.
    // False when the alpha test discards it.
    bool shade(const GxFragment& fragment, GxColor& out) const;
    // shade() for count fragments at once; pass[i] is 0 where the alpha test
    // discards fragment i.
    void shadeSpan(const GxFragment* fragments, std::uint32_t count, GxColor* out, std::uint8_t* pass) const;

    // Bit n set when shade() reads texDx[n] and texDy[n]; the rasteriser
    // leaves the others unset.
    std::uint32_t derivativesRead() const;

    // Whether shading reads texels only from decodes made with the stage
    // (never the texture's bytes as they are when shaded).
    bool readsDecodedOnly() const;

    // The stage as a GxLerpStage when it is one (and shading without
    // fragments gives the same colours as shade()); otherwise null.
    const GxLerpStage* lerpStage() const;

    // The stage as a GxStageReads when it is one (and shadeWords gives the
    // colours shade() gives before its alpha test and fog); otherwise null.
    const GxStageReads* stageReads() const;
    // For count pixels (a multiple of four), each stage's texel words
    // (texels[stage][pixel], red in the low byte; a stage reading no
    // texture has none) and the colour channels' (colours[0] and [1]): the
    // words of the colours the stages make, into out. The words are read
    // in eights: those up to the next multiple of eight must be there too.
    void shadeWords(std::uint32_t count, const std::uint32_t* const* texels, const std::uint32_t* const* colours,
                    std::uint32_t* out) const;

private:
    struct Impl;
    Impl* m_impl;
};

// One texel of a texture's level, decoded from its tiled, big-endian bytes
// (colour-index formats through the palette given). Coordinates outside the
// level give transparent black.
GxColor gxDecodeTexel(const GxTexObj& texture, const GxTlutObj* palette, std::uint32_t level, std::uint32_t x,
                      std::uint32_t y);

// Writes width x height pixels (row after row; depth is 24-bit and used by
// the depth copy formats) into dest in the tiled layout of the copy format
// (GX_TF_* and GX_CTF_*), as a copy out of the frame buffer stores them.
// Returns the bytes written; 0 for a format it cannot write. The same bytes
// go to twin as well when it is not null.
std::uint32_t gxEncodeTexture(std::uint32_t format, const GxColor* color, const std::uint32_t* depth,
                              std::uint32_t width, std::uint32_t height, void* dest, void* twin = nullptr);

} // namespace pl
