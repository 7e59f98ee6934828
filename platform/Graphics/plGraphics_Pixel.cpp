// The pixel stage: indirect lookups, texture coordinates per stage, texture
// reads, the texture environment (TEV) in the graphics processor's integer
// maths, the alpha test and fog (plGraphics_Raster.h).
//
// TEV: inputs a, b and c are the low 8 bits of their source, d the whole
// signed 11-bit value (-1024 to 1023). An add or subtract stage gives
// d +/- lerp(a, b, c) + bias, times its scale (a halving shifts right,
// rounding down), clamped to 0..255 or, without clamping, to the 11-bit
// range; lerp is gxLerp8 (c of 255 gives all of b). A compare stage gives
// d + (a OP b ? c : 0): R8 compares red, GR16 green and red as one number,
// BGR24 blue, green and red, RGB8 each channel alone (A8 alpha alone in the
// alpha unit, whose R8, GR16 and BGR24 compare the colour unit's a and b).
// The registers start as the register calls left them; the colour of the
// last stage (clamped to 0..255) leaves the environment. Konst fractions
// are round(255 k): 255, 223, 191, 159, 128, 96, 64, 32. The texture and
// rasterised colours pass through the stage's swap tables; a stage whose
// map has GX_TEXMAP_DISABLE works out its coordinate but reads nothing.
//
// Indirect: an indirect stage reads its map at its coordinate divided by its
// scales (powers of two); the offsets s, t and u are the texel's alpha,
// blue and green, cut to the format's low bits (8, 5, 4 or 3) and biased by
// -128 (8 bits) or +1 (the others) where the bias asks; the bits above give
// the bump alpha (its top 5 bits for 8-bit offsets). A stage's coordinate,
// in texels of its map, is wrapped (a period of 256 down to 16 texels, or 0),
// moved by the matrix times (s, t, u) times 2 to the matrix's scale exponent
// (the dynamic S and T matrices: the coordinate times s or t / 256, times
// that power of two), and with add-previous moved by the previous stage's
// coordinate. The rasterised colour GX_ALPHA_BUMP is the bump alpha in all
// four channels, GX_ALPHA_BUMPN the same widened to 8 bits.
//
// Fog: the fog value comes from the depth z (0 to 1 over the 24 bits) the
// way the library sets the fog up from its start, end, near and far:
// perspective A / (B - z) - C with A = near far / ((far - near) (end -
// start)), B = far / (far - near), C = start / (end - start); orthographic
// A z - C with A = (far - near) / (end - start), C = (start - near) / (end
// - start); no fog when near equals far or start equals end. Clamped to
// 0..1 it becomes the fog density f (linear), 1 - 2^(-8 f), 1 - 2^(-8 f^2),
// 2^(-8 (1 - f)) or 2^(-8 (1 - f)^2), which is rounded to 8 bits and lerps
// red, green and blue to the fog colour.
//
// Speed: each draw picks its path once. Without indirect stages the stages'
// choices are resolved to offsets into one array of inputs and the alpha
// test to a table of 256 answers; one stage that only adds lerp(a, b, c) to
// d (pass-through, replace, modulate, decal...) reads each of its sixteen
// inputs from the texel, the rasterised colour or a constant; with a
// single decoded level to read, a mipmap's levels or none, that stage is
// handed to the rasteriser (GxLerpStage), with its fog, which shades its
// spans without fragments. Stages that only add or subtract are summed four
// pixels at once, stage by stage over runs of pixels (the 8-bit lerps in
// 16-bit lanes); when their textures are single decoded levels the
// rasteriser reads the texels and colours of those runs itself
// (GxStageReads), and adds two texels itself when that is all the stages
// do (a glow added over a picture). The
// textures those paths read are decoded once (plGraphics_Texture.h). The
// general path handles every set-up and is the one the others are tested
// against.
//
// Limitations:
// [ ] level of detail from modified coordinates: texture reads always take it from the
//     unmodified coordinates' changes
// [ ] fog range adjustment: the fog
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Graphics/plGraphics_Texture.h"

namespace pl
{

namespace
{

using Vec = std::int32_t[4]; // r, g, b, a

struct IndResult
{
    std::int32_t stu[3] = {};
};

constexpr std::int32_t KONST_FRACTIONS[8] = {255, 223, 191, 159, 128, 96, 64, 32};

// The alpha test: both compares, combined.
bool alphaTest(const std::uint32_t test[5], std::int32_t alpha)
{
    const bool pass0 = gxCompare(test[0], alpha, static_cast<std::int32_t>(test[1]));
    const bool pass1 = gxCompare(test[3], alpha, static_cast<std::int32_t>(test[4]));
    switch (test[2])
    {
    case GX_AOP_OR:
        return pass0 || pass1;
    case GX_AOP_XOR:
        return pass0 != pass1;
    case GX_AOP_XNOR:
        return pass0 == pass1;
    default:
        return pass0 && pass1;
    }
}

std::int32_t tevResult(std::int32_t value, bool clamp)
{
    return clamp ? std::clamp(value, 0, 255) : std::clamp(value, -1024, 1023);
}

std::int32_t addSub(std::uint32_t op, std::uint32_t bias, std::uint32_t scale, std::int32_t a, std::int32_t b,
                    std::int32_t c, std::int32_t d)
{
    const std::int32_t lerp = gxLerp8(a, b, c);
    std::int32_t v = (op == GX_TEV_SUB ? d - lerp : d + lerp);
    v += bias == GX_TB_ADDHALF ? 128 : bias == GX_TB_SUBHALF ? -128 : 0;
    switch (scale)
    {
    case GX_CS_SCALE_2:
        return v * 2;
    case GX_CS_SCALE_4:
        return v * 4;
    case GX_CS_DIVIDE_2:
        return v >> 1;
    default:
        return v;
    }
}

// The colour unit's compares that look at a and b as a whole (R8, GR16,
// BGR24); the alpha unit uses the same ones.
bool wholeCompare(std::uint32_t op, const Vec a, const Vec b)
{
    std::int32_t x = a[0], y = b[0];
    if (op >= GX_TEV_COMP_GR16_GT)
        x |= a[1] << 8, y |= b[1] << 8;
    if (op >= GX_TEV_COMP_BGR24_GT)
        x |= a[2] << 16, y |= b[2] << 16;
    return (op & 1) ? x == y : x > y;
}

// The stages' sums work on eight pixels at once, a channel in 16-bit lanes.
typedef std::int16_t Lanes __attribute__((vector_size(16)));
typedef std::uint16_t UnsignedLanes __attribute__((vector_size(16)));
typedef std::uint32_t WordLanes __attribute__((vector_size(16)));

inline Lanes splatLanes(std::int32_t v)
{
    const auto h = static_cast<std::int16_t>(v);
    return Lanes{h, h, h, h, h, h, h, h};
}

inline Lanes clampLanes(Lanes v, Lanes low, Lanes high)
{
    v = v < low ? low : v;
    return v > high ? high : v;
}

// gxLerp8's weight for c (0 to 255): c + (c >> 7), 0 to 256.
inline UnsignedLanes weightLanes(Lanes c)
{
    return reinterpret_cast<UnsignedLanes>(c + (c >> 7));
}

// (a (256 - w) + b w + 128) >> 8 in unsigned lanes; a term whose factor is
// known to be 0 is left out (ZERO_A, ZERO_B), which changes no sum.
enum LerpForm : std::uint8_t
{
    LERP_A,      // c is 0: a
    LERP_B,      // c is 255: b
    LERP_ZERO_A, // a is 0: (b w + 128) >> 8
    LERP_ZERO_B, // b is 0: (a (256 - w) + 128) >> 8
    LERP_ANY
};

template <LerpForm FORM> inline Lanes lerpLanes(Lanes a, Lanes b, Lanes c)
{
    const UnsignedLanes whole = {256, 256, 256, 256, 256, 256, 256, 256};
    const UnsignedLanes half = {128, 128, 128, 128, 128, 128, 128, 128};
    const auto ua = reinterpret_cast<UnsignedLanes>(a), ub = reinterpret_cast<UnsignedLanes>(b);
    if constexpr (FORM == LERP_A)
        return a;
    else if constexpr (FORM == LERP_B)
        return b;
    else if constexpr (FORM == LERP_ZERO_A)
        return reinterpret_cast<Lanes>((ub * weightLanes(c) + half) >> 8);
    else if constexpr (FORM == LERP_ZERO_B)
        return reinterpret_cast<Lanes>((ua * (whole - weightLanes(c)) + half) >> 8);
    else
    {
        const UnsignedLanes w = weightLanes(c);
        return reinterpret_cast<Lanes>((ua * (whole - w) + ub * w + half) >> 8);
    }
}

// Calls code(std::integral_constant<LerpForm, form>): code written for
// the form.
template <class Code> inline void withForm(std::uint8_t form, Code code)
{
    switch (form)
    {
    case LERP_A:
        return code(std::integral_constant<LerpForm, LERP_A>{});
    case LERP_B:
        return code(std::integral_constant<LerpForm, LERP_B>{});
    case LERP_ZERO_A:
        return code(std::integral_constant<LerpForm, LERP_ZERO_A>{});
    case LERP_ZERO_B:
        return code(std::integral_constant<LerpForm, LERP_ZERO_B>{});
    default:
        return code(std::integral_constant<LerpForm, LERP_ANY>{});
    }
}

// A unit's ((d +/- lerp + bias) * scale) >> shift, clamped: the sign as a
// negation, the scale (1, 2 or 4) as a shift.
struct UnitLanes
{
    Lanes negate, bias, low, high;
    int up, down;
    Lanes operator()(Lanes d, Lanes lerped) const
    {
        return clampLanes(((d + ((lerped ^ negate) - negate) + bias) << up) >> down, low, high);
    }
};

// Byte shift (0, 8, 16 or 24) of eight words, in 16-bit lanes.
inline Lanes bytesOf(WordLanes low, WordLanes high, std::uint32_t shift)
{
    const WordLanes mask = {255u, 255u, 255u, 255u};
    low = low >> shift & mask;
    high = high >> shift & mask;
#if defined(__SSE2__)
    return reinterpret_cast<Lanes>(
        _mm_packs_epi32(reinterpret_cast<__m128i>(low), reinterpret_cast<__m128i>(high)));
#else
    return __builtin_shufflevector(reinterpret_cast<Lanes>(low), reinterpret_cast<Lanes>(high), 0, 2, 4, 6, 8,
                                   10, 12, 14);
#endif
}

} // namespace

struct GxPixelStage::Impl
{
    struct Stage
    {
        GxTevStage tev;
        bool indirect = false;
        std::int32_t konst[4] = {};
    };
    Stage stages[GX_TEV_STAGES];
    std::uint32_t stageCount = 1;
    std::uint32_t indCount = 0;
    GxIndStage ind[GX_IND_STAGES];
    GxIndMatrix indMatrices[GX_IND_MATRICES];
    GxSampler samplers[GX_TEXMAPS];
    std::int32_t registers[GX_TEV_REGISTERS][4] = {};
    GxColor konst[GX_KCOLORS];
    std::uint8_t swaps[GX_SWAP_TABLES][4] = {};
    std::uint32_t alphaCompare[5] = {};
    GxFogStage fog;

    const GxSampler* sampler(std::uint32_t map) const
    {
        if (map & GX_TEXMAP_DISABLE || (map & 0xFF) >= GX_TEXMAPS)
            return nullptr;
        return &samplers[map & 0xFF];
    }

    void indirectLookups(const GxFragment& f, IndResult* out) const;
    // Moves a stage's coordinate (in texels of its w x h map) by its indirect
    // set-up; answers the bump alpha.
    std::int32_t indirectCoord(const GxFragment& f, const GxTevStage& s, const IndResult* lookups, float w,
                               float h, const float previous[2], float uv[2]) const;
    void rasterised(const GxFragment& f, const GxTevStage& s, std::int32_t bumpAlpha, Vec ras) const;
    void konstColor(const GxTevStage& s, Vec k) const;

    // The path without indirect stages: each stage's choices resolved to
    // offsets into one array of inputs (vectors of four: the registers 0 to
    // 3, texture, rasterised, one, half, konst, zero).
    enum : std::uint8_t
    {
        V_TEX = 4,
        V_RAS = 5,
        V_ONE = 6,
        V_HALF = 7,
        V_KONST = 8,
        V_ZERO = 9,
        VECTORS = 10
    };
    enum : std::uint8_t
    {
        OP_ADD_SUB,
        OP_COMPARE_EACH,
        OP_COMPARE_WHOLE
    };
    struct Unit
    {
        std::uint8_t op = OP_ADD_SUB;
        std::int32_t sign = 1, bias = 0, multiply = 1, shift = 0, low = 0, high = 255;
        bool equal = false; // compares: equal rather than greater
        std::uint32_t wholeOp = 0;
    };
    struct Fast
    {
        const GxSampler* tex = nullptr; // null: no read
        bool oneFilter = false;
        std::uint32_t tc = GX_TEXCOORDS; // GX_TEXCOORDS: none
        float w = 1.0f, h = 1.0f;
        std::uint8_t texSwap[4] = {0, 1, 2, 3}, rasSwap[4] = {0, 1, 2, 3};
        std::int32_t ras = 2;                          // colour channel 0 or 1, or 2 for zero
        std::uint8_t colorAt[4] = {}, alphaAt[4] = {}; // offsets of the inputs
        bool colorAlpha[4] = {};                       // the input's alpha in all three
        Unit color, alpha;
        std::uint32_t colorOut = 0, alphaOut = 0;
    };
    bool fast = false;
    Fast fastStages[GX_TEV_STAGES];
    // One stage that adds lerp(a, b, c) to d unscaled, unbiased and clamped
    // (pass-through, replace, modulate, decal, blend...): every input is a
    // texture channel, a rasterised channel or a constant (lerp.at).
    bool oneLerp = false;
    GxLerpStage lerp;
    bool lerpOffered = false; // lerpStage() answers lerp
    bool alphaPasses[256] = {};

    void prepareFast();
    // Whether the stages are the two of GxStageReads::texelsAdded.
    bool texelsAdded() const;
    bool shadeFast(const GxFragment& f, GxColor& out) const;
    // Every stage adds or subtracts (no compares): shadeFastSpan may shade
    // four fragments at once.
    bool fastLanes = false;
    // (Flattened, as shadeEach is: the texel reads inlined.)
    [[gnu::flatten]] void shadeFast4(const GxFragment* f, GxColor* out, std::uint8_t* pass) const;
    void sums(std::uint32_t count, const std::uint32_t* const* texels, const std::uint32_t* const* colours,
              std::uint32_t* out) const;
    // What sums does, worked out once for the draw (prepareSums): every
    // input either a constant or a slot of eight pixels' values, read
    // from a stage's texel words or a colour channel's (a byte of them),
    // or made by an earlier unit's channel. A unit channel whose inputs are
    // all constants is a constant; one that passes a texel or colour byte
    // through unchanged is that byte; one whose result nothing reads is
    // left out; so are the bytes nothing reads.
    struct SumInput
    {
        std::int16_t slot = -1; // below 0: constant
        std::int16_t constant = 0;
    };
    struct SumRead
    {
        std::uint8_t words = 0; // a stage's texels, or GX_TEV_STAGES + colour channel
        std::uint8_t shift = 0; // of the byte
        std::uint8_t slot = 0;
    };
    struct SumOp
    {
        std::uint8_t form = LERP_ANY; // LerpForm
        std::uint8_t slot = 0;        // of the result
        SumInput a, b, c, d;          // a, b and c 8-bit (their low bytes), d 11-bit
        std::int16_t negate = 0, bias = 0, low = 0, high = 255;
        std::uint8_t up = 0, down = 0;
    };
    // One unit channel of sums over its groups of eight pixels; a constant
    // input is read at a stride of 0.
    template <LerpForm FORM> static void runSumOp(const SumOp& op, Lanes (*slots)[4], std::uint32_t groups)
    {
        const SumInput* const inputs[4] = {&op.a, &op.b, &op.c, &op.d};
        Lanes constants[4];
        const Lanes* from[4];
        std::uint32_t stride[4];
        for (int k = 0; k < 4; ++k)
        {
            const bool fixed = inputs[k]->slot < 0;
            constants[k] = splatLanes(inputs[k]->constant);
            from[k] = fixed ? &constants[k] : slots[inputs[k]->slot];
            stride[k] = fixed ? 0 : 1;
        }
        const UnitLanes unit = {splatLanes(op.negate),
                                splatLanes(op.bias),
                                splatLanes(op.low),
                                splatLanes(op.high),
                                op.up,
                                op.down};
        const Lanes low = splatLanes(0xFF);
        Lanes* const to = slots[op.slot];
        for (std::uint32_t g = 0; g < groups; ++g)
            to[g] = unit(from[3][g * stride[3]],
                         lerpLanes<FORM>(from[0][g * stride[0]] & low, from[1][g * stride[1]] & low,
                                         from[2][g * stride[2]] & low));
    }
    static constexpr std::uint32_t SUM_READS = 4 * GX_TEV_STAGES + 8, SUM_OPS = 4 * GX_TEV_STAGES;
    SumRead sumReads[SUM_READS];
    SumOp sumOps[SUM_OPS];
    std::uint32_t sumReadCount = 0, sumOpCount = 0;
    SumInput sumResult[4]; // the last stage's colour and alpha
    void prepareSums();
    // The stages offered to the rasteriser as reads and sums, when they are
    // (stageReads()).
    GxStageReads reads;
    bool readsOffered = false;
    void shadeFastSpan(const GxFragment* f, std::uint32_t count, GxColor* out, std::uint8_t* pass) const;
    bool shadeGeneral(const GxFragment& f, GxColor& out) const;
    bool shadeOneLerp(const GxFragment& f, GxColor& out) const;
    // The stage's texel (x.tex set); in the class, so that both paths inline it.
    GxColor read(const Fast& x, const GxFragment& f) const
    {
        float u = 0.0f, v = 0.0f;
        float du[2] = {}, dv[2] = {};
        if (x.tc < GX_TEXCOORDS)
        {
            u = f.tex[x.tc][0] * x.w, v = f.tex[x.tc][1] * x.h;
            if (!x.oneFilter)
            {
                du[0] = f.texDx[x.tc][0] * x.w, du[1] = f.texDx[x.tc][1] * x.h;
                dv[0] = f.texDy[x.tc][0] * x.w, dv[1] = f.texDy[x.tc][1] * x.h;
            }
        }
        return x.tex->sample(u, v, du, dv);
    }
    bool (Impl::*shadeWith)(const GxFragment& f, GxColor& out) const = &Impl::shadeGeneral;
    // A span through one of the paths, which the loop inlines.
    template <bool (Impl::*SHADE)(const GxFragment& f, GxColor& out) const>
    [[gnu::flatten]] void shadeEach(const GxFragment* f, std::uint32_t count, GxColor* out, std::uint8_t* pass) const
    {
        for (std::uint32_t i = 0; i < count; ++i)
            pass[i] = (this->*SHADE)(f[i], out[i]);
    }
    void (Impl::*shadeSpanWith)(const GxFragment* f, std::uint32_t count, GxColor* out,
                                std::uint8_t* pass) const = &Impl::shadeEach<&Impl::shadeGeneral>;
};

GxPixelStage::GxPixelStage(const GxState& state, bool generalOnly) : m_impl(new Impl)
{
    Impl& m = *m_impl;
    std::copy(state.tevKColors, state.tevKColors + GX_KCOLORS, m.konst);
    m.stageCount = std::clamp<std::uint32_t>(state.tevStages, 1, GX_TEV_STAGES);
    for (std::uint32_t i = 0; i < m.stageCount; ++i)
    {
        m.stages[i].tev = state.tev[i];
        // The format, bias and level-of-detail choice matter only to a
        // matrix, a wrap, add-previous or a bump alpha; a stage with none of
        // them (what switching a stage's bump off leaves) reads as a direct
        // one and keeps the quicker paths.
        const std::uint32_t* ind = state.tev[i].indirect;
        m.stages[i].indirect = ind[3] != GX_ITM_OFF || ind[4] != GX_ITW_OFF || ind[5] != GX_ITW_OFF ||
                               ind[6] != 0 || ind[8] != GX_ITBA_OFF;
        m.konstColor(state.tev[i], m.stages[i].konst);
    }
    m.indCount = std::min<std::uint32_t>(state.indirectStages, GX_IND_STAGES);
    std::copy(state.indStages, state.indStages + GX_IND_STAGES, m.ind);
    std::copy(state.indMatrices, state.indMatrices + GX_IND_MATRICES, m.indMatrices);
    bool direct = true;
    for (std::uint32_t i = 0; i < m.stageCount; ++i)
        direct = direct && !m.stages[i].indirect;
    m.fast = direct && !generalOnly;
    // The maps the fast path reads are decoded once for the draw.
    bool read[GX_TEXMAPS] = {};
    for (std::uint32_t i = 0; m.fast && i < m.stageCount; ++i)
        if (!(state.tev[i].texMap & GX_TEXMAP_DISABLE) && (state.tev[i].texMap & 0xFF) < GX_TEXMAPS)
            read[state.tev[i].texMap & 0xFF] = true;
    for (std::uint32_t t = 0; t < GX_TEXMAPS; ++t)
    {
        const GxTexObj& tex = state.texMaps[t];
        const bool indexed = tex.format == GX_TF_C4 || tex.format == GX_TF_C8 || tex.format == GX_TF_C14X2;
        m.samplers[t].prepare(tex, indexed && tex.tlut < GX_TLUTS ? &state.tluts[tex.tlut] : nullptr,
                              read[t]);
    }
    for (std::uint32_t r = 0; r < GX_TEV_REGISTERS; ++r)
        for (std::uint32_t c = 0; c < 4; ++c)
            m.registers[r][c] = std::clamp<std::int32_t>(state.tevRegistersS10[r][c], -1024, 1023);
    for (std::uint32_t t = 0; t < GX_SWAP_TABLES; ++t)
        for (std::uint32_t c = 0; c < 4; ++c)
            m.swaps[t][c] = state.swapTables[t][c] & 3;
    std::copy(state.alphaCompare, state.alphaCompare + 5, m.alphaCompare);

    const GxFog& fog = state.fog;
    m.fog.type = fog.type;
    m.fog.colour = fog.color;
    if (fog.farZ == fog.nearZ || fog.endZ == fog.startZ)
        m.fog.type = GX_FOG_NONE;
    else
    {
        const float depthRange = fog.farZ - fog.nearZ, fogRange = fog.endZ - fog.startZ;
        if (fog.type & 8)
        {
            m.fog.a = depthRange / fogRange;
            m.fog.c = (fog.startZ - fog.nearZ) / fogRange;
        }
        else
        {
            m.fog.a = fog.nearZ * fog.farZ / (depthRange * fogRange);
            m.fog.b = fog.farZ / depthRange;
            m.fog.c = fog.startZ / fogRange;
        }
        m.fog.prepare();
    }
    if (m.fast)
    {
        m.prepareFast();
        m.shadeWith = m.oneLerp ? &Impl::shadeOneLerp : &Impl::shadeFast;
        m.shadeSpanWith = m.oneLerp     ? &Impl::shadeEach<&Impl::shadeOneLerp>
                          : m.fastLanes ? &Impl::shadeFastSpan
                                        : &Impl::shadeEach<&Impl::shadeFast>;
    }
}

void GxPixelStage::Impl::prepareFast()
{
    static constexpr std::uint8_t COLOR_VECTOR[16] = {
        0, 0, 1, 1, 2, 2, 3, 3, V_TEX, V_TEX, V_RAS, V_RAS, V_ONE, V_HALF, V_KONST, V_ZERO};
    static constexpr std::uint8_t ALPHA_VECTOR[8] = {0, 1, 2, 3, V_TEX, V_RAS, V_KONST, V_ZERO};
    static constexpr std::uint32_t COLOR_IS_ALPHA = 0x0AAA; // APREV, A0 to A2, TEXA, RASA
    auto unit = [](std::uint32_t op, std::uint32_t bias, std::uint32_t scale, bool clamp, bool alpha)
    {
        Unit u;
        if (op <= GX_TEV_SUB)
        {
            u.op = OP_ADD_SUB;
            u.sign = op == GX_TEV_SUB ? -1 : 1;
            u.bias = bias == GX_TB_ADDHALF ? 128 : bias == GX_TB_SUBHALF ? -128 : 0;
            u.multiply = scale == GX_CS_SCALE_2 ? 2 : scale == GX_CS_SCALE_4 ? 4 : 1;
            u.shift = scale == GX_CS_DIVIDE_2 ? 1 : 0;
        }
        else
        {
            u.op =
                op >= (alpha ? GX_TEV_COMP_A8_GT : GX_TEV_COMP_RGB8_GT) ? OP_COMPARE_EACH : OP_COMPARE_WHOLE;
            u.equal = op & 1;
            u.wholeOp = op;
        }
        u.low = clamp ? 0 : -1024;
        u.high = clamp ? 255 : 1023;
        return u;
    };
    for (std::uint32_t i = 0; i < stageCount; ++i)
    {
        const GxTevStage& s = stages[i].tev;
        Fast& x = fastStages[i];
        x.tex = sampler(s.texMap);
        x.oneFilter = x.tex && x.tex->oneFilter();
        x.tc = std::min(s.texCoord, GX_TEXCOORDS);
        const std::uint32_t mapIndex = s.texMap & 0xFF;
        const GxSampler& size = samplers[mapIndex < GX_TEXMAPS ? mapIndex : 0];
        x.w = static_cast<float>(std::max(size.width(), 1u));
        x.h = static_cast<float>(std::max(size.height(), 1u));
        std::copy(swaps[s.texSwap & 3], swaps[s.texSwap & 3] + 4, x.texSwap);
        std::copy(swaps[s.rasSwap & 3], swaps[s.rasSwap & 3] + 4, x.rasSwap);
        // Without indirect stages the bump alphas are 0.
        switch (s.channel)
        {
        case GX_COLOR0:
        case GX_ALPHA0:
        case GX_COLOR0A0:
            x.ras = 0;
            break;
        case GX_COLOR1:
        case GX_ALPHA1:
        case GX_COLOR1A1:
            x.ras = 1;
            break;
        default:
            x.ras = 2;
            break;
        }
        for (int k = 0; k < 4; ++k)
        {
            const std::uint32_t cs = s.colorIn[k] & 15, as = s.alphaIn[k] & 7;
            x.colorAt[k] = static_cast<std::uint8_t>(4 * COLOR_VECTOR[cs]);
            x.colorAlpha[k] = COLOR_IS_ALPHA >> cs & 1;
            x.alphaAt[k] = static_cast<std::uint8_t>(4 * ALPHA_VECTOR[as]);
        }
        x.color = unit(s.colorOp, s.colorBias, s.colorScale, s.colorClamp, false);
        x.alpha = unit(s.alphaOp, s.alphaBias, s.alphaScale, s.alphaClamp, true);
        x.colorOut = std::min(s.colorOut, GX_TEV_REGISTERS - 1);
        x.alphaOut = std::min(s.alphaOut, GX_TEV_REGISTERS - 1);
    }
    fastLanes = true;
    for (std::uint32_t i = 0; i < stageCount; ++i)
        fastLanes = fastLanes && fastStages[i].color.op == OP_ADD_SUB && fastStages[i].alpha.op == OP_ADD_SUB;
    if (fastLanes)
        prepareSums();
    // Such stages reading single decoded levels are offered whole: the
    // rasteriser reads their texels for runs of pixels and sums them here.
    readsOffered = fastLanes;
    reads.count = stageCount;
    for (std::uint32_t i = 0; i < stageCount; ++i)
    {
        const Fast& x = fastStages[i];
        const GxFlatTexture* flat = x.tex ? x.tex->flatTexture() : nullptr;
        readsOffered = readsOffered && (!x.tex || flat);
        reads.texture[i] = flat;
        reads.texCoord[i] = x.tc;
        reads.size[i][0] = x.w;
        reads.size[i][1] = x.h;
        bool colourRead = false;
        for (int k = 0; k < 4; ++k)
            colourRead = colourRead || x.colorAt[k] / 4 == V_RAS || x.alphaAt[k] / 4 == V_RAS;
        if (colourRead && x.ras < 2)
            reads.channels |= 1u << x.ras;
    }
    reads.alphaPasses = alphaPasses;
    reads.fog = fog.on() ? &fog : nullptr;
    reads.texelsAdded = readsOffered && texelsAdded();
    const Fast& x = fastStages[0];
    auto plain = [](const Unit& u)
    { return u.op == OP_ADD_SUB && u.sign == 1 && !u.bias && u.multiply == 1 && !u.shift && !u.low; };
    oneLerp = stageCount == 1 && plain(x.color) && plain(x.alpha);
    if (oneLerp)
    {
        // The constant inputs, as the general path would read them.
        std::int32_t in[4 * VECTORS] = {};
        std::copy(&registers[0][0], &registers[0][0] + 4 * GX_TEV_REGISTERS, in);
        for (int k = 0; k < 4; ++k)
            in[4 * V_ONE + k] = 255, in[4 * V_HALF + k] = 128, in[4 * V_KONST + k] = stages[0].konst[k];
        std::uint8_t constants = 0;
        auto slot = [&](std::uint32_t at, int channel, bool wide) -> std::uint8_t
        {
            const std::uint32_t vector = at / 4;
            if (vector == V_TEX)
                return x.tex ? x.texSwap[channel] : static_cast<std::uint8_t>(8 + 15); // 15 stays 0
            if (vector == V_RAS)
                return x.ras < 2 ? static_cast<std::uint8_t>(4 + x.rasSwap[channel])
                                 : static_cast<std::uint8_t>(8 + 15);
            lerp.constants[constants] = wide ? in[at + channel] : in[at + channel] & 0xFF;
            return static_cast<std::uint8_t>(8 + constants++);
        };
        for (int k = 0; k < 4; ++k)
        {
            for (int ch = 0; ch < 3; ++ch)
                lerp.at[ch][k] = slot(x.colorAt[k], x.colorAlpha[k] ? 3 : ch, k == 3);
            lerp.at[3][k] = slot(x.alphaAt[k], 3, k == 3);
        }
        auto zero = [this](std::uint8_t at) { return at >= 8 && lerp.constants[at - 8] == 0; };
        bool abZero = true, adZero = true;
        for (const auto& at : lerp.at)
        {
            abZero = abZero && zero(at[0]) && zero(at[1]);
            adZero = adZero && zero(at[0]) && zero(at[3]);
        }
        lerp.shape = abZero ? GxLerpStage::D_ONLY : adZero ? GxLerpStage::B_TIMES_C : GxLerpStage::ANY;
        bool texel = x.tex != nullptr, modulate = x.tex != nullptr && x.ras < 2;
        for (std::uint8_t ch = 0; ch < 4; ++ch)
        {
            texel = texel && lerp.at[ch][3] == ch;
            modulate = modulate && lerp.at[ch][1] == ch && lerp.at[ch][2] == 4 + ch;
        }
        if (lerp.shape == GxLerpStage::D_ONLY && texel)
            lerp.shape = GxLerpStage::TEXEL;
        else if (lerp.shape == GxLerpStage::B_TIMES_C && modulate)
            lerp.shape = GxLerpStage::TEXEL_TIMES_COLOUR;
        lerp.alphaPasses = alphaPasses;
        // Offered to the rasteriser with what its inputs read: the texel
        // and the rasterised colour only where an input of the shape
        // names them.
        bool texelRead = false, colourRead = false;
        for (const auto& at : lerp.at)
            for (int k = 0; k < 4; ++k)
            {
                const GxLerpStage::Shape shape = lerp.shape;
                const bool used =
                    shape == GxLerpStage::D_ONLY || shape == GxLerpStage::TEXEL ? k == 3
                    : shape == GxLerpStage::B_TIMES_C || shape == GxLerpStage::TEXEL_TIMES_COLOUR
                        ? k == 1 || k == 2
                        : true;
                texelRead = texelRead || (used && at[k] < 4);
                colourRead = colourRead || (used && at[k] >= 4 && at[k] < 8);
            }
        lerp.texture = texelRead && x.tex ? x.tex->flatTexture() : nullptr;
        lerp.levels = texelRead && x.tex && !lerp.texture ? x.tex : nullptr;
        lerp.texCoord = x.tc;
        lerp.size[0] = x.w;
        lerp.size[1] = x.h;
        lerp.channel = colourRead ? static_cast<std::uint32_t>(x.ras) : 2u;
        lerp.fog = fog.on() ? &fog : nullptr;
        lerpOffered = !texelRead || ((lerp.texture || lerp.levels) && x.tc < GX_TEXCOORDS);
    }
    for (std::int32_t a = 0; a < 256; ++a)
        alphaPasses[a] = alphaTest(alphaCompare, a);
}

bool GxPixelStage::Impl::shadeOneLerp(const GxFragment& f, GxColor& out) const
{
    const Fast& x = fastStages[0];
    std::int32_t v[8 + 16];
    std::memcpy(v + 8, lerp.constants, sizeof lerp.constants);
    const GxColor t = x.tex ? read(x, f) : GxColor{};
    const GxColor& r = f.color[x.ras & 1];
    v[0] = t.r, v[1] = t.g, v[2] = t.b, v[3] = t.a;
    v[4] = r.r, v[5] = r.g, v[6] = r.b, v[7] = r.a;
    GxColor o;
    switch (lerp.shape)
    {
    case GxLerpStage::D_ONLY:
    case GxLerpStage::TEXEL:
        o = gxLerpColor<GxLerpStage::D_ONLY>(lerp.at, v);
        break;
    case GxLerpStage::B_TIMES_C:
    case GxLerpStage::TEXEL_TIMES_COLOUR:
        o = gxLerpColor<GxLerpStage::B_TIMES_C>(lerp.at, v);
        break;
    default:
        o = gxLerpColor<GxLerpStage::ANY>(lerp.at, v);
        break;
    }
    if (!alphaPasses[o.a])
        return false;
    if (fog.on())
        o = fog.apply(f.depth, o);
    out = o;
    return true;
}

bool GxPixelStage::Impl::shadeFast(const GxFragment& f, GxColor& out) const
{
    // Copied as bytes: this runs per pixel, and the checked build's range
    // checks on std::copy would cost more than the shading.
    std::int32_t in[4 * VECTORS];
    static_assert(sizeof registers <= sizeof in);
    std::memcpy(in, registers, sizeof registers);
    for (int k = 0; k < 4; ++k)
        in[4 * V_ONE + k] = 255, in[4 * V_HALF + k] = 128, in[4 * V_ZERO + k] = 0;
    std::int32_t* const texc = in + 4 * V_TEX;
    std::int32_t* const ras = in + 4 * V_RAS;
    std::int32_t result[4] = {};
    for (std::uint32_t i = 0; i < stageCount; ++i)
    {
        const Fast& x = fastStages[i];
        if (x.tex)
        {
            const GxColor t = read(x, f);
            const std::int32_t raw[4] = {t.r, t.g, t.b, t.a};
            for (int k = 0; k < 4; ++k)
                texc[k] = raw[x.texSwap[k]];
        }
        else
            texc[0] = texc[1] = texc[2] = texc[3] = 0;
        if (x.ras < 2)
        {
            const GxColor& c = f.color[x.ras];
            const std::int32_t raw[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < 4; ++k)
                ras[k] = raw[x.rasSwap[k]];
        }
        else
            ras[0] = ras[1] = ras[2] = ras[3] = 0;
        std::memcpy(in + 4 * V_KONST, stages[i].konst, sizeof stages[i].konst);

        // a, b and c are 8-bit, d 11-bit.
        std::int32_t ca[4][3], aa[4];
        for (int k = 0; k < 4; ++k)
        {
            const std::int32_t mask = k < 3 ? 0xFF : -1;
            const std::int32_t* src = in + x.colorAt[k];
            if (x.colorAlpha[k])
                ca[k][0] = ca[k][1] = ca[k][2] = src[3] & mask;
            else
                ca[k][0] = src[0] & mask, ca[k][1] = src[1] & mask, ca[k][2] = src[2] & mask;
            aa[k] = in[x.alphaAt[k] + 3] & mask;
        }
        const Unit& cu = x.color;
        switch (cu.op)
        {
        case OP_ADD_SUB:
            for (int k = 0; k < 3; ++k)
            {
                const std::int32_t v =
                    (ca[3][k] + cu.sign * gxLerp8(ca[0][k], ca[1][k], ca[2][k]) + cu.bias) * cu.multiply;
                result[k] = std::clamp(v >> cu.shift, cu.low, cu.high);
            }
            break;
        case OP_COMPARE_EACH:
            for (int k = 0; k < 3; ++k)
            {
                const bool hit = cu.equal ? ca[0][k] == ca[1][k] : ca[0][k] > ca[1][k];
                result[k] = std::clamp(ca[3][k] + (hit ? ca[2][k] : 0), cu.low, cu.high);
            }
            break;
        default:
        {
            const Vec a = {ca[0][0], ca[0][1], ca[0][2], 0}, b = {ca[1][0], ca[1][1], ca[1][2], 0};
            const bool hit = wholeCompare(cu.wholeOp, a, b);
            for (int k = 0; k < 3; ++k)
                result[k] = std::clamp(ca[3][k] + (hit ? ca[2][k] : 0), cu.low, cu.high);
            break;
        }
        }
        const Unit& au = x.alpha;
        switch (au.op)
        {
        case OP_ADD_SUB:
            result[3] = std::clamp(
                ((aa[3] + au.sign * gxLerp8(aa[0], aa[1], aa[2]) + au.bias) * au.multiply) >> au.shift,
                au.low, au.high);
            break;
        case OP_COMPARE_EACH:
            result[3] = std::clamp(aa[3] + ((au.equal ? aa[0] == aa[1] : aa[0] > aa[1]) ? aa[2] : 0), au.low,
                                   au.high);
            break;
        default:
        {
            const Vec a = {ca[0][0], ca[0][1], ca[0][2], 0}, b = {ca[1][0], ca[1][1], ca[1][2], 0};
            result[3] = std::clamp(aa[3] + (wholeCompare(au.wholeOp, a, b) ? aa[2] : 0), au.low, au.high);
            break;
        }
        }
        std::int32_t* co = in + 4 * x.colorOut;
        co[0] = result[0], co[1] = result[1], co[2] = result[2];
        in[4 * x.alphaOut + 3] = result[3];
    }
    GxColor c;
    c.r = static_cast<std::uint8_t>(std::clamp(result[0], 0, 255));
    c.g = static_cast<std::uint8_t>(std::clamp(result[1], 0, 255));
    c.b = static_cast<std::uint8_t>(std::clamp(result[2], 0, 255));
    c.a = static_cast<std::uint8_t>(std::clamp(result[3], 0, 255));
    if (!alphaPasses[c.a])
        return false;
    if (fog.on())
        c = fog.apply(f.depth, c);
    out = c;
    return true;
}

bool GxPixelStage::Impl::texelsAdded() const
{
    if (stageCount != 2 || !fastStages[0].tex || !fastStages[1].tex)
        return false;
    const Fast& first = fastStages[0];
    const Fast& second = fastStages[1];
    // Added as they are: no sign, bias, scale or clamp other than 0..255.
    const auto plain = [](const Unit& u)
    {
        return u.op == OP_ADD_SUB && u.sign == 1 && !u.bias && u.multiply == 1 && !u.shift && u.low == 0 &&
               u.high == 255;
    };
    // Inputs a, b, c and d of a unit: colours (four at most) or alphas.
    const auto inputs = [](const std::uint8_t* at, const bool* alpha, std::uint8_t a, std::uint8_t d)
    {
        const std::uint8_t want[4] = {a, V_ZERO, V_ZERO, d};
        for (int k = 0; k < 4; ++k)
            if (at[k] != 4 * want[k] || (alpha && alpha[k]))
                return false;
        return true;
    };
    const std::uint8_t identity[4] = {0, 1, 2, 3};
    // The first stage: its texel as it is, into a register; the second: that
    // register's colour plus lerp(texel, 0, 0), which is the texel's, and its
    // alpha.
    const auto colourOut = static_cast<std::uint8_t>(first.colorOut);
    const auto alphaOut = static_cast<std::uint8_t>(first.alphaOut);
    return plain(first.color) && plain(first.alpha) && plain(second.color) && plain(second.alpha) &&
           std::equal(identity, identity + 4, first.texSwap) && std::equal(identity, identity + 3, second.texSwap) &&
           inputs(first.colorAt, first.colorAlpha, V_ZERO, V_TEX) && inputs(first.alphaAt, nullptr, V_ZERO, V_TEX) &&
           inputs(second.colorAt, second.colorAlpha, V_TEX, colourOut) &&
           inputs(second.alphaAt, nullptr, V_ZERO, alphaOut);
}

// Follows the stages once, as sums would for every pixel, to the list of
// byte reads and unit channels sums runs (the fields sum*).
void GxPixelStage::Impl::prepareSums()
{
    // A value while the stages are followed: a constant, a byte read or a
    // unit channel's result (by its index).
    enum Kind : std::uint8_t
    {
        CONSTANT,
        READ,
        NODE
    };
    struct Ref
    {
        Kind kind = CONSTANT;
        std::int32_t value = 0;
    };
    struct Read
    {
        std::uint8_t words = 0, shift = 0;
        bool live = false;
    };
    struct Node
    {
        LerpForm form = LERP_ANY;
        Ref in[4]; // a, b, c, d
        const Unit* unit = nullptr;
        bool live = false;
    };
    Read bytes[SUM_READS];
    Node nodes[SUM_OPS];
    std::uint32_t readCount = 0, nodeCount = 0;
    const auto constant = [](std::int32_t v) { return Ref{CONSTANT, v}; };
    const auto byteOf = [&](std::uint32_t words, std::uint32_t byte)
    {
        const auto shift = static_cast<std::uint8_t>(8 * byte);
        for (std::uint32_t i = 0; i < readCount; ++i)
            if (bytes[i].words == words && bytes[i].shift == shift)
                return Ref{READ, static_cast<std::int32_t>(i)};
        bytes[readCount] = {static_cast<std::uint8_t>(words), shift, false};
        return Ref{READ, static_cast<std::int32_t>(readCount++)};
    };
    // The inputs a form reads (a, b, c, d).
    const auto uses = [](LerpForm form, int k)
    {
        switch (form)
        {
        case LERP_A:
            return k == 0 || k == 3;
        case LERP_B:
            return k == 1 || k == 3;
        case LERP_ZERO_A:
            return k != 0;
        case LERP_ZERO_B:
            return k != 1;
        default:
            return true;
        }
    };
    const auto unitLanes = [](const Unit& u)
    {
        return UnitLanes{splatLanes(u.sign < 0 ? -1 : 0),
                         splatLanes(u.bias),
                         splatLanes(u.low),
                         splatLanes(u.high),
                         u.multiply == 4   ? 2
                         : u.multiply == 2 ? 1
                                           : 0,
                         u.shift};
    };
    // One channel of a unit, given its inputs (a, b and c already cut to
    // their low bytes where constant).
    const auto channel = [&](const Ref(&in)[4], const Unit& u) -> Ref
    {
        const bool aZero = in[0].kind == CONSTANT && in[0].value == 0;
        const bool bZero = in[1].kind == CONSTANT && in[1].value == 0;
        const std::int32_t w = in[2].kind == CONSTANT ? in[2].value + (in[2].value >> 7) : -1;
        const LerpForm form = w == 0 || (aZero && bZero) ? LERP_A
                              : w == 256                 ? LERP_B
                              : aZero                    ? LERP_ZERO_A
                              : bZero                    ? LERP_ZERO_B
                                                         : LERP_ANY;
        bool constants = true;
        for (int k = 0; k < 4; ++k)
            constants = constants && (!uses(form, k) || in[k].kind == CONSTANT);
        if (constants)
        {
            const Lanes a = splatLanes(in[0].value), b = splatLanes(in[1].value), c = splatLanes(in[2].value);
            Lanes lerped;
            withForm(form, [&](auto f) { lerped = lerpLanes<decltype(f)::value>(a, b, c); });
            return constant(unitLanes(u)(splatLanes(in[3].value), lerped)[0]);
        }
        // A byte passed through as it is (0 to 255 already).
        const Ref& picked = form == LERP_A ? in[0] : in[1];
        if ((form == LERP_A || form == LERP_B) && picked.kind == READ && in[3].kind == CONSTANT &&
            in[3].value == 0 && u.sign == 1 && !u.bias && u.multiply == 1 && !u.shift && u.low <= 0 &&
            u.high >= 255)
            return picked;
        Node& n = nodes[nodeCount];
        n.form = form;
        for (int k = 0; k < 4; ++k)
            n.in[k] = uses(form, k) ? in[k] : constant(0);
        n.unit = &u;
        return Ref{NODE, static_cast<std::int32_t>(nodeCount++)};
    };

    Ref current[GX_TEV_REGISTERS][4];
    for (std::uint32_t r = 0; r < GX_TEV_REGISTERS; ++r)
        for (int k = 0; k < 4; ++k)
            current[r][k] = constant(registers[r][k]);
    for (std::uint32_t i = 0; i < stageCount; ++i)
    {
        const Fast& x = fastStages[i];
        Ref in[VECTORS][4];
        for (std::uint32_t r = 0; r < GX_TEV_REGISTERS; ++r)
            std::copy(current[r], current[r] + 4, in[r]);
        for (int k = 0; k < 4; ++k)
        {
            in[V_TEX][k] = x.tex ? byteOf(i, x.texSwap[k]) : constant(0);
            in[V_RAS][k] = x.ras < 2 ? byteOf(GX_TEV_STAGES + static_cast<std::uint32_t>(x.ras), x.rasSwap[k])
                                     : constant(0);
            in[V_ONE][k] = constant(255);
            in[V_HALF][k] = constant(128);
            in[V_KONST][k] = constant(stages[i].konst[k]);
            in[V_ZERO][k] = constant(0);
        }
        Ref result[4];
        for (int ch = 0; ch < 4; ++ch)
        {
            Ref inputs[4];
            for (int k = 0; k < 4; ++k)
            {
                inputs[k] = ch < 3 ? in[x.colorAt[k] / 4][x.colorAlpha[k] ? 3 : ch] : in[x.alphaAt[k] / 4][3];
                if (k < 3 && inputs[k].kind == CONSTANT)
                    inputs[k].value &= 0xFF;
            }
            result[ch] = channel(inputs, ch < 3 ? x.color : x.alpha);
        }
        for (int ch = 0; ch < 3; ++ch)
            current[x.colorOut][ch] = result[ch];
        current[x.alphaOut][3] = result[3];
    }
    const Fast& last = fastStages[stageCount - 1];
    const Ref outs[4] = {current[last.colorOut][0], current[last.colorOut][1], current[last.colorOut][2],
                         current[last.alphaOut][3]};

    // What the result reads, back to the bytes.
    const auto mark = [&](const Ref& r)
    {
        if (r.kind == READ)
            bytes[r.value].live = true;
        else if (r.kind == NODE)
            nodes[r.value].live = true;
    };
    for (const Ref& r : outs)
        mark(r);
    for (std::uint32_t n = nodeCount; n-- > 0;)
        for (int k = 0; nodes[n].live && k < 4; ++k)
            mark(nodes[n].in[k]);
    std::int16_t readSlot[SUM_READS] = {}, nodeSlot[SUM_OPS] = {};
    std::int16_t slots = 0;
    sumReadCount = 0;
    for (std::uint32_t i = 0; i < readCount; ++i)
        if (bytes[i].live)
        {
            readSlot[i] = slots++;
            sumReads[sumReadCount++] = {bytes[i].words, bytes[i].shift,
                                        static_cast<std::uint8_t>(readSlot[i])};
        }
    const auto input = [&](const Ref& r)
    {
        SumInput in;
        if (r.kind == CONSTANT)
            in.constant = static_cast<std::int16_t>(r.value);
        else
            in.slot = r.kind == READ ? readSlot[r.value] : nodeSlot[r.value];
        return in;
    };
    sumOpCount = 0;
    for (std::uint32_t n = 0; n < nodeCount; ++n)
    {
        if (!nodes[n].live)
            continue;
        nodeSlot[n] = slots++;
        const Unit& u = *nodes[n].unit;
        SumOp& op = sumOps[sumOpCount++];
        op.form = nodes[n].form;
        op.slot = static_cast<std::uint8_t>(nodeSlot[n]);
        op.a = input(nodes[n].in[0]), op.b = input(nodes[n].in[1]);
        op.c = input(nodes[n].in[2]), op.d = input(nodes[n].in[3]);
        op.negate = static_cast<std::int16_t>(u.sign < 0 ? -1 : 0);
        op.bias = static_cast<std::int16_t>(u.bias);
        op.low = static_cast<std::int16_t>(u.low), op.high = static_cast<std::int16_t>(u.high);
        op.up = u.multiply == 4 ? 2 : u.multiply == 2 ? 1 : 0;
        op.down = static_cast<std::uint8_t>(u.shift);
    }
    for (int k = 0; k < 4; ++k)
        sumResult[k] = input(outs[k]);
}

// The stages' sums for count pixels (a multiple of four; the words up to
// the next multiple of eight are read, and their sums not written), from
// each stage's texel words (red in the low byte) and the colour channels'
// words, for stages that add or subtract only: eight pixels at once, unit
// channel by unit channel (as prepareSums listed them) over up to 32
// pixels, with the integer operations of shadeFast, so the same bytes.
// Every value fits 16 bits: d is 11-bit, its sum with a lerp and a bias
// within 1,500 either way, four times that within 6,000; the lerp's
// products and their sum are unsigned 16-bit (at most 255 * 256 + 128).
// Words of the last stage's colour clamped to 0..255 go to out.
void GxPixelStage::Impl::sums(std::uint32_t count, const std::uint32_t* const* texels,
                              const std::uint32_t* const* colours, std::uint32_t* out) const
{
    constexpr std::uint32_t GROUPS = 4;
    Lanes slots[SUM_READS + SUM_OPS][GROUPS];
    for (std::uint32_t first = 0; first < count; first += 8 * GROUPS)
    {
        const std::uint32_t groups = std::min(GROUPS, (count - first + 7) / 8);
        for (std::uint32_t i = 0; i < sumReadCount; ++i)
        {
            const SumRead& r = sumReads[i];
            const std::uint32_t* const words =
                (r.words < GX_TEV_STAGES ? texels[r.words] : colours[r.words - GX_TEV_STAGES]) + first;
            for (std::uint32_t g = 0; g < groups; ++g)
            {
                WordLanes low, high;
                std::memcpy(&low, words + 8 * g, sizeof low);
                std::memcpy(&high, words + 8 * g + 4, sizeof high);
                slots[r.slot][g] = bytesOf(low, high, r.shift);
            }
        }
        for (std::uint32_t i = 0; i < sumOpCount; ++i)
        {
            const SumOp& op = sumOps[i];
            withForm(op.form, [&](auto f) { runSumOp<decltype(f)::value>(op, slots, groups); });
        }
        const Lanes zero = splatLanes(0), most = splatLanes(255);
        for (std::uint32_t g = 0; g < groups; ++g)
        {
            UnsignedLanes v[4];
            for (int k = 0; k < 4; ++k)
                v[k] = reinterpret_cast<UnsignedLanes>(clampLanes(
                    sumResult[k].slot < 0 ? splatLanes(sumResult[k].constant) : slots[sumResult[k].slot][g],
                    zero, most));
            // Red and green, blue and alpha, as the two halves of each word.
            const UnsignedLanes redGreen = v[0] | v[1] << 8, blueAlpha = v[2] | v[3] << 8;
            const auto low = reinterpret_cast<WordLanes>(
                __builtin_shufflevector(redGreen, blueAlpha, 0, 8, 1, 9, 2, 10, 3, 11));
            const auto high = reinterpret_cast<WordLanes>(
                __builtin_shufflevector(redGreen, blueAlpha, 4, 12, 5, 13, 6, 14, 7, 15));
            const std::uint32_t at = first + 8 * g;
            std::memcpy(out + at, &low, sizeof low);
            if (at + 4 < count)
                std::memcpy(out + at + 4, &high, sizeof high);
        }
    }
}

// shadeFast for four fragments at once, stages that add or subtract only.
void GxPixelStage::Impl::shadeFast4(const GxFragment* f, GxColor* out, std::uint8_t* pass) const
{
    // (sums reads eight of each.)
    std::uint32_t texelWords[GX_TEV_STAGES][8] = {}, colourWords[2][8] = {};
    const std::uint32_t* texels[GX_TEV_STAGES];
    for (std::uint32_t i = 0; i < stageCount; ++i)
    {
        const Fast& x = fastStages[i];
        texels[i] = texelWords[i];
        if (x.tex)
            for (int j = 0; j < 4; ++j)
                texelWords[i][j] = std::bit_cast<std::uint32_t>(read(x, f[j]));
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int j = 0; j < 4; ++j)
            colourWords[ch][j] = std::bit_cast<std::uint32_t>(f[j].color[ch]);
    const std::uint32_t* const colours[2] = {colourWords[0], colourWords[1]};
    std::uint32_t words[4];
    sums(4, texels, colours, words);
    for (int j = 0; j < 4; ++j)
    {
        GxColor c = std::bit_cast<GxColor>(words[j]);
        pass[j] = alphaPasses[c.a];
        if (!pass[j])
            continue;
        if (fog.on())
            c = fog.apply(f[j].depth, c);
        out[j] = c;
    }
}

void GxPixelStage::Impl::shadeFastSpan(const GxFragment* f, std::uint32_t count, GxColor* out,
                                       std::uint8_t* pass) const
{
    std::uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
        shadeFast4(f + i, out + i, pass + i);
    for (; i < count; ++i)
        pass[i] = shadeFast(f[i], out[i]);
}

GxPixelStage::~GxPixelStage()
{
    delete m_impl;
}

void GxPixelStage::Impl::indirectLookups(const GxFragment& f, IndResult* out) const
{
    for (std::uint32_t i = 0; i < indCount; ++i)
    {
        const GxIndStage& s = ind[i];
        const GxSampler* tex = sampler(s.texMap);
        if (!tex || s.texCoord >= GX_TEXCOORDS)
            continue;
        const float ks = std::ldexp(1.0f, -static_cast<int>(std::min(s.scaleS, 8u)));
        const float kt = std::ldexp(1.0f, -static_cast<int>(std::min(s.scaleT, 8u)));
        const float w = static_cast<float>(tex->width()) * ks, h = static_cast<float>(tex->height()) * kt;
        const std::uint32_t c = s.texCoord;
        const float du[2] = {f.texDx[c][0] * w, f.texDx[c][1] * h};
        const float dv[2] = {f.texDy[c][0] * w, f.texDy[c][1] * h};
        const GxColor texel = tex->sample(f.tex[c][0] * w, f.tex[c][1] * h, du, dv);
        out[i].stu[0] = texel.a;
        out[i].stu[1] = texel.b;
        out[i].stu[2] = texel.g;
    }
}

void GxPixelStage::Impl::rasterised(const GxFragment& f, const GxTevStage& s, std::int32_t bumpAlpha,
                                    Vec ras) const
{
    GxColor c;
    switch (s.channel)
    {
    case GX_COLOR0:
    case GX_ALPHA0:
    case GX_COLOR0A0:
        c = f.color[0];
        break;
    case GX_COLOR1:
    case GX_ALPHA1:
    case GX_COLOR1A1:
        c = f.color[1];
        break;
    case GX_ALPHA_BUMP:
    case GX_ALPHA_BUMPN:
    {
        const auto b =
            static_cast<std::uint8_t>(s.channel == GX_ALPHA_BUMP ? bumpAlpha : bumpAlpha | bumpAlpha >> 5);
        c = {b, b, b, b};
        break;
    }
    default:
        break;
    }
    const std::int32_t raw[4] = {c.r, c.g, c.b, c.a};
    const std::uint8_t* swap = swaps[s.rasSwap & 3];
    for (int i = 0; i < 4; ++i)
        ras[i] = raw[swap[i]];
}

void GxPixelStage::Impl::konstColor(const GxTevStage& s, Vec k) const
{
    auto pick = [this](std::uint32_t sel, int channel) -> std::int32_t
    {
        if (sel < 8)
            return KONST_FRACTIONS[sel];
        if (sel >= GX_TEV_KCSEL_K0 && sel < GX_TEV_KCSEL_K0_R)
        {
            const GxColor& c = konst[sel - GX_TEV_KCSEL_K0];
            const std::int32_t v[4] = {c.r, c.g, c.b, c.a};
            return v[channel];
        }
        if (sel >= GX_TEV_KCSEL_K0_R && sel < 0x20)
        {
            const GxColor& c = konst[sel & 3];
            const std::int32_t v[4] = {c.r, c.g, c.b, c.a};
            return v[(sel - GX_TEV_KCSEL_K0_R) >> 2];
        }
        return 0;
    };
    for (int i = 0; i < 3; ++i)
        k[i] = pick(s.konstColorSel, i);
    // The alpha selections have no whole konst colour.
    k[3] = s.konstAlphaSel >= GX_TEV_KCSEL_K0 && s.konstAlphaSel < GX_TEV_KCSEL_K0_R
               ? 0
               : pick(s.konstAlphaSel, 3);
}

namespace
{
// The density v (clamped to 0 .. 1) of an exponential fog type (4 to 7)
// shaped as its curve: 1 - 2^(-8v), 1 - 2^(-8v^2), and the two reversed;
// the linear types as it is.
float fogCurve(std::uint32_t type, float v)
{
    switch (type & 7)
    {
    case 4:
        return 1.0f - std::exp2(-8.0f * v);
    case 5:
        return 1.0f - std::exp2(-8.0f * v * v);
    case 6:
        return std::exp2(-8.0f * (1.0f - v));
    case 7:
        return std::exp2(-8.0f * (1.0f - v) * (1.0f - v));
    default:
        return v;
    }
}
} // namespace

std::int32_t GxFogStage::weight(std::uint32_t depth) const
{
    const float z = static_cast<float>(depth & 0xFFFFFF) / 16777215.0f;
    float v;
    if (type & 8)
        v = a * z - c;
    else
        v = b - z > 0.0f ? a / (b - z) - c : 1.0f;
    v = fogCurve(type, std::clamp(v, 0.0f, 1.0f));
    return static_cast<std::int32_t>(std::lround(v * 255.0f));
}

void GxFogStage::prepare()
{
    // Near the camera most pixels get no fog. Where the weight cannot fall
    // as the depth grows, those are the depths below the first fogged one,
    // found by halving. It cannot fall when a is not negative and a, b and c
    // are finite (no quotient or difference is then not a number), and the
    // density is linear: each step (the depth to a float, its quotient by a
    // constant, B less it, A over that or A times it, less C, the clamp, the
    // rounding) is rounded exactly from an operation that keeps the order,
    // so it keeps the order too; past the pole the weight is full. The
    // exponential curves come from exp2, which need not keep it.
    clearBelow = 0;
    if (!on() || (type & 7) >= 4 || !(a >= 0.0f) || !std::isfinite(a) || !std::isfinite(b) ||
        !std::isfinite(c) || weight(0) != 0)
        return;
    std::uint32_t clear = 0, fogged = 0x1000000; // weight 0 at clear; past the depths, or weighted
    while (fogged - clear > 1)
    {
        const std::uint32_t middle = clear + (fogged - clear) / 2;
        (weight(middle) == 0 ? clear : fogged) = middle;
    }
    clearBelow = clear + 1;
}

GxColor GxFogStage::apply(std::uint32_t depth, GxColor pixel) const
{
    const std::int32_t k = weight(depth);
    pixel.r = static_cast<std::uint8_t>(gxLerp8(pixel.r, colour.r, k));
    pixel.g = static_cast<std::uint8_t>(gxLerp8(pixel.g, colour.g, k));
    pixel.b = static_cast<std::uint8_t>(gxLerp8(pixel.b, colour.b, k));
    return pixel;
}

void GxFogStage::applyWords(std::uint32_t count, const std::uint32_t* depths, const std::uint32_t* in,
                            std::uint32_t* out) const
{
    typedef float F4 __attribute__((vector_size(16)));
    typedef std::int32_t I4 __attribute__((vector_size(16)));
    typedef std::uint32_t U4 __attribute__((vector_size(16)));
    typedef std::uint16_t U8 __attribute__((vector_size(16)));
    const auto splat = [](float v) { return F4{v, v, v, v}; };
    const auto select = [](I4 mask, F4 yes, F4 no)
    { return reinterpret_cast<F4>((mask & reinterpret_cast<I4>(yes)) | (~mask & reinterpret_cast<I4>(no))); };
    // The fog colour's red and blue, and its green, where each pixel's
    // channels stand in the 16-bit lanes below.
    const std::uint32_t rb = colour.r | std::uint32_t{colour.b} << 16u, g = colour.g;
    const U4 redBlue = {rb, rb, rb, rb}, green = {g, g, g, g};
    const bool curved = (type & 7) >= 4;
    const I4 clearBelow4 = {std::int32_t(clearBelow), std::int32_t(clearBelow), std::int32_t(clearBelow),
                            std::int32_t(clearBelow)};
    std::uint32_t i = 0;
    // Four at once, each lane with the operations of apply() (its float
    // maths, std::clamp, the curve of an exponential density one lane at a
    // time, then lround of a value in 0 .. 255: the truncation and its exact
    // remainder); the last few one by one.
    for (; i + 4 <= count; i += 4)
    {
        U4 depth, pixel;
        std::memcpy(&depth, depths + i, sizeof depth);
        std::memcpy(&pixel, in + i, sizeof pixel);
        // Four depths with no fog: the colours stay as they are.
        const I4 clear = reinterpret_cast<I4>(depth & 0xFFFFFFu) < clearBelow4;
        std::uint64_t clearHalves[2];
        std::memcpy(clearHalves, &clear, sizeof clearHalves);
        if ((clearHalves[0] & clearHalves[1]) == ~std::uint64_t{0})
        {
            std::memcpy(out + i, &pixel, sizeof pixel);
            continue;
        }
        const F4 z = __builtin_convertvector(reinterpret_cast<I4>(depth & 0xFFFFFFu), F4) / 16777215.0f;
        F4 v;
        if (type & 8)
            v = splat(a) * z - splat(c);
        else
        {
            const F4 d = splat(b) - z;
            const I4 ahead = d > splat(0.0f);
            v = select(ahead, splat(a) / select(ahead, d, splat(1.0f)) - splat(c), splat(1.0f));
        }
        v = select(v < splat(0.0f), splat(0.0f), v);
        v = select(v > splat(1.0f), splat(1.0f), v);
        if (curved)
            for (int j = 0; j < 4; ++j)
                v[j] = fogCurve(type, v[j]);
        // lround of not a number gives a k of 0 (its result cut to 32
        // bits): no fog.
        const F4 x = select(v == v, v * splat(255.0f), splat(0.0f));
        I4 k = __builtin_convertvector(x, I4);
        k -= x - __builtin_convertvector(k, F4) >= splat(0.5f); // a true compare is -1
        // gxLerp8 of each channel with 16-bit lanes: red and blue in one
        // word's two halves, green and alpha in another's. Every sum fits,
        // as p (256 - w) + f w is at most 255 * 256; alpha, lerped by 0,
        // stays as it is.
        const U4 w = reinterpret_cast<U4>(k + (k >> 7));
        const auto lerp = [](U4 p, U4 to, U4 by)
        {
            const U8 weight = reinterpret_cast<U8>(by);
            return reinterpret_cast<U4>(
                (reinterpret_cast<U8>(p) * (256 - weight) + reinterpret_cast<U8>(to) * weight + 128) >> 8);
        };
        const U4 fogged =
            lerp(pixel & 0x00FF00FFu, redBlue, w | w << 16) | lerp(pixel >> 8 & 0x00FF00FFu, green, w) << 8;
        std::memcpy(out + i, &fogged, sizeof fogged);
    }
    for (; i < count; ++i)
        out[i] = std::bit_cast<std::uint32_t>(apply(depths[i], std::bit_cast<GxColor>(in[i])));
}

std::int32_t GxPixelStage::Impl::indirectCoord(const GxFragment& f, const GxTevStage& s,
                                               const IndResult* lookups, float w, float h,
                                               const float previous[2], float uv[2]) const
{
    const std::uint32_t tc = s.texCoord;
    std::int32_t bumpAlpha = 0;
    const std::uint32_t* in = s.indirect;
    const std::uint32_t format = std::min(in[1], GX_ITF_3), bias = in[2], matrix = in[3];
    const IndResult& r = lookups[std::min(in[0], GX_IND_STAGES - 1)];
    static constexpr std::int32_t LOW_MASK[4] = {0xFF, 0x1F, 0x0F, 0x07};
    static constexpr std::int32_t ALPHA_MASK[4] = {0xF8, 0xE0, 0xF0, 0xF8};
    std::int32_t stu[3];
    for (int k = 0; k < 3; ++k)
    {
        stu[k] = r.stu[k] & LOW_MASK[format];
        if (bias >> k & 1)
            stu[k] += format == GX_ITF_8 ? -128 : 1;
    }
    if (in[8] >= GX_ITBA_S && in[8] <= GX_ITBA_U)
        bumpAlpha = r.stu[in[8] - GX_ITBA_S] & ALPHA_MASK[format];
    for (int k = 0; k < 2; ++k)
    {
        const std::uint32_t wrapMode = in[4 + k];
        if (wrapMode >= GX_ITW_0)
            uv[k] = 0.0f;
        else if (wrapMode != GX_ITW_OFF)
        {
            const float period = static_cast<float>(512u >> wrapMode);
            uv[k] -= std::floor(uv[k] / period) * period;
        }
    }
    float offset[2] = {0.0f, 0.0f};
    if (matrix >= GX_ITM_0 && matrix < GX_ITM_0 + GX_IND_MATRICES)
    {
        const GxIndMatrix& mx = indMatrices[matrix - GX_ITM_0];
        for (int k = 0; k < 2; ++k)
            offset[k] = std::ldexp(mx.offset[k][0] * static_cast<float>(stu[0]) +
                                       mx.offset[k][1] * static_cast<float>(stu[1]) +
                                       mx.offset[k][2] * static_cast<float>(stu[2]),
                                   mx.scaleExponent);
    }
    else if ((matrix >= GX_ITM_S0 && matrix < GX_ITM_S0 + GX_IND_MATRICES) ||
             (matrix >= GX_ITM_T0 && matrix < GX_ITM_T0 + GX_IND_MATRICES))
    {
        const bool isS = matrix < GX_ITM_T0;
        const GxIndMatrix& mx = indMatrices[matrix - (isS ? GX_ITM_S0 : GX_ITM_T0)];
        const float by = static_cast<float>(isS ? stu[0] : stu[1]) / 256.0f;
        for (int k = 0; k < 2; ++k)
            offset[k] =
                std::ldexp((tc < GX_TEXCOORDS ? f.tex[tc][k] * (k ? h : w) : 0.0f) * by, mx.scaleExponent);
    }
    uv[0] += offset[0];
    uv[1] += offset[1];
    if (in[6])
        uv[0] += previous[0], uv[1] += previous[1];
    return bumpAlpha;
}

std::uint32_t GxPixelStage::derivativesRead() const
{
    if (!m_impl->fast)
        return (1u << GX_TEXCOORDS) - 1;
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < m_impl->stageCount; ++i)
    {
        const Impl::Fast& x = m_impl->fastStages[i];
        if (x.tex && !x.oneFilter && x.tc < GX_TEXCOORDS)
            mask |= 1u << x.tc;
    }
    return mask;
}

bool GxPixelStage::readsDecodedOnly() const
{
    // The fast paths decode every map they read up front.
    return m_impl->fast;
}

const GxLerpStage* GxPixelStage::lerpStage() const
{
    return m_impl->fast && m_impl->oneLerp && m_impl->lerpOffered ? &m_impl->lerp : nullptr;
}

const GxStageReads* GxPixelStage::stageReads() const
{
    return m_impl->fast && m_impl->readsOffered ? &m_impl->reads : nullptr;
}

void GxPixelStage::shadeWords(std::uint32_t count, const std::uint32_t* const* texels,
                              const std::uint32_t* const* colours, std::uint32_t* out) const
{
    m_impl->sums(count, texels, colours, out);
}

bool GxPixelStage::shade(const GxFragment& f, GxColor& out) const
{
    return (m_impl->*m_impl->shadeWith)(f, out);
}

void GxPixelStage::shadeSpan(const GxFragment* fragments, std::uint32_t count, GxColor* out,
                             std::uint8_t* pass) const
{
    (m_impl->*m_impl->shadeSpanWith)(fragments, count, out, pass);
}

bool GxPixelStage::Impl::shadeGeneral(const GxFragment& f, GxColor& out) const
{
    const Impl& m = *this;
    IndResult lookups[GX_IND_STAGES];
    if (m.indCount)
        m.indirectLookups(f, lookups);

    std::int32_t reg[GX_TEV_REGISTERS][4];
    std::copy(&m.registers[0][0], &m.registers[0][0] + GX_TEV_REGISTERS * 4, &reg[0][0]);
    float previous[2] = {0.0f, 0.0f};
    std::int32_t last[4] = {};
    // The inputs by number (colour: registers' colours and alphas, texture,
    // rasterised, one, half, konst, zero; alpha: registers, texture,
    // rasterised, konst, zero); konst is the stage's own.
    static constexpr std::int32_t ONE[4] = {255, 255, 255, 255}, HALF[4] = {128, 128, 128, 128}, ZERO[4] = {};
    static constexpr std::uint32_t COLOR_IS_ALPHA = 0x0AAA; // APREV, A0 to A2, TEXA, RASA
    std::int32_t texc[4], ras[4];
    const std::int32_t* colorSources[16] = {reg[0], reg[0], reg[1], reg[1], reg[2], reg[2], reg[3], reg[3],
                                            texc,   texc,   ras,    ras,    ONE,    HALF,   ZERO,   ZERO};
    const std::int32_t* alphaSources[8] = {reg[0], reg[1], reg[2], reg[3], texc, ras, ZERO, ZERO};
    for (std::uint32_t i = 0; i < m.stageCount; ++i)
    {
        const GxTevStage& s = m.stages[i].tev;
        const GxSampler* tex = m.sampler(s.texMap);
        const std::uint32_t tc = s.texCoord;
        const std::uint32_t mapIndex = s.texMap & 0xFF;
        const GxSampler& size = m.samplers[mapIndex < GX_TEXMAPS ? mapIndex : 0];
        const float w = static_cast<float>(std::max(size.width(), 1u));
        const float h = static_cast<float>(std::max(size.height(), 1u));
        float uv[2] = {0.0f, 0.0f};
        if (tc < GX_TEXCOORDS)
            uv[0] = f.tex[tc][0] * w, uv[1] = f.tex[tc][1] * h;

        const std::int32_t bumpAlpha =
            m.stages[i].indirect ? m.indirectCoord(f, s, lookups, w, h, previous, uv) : 0;
        previous[0] = uv[0];
        previous[1] = uv[1];

        if (tex)
        {
            float du[2] = {}, dv[2] = {};
            if (tc < GX_TEXCOORDS)
            {
                du[0] = f.texDx[tc][0] * w, du[1] = f.texDx[tc][1] * h;
                dv[0] = f.texDy[tc][0] * w, dv[1] = f.texDy[tc][1] * h;
            }
            const GxColor t = tex->sample(uv[0], uv[1], du, dv);
            const std::int32_t raw[4] = {t.r, t.g, t.b, t.a};
            const std::uint8_t* swap = m.swaps[s.texSwap & 3];
            for (int k = 0; k < 4; ++k)
                texc[k] = raw[swap[k]];
        }
        else
            std::fill(texc, texc + 4, 0);
        m.rasterised(f, s, bumpAlpha, ras);
        colorSources[GX_CC_KONST] = alphaSources[GX_CA_KONST] = m.stages[i].konst;

        // a, b and c are 8-bit, d 11-bit.
        Vec ca[4];
        std::int32_t aa[4];
        for (int k = 0; k < 4; ++k)
        {
            const std::uint32_t cs = s.colorIn[k] & 15, as = s.alphaIn[k] & 7;
            const std::int32_t mask = k < 3 ? 0xFF : -1;
            const std::int32_t* src = colorSources[cs];
            if (COLOR_IS_ALPHA >> cs & 1)
                ca[k][0] = ca[k][1] = ca[k][2] = src[3] & mask;
            else
                ca[k][0] = src[0] & mask, ca[k][1] = src[1] & mask, ca[k][2] = src[2] & mask;
            aa[k] = alphaSources[as][3] & mask;
        }

        std::int32_t result[4];
        for (int k = 0; k < 3; ++k)
        {
            std::int32_t v;
            if (s.colorOp <= GX_TEV_SUB)
                v = addSub(s.colorOp, s.colorBias, s.colorScale, ca[0][k], ca[1][k], ca[2][k], ca[3][k]);
            else if (s.colorOp >= GX_TEV_COMP_RGB8_GT)
            {
                const bool hit = (s.colorOp & 1) ? ca[0][k] == ca[1][k] : ca[0][k] > ca[1][k];
                v = ca[3][k] + (hit ? ca[2][k] : 0);
            }
            else
                v = ca[3][k] + (wholeCompare(s.colorOp, ca[0], ca[1]) ? ca[2][k] : 0);
            result[k] = tevResult(v, s.colorClamp);
        }
        {
            std::int32_t v;
            if (s.alphaOp <= GX_TEV_SUB)
                v = addSub(s.alphaOp, s.alphaBias, s.alphaScale, aa[0], aa[1], aa[2], aa[3]);
            else if (s.alphaOp >= GX_TEV_COMP_A8_GT)
                v = aa[3] + (((s.alphaOp & 1) ? aa[0] == aa[1] : aa[0] > aa[1]) ? aa[2] : 0);
            else
                v = aa[3] + (wholeCompare(s.alphaOp, ca[0], ca[1]) ? aa[2] : 0);
            result[3] = tevResult(v, s.alphaClamp);
        }
        const std::uint32_t co = std::min(s.colorOut, GX_TEV_REGISTERS - 1);
        const std::uint32_t ao = std::min(s.alphaOut, GX_TEV_REGISTERS - 1);
        for (int k = 0; k < 3; ++k)
            reg[co][k] = result[k];
        reg[ao][3] = result[3];
        std::copy(result, result + 4, last);
    }

    GxColor c;
    c.r = static_cast<std::uint8_t>(std::clamp(last[0], 0, 255));
    c.g = static_cast<std::uint8_t>(std::clamp(last[1], 0, 255));
    c.b = static_cast<std::uint8_t>(std::clamp(last[2], 0, 255));
    c.a = static_cast<std::uint8_t>(std::clamp(last[3], 0, 255));

    if (!alphaTest(m.alphaCompare, c.a))
        return false;
    if (m.fog.on())
        c = m.fog.apply(f.depth, c);
    out = c;
    return true;
}

} // namespace pl
