// Generated mip chains (box filter, shifted sums) and bump maps (height
// differences that wrap), and both on the conversion path.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NiTestSupport.h"
#include "NiMain_TestLevels.h"
#include "scenegraph/main/NiMain_DevImageConverter.h"

namespace
{

using F = NiPixelFormat;
using Bytes = std::vector<std::uint8_t>;
using NiMipBump = NiStartup;

TEST_F(NiMipBump, BoxFilteredChains)
{
    NiDevImageConverter conv;
    NiPixelDataPtr row = new NiPixelData(4, 1, F::RGB24);
    // Each level halves the width, and with a height of 1 only two pixels are averaged. Sums are
    // shifted, so halves round down: (100 + 201) / 2 gives 150 and 255 / 2 gives 127. The next
    // level starts from these rounded bytes: (15 + 150) / 2 gives 82.
    const Bytes pixels = {10, 20, 30, 20, 40, 60, 100, 0, 255, 201, 1, 0};
    std::memcpy(row->GetPixels(), pixels.data(), pixels.size());
    NiPixelDataPtr chain = conv.GenerateMipmapLevels(row, nullptr);
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->GetNumMipmapLevels(), 3u);
    EXPECT_EQ(Level(*chain, 0), pixels);
    EXPECT_EQ(Level(*chain, 1), (Bytes{15, 30, 45, 150, 0, 127}));
    EXPECT_EQ(Level(*chain, 2), (Bytes{82, 15, 86}));

    NiPixelDataPtr checker = new NiPixelData(8, 8, F::RGBA32);
    // Every 2x2 box holds two black and two white pixels, 510 / 4 = 127 after rounding down. From
    // there on all pixels are equal, so 127 stays the same up to the 1x1 level.
    for (std::uint32_t i = 0; i < 64; ++i)
        std::memset(checker->GetPixels() + 4 * i, ((i % 8) + (i / 8)) % 2 ? 255 : 0, 4);
    NiPixelDataPtr fromChecker = conv.GenerateMipmapLevels(checker, nullptr);
    ASSERT_TRUE(fromChecker);
    EXPECT_EQ(fromChecker->GetNumMipmapLevels(), 4u);
    EXPECT_EQ(Level(*fromChecker, 1), Bytes(4 * 4 * 4, 127));
    EXPECT_EQ(Level(*fromChecker, 3), Bytes(4, 127));

    NiPalette::PaletteEntry entries[2] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    NiPixelDataPtr pal = new NiPixelData(2, 2, F::PALA8);
    // The colours are averaged, not the indices: red is (10 + 3 * 50) / 4 = 40. Such a mean need
    // not be in the palette, which is why the chain comes back as RGBA32.
    const Bytes idx = {0, 1, 1, 1};
    std::memcpy(pal->GetPixels(), idx.data(), 4);
    pal->SetPalette(new NiPalette(true, 2, entries));
    NiPixelDataPtr palChain = conv.GenerateMipmapLevels(pal, nullptr);
    ASSERT_TRUE(palChain);
    EXPECT_EQ(palChain->GetPixelFormat(), F::RGBA32);
    EXPECT_EQ(Level(*palChain, 1), (Bytes{40, 50, 60, 70}));
    pal->SetPalette(nullptr);
    pal = nullptr;

    NiPixelDataPtr odd = new NiPixelData(4, 4, F::RGBA16);
    // A format the box filter does not handle gives null, not a chain with a single level.
    EXPECT_EQ(conv.GenerateMipmapLevels(odd, nullptr), nullptr);
}

TEST_F(NiMipBump, BumpMapsFromHeights)
{
    NiDevImageConverter conv;
    // Red rises by 10 a column; rows 0 and 1 differ by 190 (wrapping back).
    NiPixelDataPtr heights = new NiPixelData(4, 2, F::RGB24);
    // The last column and row have no neighbour ahead and repeat the difference before them: 40 -
    // 30 = 10 and 200 - 10 = 190. Going round to the first column would give 10 - 40, stored as
    // 226.
    const std::uint8_t reds[2][4] = {{10, 20, 30, 40}, {200, 210, 220, 230}};
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
        {
            std::uint8_t* p = (*heights)(x, y);
            p[0] = reds[y][x];
            // Green and blue are constant, so a height taken from either of them would give
            // differences of 0.
            p[1] = 1;
            p[2] = 2;
        }
    NiPixelDataPtr bump = conv.GenerateBumpMap(*heights, F::BUMP16);
    ASSERT_TRUE(bump);
    EXPECT_EQ(bump->GetPixelFormat(), F::BUMP16);
    EXPECT_EQ(Level(*bump, 0),
              (Bytes{10, 190, 10, 190, 10, 190, 10, 190, 10, 190, 10, 190, 10, 190, 10, 190}));

    NiPixelDataPtr row = new NiPixelData(2, 1, F::RGBA32);
    // The drop from 200 to 10 is -190, which wraps to 66 in a byte. With a single row the vertical
    // difference is 0. Alpha (7, 9) and then red (200, 10) fill the remaining two bytes.
    const Bytes rgba = {200, 0, 0, 7, 10, 0, 0, 9};
    std::memcpy(row->GetPixels(), rgba.data(), rgba.size());
    NiPixelDataPtr luma = conv.GenerateBumpMap(*row, F::BUMP16);
    ASSERT_TRUE(luma);
    // The source has alpha, so the result is BUMPLUMA32 although BUMP16 was asked for. Callers
    // must read the format from the result.
    EXPECT_EQ(luma->GetPixelFormat(), F::BUMPLUMA32);
    EXPECT_EQ(Level(*luma, 0), (Bytes{66, 0, 7, 200, 66, 0, 9, 10}));
    NiPixelDataPtr other = new NiPixelData(2, 1, F::BGR565);
    EXPECT_EQ(conv.GenerateBumpMap(*other, F::BUMP16), nullptr);

    // On the conversion path an RGB24 image asked for as BUMPLUMA32.
    NiPixelDataPtr converted = conv.ConvertPixelData(*heights, F::BUMPLUMA32, nullptr, false);
    ASSERT_TRUE(converted);
    EXPECT_EQ(Level(*converted, 0)[0], 10);
    EXPECT_EQ(Level(*converted, 0)[1], 190);
    // RGB24 has no alpha to copy, so the third byte is filled with 255.
    EXPECT_EQ(Level(*converted, 0)[2], 255);
}

TEST_F(NiMipBump, ConversionAddsLevelsWhenAsked)
{
    NiDevImageConverter conv;
    NiPixelDataPtr dxt = new NiPixelData(256, 128, F::DXT1);
    // The pixel content does not matter here; only sizes and level counts are checked.
    std::memset(dxt->GetPixels(), 0, dxt->GetFaceSize());
    NiPixelDataPtr withLevels = conv.ConvertPixelData(*dxt, F::RGBA32, nullptr, true);
    ASSERT_TRUE(withLevels);
    // The longer side decides: 256 halves eight times before reaching 1, which makes nine levels,
    // while the height of 128 gets to 1 a level earlier.
    EXPECT_EQ(withLevels->GetNumMipmapLevels(), 9u);
    EXPECT_EQ(withLevels->GetWidth(8), 1u);
    NiPixelDataPtr flat = conv.ConvertPixelData(*dxt, F::RGBA32, nullptr, false);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetNumMipmapLevels(), 1u);
}

} // namespace

namespace
{

TEST_F(NiMipBump, PlatformFormatChoice)
{
    NiDevImageConverter conv;
    // Sets only the pixel layout; the other preferences keep their defaults.
    auto prefs = [](std::uint32_t layout)
    {
        NiTexture::FormatPrefs p;
        p.m_ePixelLayout = layout;
        return p;
    };
    using Converter = NiDevImageConverter;
    // Addresses are compared because the choice is returned as a reference to one of the shared
    // format constants, not as a copy.
    EXPECT_EQ(&conv.FindClosestPixelFormatNGC(prefs(1), F::RGB24, F::RGB24), &F::DXT1);
    // These sources all give the same answer under layout 1, the DXT formats included, so the
    // choice does not keep a compressed source compressed.
    for (const F* alpha : {&F::RGBA32, &F::DXT1, &F::DXT3, &F::DXT5, &F::PALA8})
        EXPECT_EQ(&conv.FindClosestPixelFormatNGC(prefs(1), *alpha, *alpha), &F::BGRA4443);
    for (std::uint32_t layout : {0u, 2u, 4u, 6u})
        EXPECT_EQ(&conv.FindClosestPixelFormatNGC(prefs(layout), F::RGB24, F::RGB24), &F::RGBA32) << layout;
    EXPECT_EQ(&conv.FindClosestPixelFormatNGC(prefs(3), F::RGB24, F::RGB24), &F::DXT1);
    EXPECT_EQ(conv.FindClosestPixelFormat(Converter::ANY, prefs(4), F::PAL8, F::PAL8), &F::RGBA32);
    EXPECT_EQ(conv.FindClosestPixelFormat(Converter::ANY, prefs(2), F::PAL8, F::PAL8), &F::PAL8);
    // The platform is checked at both ends: 6 and -1 each give null.
    EXPECT_EQ(conv.FindClosestPixelFormat(static_cast<Converter::Platform>(6), prefs(2), F::PAL8, F::PAL8),
              nullptr);
    EXPECT_EQ(conv.FindClosestPixelFormat(static_cast<Converter::Platform>(-1), prefs(2), F::PAL8, F::PAL8),
              nullptr);

    NiPixelDataPtr rgb = new NiPixelData(4, 4, F::RGB24);
    std::memset(rgb->GetPixels(), 0x80, rgb->GetFaceSize());
    // The image already has the chosen format, so the very object passed in is returned. Changing
    // the result would change the source too.
    EXPECT_EQ(conv.ConvertForPlatform(Converter::ANY, prefs(6), rgb, F::RGB24), rgb);
    EXPECT_EQ(conv.ConvertForPlatform(static_cast<Converter::Platform>(6), prefs(6), rgb, F::RGB24), nullptr);
    NiPixelDataPtr rgba = conv.ConvertForPlatform(Converter::NGC, prefs(2), rgb, F::RGB24);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->GetPixelFormat(), F::RGBA32);
    // RGB24 brings no alpha, so each of the 16 pixels is expected to gain a fully opaque one.
    Bytes opaqueGrey;
    for (int i = 0; i < 16; ++i)
        opaqueGrey.insert(opaqueGrey.end(), {0x80, 0x80, 0x80, 0xFF});
    EXPECT_EQ(Level(*rgba, 0), opaqueGrey);
    // DXT1 is no destination of conversion: no copy for layout 3.
    EXPECT_EQ(conv.ConvertForPlatform(Converter::NGC, prefs(3), rgb, F::RGB24), nullptr);
}

} // namespace
