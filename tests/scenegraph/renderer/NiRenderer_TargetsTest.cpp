// Drawing into rendered textures, screenshots, screen textures and the
// console's pixel-format answers.
#include <string>
#include <vector>

#include "NiRenderer_TextureSupport.h"
#include "platform/Graphics/plGraphics_Raster.h"
#include "scenegraph/main/NiMain_BltSource.h"
#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_RenderTargetGroup.h"
#include "scenegraph/main/NiMain_RenderedTexture.h"
#include "scenegraph/main/NiMain_ScreenTexture.h"

namespace
{

// Checks the console renderer through the GX calls it records and the state those calls leave
// behind. A typical test runs Init, clears the call log just before the renderer call under test,
// and compares the logged text with the exact calls expected. The log, the GX state and the
// simulated frame buffer are global to the host layer, so a late or missing clear would mix set-up
// calls into the result. Drawing follows a fixed nesting: BeginFrame, a render target group,
// camera data, the draw, then the matching ends. The last two tests ask only for fixed answers and
// skip Init.
class NiTargetsTest : public NiNGCTextureFixture
{
protected:
    static std::vector<std::string> Calls(const char* prefix) { return GxCallsStartingWith(prefix); }
    // The result is compared with an address inside a logged call, so it has to be printed the
    // same way as the log prints pointers.
    static std::string Pointer(const void* p)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%p", p);
        return text;
    }
};

TEST_F(NiTargetsTest, ARenderedTextureIsAClampedLinearRGBA8BlockOfItsSize)
{
    Init();
    NiPointer<NiRenderedTexture> texture = NiRenderedTexture::Create(nullptr, 64, 32, renderer);
    ASSERT_NE(texture, nullptr);
    auto* data = NiDynamicCast<NiNGCRenderedTextureData>(texture->GetRendererData());
    ASSERT_NE(data, nullptr);
    NiNGCTextureData::Descriptor d;
    ASSERT_TRUE(data->GetDescriptor(d));
    EXPECT_EQ(d.width, 64u);
    EXPECT_EQ(d.height, 32u);
    EXPECT_EQ(d.format, pl::GX_TF_RGBA8);
    EXPECT_EQ(d.wrapS, pl::GX_CLAMP);
    EXPECT_EQ(d.minFilter, pl::GX_LINEAR);
    EXPECT_EQ(d.magFilter, pl::GX_LINEAR);
    // The texels do not start at the block's beginning. The offset 96 is 3 x 32, so texels keep
    // the 32-byte alignment GX needs as long as the block has it.
    EXPECT_EQ(d.texels, data->GetBlock() + 96);
    EXPECT_EQ(d.colours, nullptr);
    EXPECT_FALSE(data->IsMipMapped());
    // The dynamic cast checks the kind of renderer data as well as its presence; the assertion
    // after it stops the test before a null is dereferenced.
    auto* buffer =
        dynamic_cast<NiNGCRenderedTexture2DBufferRendererData*>(texture->GetBuffer()->GetRendererData());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetTexture(), texture);

    // Multisampled rendered textures are not made.
    EXPECT_EQ(NiRenderedTexture::Create(nullptr, 64, 32, renderer, NiRenderedTexture::ms_kDefaultPrefs,
                                        static_cast<Ni2DBuffer::MultiSamplePreference>(2)),
              nullptr);
}

TEST_F(NiTargetsTest, DrawingIntoATextureUsesItsSizeAndCopiesItOutAtTheEnd)
{
    Init();
    NiPointer<NiRenderedTexture> texture = NiRenderedTexture::Create(nullptr, 64, 32, renderer);
    ASSERT_NE(texture, nullptr);
    NiPointer<NiRenderTargetGroup> group =
        NiRenderTargetGroup::Create(nullptr, texture->GetBuffer(), renderer, nullptr);
    ASSERT_NE(group, nullptr);
    NiPointer<NiCamera> camera = new NiCamera();
    // The order is left, right, top, bottom, with y counted upwards, so top is 1.0. On 64 x 32
    // this gives x = 0.5 x 64 = 32, y = (1 - 1) x 32 = 0, width 32 and height 0.5 x 32 = 16.
    camera->SetViewPort(NiRect<float>(0.5f, 1.0f, 1.0f, 0.5f));

    renderer->BeginFrame();
    renderer->BeginUsingRenderTargetGroup(group, 0);
    ASSERT_EQ(renderer->GetCurrentRenderTargetGroup(), group);
    renderer->SetCameraData(camera);
    // The top-right quarter of a 64 x 32 texture.
    const float* v = pl::gxGetState().viewport;
    EXPECT_EQ(v[0], 32.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 32.0f);
    EXPECT_EQ(v[3], 16.0f);
    // Cleared here so that the copy calls found below can only come from ending the use of the
    // group.
    pl::gxClearCallLog();
    renderer->EndUsingRenderTargetGroup();
    NiNGCTextureData::Descriptor d;
    static_cast<NiNGCTextureData*>(texture->GetRendererData())->GetDescriptor(d);
    // GXCopyTex is given only an address and a flag; the rectangle and the texture size come from
    // the two set-up calls, so all three are checked. The address must be the descriptor's texels,
    // not the start of the block.
    EXPECT_EQ(Calls("GXSetTexCopySrc"), std::vector<std::string>{"GXSetTexCopySrc(0, 0, 64, 32)"});
    EXPECT_EQ(Calls("GXSetTexCopyDst"), std::vector<std::string>{"GXSetTexCopyDst(64, 32, 6, 0)"});
    EXPECT_EQ(Calls("GXCopyTex"), std::vector<std::string>{"GXCopyTex(" + Pointer(d.texels) + ", 1)"});

    // Back on the back buffer the same camera covers a quarter of 640 x 480.
    renderer->BeginUsingDefaultRenderTargetGroup(0);
    renderer->SetCameraData(camera);
    // The pointer v was taken while the texture was the target and is not fetched again, so
    // gxGetState has to return a reference to one lasting state. Half of 640 is 320, and half of
    // 480 is 240.
    EXPECT_EQ(v[0], 320.0f);
    EXPECT_EQ(v[2], 320.0f);
    EXPECT_EQ(v[3], 240.0f);
    pl::gxClearCallLog();
    renderer->EndUsingRenderTargetGroup();
    // The back buffer has no texture behind it, so ending its use must not copy anything.
    EXPECT_TRUE(Calls("GXCopyTex").empty());
    renderer->EndFrame();
    renderer->DisplayFrame();

    // A texture that lost its renderer data cannot be drawn into.
    texture->SetRendererData(nullptr);
    renderer->BeginFrame();
    renderer->BeginUsingRenderTargetGroup(group, 0);
    // The refused group leaves no group current, which is why the frame ends below without
    // EndUsingRenderTargetGroup.
    EXPECT_EQ(renderer->GetCurrentRenderTargetGroup(), nullptr);
    renderer->EndFrame();
}

TEST_F(NiTargetsTest, AScreenshotIsRoundedUpToWholeTilesAndUntiled)
{
    Init();
    // Each pixel of the frame buffer names its place.
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 12; ++x)
            pl::gxEfb().color[y * pl::GxEfb::WIDTH + x] = {std::uint8_t(10 * x), std::uint8_t(10 * y), 30,
                                                           40};
    pl::gxClearCallLog();
    // The size asked for is 9 x 4, but the result is 12 x 8: 9 goes up to 12, and 4 goes up to 8
    // although it is already a multiple of 4. Callers must take the size from the returned pixels,
    // not from their rectangle.
    const NiRect<unsigned int> rect(0, 9, 0, 4); // left, right, top, bottom
    NiPointer<NiPixelData> shot = renderer->TakeScreenShot(&rect);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetWidth(), 12u);
    EXPECT_EQ(shot->GetHeight(), 8u);
    EXPECT_EQ(shot->GetPixelFormat(), NiPixelFormat::RGBA32);
    EXPECT_EQ(Calls("GXSetTexCopySrc"), std::vector<std::string>{"GXSetTexCopySrc(0, 0, 12, 8)"});
    // Pixel 17, for example, is x = 17 % 12 = 5 and y = 17 / 12 = 1, so it must read (50, 10, 30,
    // 255), even though 40 was stored as its fourth value. A result still in tile order would fail
    // at pixel 4.
    const std::uint8_t* p = shot->GetPixels();
    // Row after row; the RGB8 frame buffer has no alpha, which reads as 255.
    for (std::uint32_t i = 0; i < 12 * 8; ++i)
        ASSERT_EQ(
            std::vector<std::uint8_t>(p + 4 * i, p + 4 * i + 4),
            (std::vector<std::uint8_t>{std::uint8_t(10 * (i % 12)), std::uint8_t(10 * (i / 12)), 30, 255}))
            << "pixel " << i;
}

TEST_F(NiTargetsTest, ScreenTexturesAreQuadsInFrameBufferPixels)
{
    Init();
    // The texel values play no part in the checks, but the size does: texture coordinates are
    // texel positions divided by 32 and 16.
    NiPixelData* pixels = new NiPixelData(32, 16, NiPixelFormat::RGBA32);
    std::memset(pixels->GetPixels(), 0, pixels->GetFaceSize());
    NiTexturingProperty* property = new NiTexturingProperty();
    property->SetMap(NiTexturingProperty::BASE_INDEX,
                     new NiTexturingProperty::Map(Texture(pixels, NiTexture::FormatPrefs::PIX_DEFAULT), 0));
    NiScreenTexturePtr screen = new NiScreenTexture(property);
    NiScreenTexture::ScreenRect a;
    a.m_sPixTop = 10;
    a.m_sPixLeft = 20;
    a.m_usPixWidth = 8;
    a.m_usPixHeight = 4;
    a.m_usTexTop = 2;
    a.m_usTexLeft = 4;
    a.m_kColor = NiColorA(1.0f, 0.5f, 0.0f, 1.0f);
    // The texel corner and the colour are left unset on purpose; the checks below expect the
    // defaults, texel (0, 0) and colour (0, 0, 0, 0).
    NiScreenTexture::ScreenRect b;
    b.m_sPixTop = -20;  // from the bottom of 480 lines
    b.m_sPixLeft = -40; // from the right of 640 pixels
    b.m_usPixWidth = 16;
    b.m_usPixHeight = 16;
    screen->AddRectangle(a);
    screen->AddRectangle(b);

    renderer->BeginFrame();
    renderer->BeginUsingDefaultRenderTargetGroup(0);
    // The quads are drawn with an orthographic projection. Setting a camera first gives the
    // renderer a perspective projection to put back, which is checked after the draw.
    NiPointer<NiCamera> camera = new NiCamera();
    renderer->SetCameraData(camera);
    pl::gxClearCallLog();
    pl::gxClearDraws();
    renderer->RenderScreenTexture(screen);
    // Both rectangles go out in one batch: 2 x 4 corners = 8 vertices.
    EXPECT_EQ(Calls("GXBegin"), std::vector<std::string>{"GXBegin(128, 0, 8)"});
    const std::vector<std::string> positions = {"GXPosition3u16(20, 470, 0)", "GXPosition3u16(20, 466, 0)",
                                                "GXPosition3u16(28, 466, 0)", "GXPosition3u16(28, 470, 0)",
                                                "GXPosition3u16(600, 20, 0)", "GXPosition3u16(600, 4, 0)",
                                                "GXPosition3u16(616, 4, 0)",  "GXPosition3u16(616, 20, 0)"};
    EXPECT_EQ(Calls("GXPosition3u16"), positions);
    // The first rectangle starts at 4 / 32 = 0.125 and 2 / 16 = 0.125 and ends at 12 / 32 = 0.375
    // and 6 / 16 = 0.375. The second spans 16 / 32 = 0.5 across and 16 / 16 = 1 down.
    const std::vector<std::string> texels = {"GXTexCoord2f32(0.125, 0.125)", "GXTexCoord2f32(0.125, 0.375)",
                                             "GXTexCoord2f32(0.375, 0.375)", "GXTexCoord2f32(0.375, 0.125)",
                                             "GXTexCoord2f32(0, 0)",         "GXTexCoord2f32(0, 1)",
                                             "GXTexCoord2f32(0.5, 1)",       "GXTexCoord2f32(0.5, 0)"};
    EXPECT_EQ(Calls("GXTexCoord2f32"), texels);
    const std::vector<std::string> colours = Calls("GXColor4u8");
    ASSERT_EQ(colours.size(), 8u);
    // Half of 255 is 127.5, which is cut to 127 rather than rounded up. Index 4 below is the first
    // corner of the second rectangle.
    EXPECT_EQ(colours[0], "GXColor4u8(255, 127, 0, 255)"); // the colour x 255
    EXPECT_EQ(colours[4], "GXColor4u8(0, 0, 0, 0)");
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    // This reads the state saved with the draw; the live state has already been restored by now.
    EXPECT_EQ(pl::gxGetDraws()[0].state.projectionType, pl::GX_ORTHOGRAPHIC);
    // Afterwards: the camera's projection, float positions, the property
    // state's default texturing again.
    EXPECT_EQ(pl::gxGetState().projectionType, pl::GX_PERSPECTIVE);
    EXPECT_EQ(pl::gxGetState().vtxFormat[0][pl::GX_VA_POS].type, pl::GX_F32);
    EXPECT_EQ(renderer->GetOwnPropertyState()->GetProperty(NiProperty::TEXTURING),
              NiProperty::GetDefault(NiProperty::TEXTURING));

    // Replacing the colours: none are sent.
    property->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    pl::gxClearCallLog();
    // The same screen texture and property are drawn again, so the apply mode must be read on each
    // call and not kept from the first.
    renderer->RenderScreenTexture(screen);
    EXPECT_TRUE(Calls("GXColor4u8").empty());
    EXPECT_EQ(Calls("GXPosition3u16").size(), 8u);
    renderer->EndUsingRenderTargetGroup();
    renderer->EndFrame();
}

TEST_F(NiTargetsTest, ImageBltWritesEveryPixelOfTheSourceOrItsRectangle)
{
    Init();
    // 4 x 4 RGBA32, pixel (x, y) = (x, y, 3, 200): as ARGB 0xC8 x y 03.
    NiPixelData* pixels = new NiPixelData(4, 4, NiPixelFormat::RGBA32);
    // Red holds x and green holds y, so swapped axes or a wrong row stride show up in the logged
    // colour.
    for (std::uint8_t y = 0; y < 4; ++y)
        for (std::uint8_t x = 0; x < 4; ++x)
        {
            std::uint8_t* p = (*pixels)(x, y);
            p[0] = x, p[1] = y, p[2] = 3, p[3] = 200;
        }
    NiBltSourcePtr source = new NiBltSource(pixels);
    // The log prints colours in decimal: argb(1, 0) is 0xC8010003, or "3355508739".
    auto argb = [](unsigned int x, unsigned int y)
    { return std::to_string((200u << 24) | (x << 16) | (y << 8) | 3u); };

    pl::gxClearCallLog();
    // A null rectangle means the whole source. Pixels are written row by row, so entry 1 is one
    // step right of (10, 20) and the last is at (10 + 3, 20 + 3).
    renderer->ImageBlt(source, nullptr, 10, 20);
    const std::vector<std::string> pokes = Calls("GXPokeARGB");
    ASSERT_EQ(pokes.size(), 16u) << "all 4 x 4 pixels";
    EXPECT_EQ(pokes.front(), "GXPokeARGB(10, 20, " + argb(0, 0) + ")");
    EXPECT_EQ(pokes[1], "GXPokeARGB(11, 20, " + argb(1, 0) + ")");
    EXPECT_EQ(pokes.back(), "GXPokeARGB(13, 23, " + argb(3, 3) + ")");
    EXPECT_EQ(source->GetRendererData()->GetWidth(), 4u);

    // Columns 1 and 2 of rows 2 and 3; a rectangle past the source is cut.
    pl::gxClearCallLog();
    // Right and bottom are exclusive: columns 1 to 2, and rows 2 to 8 cut to 2 and 3 by the
    // source's height of 4. The rectangle's corner, not the source's, lands on the destination, so
    // source (1, 2) goes to (0, 0).
    const NiRect<unsigned int> rect(1, 3, 2, 9);
    renderer->ImageBlt(source, &rect, 0, 0);
    EXPECT_EQ(Calls("GXPokeARGB"), (std::vector<std::string>{"GXPokeARGB(0, 0, " + argb(1, 2) + ")",
                                                             "GXPokeARGB(1, 0, " + argb(2, 2) + ")",
                                                             "GXPokeARGB(0, 1, " + argb(1, 3) + ")",
                                                             "GXPokeARGB(1, 1, " + argb(2, 3) + ")"}));

    // Without pixels there is nothing to write.
    NiBltSourcePtr empty = new NiBltSource();
    EXPECT_FALSE(renderer->CreateBltSourceRendererData(empty));
}

// The texture manager's operations have fixed answers on this console, and
// the statistics leave the caller's counts as they were.
TEST_F(NiTargetsTest, TheTextureManagerAnswersNothing)
{
    NiSourceTexture* texture = Plain();
    // Two different non-zero values, so that zeroing or swapping the counts would be noticed.
    unsigned int first = 11, second = 22;
    EXPECT_FALSE(renderer->GetTextureMemoryStats(first, second));
    EXPECT_FALSE(renderer->GetTextureStats(first, second));
    EXPECT_EQ(first, 11u);
    EXPECT_EQ(second, 22u);
    EXPECT_EQ(renderer->GetTextureManagerStatus(), nullptr);
    EXPECT_FALSE(renderer->PrecacheTexture(texture, true, true));
    EXPECT_FALSE(renderer->PurgeTexture(texture));
    EXPECT_FALSE(renderer->PurgeAllTextures(true));
}

TEST(NiNGCRendererAnswers, ClosestPixelFormatsByLayoutAndAlpha)
{
    using F = NiTexture::FormatPrefs;
    struct Case
    {
        std::uint32_t layout, alpha;
        // Compared by address, so the answer must be the shared format object itself and not an
        // equal copy. Null means that no format is offered for the layout.
        const NiPixelFormat* format;
    } cases[] = {
        {F::TRUE_COLOR_32, 0, &NiPixelFormat::RGBA32},
        {F::HIGH_COLOR_16, 1, &NiNGCSourceTextureData::RGBA4443},
        {F::HIGH_COLOR_16, 0, &NiNGCSourceTextureData::RGB565},
        {F::PALETTIZED, 1, &NiPixelFormat::PAL8},
        {F::PIX_DEFAULT, 2, &NiPixelFormat::RGBA32},
        {F::PIX_DEFAULT, 0, &NiPixelFormat::RGB24},
        {F::COMPRESSED, 0, nullptr},
        {F::BUMPMAP, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        F prefs;
        prefs.m_ePixelLayout = c.layout;
        prefs.m_eAlphaFmt = c.alpha;
        EXPECT_EQ(NiNGCRenderer::FindClosestPixelFormat(prefs), c.format) << c.layout << " " << c.alpha;
    }
}

} // namespace
