// Texel decoding from hand-made tiles, sampling (wraps, filters, levels of
// detail) and copies encoded then decoded, with values worked out by hand
// from the formats' bit layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Graphics/plGraphics_Texture.h"

namespace
{

using pl::GxColor;

pl::GxTexObj texture(const std::vector<std::uint8_t>& bytes, std::uint32_t w, std::uint32_t h,
                     std::uint32_t format, bool mipmap = false)
{
    pl::GxTexObj t;
    t.data = bytes.data();
    t.width = w;
    t.height = h;
    t.format = format;
    t.mipmap = mipmap;
    return t;
}

void put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t value)
{
    v[at] = static_cast<std::uint8_t>(value >> 8);
    v[at + 1] = static_cast<std::uint8_t>(value);
}

TEST(GraphicsTexture, IntensityFormatsDecodeFromTheirTiles)
{
    // I4: 8 x 8 tiles of 32 bytes, two texels a byte, left one high.
    std::vector<std::uint8_t> i4(64, 0);
    i4[0] = 0x1F;
    i4[32 + 13] = 0xA0; // second tile, row 3, column 2 (texel 10, 3)
    const pl::GxTexObj ti4 = texture(i4, 16, 8, pl::GX_TF_I4);
    EXPECT_EQ(pl::gxDecodeTexel(ti4, nullptr, 0, 0, 0), (GxColor{0x11, 0x11, 0x11, 0x11}));
    EXPECT_EQ(pl::gxDecodeTexel(ti4, nullptr, 0, 1, 0), (GxColor{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(pl::gxDecodeTexel(ti4, nullptr, 0, 10, 3), (GxColor{0xAA, 0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(pl::gxDecodeTexel(ti4, nullptr, 0, 11, 3), (GxColor{}));

    // I8: 8 x 4 tiles; texel (9, 5) is in the fourth tile, row 1, column 1.
    std::vector<std::uint8_t> i8(128, 0);
    i8[96 + 9] = 0x5A;
    const pl::GxTexObj ti8 = texture(i8, 16, 8, pl::GX_TF_I8);
    EXPECT_EQ(pl::gxDecodeTexel(ti8, nullptr, 0, 9, 5), (GxColor{0x5A, 0x5A, 0x5A, 0x5A}));
    EXPECT_EQ(pl::gxDecodeTexel(ti8, nullptr, 0, 1, 1), (GxColor{}));

    // IA4: alpha in the high nibble.
    std::vector<std::uint8_t> ia4(32, 0);
    ia4[3] = 0x3C;
    EXPECT_EQ(pl::gxDecodeTexel(texture(ia4, 8, 4, pl::GX_TF_IA4), nullptr, 0, 3, 0),
              (GxColor{0xCC, 0xCC, 0xCC, 0x33}));

    // IA8: 4 x 4 tiles, alpha byte first; texel (5, 2) is tile 1, index 9.
    std::vector<std::uint8_t> ia8(64, 0);
    ia8[32 + 18] = 0x40;
    ia8[32 + 19] = 0x80;
    EXPECT_EQ(pl::gxDecodeTexel(texture(ia8, 8, 4, pl::GX_TF_IA8), nullptr, 0, 5, 2),
              (GxColor{0x80, 0x80, 0x80, 0x40}));
}

TEST(GraphicsTexture, ColourFormatsDecodeTheirFields)
{
    struct tCase
    {
        std::uint32_t format, value;
        GxColor expected;
    };
    const tCase cases[] = {
        {pl::GX_TF_RGB565, 0xF800, {255, 0, 0, 255}},
        {pl::GX_TF_RGB565, 0x07E0, {0, 255, 0, 255}},
        {pl::GX_TF_RGB565, 0x001F, {0, 0, 255, 255}},
        {pl::GX_TF_RGB565, 0x8410, {132, 130, 132, 255}},    // 16 -> 128 + 4, 32 -> 128 + 2
        {pl::GX_TF_RGB5A3, 0xFC00, {255, 0, 0, 255}},        // top bit: 5-5-5, opaque
        {pl::GX_TF_RGB5A3, 0x3A5F, {0xAA, 0x55, 0xFF, 109}}, // 3-bit alpha 3 -> 96 + 12 + 1
    };
    for (const tCase& c : cases)
    {
        std::vector<std::uint8_t> bytes(32, 0);
        put16(bytes, 2 * 6, c.value); // texel (2, 1)
        EXPECT_EQ(pl::gxDecodeTexel(texture(bytes, 4, 4, c.format), nullptr, 0, 2, 1), c.expected)
            << std::hex << c.value;
    }

    // RGBA8: 64-byte tiles, alpha-red pairs then green-blue pairs.
    std::vector<std::uint8_t> rgba(64, 0);
    rgba[10] = 0x40, rgba[11] = 0x10, rgba[42] = 0x20, rgba[43] = 0x30; // texel (1, 1)
    EXPECT_EQ(pl::gxDecodeTexel(texture(rgba, 4, 4, pl::GX_TF_RGBA8), nullptr, 0, 1, 1),
              (GxColor{0x10, 0x20, 0x30, 0x40}));
}

TEST(GraphicsTexture, ColourIndexFormatsReadTheirPalette)
{
    std::vector<std::uint8_t> rgb565(32, 0), ia8(32, 0), rgb5a3(32, 0);
    put16(rgb565, 2 * 5, 0x07E0);
    put16(ia8, 2 * 7, 0x40C0);
    put16(rgb5a3, 2 * 2, 0x3A5F);
    const pl::GxTlutObj p565{rgb565.data(), pl::GX_TL_RGB565, 16};
    const pl::GxTlutObj pia8{ia8.data(), pl::GX_TL_IA8, 16};
    const pl::GxTlutObj p5a3{rgb5a3.data(), pl::GX_TL_RGB5A3, 3};

    std::vector<std::uint8_t> c4(32, 0);
    c4[1] = 0x05; // texel (3, 0): low nibble of byte 1
    EXPECT_EQ(pl::gxDecodeTexel(texture(c4, 8, 8, pl::GX_TF_C4), &p565, 0, 3, 0), (GxColor{0, 255, 0, 255}));

    std::vector<std::uint8_t> c8(32, 0);
    c8[8 + 4] = 7; // texel (4, 1)
    EXPECT_EQ(pl::gxDecodeTexel(texture(c8, 8, 4, pl::GX_TF_C8), &pia8, 0, 4, 1),
              (GxColor{0xC0, 0xC0, 0xC0, 0x40}));

    std::vector<std::uint8_t> c14(32, 0);
    put16(c14, 2 * 15, 0xC002); // texel (3, 3): the top two bits are not the index
    put16(c14, 0, 0x0003);      // texel (0, 0): past the palette's three entries
    const pl::GxTexObj t14 = texture(c14, 4, 4, pl::GX_TF_C14X2);
    EXPECT_EQ(pl::gxDecodeTexel(t14, &p5a3, 0, 3, 3), (GxColor{0xAA, 0x55, 0xFF, 109}));
    EXPECT_EQ(pl::gxDecodeTexel(t14, &p5a3, 0, 0, 0), (GxColor{}));
}

TEST(GraphicsTexture, CompressedBlocksGiveTheirFourColours)
{
    // One 8 x 8 tile of four 4 x 4 blocks: top left, top right, bottom left,
    // bottom right.
    std::vector<std::uint8_t> cmpr(32, 0);
    put16(cmpr, 8, 0xF800); // top right: red > blue, four colours
    put16(cmpr, 10, 0x001F);
    cmpr[12] = 0x1B;         // row 0: indices 0, 1, 2, 3
    put16(cmpr, 16, 0x001F); // bottom left: blue < red, three colours and transparent
    put16(cmpr, 18, 0xF800);
    cmpr[20 + 2] = 0x0E;     // row 2: indices 0, 0, 3, 2
    put16(cmpr, 24, 0x07E0); // bottom right: equal colours, three and transparent
    put16(cmpr, 26, 0x07E0);
    cmpr[28] = 0x03; // row 0: index 3 last
    const pl::GxTexObj t = texture(cmpr, 8, 8, pl::GX_TF_CMPR);
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 0, 4, 0), (GxColor{255, 0, 0, 255}));
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 0, 5, 0), (GxColor{0, 0, 255, 255}));
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 0, 6, 0), (GxColor{170, 0, 85, 255}));
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 0, 7, 0), (GxColor{85, 0, 170, 255}));
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 0, 0, 6), (GxColor{0, 0, 255, 255}));
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 0, 2, 6), (GxColor{}));
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 0, 3, 6), (GxColor{127, 0, 127, 255}));
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 0, 6, 4), (GxColor{0, 255, 0, 255}));
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 0, 7, 4), (GxColor{}));
}

TEST(GraphicsTexture, MipmapLevelsFollowEachOther)
{
    // 8 x 8 I8: level 0 two tiles (64 bytes), level 1 4 x 4 one tile, level
    // 2 2 x 2 one tile, level 3 1 x 1 one tile.
    std::vector<std::uint8_t> bytes(160, 0);
    bytes[64 + 8 + 3] = 11; // level 1, texel (3, 1)
    bytes[96 + 9] = 22;     // level 2, texel (1, 1)
    bytes[128] = 33;        // level 3
    const pl::GxTexObj t = texture(bytes, 8, 8, pl::GX_TF_I8, true);
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 1, 3, 1).r, 11);
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 2, 1, 1).r, 22);
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 3, 0, 0).r, 33);
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 2, 2, 0), (GxColor{})); // outside the 2 x 2 level
    EXPECT_EQ(pl::gxDecodeTexel(t, nullptr, 4, 0, 0), (GxColor{})); // no such level
}

// A 4 x 4 I8 texture (one 8 x 4 tile) with texel (x, y) = 10 x + 50 y.
struct SamplerFixture : ::testing::Test
{
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(32, 0);
    pl::GxTexObj tex;
    pl::GxSampler sampler;
    const float none[2] = {0.0f, 0.0f};

    void SetUp() override
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                bytes[y * 8 + x] = static_cast<std::uint8_t>(10 * x + 50 * y);
        tex = texture(bytes, 4, 4, pl::GX_TF_I8);
    }
    int at(float u, float v, std::uint32_t wrap, std::uint32_t filter)
    {
        tex.wrapS = tex.wrapT = wrap;
        tex.magFilter = filter;
        sampler.prepare(tex, nullptr);
        return sampler.sample(u, v, none, none).r;
    }
};

TEST_F(SamplerFixture, WrapsAndFiltersAtChosenCoordinates)
{
    struct tCase
    {
        float u, v;
        std::uint32_t wrap, filter;
        int expected;
    };
    const tCase cases[] = {
        {2.7f, 1.2f, pl::GX_CLAMP, pl::GX_NEAR, 70},
        {-3.0f, 9.0f, pl::GX_CLAMP, pl::GX_NEAR, 150}, // (0, 3)
        {5.5f, 0.5f, pl::GX_REPEAT, pl::GX_NEAR, 10},  // x 5 -> 1
        {5.5f, 0.5f, pl::GX_MIRROR, pl::GX_NEAR, 20},  // x 5 -> 2
        {-0.5f, 0.5f, pl::GX_REPEAT, pl::GX_NEAR, 30}, // x -1 -> 3
        {-0.5f, 0.5f, pl::GX_MIRROR, pl::GX_NEAR, 0},  // x -1 -> 0
        {-4.5f, 0.5f, pl::GX_MIRROR, pl::GX_NEAR, 30}, // x -5 -> 3
        // (60 * 192 + 70 * 64 + 128) >> 8 between texels 1 and 2 of row 1.
        {1.75f, 1.5f, pl::GX_CLAMP, pl::GX_LINEAR, 63},
        // A quarter down from row 1 to 2: (60 * 192 + 110 * 64 + 128) >> 8.
        {1.5f, 1.75f, pl::GX_CLAMP, pl::GX_LINEAR, 73},
        // Half-way between texel 3 and texel 0 across the repeat.
        {0.0f, 0.5f, pl::GX_REPEAT, pl::GX_LINEAR, 15},
        {0.0f, 0.5f, pl::GX_CLAMP, pl::GX_LINEAR, 0},
        {4.0f, 0.5f, pl::GX_MIRROR, pl::GX_LINEAR, 30},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(at(c.u, c.v, c.wrap, c.filter), c.expected) << c.u << ", " << c.v << " wrap " << c.wrap;
}

TEST(GraphicsTexture, WrapsGiveTheTexelOfEachModeForAnyIndexAndSize)
{
    // Repeat: the index modulo the size, rounded down; mirror: the same over
    // twice the size, the second half read backwards; clamp: the nearest
    // end. Worked out in 64 bits for sizes that are powers of two (read
    // through masks) and sizes that are not, over indices a few sizes
    // either way and the extremes.
    const auto expected = [](std::int64_t i, std::int64_t size, std::uint32_t mode)
    {
        const auto floorMod = [](std::int64_t a, std::int64_t b) { return ((a % b) + b) % b; };
        if (mode == pl::GX_REPEAT)
            return floorMod(i, size);
        if (mode == pl::GX_MIRROR)
        {
            const std::int64_t m = floorMod(i, 2 * size);
            return m < size ? m : 2 * size - 1 - m;
        }
        return std::clamp<std::int64_t>(i, 0, size - 1);
    };
    const std::int32_t sizes[] = {1, 2, 3, 4, 5, 6, 8, 12, 16, 64, 100, 1024};
    for (const std::uint32_t mode : {pl::GX_CLAMP, pl::GX_REPEAT, pl::GX_MIRROR})
        for (const std::int32_t size : sizes)
        {
            std::vector<std::int32_t> indices = {INT32_MIN, INT32_MIN + 1, -(1 << 22), (1 << 22) + 3, INT32_MAX};
            for (std::int32_t i = -3 * size - 2; i <= 3 * size + 2; ++i)
                indices.push_back(i);
            for (const std::int32_t i : indices)
                ASSERT_EQ(pl::gxWrapTexel(i, size, mode), expected(i, size, mode))
                    << "index " << i << " size " << size << " mode " << mode;
        }
}

TEST(GraphicsTexture, LevelOfDetailPicksAndBlendsLevels)
{
    // 8 x 8 I8 with mipmaps, each level one value: 100, 200, 40, 10.
    std::vector<std::uint8_t> bytes(160, 0);
    std::fill(bytes.begin(), bytes.begin() + 64, 100);
    std::fill(bytes.begin() + 64, bytes.begin() + 96, 200);
    std::fill(bytes.begin() + 96, bytes.begin() + 128, 40);
    std::fill(bytes.begin() + 128, bytes.end(), 10);
    struct tCase
    {
        float right, down; // texels per pixel: along u to the right, along v down
        std::uint32_t minFilter;
        float minLod, maxLod, bias;
        bool biasClamp, edgeLod;
        int expected;
    };
    const std::uint32_t NN = pl::GX_NEAR_MIP_NEAR;
    const tCase cases[] = {
        {2, 2, NN, 0, 3, 0, false, true, 200},                     // LOD 1
        {8, 8, NN, 0, 3, 0, false, true, 10},                      // LOD 3
        {64, 64, NN, 0, 3, 0, false, true, 10},                    // past the last level
        {8, 8, NN, 0, 1, 0, false, true, 200},                     // max LOD 1
        {2, 2, NN, 2, 3, 0, false, true, 40},                      // min LOD 2
        {0.5f, 0.5f, NN, 0, 3, 0, false, true, 100},               // magnified
        {1, 1, NN, 0, 3, 2, false, true, 40},                      // LOD 0 + bias 2
        {2, 2, pl::GX_NEAR_MIP_LIN, 0, 3, 0.5f, false, true, 120}, // (200 * 128 + 40 * 128 + 128) >> 8
        {2, 2, pl::GX_LIN_MIP_LIN, 0, 3, 0.5f, false, true, 120},
        {2, 2, pl::GX_LINEAR, 0, 3, 0, false, true, 100}, // no mipmap filter: level 0
        {2, 2, NN, 0, 3, -1, false, true, 100},           // bias back to magnification
        // Bias clamping: a footprint 4 by 2 biased by -2 stays at the shorter
        // extent's level of detail, 1.
        {4, 2, NN, 0, 3, -2, false, true, 100},
        {4, 2, NN, 0, 3, -2, true, true, 200},
        // Without edge LOD the diagonals give the same for an upright
        // footprint; one stretched 4 by 1 has LOD 2 on its edges but
        // log2(sqrt(17 / 2)) = 1.54 on its diagonals: 139 / 256 of the way
        // from level 1 to 2, (200 * 117 + 40 * 139 + 128) >> 8.
        {2, 2, NN, 0, 3, 0, false, false, 200},
        {4, 1, pl::GX_NEAR_MIP_LIN, 0, 3, 0, false, true, 40},
        {4, 1, pl::GX_NEAR_MIP_LIN, 0, 3, 0, false, false, 113},
    };
    for (const tCase& c : cases)
    {
        pl::GxTexObj t = texture(bytes, 8, 8, pl::GX_TF_I8, true);
        t.minFilter = c.minFilter;
        t.magFilter = pl::GX_NEAR;
        t.minLod = c.minLod;
        t.maxLod = c.maxLod;
        t.lodBias = c.bias;
        t.biasClamp = c.biasClamp;
        t.edgeLod = c.edgeLod;
        pl::GxSampler s;
        s.prepare(t, nullptr);
        const float du[2] = {c.right, 0.0f}, dv[2] = {0.0f, c.down};
        EXPECT_EQ(s.sample(3.0f, 3.0f, du, dv).r, c.expected)
            << c.right << " x " << c.down << " filter " << c.minFilter << " bias " << c.bias;
    }
}

TEST(GraphicsTexture, CopyFormatsRoundTripThroughTheirTextureLayouts)
{
    // One pixel P of a 10 x 6 copy, the rest black and transparent at depth 0.
    const GxColor p{200, 100, 50, 150};
    const std::uint32_t pz = 0x123456;
    const std::uint32_t px = 9, py = 5;
    struct tCase
    {
        std::uint32_t copy, texture, bytes;
        GxColor expectedP, expectedRest;
    };
    // Luma of P: 16 + ((66 * 200 + 129 * 100 + 25 * 50 + 128) >> 8) = 123; of black 16.
    const tCase cases[] = {
        {pl::GX_TF_RGBA8, pl::GX_TF_RGBA8, 384, {200, 100, 50, 150}, {0, 0, 0, 0}},
        {pl::GX_TF_RGB565, pl::GX_TF_RGB565, 192, {206, 101, 49, 255}, {0, 0, 0, 255}},
        {pl::GX_TF_RGB5A3, pl::GX_TF_RGB5A3, 192, {204, 102, 51, 146}, {0, 0, 0, 0}},
        {pl::GX_TF_I8, pl::GX_TF_I8, 128, {123, 123, 123, 123}, {16, 16, 16, 16}},
        {pl::GX_TF_I4, pl::GX_TF_I4, 64, {119, 119, 119, 119}, {17, 17, 17, 17}},
        {pl::GX_TF_IA4, pl::GX_TF_IA4, 128, {119, 119, 119, 153}, {17, 17, 17, 0}},
        {pl::GX_TF_IA8, pl::GX_TF_IA8, 192, {123, 123, 123, 150}, {16, 16, 16, 0}},
        {pl::GX_TF_Z8, pl::GX_TF_I8, 128, {0x12, 0x12, 0x12, 0x12}, {}},
        {pl::GX_TF_Z16, pl::GX_TF_IA8, 192, {0x34, 0x34, 0x34, 0x12}, {}},
        {pl::GX_TF_Z24X8, pl::GX_TF_RGBA8, 384, {0x12, 0x34, 0x56, 255}, {0, 0, 0, 255}},
        {pl::GX_CTF_R4, pl::GX_TF_I4, 64, {204, 204, 204, 204}, {}},
        {pl::GX_CTF_RA4, pl::GX_TF_IA4, 128, {204, 204, 204, 153}, {}},
        {pl::GX_CTF_RA8, pl::GX_TF_IA8, 192, {200, 200, 200, 150}, {}},
        {pl::GX_CTF_A8, pl::GX_TF_I8, 128, {150, 150, 150, 150}, {}},
        {pl::GX_CTF_R8, pl::GX_TF_I8, 128, {200, 200, 200, 200}, {}},
        {pl::GX_CTF_G8, pl::GX_TF_I8, 128, {100, 100, 100, 100}, {}},
        {pl::GX_CTF_B8, pl::GX_TF_I8, 128, {50, 50, 50, 50}, {}},
        {pl::GX_CTF_RG8, pl::GX_TF_IA8, 192, {100, 100, 100, 200}, {}},
        {pl::GX_CTF_GB8, pl::GX_TF_IA8, 192, {50, 50, 50, 100}, {}},
        {pl::GX_CTF_Z4, pl::GX_TF_I4, 64, {0x11, 0x11, 0x11, 0x11}, {}},
        {pl::GX_CTF_Z8M, pl::GX_TF_I8, 128, {0x34, 0x34, 0x34, 0x34}, {}},
        {pl::GX_CTF_Z8L, pl::GX_TF_I8, 128, {0x56, 0x56, 0x56, 0x56}, {}},
        {pl::GX_CTF_Z16L, pl::GX_TF_IA8, 192, {0x56, 0x56, 0x56, 0x34}, {}},
    };
    std::vector<GxColor> color(60);
    std::vector<std::uint32_t> depth(60, 0);
    color[py * 10 + px] = p;
    depth[py * 10 + px] = pz;
    for (const tCase& c : cases)
    {
        // A twin, given, gets the same bytes and no more.
        std::vector<std::uint8_t> out(512, 0xEE), twin(512, 0xDD);
        ASSERT_EQ(pl::gxEncodeTexture(c.copy, color.data(), depth.data(), 10, 6, out.data(), twin.data()),
                  c.bytes)
            << std::hex << c.copy;
        EXPECT_EQ(out[c.bytes], 0xEE) << "wrote past its size";
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.bytes, twin.begin())) << std::hex << c.copy;
        EXPECT_EQ(twin[c.bytes], 0xDD) << "wrote past its twin's size";
        const pl::GxTexObj t = texture(out, 10, 6, c.texture);
        for (std::uint32_t y = 0; y < 6; ++y)
            for (std::uint32_t x = 0; x < 10; ++x)
                ASSERT_EQ(pl::gxDecodeTexel(t, nullptr, 0, x, y),
                          x == px && y == py ? c.expectedP : c.expectedRest)
                    << std::hex << c.copy << std::dec << " at " << x << ", " << y;
    }

    // A copy of whole 4 x 4 tiles (a frame buffer's) is written four pixels
    // at a time: every pixel of an 8 x 8 RGBA8 copy, each of its own
    // colour, decodes to itself, in its own tile and place.
    std::vector<GxColor> whole(64);
    for (std::uint32_t i = 0; i < 64; ++i)
        whole[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(100 + i),
                    static_cast<std::uint8_t>(200 - i), static_cast<std::uint8_t>(255 - 3 * i)};
    std::vector<std::uint8_t> tiles(257, 0xEE), twin(257, 0xDD);
    ASSERT_EQ(pl::gxEncodeTexture(pl::GX_TF_RGBA8, whole.data(), nullptr, 8, 8, tiles.data(), twin.data()),
              256u);
    EXPECT_EQ(tiles[256], 0xEE) << "wrote past its size";
    EXPECT_TRUE(std::equal(tiles.begin(), tiles.begin() + 256, twin.begin()));
    EXPECT_EQ(twin[256], 0xDD) << "wrote past its twin's size";
    const pl::GxTexObj wholeTexture = texture(tiles, 8, 8, pl::GX_TF_RGBA8);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            ASSERT_EQ(pl::gxDecodeTexel(wholeTexture, nullptr, 0, x, y), whole[y * 8 + x]) << x << ", " << y;

    // Alpha from 224 (3-bit 7) up keeps RGB5A3's 5-5-5 form; formats a copy
    // cannot write.
    const GxColor opaque{200, 100, 50, 224}, below{200, 100, 50, 223};
    std::vector<std::uint8_t> out(512, 0);
    ASSERT_EQ(pl::gxEncodeTexture(pl::GX_TF_RGB5A3, &opaque, nullptr, 1, 1, out.data()), 32u);
    EXPECT_EQ(pl::gxDecodeTexel(texture(out, 1, 1, pl::GX_TF_RGB5A3), nullptr, 0, 0, 0),
              (GxColor{206, 99, 49, 255}));
    ASSERT_EQ(pl::gxEncodeTexture(pl::GX_TF_RGB5A3, &below, nullptr, 1, 1, out.data()), 32u);
    EXPECT_EQ(pl::gxDecodeTexel(texture(out, 1, 1, pl::GX_TF_RGB5A3), nullptr, 0, 0, 0),
              (GxColor{204, 102, 51, 219})); // 3-bit 6: 192 + 24 + 3
    for (std::uint32_t format : {std::uint32_t{pl::GX_TF_C4}, std::uint32_t{pl::GX_TF_C8},
                                 std::uint32_t{pl::GX_TF_C14X2}, std::uint32_t{pl::GX_TF_CMPR}, 0x26u, 0x7u})
        EXPECT_EQ(pl::gxEncodeTexture(format, &opaque, nullptr, 1, 1, out.data()), 0u) << format;
}
} // namespace
