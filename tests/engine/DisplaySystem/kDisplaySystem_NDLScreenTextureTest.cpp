// Screen textures: rectangles laid out for 4:3 squeezed into the screen's
// real aspect ratio.
#include <gtest/gtest.h>

#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/System/plSystem_Sim.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

using ScreenTextureTest = dstest::RendererFixture;

TEST_F(ScreenTextureTest, WideScreensSqueezeRectanglesIntoTheMiddle)
{
    const std::vector<char> file = dstest::Nif({dstest::Image(4, 4)});
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    kABCTextureData* texture = r().createTextureData(file.data(), file.size(), kTokenPath("t"), heap);
    ASSERT_NE(texture, nullptr);
    auto* screen = static_cast<kNDLScreenTexture*>(r().createScreenTexture(*texture, heap));
    ASSERT_NE(screen, nullptr);
    const kColour tint(0.5f, 0.25f, 1.0f, 0.75f);
    ktArray<kScreenRect> rects;
    rects.add(kScreenRect(0.0f, 0.1f, 1.0f, 0.5f, 0.25f, 0.0f, 0.5f, 1.0f, tint));
    rects.add(kScreenRect(0.5f, 0.0f, 0.25f, 0.2f, 0.0f, 0.0f, 1.0f, 1.0f, kColour::WHITE));
    struct Row
    {
        int setting;
        // Expected left and width of both rectangles.
        float left0, width0, left1, width1;
    };
    const Row rows[] = {{0, 0.0f, 1.0f, 0.5f, 0.25f}, {1, 0.125f, 0.75f, 0.5f, 0.1875f}};
    for (const Row& row : rows)
    {
        pl::setAspectRatioSetting(row.setting);
        screen->setRectangles(rects);
        const ktArray<kNDLScreenTexture::tQuad>& q = screen->getQuads();
        ASSERT_EQ(q.getCount(), 2);
        EXPECT_NEAR(q[0].left, row.left0, 1e-6f) << row.setting;
        EXPECT_NEAR(q[0].width, row.width0, 1e-6f);
        EXPECT_NEAR(q[1].left, row.left1, 1e-6f);
        EXPECT_NEAR(q[1].width, row.width1, 1e-6f);
        EXPECT_NEAR(q[0].top, 0.1f, 1e-6f) << "heights are kept";
        EXPECT_NEAR(q[0].height, 0.5f, 1e-6f);
        EXPECT_EQ(q[0].uLeft, 0.25f) << "texture coordinates are kept";
        EXPECT_EQ(q[0].uRight, 0.75f);
        EXPECT_EQ(q[0].colour.b, 1.0f);
        EXPECT_EQ(q[0].colour.a, 0.75f);
    }
    pl::setAspectRatioSetting(0);
    screen->setRectangles(ktArray<kScreenRect>());
    EXPECT_EQ(screen->getQuads().getCount(), 0) << "an empty list clears it";
    r().destroyScreenTexture(screen);
    r().destroyTextureData(texture);
}

TEST_F(ScreenTextureTest, AllRectanglesAreDrawnAtOnceInsideAViewOnly)
{
    const std::vector<char> file = dstest::Nif({dstest::Image(4, 4)});
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    kABCTextureData* texture = r().createTextureData(file.data(), file.size(), kTokenPath("t"), heap);
    ASSERT_NE(texture, nullptr);
    kABCScreenTexture* screen = r().createScreenTexture(*texture, heap);
    ASSERT_NE(screen, nullptr);
    ktArray<kScreenRect> rects;
    rects.add(kScreenRect(0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, kColour::WHITE));
    rects.add(kScreenRect(0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, kColour::WHITE));
    rects.add(kScreenRect(0.25f, 0.0f, 0.75f, 0.25f, 0.0f, 0.0f, 1.0f, 1.0f, kColour::WHITE));
    screen->setRectangles(rects);

    r().startFrame();
    r().startRender(kCameraParams(), 0x04, 0);
    pl::gxClearDraws();
    r().renderScreenTexture(*screen);
    // Three rectangles, one call, not queued for the end of the view.
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(pl::gxGetDraws()[0].primitive, pl::GX_TRIANGLES);
    EXPECT_EQ(pl::gxGetDraws()[0].vertices.size(), 3u * 2u * 3u) << "two triangles per rectangle";
    r().endRender();
    EXPECT_EQ(pl::gxGetDraws().size(), 1u);

    screen->setRectangles(ktArray<kScreenRect>());
    r().startRender(kCameraParams(), 0, 0);
    r().renderScreenTexture(*screen);
    r().endRender();
    EXPECT_EQ(pl::gxGetDraws().size(), 1u) << "an emptied screen texture draws nothing";
    r().endFrame();

    // Outside a frame nothing reaches the graphics processor.
    screen->setRectangles(rects);
    r().renderScreenTexture(*screen);
    EXPECT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
    r().destroyScreenTexture(screen);
    r().destroyTextureData(texture);
}

} // namespace
