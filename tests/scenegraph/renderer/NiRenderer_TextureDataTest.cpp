// Console textures: tiled level layouts, the texture palette block of a
// source texture for each kind of pixels, the replacement image, textures
// whose pixels change, and the lock under which texture data is made.
#include <cstring>
#include <vector>

#include "NiRenderer_TextureSupport.h"
#include "scenegraph/main/NiMain_BltSource.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Be32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint32_t Be16(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 8) | p[1];
}

} // namespace

TEST(NiNGCTextureTiles, CI8FourByFourTakesOneWholeTile)
{
    Bytes src(16);
    for (int i = 0; i < 16; ++i)
        src[i] = static_cast<std::uint8_t>(i + 1);
    Bytes out(64, 0xEE);
    EXPECT_EQ(NiNGCTextureData::WriteNGCCI8(src.data(), out.data(), 4, 4), 32u);
    const Bytes tile = {1, 2,  3,  4,  0, 0, 0, 0, 5,  6,  7,  8,  0, 0, 0, 0,
                        9, 10, 11, 12, 0, 0, 0, 0, 13, 14, 15, 16, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 32), tile);
    EXPECT_EQ(out[32], 0xEE); // nothing past the tile
}

TEST(NiNGCTextureTiles, SixteenBitTilesGoLeftToRightAndKeepTheirBytes)
{
    // 8 x 4 texels, texel (x, y) = bytes (y, x): two 4 x 4 tiles.
    Bytes src(8 * 4 * 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            src[(y * 8 + x) * 2] = static_cast<std::uint8_t>(y);
            src[(y * 8 + x) * 2 + 1] = static_cast<std::uint8_t>(x);
        }
    Bytes out(64);
    EXPECT_EQ(NiNGCTextureData::WriteNGC16Bit(src.data(), out.data(), 8, 4), 64u);
    // Second row of the first tile: (1, 0) (1, 1) (1, 2) (1, 3).
    EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 16), (Bytes{1, 0, 1, 1, 1, 2, 1, 3}));
    // First row of the second tile: x 4 to 7.
    EXPECT_EQ(Bytes(out.begin() + 32, out.begin() + 40), (Bytes{0, 4, 0, 5, 0, 6, 0, 7}));
}

TEST(NiNGCTextureTiles, TrueColourSplitsIntoAlphaRedThenGreenBlue)
{
    Bytes rgba(16 * 4), rgb(16 * 3);
    for (int i = 0; i < 16; ++i)
    {
        const std::uint8_t t[4] = {std::uint8_t(i), std::uint8_t(0x10 + i), std::uint8_t(0x20 + i),
                                   std::uint8_t(0x30 + i)};
        std::memcpy(&rgba[i * 4], t, 4);
        std::memcpy(&rgb[i * 3], t, 3);
    }
    Bytes a(64), b(64);
    EXPECT_EQ(NiNGCTextureData::WriteNGCRGBA8(rgba.data(), a.data(), 4, 4), 64u);
    EXPECT_EQ(NiNGCTextureData::WriteNGCRGB8(rgb.data(), b.data(), 4, 4), 64u);
    // Texels 0 and 5: (alpha, red) pairs, then (green, blue) pairs.
    EXPECT_EQ(a[0], 0x30);
    EXPECT_EQ(a[1], 0x00);
    EXPECT_EQ(a[10], 0x35);
    EXPECT_EQ(a[11], 0x05);
    EXPECT_EQ(a[32], 0x10);
    EXPECT_EQ(a[33], 0x20);
    EXPECT_EQ(a[42], 0x15);
    EXPECT_EQ(a[43], 0x25);
    // Without alpha the texels are opaque; the rest is the same.
    EXPECT_EQ(b[10], 255);
    b[0] = a[0];
    for (int i = 1; i < 16; ++i)
        b[2 * i] = a[2 * i];
    EXPECT_EQ(a, b);

    // Back to linear texels: the original ones.
    Bytes back(64);
    EXPECT_EQ(NiNGCTextureData::WriteRGBA32FromNGCRGBA8(a.data(), back.data(), 4, 4), 64u);
    EXPECT_EQ(back, rgba);
}

TEST(NiNGCTextureTiles, CompressedTilesTakeFourBlocksInQuadrantOrder)
{
    // 16 x 8 texels: blocks 0-3 on the first block row, 4-7 on the second.
    // Block n: colours (n, 0x10 + n) as two bytes each, index bytes 0xE4.
    Bytes src(8 * 8);
    for (int n = 0; n < 8; ++n)
    {
        const std::uint8_t block[8] = {
            std::uint8_t(n), 0xA0, std::uint8_t(0x10 + n), 0xB0, 0xE4, 0xE4, 0x1B, 0x00};
        std::memcpy(&src[n * 8], block, 8);
    }
    Bytes out(64);
    EXPECT_EQ(NiNGCTextureData::WriteNGCCmpr(src.data(), out.data(), 16, 8), 64u);
    // Tile 0 holds blocks 0, 1, 4, 5; tile 1 blocks 2, 3, 6, 7.
    const int order[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    for (int i = 0; i < 8; ++i)
    {
        const int n = order[i];
        const Bytes expected = {0xA0, std::uint8_t(n), 0xB0, std::uint8_t(0x10 + n), 0x1B, 0x1B, 0xE4, 0x00};
        EXPECT_EQ(Bytes(out.begin() + i * 8, out.begin() + i * 8 + 8), expected) << "block " << i;
    }
    // A 2 x 2 level still takes a whole 8 x 8 tile: its one block, then zeros.
    Bytes small(32, 0xEE);
    EXPECT_EQ(NiNGCTextureData::WriteNGCCmpr(src.data(), small.data(), 2, 2), 32u);
    EXPECT_EQ(small[0], 0xA0);
    EXPECT_EQ(Bytes(small.begin() + 8, small.end()), Bytes(24, 0));
}

TEST(NiNGCTextureTiles, PaddedSizesRoundUpToWholeTiles)
{
    struct Case
    {
        std::uint32_t (*pad)(std::uint32_t, std::uint32_t);
        std::uint32_t w, h, bytes;
    } cases[] = {
        {&NiNGCTextureData::GetPadSizePalettized, 4, 4, 32},
        {&NiNGCTextureData::GetPadSizePalettized, 9, 5, 128},
        {&NiNGCTextureData::GetPadSizeHighColor, 1, 1, 32},
        {&NiNGCTextureData::GetPadSizeHighColor, 8, 8, 128},
        {&NiNGCTextureData::GetPadSizeCompressed, 2, 2, 32},
        {&NiNGCTextureData::GetPadSizeCompressed, 16, 8, 64},
        {&NiNGCTextureData::GetPadSizeTrueColor, 1024, 1024, 65536u * 64u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pad(c.w, c.h), c.bytes) << c.w << " x " << c.h;
}

class NiNGCTextureDataTest : public NiNGCTextureFixture
{
protected:
    static NiPalette* Palette(bool alpha)
    {
        NiPalette::PaletteEntry entries[256] = {};
        entries[0] = {255, 0, 0, 255};
        entries[1] = {0x80, 0x40, 0x20, 0x60};
        entries[2] = {0x0F, 0xF0, 0x3C, 0xFF};
        return new NiPalette(alpha, 256, entries);
    }
};

TEST_F(NiNGCTextureDataTest, BumpDataIsRearrangedForTheFourByteTiles)
{
    // (u offset, v offset, luminance, fourth) → (fourth, 255, v - 128, u - 128).
    NiPointer<NiPixelData> pixels = new NiPixelData(2, 1, NiPixelFormat::BUMPLUMA32);
    const std::uint8_t in[8] = {0x10, 0x90, 0x55, 0x77, 0x80, 0x00, 0x01, 0x02};
    std::memcpy(pixels->GetPixels(), in, 8);
    NiNGCSourceTextureData::InvertBumpLumaData(*pixels);
    EXPECT_EQ(Bytes(pixels->GetPixels(), pixels->GetPixels() + 8),
              (Bytes{0x77, 0xFF, 0x10, 0x90, 0x02, 0xFF, 0x80, 0x00}));
}

TEST_F(NiNGCTextureDataTest, EachKindOfPixelsGetsItsHardwareFormat)
{
    struct Case
    {
        const char* name;
        const NiPixelFormat* format;
        std::uint32_t width, height, levels, layout;
        bool palette;
        std::uint32_t gxFormat, gxWidth, colourFormat; // colour format 99: none
        std::uint32_t maxLevel;
    } cases[] = {
        {"RGBA32 any", &NiPixelFormat::RGBA32, 1024, 1024, 1, 6, false, pl::GX_TF_RGBA8, 1024, 99, 0},
        {"RGB24 true colour", &NiPixelFormat::RGB24, 8, 8, 1, 2, false, pl::GX_TF_RGBA8, 8, 99, 0},
        {"too wide", &NiPixelFormat::RGBA32, 2048, 4, 1, 6, false, pl::GX_TF_RGBA8, 32, 99, 0},
        {"not a power of two", &NiPixelFormat::RGBA32, 100, 64, 1, 6, false, pl::GX_TF_RGBA8, 32, 99, 0},
        {"PAL4", &NiPixelFormat::PAL4, 8, 8, 1, 6, true, pl::GX_TF_RGBA8, 32, 99, 0},
        // One intensity channel: matched to RGB24, which the converter does
        // not make from it, so the replacement shows.
        {"I8", &NiPixelFormat::I8, 8, 8, 1, 6, false, pl::GX_TF_RGBA8, 32, 99, 0},
        {"PAL8 16-bit", &NiPixelFormat::PAL8, 8, 8, 1, 1, true, pl::GX_TF_RGB565, 8, 99, 0},
        {"PALA8 16-bit", &NiPixelFormat::PALA8, 8, 8, 1, 1, true, pl::GX_TF_RGB5A3, 8, 99, 0},
        {"PAL8 palettised", &NiPixelFormat::PAL8, 8, 8, 1, 0, true, pl::GX_TF_C8, 8, pl::GX_TL_RGB565, 0},
        {"PALA8 any", &NiPixelFormat::PALA8, 8, 8, 1, 6, true, pl::GX_TF_C8, 8, pl::GX_TL_RGB5A3, 0},
        {"DXT1 any", &NiPixelFormat::DXT1, 8, 8, 1, 6, false, pl::GX_TF_CMPR, 8, 99, 0},
        {"DXT3 any", &NiPixelFormat::DXT3, 8, 8, 1, 6, false, pl::GX_TF_RGBA8, 8, 99, 0},
        {"DXT5 any", &NiPixelFormat::DXT5, 8, 8, 1, 6, false, pl::GX_TF_RGBA8, 8, 99, 0},
        {"mip chain", &NiPixelFormat::RGBA32, 256, 256, 9, 6, false, pl::GX_TF_RGBA8, 256, 99, 8},
    };
    for (const Case& c : cases)
    {
        NiPixelData* pixels = new NiPixelData(c.width, c.height, *c.format, c.levels);
        std::memset(pixels->GetPixels(), 0, pixels->GetFaceSize());
        if (c.palette)
            pixels->SetPalette(Palette(c.format == &NiPixelFormat::PALA8));
        NiNGCSourceTextureData* data = Data(Texture(pixels, c.layout));
        ASSERT_NE(data, nullptr) << c.name;
        NiNGCTextureData::Descriptor d;
        ASSERT_TRUE(data->GetDescriptor(d)) << c.name;
        EXPECT_EQ(d.format, c.gxFormat) << c.name;
        EXPECT_EQ(d.width, c.gxWidth) << c.name;
        EXPECT_EQ(data->GetWidth(), c.gxWidth) << c.name;
        EXPECT_EQ(d.colours != nullptr, c.colourFormat != 99) << c.name;
        if (d.colours)
        {
            EXPECT_EQ(d.colourFormat, c.colourFormat) << c.name;
        }
        EXPECT_EQ(d.maxLevel, c.maxLevel) << c.name;
        EXPECT_EQ(data->IsMipMapped(), c.maxLevel > 0) << c.name;
    }
}

TEST_F(NiNGCTextureDataTest, APalettisedBlockHasItsHeadersColoursAndTiles)
{
    for (bool alpha : {false, true})
    {
        NiPixelData* pixels = new NiPixelData(8, 4, alpha ? NiPixelFormat::PALA8 : NiPixelFormat::PAL8);
        for (int i = 0; i < 32; ++i)
            pixels->GetPixels()[i] = static_cast<std::uint8_t>(i);
        pixels->SetPalette(Palette(alpha));
        NiNGCSourceTextureData* data = Data(Texture(pixels, 0));
        ASSERT_NE(data, nullptr);
        const std::uint8_t* b = data->GetBlock();
        EXPECT_EQ(Be32(b), 0x0020AF30u);
        EXPECT_EQ(Be32(b + 4), 1u);
        EXPECT_EQ(data->GetTexDescriptor(0), b + 12);
        EXPECT_EQ(data->GetTexDescriptor(1), nullptr);
        // Colour-table header: 256 entries, unpacked, RGB565 or RGB5A3.
        EXPECT_EQ(Be16(b + 20), 256u);
        EXPECT_EQ(b[22], 1);
        EXPECT_EQ(Be32(b + 24), alpha ? 2u : 1u);
        if (alpha)
        {
            // Opaque: 1 rrrrr ggggg bbbbb; else 0 aaa rrrr gggg bbbb.
            EXPECT_EQ(Be16(b + 32), 0xFC00u);
            EXPECT_EQ(Be16(b + 34), 0x3842u);
            EXPECT_EQ(Be16(b + 36), 0x87C7u);
        }
        else
        {
            EXPECT_EQ(Be16(b + 32), 0xF800u);
            EXPECT_EQ(Be16(b + 34), 0x8204u);
            EXPECT_EQ(Be16(b + 36), 0x0F87u);
        }
        // Texture header after the 512 colour bytes.
        const std::uint8_t* h = b + 32 + 512;
        EXPECT_EQ(Be16(h), 4u);
        EXPECT_EQ(Be16(h + 2), 8u);
        EXPECT_EQ(Be32(h + 4), 9u);
        EXPECT_EQ(Be32(h + 12), 1u); // repeat
        EXPECT_EQ(Be32(h + 16), 1u);
        EXPECT_EQ(Be32(h + 20), 0u); // nearest
        EXPECT_EQ(Be32(h + 24), 0u);
        EXPECT_EQ(h[34], 0);
        EXPECT_EQ(h[35], 1); // unpacked
        // Texels at the next 32-byte boundary past the header (580 → 608):
        // the 8 x 4 indices are exactly one tile, row by row.
        NiNGCTextureData::Descriptor d;
        ASSERT_TRUE(data->GetDescriptor(d));
        EXPECT_EQ(d.texels, b + 608);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(b[608 + i], i);
        EXPECT_EQ(data->GetCapacity(), 640u);
    }
}

TEST_F(NiNGCTextureDataTest, PixelsThatCannotBeUsedShowTheReplacement)
{
    // A non-zero extension value is never converted; palettised pixels
    // without a palette cannot be formatted; pixels of no levels (as a
    // record may hold: 16 bytes of face and nothing to size a level 0) have
    // nothing to show.
    NiPixelFormat extended = NiPixelFormat::RGBA32;
    extended.SetExtensionValue(3);
    NiPixelData* a = new NiPixelData(8, 8, extended);
    NiPixelData* b = new NiPixelData(8, 8, NiPixelFormat::PAL8);
    NiPixelData* c = new NiPixelData(4, 4, NiPixelFormat::RGBA32);
    ASSERT_TRUE(c->AllocateData(0, 1, 16));
    for (NiPixelData* pixels : {a, b, c})
    {
        NiSourceTexture* texture = Texture(pixels, 6);
        NiNGCSourceTextureData* data = Data(texture);
        ASSERT_NE(data, nullptr);
        NiNGCTextureData::Descriptor d;
        ASSERT_TRUE(data->GetDescriptor(d));
        EXPECT_EQ(d.width, 32u);
        EXPECT_EQ(d.format, pl::GX_TF_RGBA8);
        // Magenta: alpha 255, red 255, then green 0, blue 255.
        EXPECT_EQ(Bytes(d.texels, d.texels + 2), (Bytes{255, 255}));
        EXPECT_EQ(Bytes(d.texels + 32, d.texels + 34), (Bytes{0, 255}));
        // The texture keeps its own pixels.
        EXPECT_EQ(texture->GetSourcePixelData(), pixels);
    }
}

TEST_F(NiNGCTextureDataTest, WithoutEvenAReplacementTheTextureKeepsNoData)
{
    NiTexture::RendererData::ms_pfnTextureFailureCallback =
        [](const NiMemObject*, NiTexture::RendererData::CreationFailure)
    { return static_cast<NiPixelData*>(nullptr); };
    NiTexture::FormatPrefs prefs;
    NiPointer<NiPixelData> pixels = new NiPixelData(100, 64, NiPixelFormat::RGBA32);
    const bool preload = NiSourceTexture::ms_bPreload;
    NiSourceTexture::ms_bPreload = false;
    NiSourceTexturePtr texture = NiSourceTexture::Create(nullptr, pixels, prefs);
    NiSourceTexture::ms_bPreload = preload;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(NiNGCSourceTextureData::Create(texture, renderer), nullptr);
    EXPECT_EQ(texture->GetRendererData(), nullptr);
    EXPECT_FALSE(renderer->CreateSourceTextureRendererData(texture));
    NiTexture::RendererData::ms_pfnTextureFailureCallback =
        &NiTexture::RendererData::DefaultTextureFailureCallback;
}

TEST_F(NiNGCTextureDataTest, ChangedPalettesAreReformattedAtTheSafePointIntoTheSameBlock)
{
    Init();
    NiPixelData* pixels = new NiPixelData(8, 4, NiPixelFormat::PAL8);
    std::memset(pixels->GetPixels(), 0, 32);
    pixels->SetPalette(Palette(false));
    NiSourceTexture* texture = Texture(pixels, 0);
    texture->SetStatic(false);
    NiNGCSourceTextureData* data = Data(texture);
    ASSERT_NE(data, nullptr);
    const std::uint8_t* block = data->GetBlock();

    EXPECT_TRUE(data->UpdateAndUseTexture());
    EXPECT_EQ(NiNGCRenderer::ms_pkDynamicTextures->GetEffectiveSize(), 0u);

    NiPalette::PaletteEntry blue[256] = {};
    blue[0] = {0, 0, 255, 255};
    pixels->SetPalette(new NiPalette(false, 256, blue));
    EXPECT_TRUE(data->UpdateAndUseTexture());
    EXPECT_TRUE(data->UpdateAndUseTexture()); // queued once
    EXPECT_EQ(NiNGCRenderer::ms_pkDynamicTextures->GetEffectiveSize(), 1u);
    EXPECT_EQ(Be16(block + 32), 0xF800u); // untouched until the safe point

    NiNGCRenderer::RebuildDynamicPalettes();
    EXPECT_EQ(data->GetBlock(), block);
    EXPECT_EQ(Be16(block + 32), 0x001Fu);
    EXPECT_EQ(NiNGCRenderer::ms_pkDynamicTextures->GetEffectiveSize(), 0u);

    // A queued texture that goes away leaves the queue.
    pixels->SetPalette(Palette(false));
    data->UpdateAndUseTexture();
    EXPECT_EQ(NiNGCRenderer::ms_pkDynamicTextures->GetEffectiveSize(), 1u);
    textures.clear();
    EXPECT_EQ(NiNGCRenderer::ms_pkDynamicTextures->GetEffectiveSize(), 0u);
}

// A changeable texture of a size the hardware cannot take (not a power of
// two, or over 1,024) shows the 32 x 32 replacement, and keeps it when it
// is used: its pixels are never formatted.
TEST_F(NiNGCTextureDataTest, AChangeableTextureOfAnUnusableSizeKeepsItsReplacement)
{
    Init();
    for (const std::uint32_t width : {100u, 2048u})
    {
        NiPixelData* pixels = new NiPixelData(width, 64, NiPixelFormat::RGBA32);
        std::memset(pixels->GetPixels(), 0x40, pixels->GetFaceSize());
        NiSourceTexture* texture = Texture(pixels, 6);
        texture->SetStatic(false);
        NiNGCSourceTextureData* data = Data(texture);
        ASSERT_NE(data, nullptr) << width;
        const auto shows32 = [&]
        {
            NiNGCTextureData::Descriptor d;
            return data->GetDescriptor(d) && d.width == 32u && d.height == 32u;
        };
        EXPECT_TRUE(shows32()) << width;
        EXPECT_TRUE(data->UpdateAndUseTexture());
        EXPECT_EQ(NiNGCRenderer::ms_pkDynamicTextures->GetEffectiveSize(), 0u) << "unchanged: not queued";
        NiNGCRenderer::RebuildDynamicPalettes();
        EXPECT_EQ(NiNGCRenderer::ms_pkDynamicTextures->GetEffectiveSize(), 0u);
        EXPECT_TRUE(shows32()) << width << ": still the replacement after the rebuild";
        EXPECT_EQ(texture->GetSourcePixelData(), pixels) << "the texture keeps its own pixels";
    }
}

// The converter is handed the texture's own pixels as the destination, so
// pixels already in the hardware's format are formatted without a copy.
TEST_F(NiNGCTextureDataTest, TheConverterIsGivenTheTexturesOwnPixels)
{
    struct Recording : NiDevImageConverter
    {
        NiPixelData* ConvertPixelData(const NiPixelData& source, const NiPixelFormat& format,
                                      NiPixelData* destination, bool mipmap) override
        {
            sources.push_back(&source);
            destinations.push_back(destination);
            NiPixelData* result = NiDevImageConverter::ConvertPixelData(source, format, destination, mipmap);
            results.push_back(result);
            return result;
        }
        std::vector<const NiPixelData*> sources;
        std::vector<const NiPixelData*> destinations;
        std::vector<const NiPixelData*> results;
    };
    Recording* converter = new Recording();
    NiImageConverter::SetImageConverter(converter);
    NiPixelData* pixels = new NiPixelData(8, 8, NiPixelFormat::RGBA32);
    std::memset(pixels->GetPixels(), 0x40, pixels->GetFaceSize());
    ASSERT_NE(Data(Texture(pixels, 6)), nullptr);
    ASSERT_EQ(converter->sources.size(), 1u);
    EXPECT_EQ(converter->sources[0], pixels);
    EXPECT_EQ(converter->destinations[0], pixels);
    EXPECT_EQ(converter->results[0], pixels) << "the same format: no copy";
}

// Texture and blit-source data are made under the renderer's source-data
// lock, which a scene load on a thread of its own takes as well: every
// conversion runs with the lock held by the thread that converts, and the
// lock is free again afterwards.
TEST_F(NiNGCTextureDataTest, SourceDataIsMadeUnderTheSourceDataLock)
{
    struct Watching : NiDevImageConverter
    {
        explicit Watching(NiRenderer& r) : renderer(r) {}
        NiPixelData* ConvertPixelData(const NiPixelData& source, const NiPixelFormat& format,
                                      NiPixelData* destination, bool mipmap) override
        {
            held.push_back(renderer.GetSourceDataCriticalSection().IsOwnedByCurrentThread());
            return NiDevImageConverter::ConvertPixelData(source, format, destination, mipmap);
        }
        NiRenderer& renderer;
        std::vector<bool> held;
    };
    Watching* converter = new Watching(*renderer);
    NiImageConverter::SetImageConverter(converter);

    NiPixelData* pixels = new NiPixelData(8, 8, NiPixelFormat::RGBA32);
    std::memset(pixels->GetPixels(), 0x40, pixels->GetFaceSize());
    ASSERT_NE(Data(Texture(pixels, 6)), nullptr);
    ASSERT_EQ(converter->held, std::vector<bool>{true}) << "source texture";

    // RGBA32 is not the blit's ARGB32: it is converted.
    NiBltSourcePtr source = new NiBltSource(new NiPixelData(4, 4, NiPixelFormat::RGBA32));
    converter->held.clear();
    ASSERT_TRUE(renderer->CreateBltSourceRendererData(source));
    EXPECT_EQ(converter->held, std::vector<bool>{true}) << "blit source";
    EXPECT_FALSE(renderer->GetSourceDataCriticalSection().IsLocked());
}
