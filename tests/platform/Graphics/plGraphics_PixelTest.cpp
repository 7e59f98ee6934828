// The pixel stage on chosen states: texture-environment set-ups worked out
// by hand from ((d +/- lerp(a, b, c)) + bias) * scale with lerp(a, b, c) =
// (a (256 - c') + b c' + 128) >> 8, c' = c + (c >> 7); compares; konst
// colours; swap tables; the 11-bit registers; indirect offsets and emboss;
// the alpha test; fog at chosen depths.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Graphics/plGraphics_Sim.h"

namespace
{

using pl::GxColor;

constexpr std::uint32_t CC_C1 = pl::GX_CC_C1, CC_C2 = pl::GX_CC_C2, CC_ONE = pl::GX_CC_ONE,
                        CC_ZERO = pl::GX_CC_ZERO, CC_RASC = pl::GX_CC_RASC, CC_TEXC = pl::GX_CC_TEXC,
                        CC_CPREV = pl::GX_CC_CPREV, CC_C0 = pl::GX_CC_C0, CC_KONST = pl::GX_CC_KONST;
constexpr std::uint32_t CA_ZERO = pl::GX_CA_ZERO;

struct PixelFixture : ::testing::Test
{
    pl::GxState state;
    pl::GxFragment fragment;
    // An 8 x 4 I8 texture (one tile) with texel (x, y) = 10 x + 50 y.
    std::vector<std::uint8_t> ramp = std::vector<std::uint8_t>(32, 0);

    void SetUp() override
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                ramp[y * 8 + x] = static_cast<std::uint8_t>(10 * x + 50 * y);
        stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_RASC}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_RASA});
        state.tev[0].channel = pl::GX_COLOR0A0;
    }

    void stage(std::uint32_t i, std::initializer_list<std::uint32_t> c,
               std::initializer_list<std::uint32_t> a, std::uint32_t op = pl::GX_TEV_ADD,
               std::uint32_t bias = 0, std::uint32_t scale = 0, bool clamp = true)
    {
        pl::GxTevStage& s = state.tev[i];
        std::copy(c.begin(), c.end(), s.colorIn);
        std::copy(a.begin(), a.end(), s.alphaIn);
        s.colorOp = s.alphaOp = op;
        s.colorBias = s.alphaBias = bias;
        s.colorScale = s.alphaScale = scale;
        s.colorClamp = s.alphaClamp = clamp;
        state.tevStages = static_cast<std::uint8_t>(std::max<std::uint32_t>(state.tevStages, i + 1));
    }

    void loadTexture(std::uint32_t map, const void* data, std::uint32_t w, std::uint32_t h,
                     std::uint32_t format)
    {
        pl::GxTexObj& t = state.texMaps[map];
        t = pl::GxTexObj();
        t.data = data;
        t.width = w;
        t.height = h;
        t.format = format;
        t.minFilter = t.magFilter = pl::GX_NEAR;
    }

    void setRegister(std::uint32_t reg, std::int16_t r, std::int16_t g, std::int16_t b, std::int16_t a)
    {
        state.tevRegistersS10[reg][0] = r;
        state.tevRegistersS10[reg][1] = g;
        state.tevRegistersS10[reg][2] = b;
        state.tevRegistersS10[reg][3] = a;
    }

    GxColor shade()
    {
        pl::GxPixelStage p(state);
        GxColor out{1, 2, 3, 4};
        EXPECT_TRUE(p.shade(fragment, out));
        return out;
    }
};

TEST_F(PixelFixture, RasterisedColourPassesThrough)
{
    fragment.color[0] = {10, 20, 30, 40};
    fragment.color[1] = {50, 60, 70, 80};
    EXPECT_EQ(shade(), (GxColor{10, 20, 30, 40}));
    state.tev[0].channel = pl::GX_COLOR1A1;
    EXPECT_EQ(shade(), (GxColor{50, 60, 70, 80}));
    state.tev[0].channel = pl::GX_COLOR_NULL;
    EXPECT_EQ(shade(), (GxColor{0, 0, 0, 0}));
}

TEST_F(PixelFixture, TheUsualSetUpsWithATexture)
{
    // A 4 x 4 IA8 texture, every texel intensity 200, alpha 64.
    std::vector<std::uint8_t> ia8(32);
    for (int i = 0; i < 16; ++i)
        ia8[2 * i] = 64, ia8[2 * i + 1] = 200;
    loadTexture(0, ia8.data(), 4, 4, pl::GX_TF_IA8);
    state.tev[0].texCoord = 0;
    state.tev[0].texMap = 0;
    fragment.tex[0][0] = fragment.tex[0][1] = 0.5f;
    fragment.color[0] = {128, 255, 0, 100};
    struct tCase
    {
        const char* name;
        std::uint32_t c[4], a[4];
        GxColor expected;
    };
    const tCase cases[] = {
        // tex * ras: (200 * 129 + 128) >> 8 = 101; 200; 0; (64 * 100 + 128) >> 8 = 25.
        {"modulate",
         {CC_ZERO, CC_TEXC, CC_RASC, CC_ZERO},
         {CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, CA_ZERO},
         {101, 200, 0, 25}},
        {"replace",
         {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC},
         {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_TEXA},
         {200, 200, 200, 64}},
        // lerp(ras, 255, 200): (128 * 55 + 255 * 201 + 128) >> 8 = 228, (255 * 256 + 128) >> 8 = 255,
        // (255 * 201 + 128) >> 8 = 200.
        {"blend",
         {CC_RASC, CC_ONE, CC_TEXC, CC_ZERO},
         {CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, CA_ZERO},
         {228, 255, 200, 25}},
        // lerp(ras, 200, 64): (128 * 192 + 200 * 64 + 128) >> 8 = 146, (255 * 192 + 12800 + 128) >> 8 = 241,
        // (12800 + 128) >> 8 = 50.
        {"decal",
         {CC_RASC, CC_TEXC, pl::GX_CC_TEXA, CC_ZERO},
         {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_RASA},
         {146, 241, 50, 100}},
        {"pass",
         {CC_ZERO, CC_ZERO, CC_ZERO, CC_RASC},
         {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_RASA},
         {128, 255, 0, 100}},
    };
    for (const tCase& c : cases)
    {
        stage(0, {c.c[0], c.c[1], c.c[2], c.c[3]}, {c.a[0], c.a[1], c.a[2], c.a[3]});
        EXPECT_EQ(shade(), c.expected) << c.name;
    }
}

TEST_F(PixelFixture, BiasScaleSubtractAndClamp)
{
    fragment.color[0] = {100, 50, 10, 20};
    setRegister(1, 200, 60, 5, 30); // C0
    struct tCase
    {
        std::uint32_t op, bias, scale;
        GxColor expected;
    };
    // d = C0, lerp(0, ras, one) = ras.
    const tCase cases[] = {
        {pl::GX_TEV_ADD, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, {255, 110, 15, 50}},
        {pl::GX_TEV_SUB, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, {100, 10, 0, 10}},
        {pl::GX_TEV_SUB, pl::GX_TB_ADDHALF, pl::GX_CS_SCALE_1, {228, 138, 123, 138}},
        {pl::GX_TEV_ADD, pl::GX_TB_SUBHALF, pl::GX_CS_SCALE_1, {172, 0, 0, 0}},
        {pl::GX_TEV_SUB, pl::GX_TB_ZERO, pl::GX_CS_SCALE_2, {200, 20, 0, 20}},
        {pl::GX_TEV_SUB, pl::GX_TB_ZERO, pl::GX_CS_SCALE_4, {255, 40, 0, 40}},
        {pl::GX_TEV_ADD, pl::GX_TB_ZERO, pl::GX_CS_DIVIDE_2, {150, 55, 7, 25}},
    };
    for (const tCase& c : cases)
    {
        stage(0, {CC_ZERO, CC_RASC, CC_ONE, CC_C0}, {CA_ZERO, pl::GX_CA_RASA, pl::GX_CA_KONST, pl::GX_CA_A0},
              c.op, c.bias, c.scale);
        EXPECT_EQ(shade(), c.expected) << "op " << c.op << " bias " << c.bias << " scale " << c.scale;
    }
}

TEST_F(PixelFixture, ElevenBitRegistersKeepWhatClampingWouldLose)
{
    fragment.color[0] = {100, 100, 100, 100};
    setRegister(1, 200, -100, 1000, 0);
    // Stage 0 without clamping: C0 + ras = 300, 0, 1100 -> 1023 (the 11-bit limit).
    stage(0, {CC_ZERO, CC_RASC, CC_ONE, CC_C0}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO}, pl::GX_TEV_ADD, 0, 0,
          false);
    // Stage 1: d = PREV minus ras: 200, -100 -> clamp 0, 923 -> 255.
    stage(1, {CC_ZERO, CC_RASC, CC_ONE, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO}, pl::GX_TEV_SUB);
    state.tev[1].channel = pl::GX_COLOR0A0;
    EXPECT_EQ(shade(), (GxColor{200, 0, 255, 0}));

    // With clamping at stage 0: 255, 0, 255 then minus 100.
    state.tev[0].colorClamp = true;
    EXPECT_EQ(shade(), (GxColor{155, 0, 155, 0}));

    // a, b and c take the low 8 bits: PREV of -100 as b is 156, of 1000
    // (0x3E8) 232; as d they stay whole and halve.
    state.tev[0].colorClamp = false;
    stage(1, {CC_ZERO, CC_CPREV, CC_ONE, CC_ZERO}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO});
    state.tev[0].colorIn[1] = CC_ZERO;               // stage 0: PREV = C0
    EXPECT_EQ(shade(), (GxColor{200, 156, 232, 0})); // 1000 = 0x3E8: low bits 232
    stage(1, {CC_ZERO, CC_ZERO, CC_ZERO, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO}, pl::GX_TEV_ADD, 0,
          pl::GX_CS_DIVIDE_2, false);
    stage(2, {CC_ZERO, CC_RASC, CC_ONE, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO});
    state.tev[2].channel = pl::GX_COLOR0A0;
    // 200 / 2 + 100, -100 / 2 + 100, 1000 / 2 + 100 -> 255.
    EXPECT_EQ(shade(), (GxColor{200, 50, 255, 0}));
    // Halving a negative value rounds down.
    setRegister(1, -51, 0, 0, 0);
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_C0}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO}, pl::GX_TEV_ADD, 0,
          pl::GX_CS_DIVIDE_2, false);
    stage(1, {CC_ZERO, CC_RASC, CC_ONE, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO});
    state.tevStages = 2;
    EXPECT_EQ(shade().r, 74); // -51 >> 1 = -26, + 100
}

TEST_F(PixelFixture, CompareOperations)
{
    struct tCase
    {
        std::uint32_t op;
        std::int16_t a[4], b[4];
        GxColor expected;
    };
    // a = C0, b = C1, c = C2 = (1, 2, 3, 4), d = ZERO (alpha d = A2 + 0 through the same op).
    const tCase cases[] = {
        {pl::GX_TEV_COMP_R8_GT, {100, 0, 0, 9}, {50, 0, 0, 9}, {1, 2, 3, 4}},
        {pl::GX_TEV_COMP_R8_GT, {50, 0, 0, 9}, {50, 0, 0, 9}, {0, 0, 0, 0}},
        {pl::GX_TEV_COMP_R8_EQ, {50, 7, 0, 9}, {50, 8, 0, 9}, {1, 2, 3, 4}},
        {pl::GX_TEV_COMP_GR16_GT, {1, 5, 0, 0}, {2, 4, 0, 0}, {1, 2, 3, 4}}, // 0x0501 > 0x0402
        {pl::GX_TEV_COMP_GR16_EQ, {1, 5, 0, 0}, {1, 5, 9, 0}, {1, 2, 3, 4}},
        {pl::GX_TEV_COMP_BGR24_GT, {9, 9, 1, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}},
        {pl::GX_TEV_COMP_BGR24_EQ, {9, 9, 2, 0}, {9, 9, 2, 1}, {1, 2, 3, 4}},
        // Each channel alone; alpha A8: 7 > 6.
        {pl::GX_TEV_COMP_RGB8_GT, {10, 20, 30, 7}, {20, 20, 20, 6}, {0, 0, 3, 4}},
        {pl::GX_TEV_COMP_RGB8_EQ, {10, 20, 30, 7}, {20, 20, 20, 6}, {0, 2, 0, 0}},
    };
    setRegister(3, 1, 2, 3, 4);
    for (const tCase& c : cases)
    {
        setRegister(1, c.a[0], c.a[1], c.a[2], c.a[3]);
        setRegister(2, c.b[0], c.b[1], c.b[2], c.b[3]);
        stage(0, {CC_C0, CC_C1, CC_C2, CC_ZERO}, {pl::GX_CA_A0, pl::GX_CA_A1, pl::GX_CA_A2, CA_ZERO}, c.op);
        EXPECT_EQ(shade(), c.expected) << "op " << c.op << " a " << c.a[0];
    }
    // d is added: RGB8_GT with d = ras.
    fragment.color[0] = {100, 100, 100, 100};
    setRegister(1, 10, 20, 30, 7);
    setRegister(2, 20, 20, 20, 6);
    stage(0, {CC_C0, CC_C1, CC_C2, CC_RASC}, {pl::GX_CA_A0, pl::GX_CA_A1, pl::GX_CA_A2, pl::GX_CA_RASA},
          pl::GX_TEV_COMP_RGB8_GT);
    EXPECT_EQ(shade(), (GxColor{100, 100, 103, 104}));
}

TEST_F(PixelFixture, KonstSelections)
{
    state.tevKColors[0] = {1, 2, 3, 4};
    state.tevKColors[1] = {10, 20, 30, 40};
    state.tevKColors[2] = {50, 60, 70, 80};
    state.tevKColors[3] = {90, 100, 110, 120};
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_KONST}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_KONST});
    struct tCase
    {
        std::uint32_t colorSel, alphaSel;
        GxColor expected;
    };
    const tCase cases[] = {
        {0x00, 0x07, {255, 255, 255, 32}}, // 1, 1/8
        {0x01, 0x06, {223, 223, 223, 64}}, // 7/8, 1/4
        {0x02, 0x05, {191, 191, 191, 96}}, // 3/4, 3/8
        {0x03, 0x04, {159, 159, 159, 128}},
        {pl::GX_TEV_KCSEL_K0 + 1, pl::GX_TEV_KCSEL_K0_A + 3, {10, 20, 30, 120}},
        {pl::GX_TEV_KCSEL_K0_R + 2, pl::GX_TEV_KCSEL_K0_G + 1, {50, 50, 50, 20}},
        {pl::GX_TEV_KCSEL_K0_G + 3, pl::GX_TEV_KCSEL_K0_B, {100, 100, 100, 3}},
        {pl::GX_TEV_KCSEL_K0_B + 1, pl::GX_TEV_KCSEL_K0_R + 2, {30, 30, 30, 50}},
        {pl::GX_TEV_KCSEL_K0_A + 2, pl::GX_TEV_KCSEL_K0_A, {80, 80, 80, 4}},
    };
    for (const tCase& c : cases)
    {
        state.tev[0].konstColorSel = c.colorSel;
        state.tev[0].konstAlphaSel = c.alphaSel;
        EXPECT_EQ(shade(), c.expected) << c.colorSel << " " << c.alphaSel;
    }
}

TEST_F(PixelFixture, SwapTablesReorderRasterisedAndTextureColours)
{
    std::vector<std::uint8_t> rgba(64, 0);
    rgba[0] = 40, rgba[1] = 10, rgba[32] = 20, rgba[33] = 30; // texel (0, 0): 10, 20, 30, 40
    loadTexture(0, rgba.data(), 4, 4, pl::GX_TF_RGBA8);
    state.tev[0].texCoord = 0;
    state.tev[0].texMap = 0;
    fragment.color[0] = {1, 2, 3, 4};
    const std::uint8_t bgra[4] = {2, 1, 0, 3}, rrrg[4] = {0, 0, 0, 1};
    std::copy(bgra, bgra + 4, state.swapTables[1]);
    std::copy(rrrg, rrrg + 4, state.swapTables[2]);
    state.tev[0].rasSwap = 1;
    EXPECT_EQ(shade(), (GxColor{3, 2, 1, 4}));
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_TEXA});
    EXPECT_EQ(shade(), (GxColor{10, 20, 30, 40}));
    state.tev[0].texSwap = 2;
    EXPECT_EQ(shade(), (GxColor{10, 10, 10, 20}));
}

TEST_F(PixelFixture, StagesPassValuesThroughRegisters)
{
    fragment.color[0] = {100, 0, 0, 50};
    // Stage 0 writes ras to REG1 (C1); stage 1 adds C1 to ras into PREV.
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_RASC}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_RASA});
    state.tev[0].colorOut = pl::GX_TEVREG1;
    state.tev[0].alphaOut = pl::GX_TEVREG1;
    stage(1, {CC_ZERO, CC_RASC, CC_ONE, CC_C1}, {CA_ZERO, pl::GX_CA_RASA, pl::GX_CA_KONST, pl::GX_CA_A1});
    state.tev[1].channel = pl::GX_COLOR0A0;
    EXPECT_EQ(shade(), (GxColor{200, 0, 0, 100}));
}

TEST_F(PixelFixture, IndirectOffsetsMoveTheTextureRead)
{
    // The ramp texture in map 0 (texel (x, y) = 10 x + 50 y), read at texel
    // (1.5, 2.5); the indirect texture in map 1, one RGBA8 texel: alpha
    // (s) 130, blue (t) 127, green (u) 128: with the 8-bit bias 2, -1, 0.
    loadTexture(0, ramp.data(), 8, 4, pl::GX_TF_I8);
    std::vector<std::uint8_t> ind(64, 0);
    ind[0] = 130, ind[1] = 0, ind[32] = 128, ind[33] = 127;
    loadTexture(1, ind.data(), 1, 1, pl::GX_TF_RGBA8);
    fragment.tex[0][0] = 1.5f / 8.0f, fragment.tex[0][1] = 2.5f / 4.0f;
    state.indirectStages = 1;
    state.indStages[0].texCoord = 1;
    state.indStages[0].texMap = 1;
    state.tev[0].texCoord = 0;
    state.tev[0].texMap = 0;
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO});
    EXPECT_EQ(shade().r, 110); // direct: (1, 2)

    state.indMatrices[0] = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, 0};
    const std::uint32_t bump[9] = {0, pl::GX_ITF_8, pl::GX_ITB_STU, pl::GX_ITM_0, 0, 0, 0, 0, 0};
    std::copy(bump, bump + 9, state.tev[0].indirect);
    EXPECT_EQ(shade().r, 80); // (1.5 + 2, 2.5 - 1) -> (3, 1)

    // Scale exponent -1 halves the offsets: (2.5, 2.0) -> (2, 2).
    state.indMatrices[0].scaleExponent = -1;
    EXPECT_EQ(shade().r, 120);
    // The dynamic S matrix: the coordinate times s / 256 = 130 / 256 with
    // no bias, halved: (1.5, 2.5) * (1 + 65 / 256) -> (1.88, 3.13) -> (1, 3).
    state.tev[0].indirect[2] = pl::GX_ITB_NONE;
    state.tev[0].indirect[3] = pl::GX_ITM_S0;
    EXPECT_EQ(shade().r, 160);
    // Wrapped to 0 before the offset: (0 + 2, 0 - 1) -> (2, 0) clamped.
    state.indMatrices[0].scaleExponent = 0;
    state.tev[0].indirect[2] = pl::GX_ITB_STU;
    state.tev[0].indirect[3] = pl::GX_ITM_0;
    state.tev[0].indirect[4] = state.tev[0].indirect[5] = pl::GX_ITW_0;
    EXPECT_EQ(shade().r, 20);

    // A period of 16 texels, no offset: texel 17.5 is texel 1.5 (without the
    // wrap the texture's clamp gives texel 7).
    state.tev[0].indirect[3] = pl::GX_ITM_OFF;
    state.tev[0].indirect[4] = state.tev[0].indirect[5] = pl::GX_ITW_16;
    fragment.tex[0][0] = 17.5f / 8.0f;
    EXPECT_EQ(shade().r, 110);        // (1, 2)
    fragment.tex[0][0] = 9.5f / 8.0f; // inside the period: clamped to 7
    EXPECT_EQ(shade().r, 170);
    state.tev[0].indirect[4] = state.tev[0].indirect[5] = pl::GX_ITW_OFF;
    fragment.tex[0][0] = 17.5f / 8.0f;
    EXPECT_EQ(shade().r, 170); // (7, 2)
    fragment.tex[0][0] = 1.5f / 8.0f;
    state.tev[0].indirect[3] = pl::GX_ITM_0;

    // Add-previous: stage 0 only moves the coordinate (its map disabled),
    // stage 1 adds it to its own coordinate 2 at (0, 0).
    state.tev[0].indirect[4] = state.tev[0].indirect[5] = pl::GX_ITW_OFF;
    state.tev[0].texMap = 0 | pl::GX_TEXMAP_DISABLE;
    stage(1, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO});
    state.tev[1].texCoord = 2;
    state.tev[1].texMap = 0;
    const std::uint32_t addPrevious[9] = {0, 0, 0, pl::GX_ITM_OFF, 0, 0, 1, 0, 0};
    std::copy(addPrevious, addPrevious + 9, state.tev[1].indirect);
    EXPECT_EQ(shade().r, 80);
}

TEST_F(PixelFixture, IndirectFormatsGiveBumpAlpha)
{
    std::vector<std::uint8_t> ind(64, 0);
    ind[0] = 0x2A; // alpha (s): low 5 bits 10, top bits 0x20
    loadTexture(1, ind.data(), 1, 1, pl::GX_TF_RGBA8);
    state.indirectStages = 1;
    state.indStages[0].texCoord = 0;
    state.indStages[0].texMap = 1;
    const std::uint32_t setup[9] = {0, pl::GX_ITF_5, pl::GX_ITB_S, pl::GX_ITM_OFF, 0, 0, 0, 0, pl::GX_ITBA_S};
    std::copy(setup, setup + 9, state.tev[0].indirect);
    state.tev[0].channel = pl::GX_ALPHA_BUMP;
    EXPECT_EQ(shade(), (GxColor{0x20, 0x20, 0x20, 0x20}));
    state.tev[0].channel = pl::GX_ALPHA_BUMPN;
    EXPECT_EQ(shade(), (GxColor{0x21, 0x21, 0x21, 0x21}));
    // 4-bit offsets keep the top four bits.
    state.tev[0].indirect[1] = pl::GX_ITF_4;
    state.tev[0].channel = pl::GX_ALPHA_BUMP;
    EXPECT_EQ(shade().a, 0x20);
    // s as an offset: (10 + 1) texels with ITF_5, bias on s, matrix 1.
    loadTexture(0, ramp.data(), 8, 4, pl::GX_TF_I8);
    state.tev[0].indirect[1] = pl::GX_ITF_3; // 0x2A & 7 = 2, +1 = 3
    state.tev[0].indirect[3] = pl::GX_ITM_0;
    state.indMatrices[0] = {{{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, 0};
    state.tev[0].texCoord = 1;
    state.tev[0].texMap = 0;
    fragment.tex[1][0] = 0.5f / 8.0f, fragment.tex[1][1] = 1.5f / 4.0f;
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO});
    EXPECT_EQ(shade().r, 80); // (0.5 + 3, 1.5) -> (3, 1)
}

TEST_F(PixelFixture, EmbossSubtractsTheHeightMapReadAgainShifted)
{
    // Stage 0 reads heights at coordinate 0, stage 1 subtracts them read at
    // coordinate 1 (shifted a texel right) and adds half: the slope.
    loadTexture(0, ramp.data(), 8, 4, pl::GX_TF_I8);
    fragment.tex[0][0] = 2.5f / 8.0f, fragment.tex[0][1] = 0.5f / 4.0f;
    fragment.tex[1][0] = 3.5f / 8.0f, fragment.tex[1][1] = 0.5f / 4.0f;
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO});
    state.tev[0].texCoord = 0, state.tev[0].texMap = 0;
    stage(1, {CC_ZERO, CC_TEXC, CC_ONE, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO}, pl::GX_TEV_SUB,
          pl::GX_TB_ADDHALF);
    state.tev[1].texCoord = 1, state.tev[1].texMap = 0;
    EXPECT_EQ(shade().r, 118); // 20 - 30 + 128
}

// Switching a stage's bump off (gxSetTevIndBumpXYZ with GX_ITM_OFF) leaves
// its 8-bit format, s-t-u bias and unmodified level of detail set, which
// change nothing: the stage still reads its texel where its coordinate
// points, and is shaded as a direct stage (offered to the rasteriser whole).
TEST_F(PixelFixture, AStageWhoseBumpIsSwitchedOffReadsAsADirectOne)
{
    loadTexture(0, ramp.data(), 8, 4, pl::GX_TF_I8);
    state.tev[0].texMap = 0, state.tev[0].texCoord = 0;
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO});
    fragment.tex[0][0] = 3.5f / 8.0f, fragment.tex[0][1] = 1.5f / 4.0f;
    const std::uint32_t off[9] = {
        0, pl::GX_ITF_8,   pl::GX_ITB_STU, pl::GX_ITM_OFF, pl::GX_ITW_OFF, pl::GX_ITW_OFF, 0,
        1, pl::GX_ITBA_OFF};
    std::copy(off, off + 9, state.tev[0].indirect);
    EXPECT_EQ(shade().r, 80); // (3, 1)
    EXPECT_NE(pl::GxPixelStage(state).lerpStage(), nullptr);
    // With a matrix the stage is an indirect one again.
    state.tev[0].indirect[3] = pl::GX_ITM_0;
    EXPECT_EQ(pl::GxPixelStage(state).lerpStage(), nullptr);
}

// The rasteriser shades a draw's pixels after the draw's state is gone: the
// pixel stage, on every path, reads the palette slot the draw named then,
// not whatever the state's slot holds later.
TEST_F(PixelFixture, AStageKeepsThePaletteSlotOfItsDraw)
{
    // Index 1 everywhere; IA8 entries are (alpha, intensity).
    std::vector<std::uint8_t> bytes(32, 1), first = {0x00, 0x11, 0x00, 0x22},
                                            later = {0xFF, 0x55, 0xFF, 0x66};
    loadTexture(0, bytes.data(), 8, 4, pl::GX_TF_C8);
    state.tluts[0] = {first.data(), pl::GX_TL_IA8, 2};
    state.tev[0].texMap = 0, state.tev[0].texCoord = 0;
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_TEXA});
    for (const bool generalOnly : {false, true})
    {
        SCOPED_TRACE(generalOnly ? "the general path" : "the path chosen");
        state.tluts[0] = {first.data(), pl::GX_TL_IA8, 2};
        const pl::GxPixelStage p(state, generalOnly);
        state.tluts[0] = {later.data(), pl::GX_TL_IA8, 2};
        GxColor out;
        ASSERT_TRUE(p.shade(fragment, out));
        EXPECT_EQ(out, (GxColor{0x22, 0x22, 0x22, 0x00}));
    }
}

TEST_F(PixelFixture, AlphaTestTable)
{
    fragment.color[0] = {1, 2, 3, 100};
    struct tCase
    {
        std::uint32_t comp0, ref0, op, comp1, ref1;
        bool pass;
    };
    const tCase cases[] = {
        {pl::GX_GREATER, 50, pl::GX_AOP_AND, pl::GX_LESS, 150, true},
        {pl::GX_GREATER, 120, pl::GX_AOP_AND, pl::GX_ALWAYS, 0, false},
        {pl::GX_GREATER, 120, pl::GX_AOP_OR, pl::GX_LEQUAL, 100, true},
        {pl::GX_GEQUAL, 100, pl::GX_AOP_XOR, pl::GX_EQUAL, 100, false},
        {pl::GX_NEQUAL, 100, pl::GX_AOP_XOR, pl::GX_EQUAL, 100, true},
        {pl::GX_LESS, 100, pl::GX_AOP_XNOR, pl::GX_NEVER, 0, true},
        {pl::GX_LEQUAL, 99, pl::GX_AOP_XNOR, pl::GX_ALWAYS, 0, false},
        {pl::GX_NEVER, 0, pl::GX_AOP_OR, pl::GX_NEVER, 0, false},
        {pl::GX_ALWAYS, 0, pl::GX_AOP_AND, pl::GX_ALWAYS, 0, true},
    };
    for (const tCase& c : cases)
    {
        const std::uint32_t v[5] = {c.comp0, c.ref0, c.op, c.comp1, c.ref1};
        std::copy(v, v + 5, state.alphaCompare);
        pl::GxPixelStage p(state);
        GxColor out{};
        EXPECT_EQ(p.shade(fragment, out), c.pass) << c.comp0 << " " << c.ref0 << " " << c.op;
        if (c.pass)
        {
            EXPECT_EQ(out, fragment.color[0]);
        }
    }
}

TEST_F(PixelFixture, FogAtChosenDepths)
{
    fragment.color[0] = {0, 0, 0, 77};
    struct tCase
    {
        std::uint32_t type;
        float start, end, nearZ, farZ;
        std::uint32_t depth;
        std::uint8_t expected; // red, green and blue; fog colour 200
    };
    const tCase cases[] = {
        {pl::GX_FOG_NONE, 0, 1, 0, 1, 0xFFFFFF, 0},
        // Orthographic, fog from 0 to 1 over depth 0 to 1: value z.
        {pl::GX_FOG_ORTHO_LIN, 0, 1, 0, 1, 0, 0},
        {pl::GX_FOG_ORTHO_LIN, 0, 1, 0, 1, 0xFFFFFF, 200},
        {pl::GX_FOG_ORTHO_LIN, 0, 1, 0, 1, 0x400000, 50},   // 64: (200 * 64 + 128) >> 8
        {pl::GX_FOG_ORTHO_LIN, 0.5f, 1, 0, 1, 0x400000, 0}, // before the start
        // Depth 0.5: exp 1 - 2^-4 -> 239; exp2 1 - 2^-2 -> 191; rev exp
        // 2^-4 -> 16; rev exp2 2^-2 -> 64.
        {pl::GX_FOG_ORTHO_LIN + 2, 0, 1, 0, 1, 0x800000, 188},
        {pl::GX_FOG_ORTHO_LIN + 3, 0, 1, 0, 1, 0x800000, 150},
        {pl::GX_FOG_ORTHO_LIN + 4, 0, 1, 0, 1, 0x800000, 13},
        {pl::GX_FOG_ORTHO_LIN + 5, 0, 1, 0, 1, 0x800000, 50},
        // Perspective, near 1, far 2, fog from 1 to 2: A = 2, B = 2, C = 1;
        // depth 0.5 is at distance 4 / 3: a third of the way.
        {pl::GX_FOG_PERSP_LIN, 1, 2, 1, 2, 0x7FFFFF, 66}, // 85: (200 * 85 + 128) >> 8
        {pl::GX_FOG_PERSP_LIN, 1, 2, 1, 2, 0, 0},
        {pl::GX_FOG_PERSP_LIN, 1, 2, 1, 2, 0xFFFFFF, 200},
        // exp2 at a third: 1 - 2^(-8 / 9) = 0.4603 -> 117: (200 * 117 + 128) >> 8.
        {pl::GX_FOG_PERSP_EXP2, 1, 2, 1, 2, 0x7FFFFF, 91},
        {pl::GX_FOG_PERSP_LIN, 1, 1, 1, 2, 0xFFFFFF, 0}, // start = end: no fog
    };
    for (const tCase& c : cases)
    {
        state.fog = {c.type, c.start, c.end, c.nearZ, c.farZ, {200, 200, 200, 9}};
        fragment.depth = c.depth;
        const GxColor expected{c.expected, c.expected, c.expected, 77};
        EXPECT_EQ(shade(), expected) << "type " << c.type << " depth " << std::hex << c.depth;
        // The one stage is left to the rasteriser's spans with its fog,
        // which gives the same.
        const pl::GxPixelStage stage(state);
        const pl::GxLerpStage* lerp = stage.lerpStage();
        ASSERT_NE(lerp, nullptr) << "type " << c.type;
        EXPECT_EQ(lerp->fog ? lerp->fog->apply(c.depth, fragment.color[0]) : fragment.color[0], expected)
            << "type " << c.type << " depth " << std::hex << c.depth << " in a span";
    }
}

TEST(GraphicsPixel, TheRegisterCallsShareOneRegister)
{
    pl::gxResetState();
    pl::gxSetNumTevStages(1);
    pl::gxSetTevOrder(0, pl::GX_TEXCOORD_NULL, pl::GX_TEXMAP_NULL, pl::GX_COLOR_NULL);
    pl::gxSetTevColorIn(0, CC_ZERO, CC_ZERO, CC_ZERO, CC_C0);
    pl::gxSetTevAlphaIn(0, CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_A0);
    const std::int16_t wide[4] = {-5, 300, 7, 8};
    pl::gxSetTevColorS10(pl::GX_TEVREG0, wide);
    EXPECT_EQ(pl::gxGetState().tevRegisters[pl::GX_TEVREG0], (GxColor{0, 255, 7, 8}));
    pl::GxFragment f;
    GxColor out;
    {
        pl::GxPixelStage p(pl::gxGetState());
        ASSERT_TRUE(p.shade(f, out));
        EXPECT_EQ(out, (GxColor{0, 255, 7, 8}));
    }
    pl::gxSetTevColor(pl::GX_TEVREG0, {1, 2, 3, 4});
    EXPECT_EQ(pl::gxGetState().tevRegistersS10[pl::GX_TEVREG0][0], 1);
    pl::GxPixelStage p(pl::gxGetState());
    ASSERT_TRUE(p.shade(f, out));
    EXPECT_EQ(out, (GxColor{1, 2, 3, 4}));
    pl::gxResetState();
}

TEST_F(PixelFixture, ShadingFromSeveralThreadsGivesTheSameColours)
{
    // A filtered, indirectly offset, fogged texture read: every thread shades
    // every fragment and must agree with one thread alone.
    loadTexture(0, ramp.data(), 8, 4, pl::GX_TF_I8);
    state.texMaps[0].magFilter = pl::GX_LINEAR;
    state.texMaps[0].wrapS = state.texMaps[0].wrapT = pl::GX_MIRROR;
    std::vector<std::uint8_t> ind(64, 0);
    ind[0] = 140, ind[33] = 120;
    loadTexture(1, ind.data(), 1, 1, pl::GX_TF_RGBA8);
    state.indirectStages = 1;
    state.indStages[0].texCoord = 1;
    state.indStages[0].texMap = 1;
    state.indMatrices[0] = {{{0.5f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.0f}}, 0};
    const std::uint32_t bump[9] = {0, pl::GX_ITF_8, pl::GX_ITB_STU, pl::GX_ITM_0, 0, 0, 0, 0, 0};
    std::copy(bump, bump + 9, state.tev[0].indirect);
    state.tev[0].texCoord = 0;
    state.tev[0].texMap = 0;
    stage(0, {CC_ZERO, CC_TEXC, CC_RASC, CC_ZERO}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_RASA});
    state.fog = {pl::GX_FOG_PERSP_LIN, 1, 2, 1, 2, {10, 20, 30, 0}};
    const pl::GxPixelStage p(state);
    std::vector<pl::GxFragment> fragments(2000);
    for (std::size_t i = 0; i < fragments.size(); ++i)
    {
        pl::GxFragment& f = fragments[i];
        f.tex[0][0] = static_cast<float>(i % 97) / 13.0f;
        f.tex[0][1] = static_cast<float>(i % 31) / 7.0f;
        f.color[0] = {static_cast<std::uint8_t>(i), 200, static_cast<std::uint8_t>(i * 7), 255};
        f.depth = static_cast<std::uint32_t>(i * 8191) & 0xFFFFFF;
    }
    std::vector<GxColor> expected(fragments.size());
    for (std::size_t i = 0; i < fragments.size(); ++i)
        ASSERT_TRUE(p.shade(fragments[i], expected[i]));
    std::vector<std::vector<GxColor>> got(4, std::vector<GxColor>(fragments.size()));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < got.size(); ++t)
        threads.emplace_back(
            [&, t]
            {
                for (std::size_t i = 0; i < fragments.size(); ++i)
                    p.shade(fragments[i], got[t][i]);
            });
    for (std::thread& t : threads)
        t.join();
    for (const std::vector<GxColor>& g : got)
        EXPECT_EQ(g, expected);
}

// Fragments spread over a texture and past its edges, with colours, depths
// and footprints that vary from one to the next.
std::vector<pl::GxFragment> spreadFragments()
{
    std::vector<pl::GxFragment> fragments(300);
    for (std::size_t i = 0; i < fragments.size(); ++i)
    {
        pl::GxFragment& f = fragments[i];
        for (std::uint32_t c = 0; c < 2; ++c)
        {
            f.tex[c][0] = static_cast<float>(i % 41) / 17.0f - 0.5f;
            f.tex[c][1] = static_cast<float>(i % 23) / 9.0f - 0.3f;
            f.texDx[c][0] = static_cast<float>(i % 5) / 8.0f;
            f.texDy[c][1] = static_cast<float>(i % 7) / 8.0f;
        }
        f.color[0] = {static_cast<std::uint8_t>(i * 3), 200, static_cast<std::uint8_t>(i * 7),
                      static_cast<std::uint8_t>(i * 11)};
        f.color[1] = {17, static_cast<std::uint8_t>(i * 5), 90, static_cast<std::uint8_t>(255 - i)};
        f.depth = static_cast<std::uint32_t>(i * 55001) & 0xFFFFFF;
    }
    return fragments;
}

TEST_F(PixelFixture, ThePathsChosenPerDrawAgreeWithTheGeneralPath)
{
    // Texels that differ in every channel: RGBA8 4 x 4 (alpha-red then
    // green-blue halves), and a C8 8 x 4 through an RGB5A3 palette.
    // RGBA8 levels 4 x 4, 2 x 2 and 1 x 1 (one tile each) for the mipmapped cases.
    std::vector<std::uint8_t> rgba(3 * 64), indexed(32), palette(2 * 256);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t i = 0; i < indexed.size(); ++i)
        indexed[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<std::uint8_t>(i * 13 + 5);
    using Configure = void (*)(PixelFixture&);
    const struct
    {
        const char* name;
        Configure setup;
    } cases[] = {
        {"pass-through", [](PixelFixture&) {}},
        {"replace",
         [](PixelFixture& p) {
             p.stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_TEXA});
         }},
        {"modulate",
         [](PixelFixture& p) {
             p.stage(0, {CC_ZERO, CC_TEXC, CC_RASC, CC_ZERO},
                     {CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, CA_ZERO});
         }},
        {"decal with alpha",
         [](PixelFixture& p) {
             p.stage(0, {CC_RASC, CC_TEXC, pl::GX_CC_TEXA, CC_ZERO},
                     {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_RASA});
         }},
        {"konst and registers",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_C1, CC_KONST, CC_TEXC, CC_C2},
                     {pl::GX_CA_A1, pl::GX_CA_KONST, pl::GX_CA_TEXA, CA_ZERO});
             p.state.tev[0].konstColorSel = pl::GX_TEV_KCSEL_K0 + 2;
             p.state.tev[0].konstAlphaSel = pl::GX_TEV_KCSEL_K0_R + 3 * 4 + 1;
             p.state.tevKColors[2] = {9, 99, 199, 40};
             p.state.tevKColors[1] = {1, 2, 3, 140};
             p.setRegister(1, 255, 10, 128, 77);
             p.setRegister(2, -300, 900, 20, -5);
         }},
        {"modulate through swap tables",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_ZERO, CC_TEXC, CC_RASC, CC_ZERO},
                     {CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, CA_ZERO});
             p.state.tev[0].texSwap = 1, p.state.tev[0].rasSwap = 2;
             p.state.swapTables[1][0] = 3, p.state.swapTables[1][3] = 1;
             p.state.swapTables[2][1] = 2, p.state.swapTables[2][3] = 0;
         }},
        {"swaps, channel 1, biased and scaled",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_ZERO, CC_TEXC, CC_RASC, pl::GX_CC_HALF},
                     {CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, CA_ZERO}, pl::GX_TEV_SUB, pl::GX_TB_ADDHALF,
                     pl::GX_CS_SCALE_2);
             p.state.tev[0].channel = pl::GX_COLOR1A1;
             p.state.tev[0].texSwap = 1, p.state.tev[0].rasSwap = 2;
             p.state.swapTables[1][0] = 3, p.state.swapTables[1][3] = 0;
             p.state.swapTables[2][1] = 2, p.state.swapTables[2][2] = 1;
         }},
        {"unclamped into a register, then a compare",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_ZERO, CC_TEXC, CC_RASC, CC_C0}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_TEXA},
                     pl::GX_TEV_ADD, 0, pl::GX_CS_SCALE_4, false);
             p.state.tev[0].colorOut = p.state.tev[0].alphaOut = pl::GX_TEVREG0;
             p.setRegister(0, -200, 50, 600, 3);
             p.stage(1, {CC_C0, CC_RASC, CC_ONE, CC_TEXC},
                     {pl::GX_CA_A0, pl::GX_CA_RASA, CA_ZERO, pl::GX_CA_TEXA}, pl::GX_TEV_COMP_GR16_GT);
             p.state.tev[1].alphaOp = pl::GX_TEV_COMP_A8_EQ;
             p.state.tev[1].channel = pl::GX_COLOR0A0;
             p.state.tev[1].texMap = 1, p.state.tev[1].texCoord = 1;
         }},
        {"three stages, per-channel compares, halved",
         [](PixelFixture& p)
         {
             p.stage(1, {CC_TEXC, CC_RASC, CC_ONE, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_APREV},
                     pl::GX_TEV_COMP_RGB8_GT);
             p.state.tev[1].channel = pl::GX_COLOR1A1;
             p.state.tev[1].texMap = 1, p.state.tev[1].texCoord = 1;
             p.stage(2, {CC_CPREV, CC_ZERO, CC_ZERO, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_APREV},
                     pl::GX_TEV_ADD, pl::GX_TB_SUBHALF, pl::GX_CS_DIVIDE_2);
         }},
        {"alpha test and fog",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_ZERO, CC_TEXC, CC_RASC, CC_ZERO},
                     {CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, CA_ZERO});
             const std::uint32_t test[5] = {pl::GX_GREATER, 60, pl::GX_AOP_XOR, pl::GX_LESS, 200};
             std::copy(test, test + 5, p.state.alphaCompare);
             p.state.fog = {pl::GX_FOG_PERSP_EXP2, 0.2f, 0.9f, 0.1f, 1.0f, {10, 20, 30, 0}};
         }},
        {"mipmapped, blended between levels",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_ZERO, CC_TEXC, CC_RASC, CC_ZERO},
                     {CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, CA_ZERO});
             pl::GxTexObj& t = p.state.texMaps[0];
             t.mipmap = true, t.minFilter = pl::GX_LIN_MIP_LIN, t.maxLod = 2.0f, t.lodBias = 0.5f;
         }},
        {"mipmapped, nearest level, the last one past the maximum",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_TEXA});
             pl::GxTexObj& t = p.state.texMaps[0];
             t.mipmap = true, t.minFilter = pl::GX_NEAR_MIP_NEAR, t.maxLod = 0.5f, t.edgeLod = true;
         }},
        {"two textures added, as a glow over the screen",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_TEXA});
             p.stage(1, {CC_TEXC, CC_ZERO, CC_ZERO, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_APREV});
             p.state.tev[1].texMap = 1, p.state.tev[1].texCoord = 1;
         }},
        {"four stages through registers, subtracted, scaled, unclamped, fogged",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_ZERO, CC_TEXC, CC_ONE, CC_ZERO}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO});
             p.state.tev[0].colorOut = p.state.tev[0].alphaOut = pl::GX_TEVREG0;
             p.stage(1, {CC_ZERO, CC_TEXC, CC_C0, CC_ONE}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_A0},
                     pl::GX_TEV_SUB, pl::GX_TB_SUBHALF, pl::GX_CS_SCALE_4, false);
             p.state.tev[1].colorOut = p.state.tev[1].alphaOut = pl::GX_TEVREG2;
             p.state.tev[1].texMap = 1, p.state.tev[1].texCoord = 1;
             p.stage(2, {CC_ZERO, CC_TEXC, CC_RASC, CC_C2}, {CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, pl::GX_CA_A2},
                     pl::GX_TEV_ADD, pl::GX_TB_ADDHALF, pl::GX_CS_DIVIDE_2);
             p.state.tev[2].texSwap = 1, p.state.tev[2].rasSwap = 2, p.state.tev[2].channel = pl::GX_COLOR1A1;
             p.state.tev[2].texMap = 0, p.state.tev[2].texCoord = 0;
             p.state.swapTables[1][0] = 3, p.state.swapTables[2][1] = 0;
             p.stage(3, {CC_ZERO, CC_C2, CC_CPREV, CC_KONST}, {pl::GX_CA_A2, CA_ZERO, pl::GX_CA_KONST, pl::GX_CA_APREV},
                     pl::GX_TEV_ADD, 0, pl::GX_CS_SCALE_2);
             p.state.tev[3].konstColorSel = pl::GX_TEV_KCSEL_K0 + 1;
             p.state.tev[3].konstAlphaSel = pl::GX_TEV_KCSEL_K0_R + 3 * 4 + 1;
             p.state.tevKColors[1] = {30, 60, 90, 200};
             p.state.tev[3].texMap = pl::GX_TEXMAP_NULL;
             p.setRegister(0, 700, -40, 12, 300);
             p.state.fog = {pl::GX_FOG_ORTHO_LIN, 0.1f, 0.8f, 0.0f, 1.0f, {200, 20, 30, 0}};
         }},
        // Stages that only add, summed eight pixels at once: a unit channel
        // whose inputs are all constants, one that passes a texel through,
        // one whose result no later stage reads, and each lerp with a or b
        // zero, c 0 or 255, or none of those.
        {"a light through registers: a texel kept, inverted, modulated, times the first",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_ZERO, CC_TEXC, CC_ONE, CC_ZERO}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO});
             p.state.tev[0].colorOut = p.state.tev[0].alphaOut = pl::GX_TEVREG0;
             p.stage(1, {CC_ZERO, CC_TEXC, CC_C0, CC_ONE}, {CA_ZERO, CA_ZERO, CA_ZERO, CA_ZERO},
                     pl::GX_TEV_SUB);
             p.state.tev[1].colorOut = p.state.tev[1].alphaOut = pl::GX_TEVREG2;
             p.state.tev[1].texMap = 1, p.state.tev[1].texCoord = 1;
             p.stage(2, {CC_ZERO, CC_TEXC, CC_RASC, CC_ZERO},
                     {CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, CA_ZERO});
             p.state.tev[2].texMap = 0, p.state.tev[2].texCoord = 1, p.state.tev[2].channel = pl::GX_COLOR0A0;
             p.stage(3, {CC_ZERO, CC_C2, CC_CPREV, CC_ZERO}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_APREV});
         }},
        {"konst fractions as c, constant alphas, b zero, a lerp of three colours",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_TEXC, CC_RASC, CC_KONST, CC_C1},
                     {pl::GX_CA_KONST, pl::GX_CA_A1, pl::GX_CA_KONST, pl::GX_CA_A2}, pl::GX_TEV_ADD,
                     pl::GX_TB_SUBHALF);
             p.state.tev[0].konstColorSel = 2, p.state.tev[0].konstAlphaSel = 5;
             p.setRegister(1, 40, -90, 300, 77);
             p.setRegister(2, 5, 6, 7, 250);
             p.stage(1, {CC_TEXC, CC_ZERO, CC_RASC, CC_CPREV},
                     {pl::GX_CA_TEXA, CA_ZERO, pl::GX_CA_RASA, pl::GX_CA_APREV});
             p.state.tev[1].texMap = 1, p.state.tev[1].texCoord = 1, p.state.tev[1].channel = pl::GX_COLOR1A1;
             p.stage(2, {CC_CPREV, CC_TEXC, CC_RASC, CC_ZERO},
                     {pl::GX_CA_APREV, pl::GX_CA_TEXA, pl::GX_CA_RASA, CA_ZERO}, pl::GX_TEV_ADD, 0,
                     pl::GX_CS_SCALE_2);
             p.state.tev[2].texMap = 0, p.state.tev[2].texCoord = 0, p.state.tev[2].channel = pl::GX_COLOR0A0;
         }},
        {"unclamped sums read back as a, b and c, a texel picked then biased",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_ZERO, CC_TEXC, CC_RASC, CC_TEXC},
                     {CA_ZERO, pl::GX_CA_TEXA, pl::GX_CA_RASA, pl::GX_CA_TEXA}, pl::GX_TEV_ADD,
                     pl::GX_TB_ADDHALF, pl::GX_CS_SCALE_4, false);
             p.state.tev[0].colorOut = p.state.tev[0].alphaOut = pl::GX_TEVREG1;
             p.stage(1, {CC_C1, pl::GX_CC_A1, CC_C1, CC_ZERO},
                     {pl::GX_CA_A1, pl::GX_CA_A1, pl::GX_CA_A1, CA_ZERO}, pl::GX_TEV_SUB, 0, 0, false);
             p.state.tev[1].colorOut = pl::GX_TEVREG2, p.state.tev[1].alphaOut = pl::GX_TEVPREV;
             p.stage(2, {CC_TEXC, CC_C2, CC_ZERO, CC_ZERO}, {CA_ZERO, pl::GX_CA_A2, CA_ZERO, pl::GX_CA_APREV},
                     pl::GX_TEV_ADD, pl::GX_TB_ADDHALF);
             p.state.tev[2].texMap = 1, p.state.tev[2].texCoord = 1;
             p.stage(3, {CC_ZERO, CC_CPREV, CC_C2, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_APREV});
         }},
        {"no texture map, a bump channel",
         [](PixelFixture& p)
         {
             p.stage(0, {CC_ZERO, CC_TEXC, CC_RASC, CC_ONE}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_RASA});
             p.state.tev[0].texMap = pl::GX_TEXMAP_NULL;
             p.state.tev[0].channel = pl::GX_ALPHA_BUMP;
         }},
    };
    const std::vector<pl::GxFragment> fragments = spreadFragments();
    for (const auto& c : cases)
        for (int filters = 0; filters < 3; ++filters)
        {
            SCOPED_TRACE(std::string(c.name) + ", filters " + std::to_string(filters));
            state = pl::GxState();
            SetUp();
            loadTexture(0, rgba.data(), 4, 4, pl::GX_TF_RGBA8);
            loadTexture(1, indexed.data(), 8, 4, pl::GX_TF_C8);
            state.texMaps[1].tlut = 3;
            state.tluts[3] = {palette.data(), pl::GX_TL_RGB5A3, 256};
            state.texMaps[0].wrapS = pl::GX_REPEAT, state.texMaps[0].wrapT = pl::GX_MIRROR;
            if (filters >= 1)
                state.texMaps[0].magFilter = state.texMaps[1].minFilter = pl::GX_LINEAR;
            if (filters == 2) // minified and magnified differently: the footprint decides
                state.texMaps[0].minFilter = pl::GX_NEAR, state.texMaps[1].magFilter = pl::GX_LINEAR;
            state.tev[0].texMap = 0, state.tev[0].texCoord = 0;
            c.setup(*this);
            const pl::GxPixelStage chosen(state), general(state, true);
            // The chosen path one fragment at a time, and as the rasteriser
            // hands it batches of fragments (of a length that is no multiple
            // of four).
            std::vector<GxColor> spanColours(fragments.size(), GxColor{1, 2, 3, 4});
            std::vector<std::uint8_t> spanPass(fragments.size());
            chosen.shadeSpan(fragments.data(), static_cast<std::uint32_t>(fragments.size() - 1),
                             spanColours.data(), spanPass.data());
            for (std::size_t i = 0; i < fragments.size(); ++i)
            {
                GxColor a{1, 2, 3, 4}, b{1, 2, 3, 4};
                const bool passA = chosen.shade(fragments[i], a), passB = general.shade(fragments[i], b);
                ASSERT_EQ(passA, passB) << "fragment " << i;
                ASSERT_EQ(a, b) << "fragment " << i;
                if (i + 1 == fragments.size())
                    continue;
                ASSERT_EQ(spanPass[i] != 0, passB) << "fragment " << i << " in a span";
                if (passB)
                {
                    ASSERT_EQ(spanColours[i], b) << "fragment " << i << " in a span";
                }
            }
        }
}

// Stages that only add or subtract, whose textures are single levels read
// one way, are offered to the rasteriser whole (it reads their texels and
// colours and has them summed); a compare, a mipmap's levels or an indirect
// offset keep a draw on fragments.
TEST_F(PixelFixture, StagesThatOnlyAddAreOfferedToTheRasteriserWhole)
{
    std::vector<std::uint8_t> other(32, 90);
    loadTexture(0, ramp.data(), 8, 4, pl::GX_TF_I8);
    loadTexture(1, other.data(), 8, 4, pl::GX_TF_I8);
    state.texMaps[1].minFilter = state.texMaps[1].magFilter = pl::GX_LINEAR;
    // A glow added over a picture: two textures, no colour read.
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_TEXA});
    stage(1, {CC_TEXC, CC_ZERO, CC_ZERO, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_APREV});
    state.tev[0].texMap = 0, state.tev[0].texCoord = 0;
    state.tev[1].texMap = 1, state.tev[1].texCoord = 1, state.tev[1].channel = pl::GX_COLOR0A0;
    {
        const pl::GxPixelStage glow(state);
        const pl::GxStageReads* reads = glow.stageReads();
        ASSERT_NE(reads, nullptr);
        EXPECT_EQ(reads->count, 2u);
        ASSERT_NE(reads->texture[0], nullptr);
        ASSERT_NE(reads->texture[1], nullptr);
        EXPECT_FALSE(reads->texture[0]->linear);
        EXPECT_TRUE(reads->texture[1]->linear);
        EXPECT_EQ(reads->texCoord[1], 1u);
        EXPECT_EQ(reads->size[0][0], 8.0f);
        EXPECT_EQ(reads->size[0][1], 4.0f);
        EXPECT_EQ(reads->channels, 0u); // the channel named is not read
    }
    // A light through registers: a stage subtracting, one without a
    // texture, the colour of channel 1 read.
    stage(1, {CC_ZERO, CC_TEXC, CC_RASC, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_APREV}, pl::GX_TEV_SUB);
    state.tev[1].channel = pl::GX_COLOR1A1;
    stage(2, {CC_ZERO, CC_C2, CC_CPREV, CC_ZERO}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_APREV});
    state.tev[2].texMap = pl::GX_TEXMAP_NULL, state.tev[2].texCoord = pl::GX_TEXCOORD_NULL;
    {
        const pl::GxPixelStage light(state);
        const pl::GxStageReads* reads = light.stageReads();
        ASSERT_NE(reads, nullptr);
        EXPECT_EQ(reads->count, 3u);
        EXPECT_EQ(reads->texture[2], nullptr);
        EXPECT_EQ(reads->channels, 2u);
        EXPECT_EQ(pl::GxPixelStage(state, true).stageReads(), nullptr); // the general path asked for
    }
    const struct
    {
        const char* name;
        void (*change)(PixelFixture&);
    } kept[] = {
        {"a compare", [](PixelFixture& p) { p.state.tev[2].colorOp = pl::GX_TEV_COMP_R8_GT; }},
        {"a mipmap's levels",
         [](PixelFixture& p)
         {
             pl::GxTexObj& t = p.state.texMaps[1];
             t.width = t.height = 4, t.format = pl::GX_TF_RGBA8;
             t.mipmap = true, t.minFilter = pl::GX_LIN_MIP_LIN, t.maxLod = 2.0f;
         }},
        {"an indirect offset", [](PixelFixture& p) { p.state.tev[1].indirect[3] = pl::GX_ITM_0; }},
    };
    for (const auto& k : kept)
    {
        const pl::GxState before = state;
        std::vector<std::uint8_t> levels(3 * 64, 7); // a tile for each of the three levels
        k.change(*this);
        if (state.texMaps[1].mipmap)
            state.texMaps[1].data = levels.data();
        EXPECT_EQ(pl::GxPixelStage(state).stageReads(), nullptr) << k.name;
        state = before;
    }
}

// A glow added over a picture (the first texel, the second's red, green and
// blue added to it, its alpha kept) is offered as two texels added, which
// the rasteriser adds itself: the stages' sums are those additions, each
// channel at most 255. Set-ups that differ in any way the sum sees are not.
TEST_F(PixelFixture, AGlowAddedOverAPictureIsOfferedAsTwoTexelsAdded)
{
    std::vector<std::uint8_t> other(32, 90);
    const auto glow = [this]
    {
        state = pl::GxState();
        stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_TEXA});
        stage(1, {CC_TEXC, CC_ZERO, CC_ZERO, CC_CPREV}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_APREV});
        state.tev[0].texMap = 0, state.tev[0].texCoord = 0;
        state.tev[1].texMap = 1, state.tev[1].texCoord = 1;
    };
    glow();
    loadTexture(0, ramp.data(), 8, 4, pl::GX_TF_I8);
    loadTexture(1, other.data(), 8, 4, pl::GX_TF_I8);
    const pl::GxState added = state;
    {
        const pl::GxPixelStage p(state);
        ASSERT_NE(p.stageReads(), nullptr);
        EXPECT_TRUE(p.stageReads()->texelsAdded);
        // Channels that pass 255 together stop there; the alpha is the first's.
        alignas(16) std::uint32_t first[8] = {0x10203040u, 0xFFFFFFFFu, 0x80808080u, 0x00000000u,
                                              0x7F0102FEu, 0x01FF00FFu, 0x55AA55AAu, 0x12345678u};
        alignas(16) std::uint32_t second[8] = {0x01020304u, 0x01010101u, 0x80808080u, 0xFFFFFFFFu,
                                               0x01FF0001u, 0xFF00FF00u, 0xAA55AA55u, 0x87654321u};
        const std::uint32_t expected[8] = {0x10223344u, 0xFFFFFFFFu, 0x80FFFFFFu, 0x00FFFFFFu,
                                           0x7FFF02FFu, 0x01FFFFFFu, 0x55FFFFFFu, 0x12999999u};
        alignas(16) std::uint32_t none[8] = {};
        const std::uint32_t* texels[pl::GX_TEV_STAGES] = {first, second};
        const std::uint32_t* colours[2] = {none, none};
        std::uint32_t out[8] = {};
        p.shadeWords(8, texels, colours, out);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(out[i], expected[i]) << i;
    }
    const struct
    {
        const char* name;
        void (*change)(pl::GxState&);
    } others[] = {
        {"a bias", [](pl::GxState& s) { s.tev[1].colorBias = pl::GX_TB_ADDHALF; }},
        {"a scale", [](pl::GxState& s) { s.tev[0].alphaScale = pl::GX_CS_SCALE_2; }},
        {"a subtraction", [](pl::GxState& s) { s.tev[1].colorOp = pl::GX_TEV_SUB; }},
        {"no clamp", [](pl::GxState& s) { s.tev[0].colorClamp = false; }},
        {"the glow's own alpha", [](pl::GxState& s) { s.tev[1].alphaIn[3] = pl::GX_CA_TEXA; }},
        {"the glow times a colour", [](pl::GxState& s) { s.tev[1].colorIn[2] = pl::GX_CC_RASC; }},
        {"another register added to",
         [](pl::GxState& s) { s.tev[1].colorIn[3] = pl::GX_CC_C1; }},
        {"the picture's alpha as its colour", [](pl::GxState& s) { s.tev[0].colorIn[3] = pl::GX_CC_TEXA; }},
        {"the picture swapped", [](pl::GxState& s) { s.tev[0].texSwap = 1; s.swapTables[1][0] = 2; }},
        {"a third stage", [](pl::GxState& s) { s.tevStages = 3; }},
        {"no second texture", [](pl::GxState& s) { s.tev[1].texMap = pl::GX_TEXMAP_NULL; }},
    };
    for (const auto& o : others)
    {
        state = added;
        o.change(state);
        const pl::GxPixelStage p(state);
        ASSERT_NE(p.stageReads(), nullptr) << o.name;
        EXPECT_FALSE(p.stageReads()->texelsAdded) << o.name;
    }
}

// Fog over runs of colours, four at once whatever the density's curve, is
// fog at each colour's depth.
TEST_F(PixelFixture, FogOverARunIsFogAtEachDepth)
{
    std::vector<std::uint32_t> depths, colours;
    for (std::uint32_t i = 0; i < 203; ++i)
    {
        depths.push_back(i * 82571u & 0xFFFFFF);
        colours.push_back(i * 2654435761u);
    }
    depths[5] = 0, depths[6] = 0xFFFFFF, depths[7] = 0x7FFFFF;
    // (A near plane beyond the far one puts every depth behind the
    // perspective's pole: full fog.)
    for (std::uint32_t type : {pl::GX_FOG_PERSP_LIN, pl::GX_FOG_ORTHO_LIN, pl::GX_FOG_PERSP_EXP,
                               pl::GX_FOG_PERSP_EXP2, pl::GX_FOG_PERSP_REVEXP, pl::GX_FOG_PERSP_REVEXP2,
                               pl::GX_FOG_ORTHO_LIN + 2, pl::GX_FOG_ORTHO_LIN + 3, pl::GX_FOG_ORTHO_LIN + 4,
                               pl::GX_FOG_ORTHO_LIN + 5})
        for (const float nearZ : {0.1f, 1.0f, 3.0f})
        {
            state.fog = {type, 0.2f, 0.9f, nearZ, 2.0f, {200, 20, 120, 9}};
            const pl::GxPixelStage p(state);
            const pl::GxFogStage* fog = p.lerpStage()->fog;
            ASSERT_NE(fog, nullptr);
            std::vector<std::uint32_t> run(colours.size());
            fog->applyWords(static_cast<std::uint32_t>(run.size()), depths.data(), colours.data(), run.data());
            for (std::size_t i = 0; i < run.size(); ++i)
                ASSERT_EQ(std::bit_cast<GxColor>(run[i]), fog->apply(depths[i], std::bit_cast<GxColor>(colours[i])))
                    << "type " << type << " near " << nearZ << " colour " << i;
            // In place, as the rasteriser fogs its runs (on a copy: fogged
            // colours, full fog's all the fog colour, would test nothing
            // for the next densities).
            std::vector<std::uint32_t> inPlace = colours;
            fog->applyWords(static_cast<std::uint32_t>(inPlace.size()), depths.data(), inPlace.data(),
                            inPlace.data());
            EXPECT_TRUE(run == inPlace);
        }
}

// Fog's colours left as they are, four at once, for depths nearer than
// the first fogged one: runs climbing through that depth, four at a time
// from each place around it, are fogged as each depth is, for set-ups whose
// weight grows with depth, falls with it (a fog range the wrong way round),
// or is fogged from the nearest depth on.
TEST_F(PixelFixture, FogLeavesOnlyTheDepthsBeforeTheFirstFoggedOneAsTheyAre)
{
    const struct
    {
        std::uint32_t type;
        float startZ, endZ, nearZ, farZ;
    } setUps[] = {
        {pl::GX_FOG_PERSP_LIN, 0.2f, 0.9f, 0.1f, 2.0f},  {pl::GX_FOG_PERSP_LIN, 3.0f, 50.0f, 1.0f, 100.0f},
        {pl::GX_FOG_ORTHO_LIN, 0.3f, 0.6f, 0.0f, 1.0f},  {pl::GX_FOG_PERSP_LIN, 0.9f, 0.2f, 0.1f, 2.0f},
        {pl::GX_FOG_ORTHO_LIN, 0.6f, 0.3f, 0.0f, 1.0f},  {pl::GX_FOG_PERSP_LIN, -1.0f, 0.5f, 0.1f, 2.0f},
        {pl::GX_FOG_PERSP_EXP, 0.2f, 0.9f, 0.1f, 2.0f},
    };
    int shortened = 0;
    for (const auto& u : setUps)
    {
        state.fog = {u.type, u.startZ, u.endZ, u.nearZ, u.farZ, {200, 20, 120, 9}};
        const pl::GxPixelStage p(state);
        const pl::GxFogStage* fog = p.lerpStage()->fog;
        ASSERT_NE(fog, nullptr);
        shortened += fog->clearBelow > 0;
        // Where the weight first changes, or the middle of the depths.
        std::uint32_t edge = 0x800000;
        if (fog->weight(0) != fog->weight(0xFFFFFF))
            for (std::uint32_t z = 0; z < 0x1000000; z += 0x1000)
                if (fog->weight(z) != fog->weight(0))
                {
                    edge = z;
                    while (fog->weight(edge - 1) != fog->weight(0))
                        --edge;
                    break;
                }
        // Black and white, which the least weight of the fog colour changes.
        std::vector<std::uint32_t> depths, colours;
        for (std::uint32_t i = 0; i < 40; ++i)
        {
            depths.push_back(std::min(edge - std::min(edge, 20u) + i, 0xFFFFFFu));
            colours.push_back(i % 2 ? 0x80FFFFFFu : 0x80000000u);
        }
        for (std::uint32_t from = 0; from < 4; ++from)
        {
            std::vector<std::uint32_t> run(colours.size() - from);
            fog->applyWords(static_cast<std::uint32_t>(run.size()), depths.data() + from, colours.data() + from,
                            run.data());
            for (std::size_t i = 0; i < run.size(); ++i)
                ASSERT_EQ(std::bit_cast<GxColor>(run[i]),
                          fog->apply(depths[from + i], std::bit_cast<GxColor>(colours[from + i])))
                    << "set-up " << &u - setUps << " from " << from << " depth " << depths[from + i];
        }
    }
    EXPECT_EQ(shortened, 3) << "the three whose weight grows from 0 with depth";
}

TEST_F(PixelFixture, ALargeTextureDecodedByTheWorkersReadsAsItsBytes)
{
    // Big enough for its decode to be shared out among three workers: every
    // texel as the path that reads the bytes at each pixel finds it.
    pl::gxRasterSetThreads(3);
    std::vector<std::uint8_t> bytes(256 * 256 * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    loadTexture(0, bytes.data(), 256, 256, pl::GX_TF_RGB5A3);
    state.tev[0].texMap = 0, state.tev[0].texCoord = 0;
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_TEXA});
    const pl::GxPixelStage chosen(state), general(state, true);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            fragment.tex[0][0] = (static_cast<float>(x) + 0.5f) / 256.0f;
            fragment.tex[0][1] = (static_cast<float>(y) + 0.5f) / 256.0f;
            GxColor a{1, 2, 3, 4}, b{5, 6, 7, 8};
            ASSERT_TRUE(chosen.shade(fragment, a));
            ASSERT_TRUE(general.shade(fragment, b));
            ASSERT_EQ(a, b) << "texel " << x << ", " << y;
        }
    pl::gxRasterSetThreads(0);
}

TEST_F(PixelFixture, ATextureRewrittenBetweenDrawsIsReadAfresh)
{
    // The same bytes, palette and size for both draws; only their contents
    // change, as a copy into the texture or the program's own writes do.
    std::vector<std::uint8_t> bytes(32, 0x40), palette = {0x00, 0x11, 0x00, 0x22};
    loadTexture(0, bytes.data(), 8, 4, pl::GX_TF_C8);
    state.tluts[0] = {palette.data(), pl::GX_TL_IA8, 2};
    state.tev[0].texMap = 0, state.tev[0].texCoord = 0;
    stage(0, {CC_ZERO, CC_ZERO, CC_ZERO, CC_TEXC}, {CA_ZERO, CA_ZERO, CA_ZERO, pl::GX_CA_TEXA});
    EXPECT_EQ(shade(), (GxColor{}));          // index 0x40: past the palette
    std::fill(bytes.begin(), bytes.end(), 1); // index 1: intensity 0x22, alpha 0
    const pl::GxPixelStage second(state);
    palette[3] = 0x33; // after the draw was made: not seen
    GxColor out;
    ASSERT_TRUE(second.shade(fragment, out));
    EXPECT_EQ(out, (GxColor{0x22, 0x22, 0x22, 0x00}));
    EXPECT_EQ(shade(), (GxColor{0x33, 0x33, 0x33, 0x00})); // a palette change is seen too
}
} // namespace
