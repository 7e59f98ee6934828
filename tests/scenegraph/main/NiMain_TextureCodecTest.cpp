// Block decoding: DXT1, DXT3 and DXT5 blocks decoded by hand, partial blocks
// at the edges of small levels, faces and levels, and refusal of other
// formats.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_TextureCodec.h"

namespace
{

using F = NiPixelFormat;
using NiTextureCodecFixture = NiStartup;
using Rgba = std::array<int, 4>;

Rgba PixelAt(NiPixelData& p, std::uint32_t x, std::uint32_t y, std::uint32_t level = 0,
             std::uint32_t face = 0)
{
    const std::uint8_t* px = p(x, y, level, face);
    return {px[0], px[1], px[2], px[3]};
}

NiPixelDataPtr Compressed(const F& format, std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> bytes,
                          std::uint32_t levels = 1, std::uint32_t faces = 1)
{
    NiPixelDataPtr p = new NiPixelData(w, h, format, levels, faces);
    EXPECT_EQ(std::size_t(p->GetFaceSize()) * faces, bytes.size());
    std::memcpy(p->GetPixels(), bytes.data(), bytes.size());
    return p;
}

TEST_F(NiTextureCodecFixture, Dxt1FourAndThreeColourBlocks)
{
    NiTextureCodec codec;
    // c0 = 0xFFFF > c1 = 0: widened (248, 252, 248) and black; row 0 takes
    // indices 0, 1, 2, 3, row 1 the reverse.
    NiPixelDataPtr four = Compressed(F::DXT1, 4, 4, {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0x1B, 0x00, 0xFF});
    NiPixelDataPtr out = codec.ExpandCompressedData(*four);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetPixelFormat(), F::RGBA32);
    EXPECT_EQ(PixelAt(*out, 0, 0), (Rgba{248, 252, 248, 255}));
    EXPECT_EQ(PixelAt(*out, 1, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(*out, 2, 0), (Rgba{165, 168, 165, 255}));
    EXPECT_EQ(PixelAt(*out, 3, 0), (Rgba{82, 84, 82, 255}));
    EXPECT_EQ(PixelAt(*out, 0, 1), (Rgba{82, 84, 82, 255}));
    EXPECT_EQ(PixelAt(*out, 3, 1), (Rgba{248, 252, 248, 255}));
    EXPECT_EQ(PixelAt(*out, 2, 3), (Rgba{82, 84, 82, 255}));

    // c0 = c1 = pure green 0x07E0: three-colour mode, index 3 keeps the
    // averaged colour with alpha 0.
    NiPixelDataPtr three = Compressed(F::DXT1, 4, 4, {0xE0, 0x07, 0xE0, 0x07, 0xE4, 0, 0, 0});
    NiPixelDataPtr out3 = codec.ExpandCompressedData(*three);
    ASSERT_TRUE(out3);
    for (std::uint32_t x = 0; x < 3; ++x)
        EXPECT_EQ(PixelAt(*out3, x, 0), (Rgba{0, 252, 0, 255})) << x;
    EXPECT_EQ(PixelAt(*out3, 3, 0), (Rgba{0, 252, 0, 0}));

    // c0 = 0xF800 (red) < c1 = 0xFFFF: three-colour, entry 2 the average.
    NiPixelDataPtr avg = Compressed(F::DXT1, 4, 4, {0x00, 0xF8, 0xFF, 0xFF, 0x02, 0, 0, 0});
    NiPixelDataPtr outAvg = codec.ExpandCompressedData(*avg);
    ASSERT_TRUE(outAvg);
    EXPECT_EQ(PixelAt(*outAvg, 0, 0), (Rgba{248, 126, 124, 255}));
}

TEST_F(NiTextureCodecFixture, Dxt3ExplicitAlphaAndAlwaysFourColours)
{
    NiTextureCodec codec;
    // Alpha bytes: 0xF0 gives pixel 0 alpha 0 and pixel 1 255; 0x5A gives
    // pixel 2 170 and pixel 3 85. Colour c0 = 0 < c1 = 0xFFFF still decodes
    // in four-colour mode: index 2 is 1/3 of the way, not the average.
    NiPixelDataPtr src = Compressed(F::DXT3, 4, 4,
                                    {0xF0, 0x5A, 0, 0, 0, 0, 0, 0x1F, // alpha
                                     0x00, 0x00, 0xFF, 0xFF, 0xE4, 0, 0, 0});
    NiPixelDataPtr out = codec.ExpandCompressedData(*src);
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(*out, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(PixelAt(*out, 1, 0), (Rgba{248, 252, 248, 255}));
    EXPECT_EQ(PixelAt(*out, 2, 0), (Rgba{82, 84, 82, 170}));
    EXPECT_EQ(PixelAt(*out, 3, 0), (Rgba{165, 168, 165, 85}));
    EXPECT_EQ(PixelAt(*out, 2, 3), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(*out, 3, 3), (Rgba{0, 0, 0, 17}));
}

TEST_F(NiTextureCodecFixture, Dxt5AlphaInBothModes)
{
    NiTextureCodec codec;
    // a0 = 0, a1 = 255: six values plus 0 and 255. Pixels 0 to 3 take
    // indices 6, 7, 2, 5; pixels 4 to 7 index 0; pixels 8 to 15 index 1.
    NiPixelDataPtr six = Compressed(F::DXT5, 4, 4,
                                    {0x00, 0xFF, 0xBE, 0x0A, 0x00, 0x49, 0x92, 0x24, // alpha
                                     0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0});
    NiPixelDataPtr out = codec.ExpandCompressedData(*six);
    ASSERT_TRUE(out);
    const int expect[16] = {0, 255, 51, 204, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255};
    for (std::uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(PixelAt(*out, i % 4, i / 4), (Rgba{248, 0, 0, expect[i]})) << i;

    // a0 = 200 > a1 = 100: eight values; index 2 = (6 * 200 + 100) / 7 =
    // 185, index 7 = (200 + 600) / 7 = 114.
    NiPixelDataPtr eight = Compressed(F::DXT5, 4, 4,
                                      {200, 100, 0x3A, 0x00, 0x00, 0, 0, 0, // pixel 0: 2, pixel 1: 7
                                       0, 0, 0, 0, 0, 0, 0, 0});
    NiPixelDataPtr out8 = codec.ExpandCompressedData(*eight);
    ASSERT_TRUE(out8);
    EXPECT_EQ(PixelAt(*out8, 0, 0)[3], 185);
    EXPECT_EQ(PixelAt(*out8, 1, 0)[3], 114);
    EXPECT_EQ(PixelAt(*out8, 2, 0)[3], 200);
}

// A DXT5 block of one colour (red 8 x k) and one alpha.
void SolidDxt5(std::vector<std::uint8_t>& out, std::uint8_t red5, std::uint8_t alpha)
{
    const std::uint8_t hi = static_cast<std::uint8_t>(red5 << 3);
    const std::uint8_t block[16] = {alpha, alpha, 0, 0, 0, 0, 0, 0, 0, hi, 0, hi, 0, 0, 0, 0};
    out.insert(out.end(), block, block + 16);
}

TEST_F(NiTextureCodecFixture, PartialBlocksFacesAndLevels)
{
    NiTextureCodec codec;
    // 6 x 6 from four blocks, row by row; only the top-left 2 x 2 of the
    // right and bottom blocks reaches the result.
    std::vector<std::uint8_t> bytes;
    for (std::uint8_t b = 0; b < 4; ++b)
        SolidDxt5(bytes, b, static_cast<std::uint8_t>(10 * b + 1));
    NiPixelDataPtr six = Compressed(F::DXT5, 6, 6, bytes);
    NiPixelDataPtr out = codec.ExpandCompressedData(*six);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetWidth(), 6u);
    EXPECT_EQ(out->GetSizeInBytes(), 6u * 6u * 4u);
    EXPECT_EQ(PixelAt(*out, 3, 3), (Rgba{0, 0, 0, 1}));
    EXPECT_EQ(PixelAt(*out, 5, 0), (Rgba{8, 0, 0, 11}));
    EXPECT_EQ(PixelAt(*out, 0, 5), (Rgba{16, 0, 0, 21}));
    EXPECT_EQ(PixelAt(*out, 5, 5), (Rgba{24, 0, 0, 31}));

    // A 1 x 1 level keeps the top-left pixel of its block.
    NiPixelDataPtr one = Compressed(F::DXT1, 1, 1, {0xFF, 0xFF, 0x00, 0x00, 0xFD, 0xFF, 0xFF, 0xFF});
    NiPixelDataPtr out1 = codec.ExpandCompressedData(*one);
    ASSERT_TRUE(out1);
    EXPECT_EQ(out1->GetSizeInBytes(), 4u);
    EXPECT_EQ(PixelAt(*out1, 0, 0), (Rgba{0, 0, 0, 255}));

    // A cube map of two levels (4 x 4, 2 x 2) expands face by face.
    std::vector<std::uint8_t> cube;
    for (std::uint8_t f = 0; f < 6; ++f)
        for (int level = 0; level < 2; ++level)
        {
            const std::uint8_t hi = static_cast<std::uint8_t>((f + level * 10) << 3);
            const std::uint8_t block[8] = {0, hi, 0, hi, 0, 0, 0, 0};
            cube.insert(cube.end(), block, block + 8);
        }
    NiPixelDataPtr cubeSrc = Compressed(F::DXT1, 4, 4, cube, 2, 6);
    NiPixelDataPtr cubeOut = codec.ExpandCompressedData(*cubeSrc);
    ASSERT_TRUE(cubeOut);
    EXPECT_EQ(cubeOut->GetNumFaces(), 6u);
    ASSERT_EQ(cubeOut->GetNumMipmapLevels(), 2u);
    for (std::uint32_t f = 0; f < 6; ++f)
    {
        EXPECT_EQ(PixelAt(*cubeOut, 3, 3, 0, f), (Rgba{int(8 * f), 0, 0, 255})) << f;
        EXPECT_EQ(PixelAt(*cubeOut, 1, 1, 1, f), (Rgba{int(8 * (f + 10)), 0, 0, 255})) << f;
    }

    NiPixelDataPtr plain = new NiPixelData(4, 4, F::RGBA32);
    EXPECT_EQ(codec.ExpandCompressedData(*plain), nullptr);
}

} // namespace
