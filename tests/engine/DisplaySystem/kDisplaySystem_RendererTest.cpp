/*
 * Checks the renderer through its facade: creation and destruction, nested suspension, the error
 * frame that cuts into an open frame, and the default values of the small parameter types. The
 * fixture's tests each get a new renderer, which is destroyed after them. The plain tests start
 * without one, and the last of them relies on that, so no test may leave a renderer behind.
 */
#include <gtest/gtest.h>

#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "platform/System/plSystem_Config.h"
#include "platform/System/plSystem_Sim.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

namespace
{

// A failed ASSERT in SetUp keeps the test body from running, so r() is not reached without a
// renderer. TearDown may follow a test that already destroyed its renderer, since destroying twice
// is allowed.
struct RendererFixture : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(kRenderer::create(*kMemorySystem::get().getDefaultHeap())); }
    void TearDown() override { kRenderer::destroy(); }
    kNDLRenderer& r() { return *static_cast<kNDLRenderer*>(kRenderer::get()); }
};

TEST_F(RendererFixture, FacadeCreatesOneRendererAndDestroysIt)
{
    kABCRenderer* first = kRenderer::get();
    // Creating again while a renderer exists succeeds but keeps the one already there, as the
    // unchanged pointer shows.
    EXPECT_TRUE(kRenderer::create(*kMemorySystem::get().getDefaultHeap()));
    EXPECT_EQ(kRenderer::get(), first);
    kRenderer::destroy();
    EXPECT_FALSE(kRenderer::exists());
    kRenderer::destroy();
    EXPECT_FALSE(kRenderer::exists());
    ASSERT_TRUE(kRenderer::create(*kMemorySystem::get().getDefaultHeap()));
}

TEST_F(RendererFixture, SuspendBlocksNest)
{
    {
        // The braces set the order in which the blocks end, so the count goes 1, 2, 1, 0.
        kRendererSuspendBlock outer;
        {
            kRendererSuspendBlock inner;
            EXPECT_EQ(r().getSuspendCount(), 2);
        }
        EXPECT_EQ(r().getSuspendCount(), 1);
    }
    EXPECT_EQ(r().getSuspendCount(), 0);
}

TEST_F(RendererFixture, DiscErrorFrameInterruptsAndRestoresTheOpenFrameAndPass)
{
    r().startFrame();
    // The 4 is this pass's clear flags. The error frame replaces them with 1, and finding 4 again
    // afterwards shows that the pass was reopened with its own arguments.
    r().startRender(kCameraParams(), 4, 0x88);
    const std::uint32_t before = r().getPresentedFrames();
    r().beginDvdErrorRender();
    EXPECT_EQ(r().getLastClearFlags(), 1u);
    r().dvdErrorText(kString("Please insert the disc."), 40, 100, kColour::WHITE);
    r().endDvdErrorRender();
    // Exactly one more: interrupting and reopening the game's frame does not count as showing it.
    EXPECT_EQ(r().getPresentedFrames(), before + 1) << "the error frame is shown";
    ASSERT_EQ(r().getLastFrameText().getCount(), 1);
    EXPECT_EQ(r().getLastFrameText()[0].text, kString("Please insert the disc."));
    EXPECT_TRUE(r().isFrameOpen());
    EXPECT_TRUE(r().isRenderOpen());
    EXPECT_EQ(r().getLastClearFlags(), 4u);
    // The restored pass and frame are closed by the usual calls, so the next part starts with
    // nothing open.
    r().endRender();
    r().endFrame();

    // Outside a frame the error frame opens and closes its own.
    r().beginDvdErrorRender();
    r().endDvdErrorRender();
    EXPECT_FALSE(r().isFrameOpen());
    EXPECT_FALSE(r().isRenderOpen());
}

TEST_F(RendererFixture, BloomDefaultsAndAspectFollowTheSetting)
{
    const kBloomParams b;
    EXPECT_EQ(b.blurConstant0, 2.0f);
    EXPECT_EQ(b.blurStepY, 1.0f);
    EXPECT_EQ(b.glowColour.r, 0.2f);
    // The renderer already exists when the setting changes, so the ratio has to follow the current
    // setting and not one kept from creation.
    pl::setAspectRatioSetting(1);
    EXPECT_NEAR(r().getAspectRatio(), 16.0f / 9.0f, 1e-6f);
    pl::setAspectRatioSetting(0);
    EXPECT_NEAR(r().getAspectRatio(), 4.0f / 3.0f, 1e-6f);
}

TEST(kRendererValues, ScreenRectangleCornersShadowAndBloomDefaults)
{
    const kColour c(0.1f, 0.2f, 0.3f, 0.4f);
    // The third and fourth numbers are a size, not a corner: right is 10 + 30 = 40 and bottom is
    // 20 + 40 = 60. The texture coordinates work the same way: 0.25 + 0.5 and 0.5 + 0.25 both give
    // 0.75.
    const kScreenRect rect(10, 20, 30, 40, 0.25f, 0.5f, 0.5f, 0.25f, c);
    EXPECT_EQ(rect.left, 10.0f);
    EXPECT_EQ(rect.top, 20.0f);
    EXPECT_EQ(rect.right, 40.0f);
    EXPECT_EQ(rect.bottom, 60.0f);
    EXPECT_EQ(rect.uLeft, 0.25f);
    EXPECT_EQ(rect.vTop, 0.5f);
    EXPECT_EQ(rect.uRight, 0.75f);
    EXPECT_EQ(rect.vBottom, 0.75f);
    EXPECT_EQ(rect.colour.a, 0.4f);

    const kShadow shadow(kShadow::SHADOW_POINT, kShadow::QUALITY_LOW);
    // The enumerators are compared as plain numbers, so inserting or reordering one ahead of them
    // fails here.
    EXPECT_EQ(static_cast<int>(shadow.type), 1);
    EXPECT_EQ(static_cast<int>(shadow.quality), 2);
    EXPECT_EQ(static_cast<int>(kShadow::FACE_SPLIT_0), 7);
    EXPECT_EQ(static_cast<int>(kShadow::FACE_SPLIT_2), 9);

    const kBloomParams b;
    const float expected[] = {2.0f, 2.0f, 1.0f, 1.0f};
    const float got[] = {b.blurConstant0, b.blurConstant1, b.blurStepX, b.blurStepY};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
    EXPECT_EQ(b.specularColour.r, 1.0f);
    EXPECT_EQ(b.specularColour.a, 1.0f);
    EXPECT_EQ(b.glowColour.g, 0.2f);
    EXPECT_EQ(b.glowColour.b, 0.2f);
    EXPECT_EQ(b.glowColour.a, 1.0f);
}

TEST(kRendererFacade, NothingHappensWithoutARenderer)
{
    // Guards the rest of the test, which means nothing if an earlier test left its renderer alive.
    ASSERT_FALSE(kRenderer::exists());
    kRenderer::destroy();
    {
        // Both the constructor and the destructor of the block run here with no renderer to
        // suspend or resume.
        kRendererSuspendBlock block;
    }
    EXPECT_EQ(kRenderer::get(), nullptr);
    // The scene-graph engine is started by the renderer and stopped with it.
    ASSERT_TRUE(kRenderer::create(*kMemorySystem::get().getDefaultHeap()));
    EXPECT_TRUE(NiStaticDataManager::ms_bInitialized);
    kRenderer::destroy();
    EXPECT_FALSE(NiStaticDataManager::ms_bInitialized);
    EXPECT_FALSE(kRenderer::exists());
}
} // namespace
