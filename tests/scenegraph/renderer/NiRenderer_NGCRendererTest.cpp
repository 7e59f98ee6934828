// The console renderer on the recording host layer: the render queue's
// ring, set-up, frame pacing against the display, deferred frees, clears
// the display lists of drawn shapes and strips, lines and particles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "NiRenderer_TestSupport.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/Threads/plThreads_Queue.h"
#include "platform/Time/plTime_Clock.h"
#include "platform/Video/plVideo_Sim.h"
#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_Lines.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Particles.h"
#include "scenegraph/main/NiMain_SkinInstance.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_TriStrips.h"
#include "scenegraph/main/NiMain_WireframeProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCGeometryData.h"
#include "scenegraph/renderer/NiRenderer_NGCLightState.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"
#include "scenegraph/renderer/NiRenderer_NGCTexturePipeline.h"

namespace
{

// Two triangles over four corners, with normals.
NiPointer<NiTriShapeData> Square(std::initializer_list<std::uint16_t> indices = {0, 1, 2, 0, 2, 3})
{
    // The default list splits the square along the diagonal from corner 0 to corner 2. The
    // triangle count is the number of indices divided by 3, so a caller's list must hold whole
    // triangles. The index values go in unchecked, which lets a test ask for corner 4 of a mesh
    // whose corners end at 3.
    return new NiTriShapeData(4, Array<NiPoint3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                              Array<NiPoint3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}), nullptr, nullptr,
                              0, 0, static_cast<std::uint16_t>(indices.size() / 3),
                              Array<std::uint16_t>(indices));
}

// Drawing tests go through Init, Open, one or more Draw calls and Close. Shapes made by Shape stay
// alive in the fixture's list, so a test that wants its geometry to go away has to clear that list
// as well as drop its own pointer to the data.
class NiNGCRendererTest : public NiNGCRendererFixture
{
protected:
    // A frame with the back buffer in use and a camera at the origin.
    void Open()
    {
        renderer->BeginFrame();
        renderer->BeginUsingDefaultRenderTargetGroup(7);
        NiPointer<NiCamera> camera = new NiCamera();
        renderer->SetCameraData(camera);
    }
    // The group ends before the frame, and the frame before it is displayed. DisplayFrame puts the
    // frame into the render queue, so the pacing tests read the queue's count straight after this
    // call.
    void Close()
    {
        renderer->EndUsingRenderTargetGroup();
        renderer->EndFrame();
        renderer->DisplayFrame();
    }
    // Each shape gets a property state and an effect state of its own, both empty, because Draw
    // passes them to the renderer. A test can therefore add a light or a wireframe property to one
    // shape without touching another. The plain pointer returned is good for as long as the
    // fixture's list holds the shape.
    NiTriShape* Shape(NiTriShapeData* data)
    {
        NiPointer<NiTriShape> shape = new NiTriShape(data);
        shape->SetPropertyState(new NiPropertyState());
        shape->SetEffectState(new NiDynamicEffectState());
        shape->Update(0.0f);
        shapes.push_back(NiPointer<NiGeometry>(shape));
        return shape;
    }
    // The states have to be current before the shape is rendered, so both calls are kept together
    // here. Tests that check for an empty call log rely on this: the log then covers the setting
    // of the states as well as the draw.
    void Draw(NiTriShape* shape)
    {
        renderer->SetCurrentStates(shape->GetCurrentPropertyState(), shape->GetCurrentEffectState());
        renderer->RenderShape(shape);
    }
    static std::vector<std::string> Calls(const char* prefix) { return GxCallsStartingWith(prefix); }
    // Works for draws whose positions are sent as indices, which is the case for shapes, strips
    // and lines. Particles send their positions directly, so their test reads the position of each
    // vertex instead.
    static std::vector<std::int32_t> Indices(const pl::GxDraw& draw)
    {
        std::vector<std::int32_t> out;
        for (const pl::GxVertex& v : draw.vertices)
            out.push_back(v.x); // an indexed position records its index
        return out;
    }
};

// One entry leaves head and tail on the same slot, so equal positions cannot mean an empty ring.
// The tail's EMPTY value says that, and Count has to look at it before it does any arithmetic.
TEST(NiNGCRenderQueue, RingEdges)
{
    NiNGCRenderer::RenderQueue q;
    EXPECT_EQ(q.Count(), 0u);
    int a = 0, b = 0;
    q.EnQueue({&a, nullptr});
    EXPECT_EQ(q.m_usHead, 0);
    EXPECT_EQ(q.m_usTail, 0);
    EXPECT_EQ(q.Count(), 1u);
    q.EnQueue({&b, nullptr});
    // Entries come out in the order they went in: the front is still a after b has been added, and
    // becomes b once a is taken off.
    EXPECT_EQ(q.Front().m_pvFifoEnd, &a);
    q.DeQueue();
    EXPECT_EQ(q.Front().m_pvFifoEnd, &b);
    q.DeQueue();
    // Emptied: the tail says so, the head stays where it was.
    EXPECT_EQ(q.m_usTail, NiNGCRenderer::RenderQueue::EMPTY);
    // The first DeQueue moved the head from 0 to 1. The second took the last entry and marked the
    // tail instead of moving the head on.
    EXPECT_EQ(q.m_usHead, 1);
    EXPECT_EQ(q.Count(), 0u);

    // A ring that wrapped: tail 1, head 3 holds slots 3, 4, 0 and 1.
    q.m_usHead = 3;
    // With five slots the wrapped count is (1 - 3 + 5) % 5 + 1 = 4. A plain tail minus head would
    // come out negative here.
    q.m_usTail = 1;
    EXPECT_EQ(q.Count(), 4u);
    // The new entry goes into slot 2, the one slot left. Count is then (2 - 3 + 5) % 5 + 1 = 5,
    // which tells a full ring from an empty one.
    q.EnQueue({&a, nullptr});
    EXPECT_EQ(q.Count(), 5u);
}

// Each death statement runs in a child process, so the halt does not end the test and the parent's
// queue stays unchanged. That is why the same empty queue serves for both the underflow and the
// empty check, and is then filled in the parent.
TEST(NiNGCRenderQueueDeathTest, MisuseHalts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NiNGCRenderer::RenderQueue q;
    EXPECT_DEATH(q.DeQueue(), "RenderQueue Underflow");
    EXPECT_DEATH(q.Front(), "RenderQueue Empty");
    // Five entries fill the ring without a halt, so it is the sixth that must overflow.
    for (int i = 0; i < 5; ++i)
        q.EnQueue({});
    EXPECT_DEATH(q.EnQueue({}), "RenderQueue Overflow");
}

// The expected lengths are the sums in the row comments raised to the next multiple of 32: 41
// becomes 64, 83 becomes 96, 107 becomes 128 and 3235 becomes 3264.
TEST(NiNGCRendererSizes, DisplayListLengths)
{
    struct Row
    {
        // Indexed vertices cost 2 bytes for each attribute, and for each texture set. Direct ones
        // carry the values themselves: in the row of 100 vertices a position takes 12 bytes, a
        // normal 12 and a texture pair 8.
        bool direct;
        std::uint16_t n, sets;
        bool normals, colours, textures;
        // Changes the size of direct values. With 0 a position takes 12 bytes, as in 100 vertices
        // giving 1200, and with 0x10 it takes 6, as in the last row.
        std::uint8_t q;
        std::uint32_t bytes;
    };
    const Row rows[] = {
        {false, 3, 0, false, false, false, 0, 64},   // 6 + 35 = 41
        {false, 6, 1, true, true, true, 0, 96},      // 12 + 12 + 35 + 12 + 12 = 83
        {true, 3, 2, true, true, true, 0x15, 128},   // 18 + 18 + 35 + 12 + 24 = 107
        {true, 100, 1, true, false, true, 0, 3264},  // 1200 + 1200 + 35 + 800 = 3235
        {true, 1, 0, false, false, false, 0x10, 64}, // 6 + 35 = 41
    };
    for (const Row& r : rows)
        EXPECT_EQ(NiNGCRenderer::CalculateDLLengthInBytes(r.direct, r.n, r.sets, r.normals, r.colours,
                                                          r.textures, r.q),
                  r.bytes)
            << r.n << " vertices";
}

TEST_F(NiNGCRendererTest, SetUpSizesFrameBuffersFromTheMode)
{
    pl::GxRenderMode wide = pl::GX_NTSC_480_INT_DF;
    // A width that is no multiple of 16. The frame buffer's rows are widened to 656 pixels, while
    // the back buffer must go on reporting the mode's own 650.
    wide.fbWidth = 650;
    struct Row
    {
        const pl::GxRenderMode* mode;
        std::uint32_t xfbSize;
    };
    const Row rows[] = {{&pl::GX_NTSC_480_INT_DF, 640u * 480u * 2u}, {&wide, 656u * 480u * 2u}};
    for (const Row& row : rows)
    {
        // The old renderer is let go before the simulated graphics and video states are reset. In
        // the other order its clean-up could leave marks on the state the next renderer starts
        // from.
        renderer = nullptr;
        pl::gxResetState();
        pl::viReset();
        renderer = new NiNGCRenderer();
        Init(row.mode);
        EXPECT_EQ(renderer->GetXfbSize(), row.xfbSize);
        EXPECT_EQ(renderer->GetBackbufferWidth(), row.mode->fbWidth);
        EXPECT_EQ(renderer->GetBackbufferHeight(), 480u);
    }
    // These checks follow the loop, so they look at the last renderer made, the one with the wide
    // mode. Its depth and pixel settings do not depend on the width.
    const pl::GxState& gx = pl::gxGetState();
    EXPECT_EQ(gx.cullMode, pl::GX_CULL_FRONT);
    EXPECT_EQ(gx.pixelFormat, pl::GX_PF_RGB8_Z24);
    // Two vertex formats are set up: format 0 has plain float normals and format 1 has normal,
    // tangent and binormal together. The tangent frame tests further down expect their draws to
    // use format 1.
    EXPECT_EQ(gx.vtxFormat[1][pl::GX_VA_NBT].count, pl::GX_NRM_NBT);
    EXPECT_EQ(gx.vtxFormat[0][pl::GX_VA_NRM].type, pl::GX_F32);
    EXPECT_EQ(renderer->GetBackbufferBitsPerPixel(), 24u);
    ASSERT_NE(renderer->GetDefaultBackBuffer(), nullptr);
    EXPECT_EQ(renderer->GetDefaultBackBuffer()->GetPixelFormat()->GetBitsPerPixel(), 24);
    // Set-up alone leaves the screen black. The frame pacing test shows that it takes a flip to
    // lift it.
    EXPECT_TRUE(pl::viIsScreenBlack());
}

TEST_F(NiNGCRendererTest, AnUnknownTelevisionFormatIsShownAsNtsc)
{
    // The format has to be in place before Init, which is called without a mode here and so picks
    // one from the television format.
    pl::viSetTvFormat(7);
    Init();
    EXPECT_STREQ(NiRenderer::ms_acErrorString, "Invalid VI mode detected.");
    ASSERT_NE(renderer->GetRenderMode(), nullptr);
    EXPECT_EQ(renderer->GetRenderMode()->viTvMode, pl::GX_NTSC_480_INT_DF.viTvMode);
    EXPECT_EQ(renderer->GetRenderMode()->xfbHeight, pl::GX_NTSC_480_INT_DF.xfbHeight);
    EXPECT_EQ(pl::viGetConfiguration().viTvMode, pl::GX_NTSC_480_INT_DF.viTvMode);
    // The error text is static and outlives this test, so it is emptied to keep it from showing up
    // in a later one.
    NiRenderer::ms_acErrorString[0] = '\0';
}

// Gives each frame a grey of its own and reads the first byte of the buffer on show, so that byte
// tells which frame the television has. A lost, repeated or swapped frame changes the sequence
// compared at the end.
TEST_F(NiNGCRendererTest, FramesAreShownInOrderWithAtMostTwoQueued)
{
    Init();
    NiNGCRenderer::ms_turnOffBlackScreen = true;
    // The count runs on across tests, so the later check compares against this starting value.
    const std::uint32_t failedSleeps = pl::osGetFailedSleepCount();
    std::vector<std::uint8_t> shown;
    const int frames = 6;
    for (int f = 0; f < frames; ++f)
    {
        renderer->BeginFrame();
        // BeginFrame waits while two frames are queued, so on its return there is room for one
        // more. Close then adds this frame, which gives the limit of two checked below.
        EXPECT_LE(NiNGCRenderer::ms_kRenderQueue.Count(), 1u) << "frame " << f;
        // Frame 0 has grey 20 and frame 5 has 20 + 30 * 5 = 170, so all levels fit in a byte and
        // lie far enough apart to have different luminance.
        const float level = (20.0f + 30.0f * f) / 255.0f;
        renderer->SetBackgroundColor(NiColor(level, level, level));
        renderer->BeginUsingDefaultRenderTargetGroup(7);
        Close();
        EXPECT_LE(NiNGCRenderer::ms_kRenderQueue.Count(), 2u) << "frame " << f;
        // The processor makes frames twice as fast as the television shows them.
        pl::viRunVirtualTime(pl::TIME_BASE_TICKS_PER_SECOND / 120);
        // The shown buffer may still be null early on, so it is tested before its first byte is
        // read.
        if (const void* xfb = pl::viGetShownFrameBuffer())
            shown.push_back(static_cast<const std::uint8_t*>(xfb)[0]);
    }
    // After the last frame nothing new is queued, and ten retraces are more than enough to show
    // the two frames that can still be waiting.
    for (int i = 0; i < 10; ++i)
    {
        pl::viWaitForRetrace();
        shown.push_back(static_cast<const std::uint8_t*>(pl::viGetShownFrameBuffer())[0]);
    }
    EXPECT_EQ(NiNGCRenderer::ms_kRenderQueue.Count(), 0u);
    EXPECT_FALSE(pl::viIsScreenBlack()) << "the first flip lifts the black screen";
    std::vector<std::uint8_t> distinct;
    // A frame that stays on show for several samples counts once. Only neighbours are merged, so a
    // frame that came back after another one would still appear twice and fail the comparison.
    for (std::uint8_t y : shown)
        if (distinct.empty() || distinct.back() != y)
            distinct.push_back(y);
    // The sequence starts with black, which is on show before the first frame has been flipped in.
    std::vector<std::uint8_t> expected = {pl::viRgbToYCbCr(0, 0, 0).y};
    for (int f = 0; f < frames; ++f)
    {
        const std::uint8_t level = static_cast<std::uint8_t>(20 + 30 * f);
        expected.push_back(pl::viRgbToYCbCr(level, level, level).y);
    }
    EXPECT_EQ(distinct, expected);
    // No sleep gave up: whenever BeginFrame waited for room in the queue, something woke it.
    EXPECT_EQ(pl::osGetFailedSleepCount(), failedSleeps);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
    // The frame number goes up once for each displayed frame, so six frames leave it at 6.
    EXPECT_EQ(NiNGCRenderer::ms_uiFrameID, static_cast<std::uint32_t>(frames));
}

TEST_F(NiNGCRendererTest, BeginFrameSleepsOnlyWithTwoFramesQueued)
{
    Init();
    // A held processor never reaches a break point, so nothing wakes a
    // sleeper: a sleep shows as one that gave up.
    pl::gxSimStallProcessor(true);
    // Sleeps that gave up are counted from here, since earlier tests may have left some.
    const std::uint32_t failed = pl::osGetFailedSleepCount();
    renderer->BeginFrame();
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    Close();
    // The frame stays queued because the held processor cannot pass its break point. With a
    // running processor the first frame leaves the queue at once, as the next test shows.
    EXPECT_EQ(NiNGCRenderer::ms_kRenderQueue.Count(), 1u);
    renderer->BeginFrame(); // one queued: no sleep
    EXPECT_EQ(pl::osGetFailedSleepCount(), failed);
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    Close();
    EXPECT_EQ(NiNGCRenderer::ms_kRenderQueue.Count(), 2u);
    renderer->BeginFrame(); // two queued: sleeps once
    EXPECT_EQ(pl::osGetFailedSleepCount(), failed + 1);
    // The processor is let go before the third frame is finished, so that the break points of the
    // two waiting frames can be reached.
    pl::gxSimStallProcessor(false);
    renderer->EndFrame();
    renderer->DisplayFrame();
}

// Follows the two frame buffers through one flip. The buffer at ms_pvFB0Addr is on show at the
// start, so the first copy goes to the other one and the second copy would overwrite what the
// television is reading.
TEST_F(NiNGCRendererTest, ACopyIntoTheBufferOnShowWaitsForTheRetrace)
{
    Init();
    // Frame 1 is copied into the second buffer and released at once; frame 2
    // goes to the first, which is still on show until a retrace flips.
    renderer->BeginFrame();
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    Close();
    // The target of the first copy is not on show, so its break point was passed without waiting
    // and the queue is empty again.
    EXPECT_EQ(NiNGCRenderer::ms_kRenderQueue.Count(), 0u);
    renderer->BeginFrame();
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    Close();
    EXPECT_EQ(NiNGCRenderer::ms_kRenderQueue.Count(), 1u);
    // The flag marks that the processor is being held at a break point until the display has moved
    // on. Without the hold, frame 2 would be copied over the picture still on show.
    EXPECT_TRUE(NiNGCRenderer::ms_bRenderBPWait);
    EXPECT_EQ(NiNGCRenderer::ms_pvFBDisplay, NiNGCRenderer::ms_pvFB0Addr);

    // One retrace does two things: it puts frame 1 on show, and since that frees the first buffer,
    // it releases the copy of frame 2 and empties the queue.
    pl::viWaitForRetrace();
    EXPECT_EQ(NiNGCRenderer::ms_pvFBDisplay, NiNGCRenderer::ms_pvFB1Addr);
    EXPECT_EQ(pl::viGetShownFrameBuffer(), NiNGCRenderer::ms_pvFB1Addr);
    EXPECT_EQ(NiNGCRenderer::ms_kRenderQueue.Count(), 0u);
    EXPECT_FALSE(NiNGCRenderer::ms_bRenderBPWait);
}

// Covers the three ways out for purged geometry: waiting until enough frames have been displayed,
// going at once because its last use is long past, and being forced out. Frames already sent may
// still refer to its arrays and lists, which is why it waits at all.
TEST_F(NiNGCRendererTest, PurgedGeometryIsFreedThreeFramesAfterItsLastUse)
{
    Init();
    NiPointer<NiTriShapeData> data = Square();
    NiTriShape* shape = Shape(data);
    Open();
    Draw(shape);
    // The companion data is made by the first draw. Without it there would be nothing to defer,
    // and the rest of the test would prove nothing.
    ASSERT_NE(data->GetRendererData(), nullptr);
    Close();
    // Taken while the mesh is still alive, so the difference measured later includes what the
    // purge itself gives up.
    const std::size_t live = allocator.live.size();
    // The data goes in the frame after its last use: the companion and the
    // arrays it took over wait.
    shapes.clear();
    // The shape holds the data too, so it takes both the cleared list and this line to let the
    // data go and have its companion put on the purge list.
    data = nullptr;
    ASSERT_NE(NiNGCRenderer::ms_pkPurgedGeometry, nullptr);
    EXPECT_EQ(NiNGCRenderer::ms_pkPurgedGeometry->GetEffectiveSize(), 1u);
    // Two more displayed frames must leave the entry in place, and the third, below, must free it.
    for (int f = 0; f < 2; ++f)
    {
        renderer->BeginFrame();
        renderer->BeginUsingDefaultRenderTargetGroup(7);
        Close();
        EXPECT_EQ(NiNGCRenderer::ms_pkPurgedGeometry->GetEffectiveSize(), 1u) << "display " << f;
    }
    renderer->BeginFrame();
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    Close();
    EXPECT_EQ(NiNGCRenderer::ms_pkPurgedGeometry->GetEffectiveSize(), 0u);
    // The comparison is strict, so at least five blocks have to be gone.
    EXPECT_LT(allocator.live.size(), live - 4) << "companion, lists and adopted arrays freed";

    // Purged five frames after its use: freed at once.
    data = Square();
    shape = Shape(data);
    Open();
    Draw(shape);
    Close();
    // Four empty frames pass while the data is still alive. By the time it is purged its last use
    // lies far enough back, so it never stays on the waiting list.
    for (int f = 0; f < 4; ++f)
    {
        renderer->BeginFrame();
        renderer->BeginUsingDefaultRenderTargetGroup(7);
        Close();
    }
    shapes.clear();
    data = nullptr;
    EXPECT_EQ(NiNGCRenderer::ms_pkPurgedGeometry->GetEffectiveSize(), 0u);

    // Forced: at once.
    data = Square();
    shape = Shape(data);
    Open();
    Draw(shape);
    Close();
    shapes.clear();
    data = nullptr;
    // Shows that the entry was waiting, so that the zero after the forced call is the work of that
    // call.
    EXPECT_EQ(NiNGCRenderer::ms_pkPurgedGeometry->GetEffectiveSize(), 1u);
    renderer->DeferredFree(true);
    EXPECT_EQ(NiNGCRenderer::ms_pkPurgedGeometry->GetEffectiveSize(), 0u);
}

TEST_F(NiNGCRendererTest, BackgroundDepthAndClearRectangles)
{
    Init();
    // The clear depth is held in 24 bits: 20,000,000 is more than 16,777,215 and is cut to
    // 0xFFFFFF, and a negative value is raised to 0.
    renderer->SetDepthClear(2.0e7f);
    EXPECT_EQ(renderer->GetDepthClearValue(), 0xFFFFFFu);
    renderer->SetDepthClear(-1.0f);
    EXPECT_EQ(renderer->GetDepthClearValue(), 0u);
    renderer->SetBackgroundColor(NiColorA(1.0f, 0.5f, 0.0f, 1.0f));
    NiColorA c;
    renderer->GetBackgroundColor(c);
    EXPECT_EQ(c.r, 1.0f);
    // The colour is kept in bytes and fractions are dropped: 0.5 * 255 = 127.5 becomes 127, so
    // reading it back gives 127 / 255 and not the 0.5 that was set.
    EXPECT_EQ(c.g, 127.0f / 255.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(pl::gxGetState().copyClear, (pl::GxColor{255, 127, 0, 255}));

    Open();
    pl::gxClearCallLog();
    // The rectangles are left, right, top, bottom with 1 at the top. In the second row left is
    // 0.0015625 * 640 = 1, lowered to 0, and right is 320. The top is 0.01 * 480 = 4.8, giving 4,
    // and the height of 0.49 * 480 = 235.2 ends as 236.
    const struct
    {
        NiRect<float> rect;
        const char* source;
    } rows[] = {
        {NiRect<float>(0.25f, 0.75f, 1.0f, 0.0f), "GXSetDispCopySrc(160, 0, 320, 480)"},
        // Odd corners are lowered and odd sizes raised to whole pixel pairs.
        {NiRect<float>(0.0015625f, 0.5f, 0.99f, 0.5f), "GXSetDispCopySrc(0, 4, 320, 236)"},
    };
    for (const auto& row : rows)
    {
        pl::gxClearCallLog();
        renderer->ClearBuffer(&row.rect, 5);
        const std::vector<std::string> sources = Calls("GXSetDispCopySrc");
        // Two calls are expected: one narrows the copy source to the rectangle, and one sets it
        // back to the whole screen. Without the second, the next copy to the display would take
        // just the cleared part.
        ASSERT_EQ(sources.size(), 2u);
        EXPECT_EQ(sources[0], row.source);
        EXPECT_EQ(sources[1], "GXSetDispCopySrc(0, 0, 640, 480)");
        // A clear is done as a copy to no destination with the clearing flag set, so nothing
        // reaches a frame buffer.
        EXPECT_EQ(Calls("GXCopyDisp(null, 1)").size(), 1u);
    }
    // Colour kept: colour writes off around the copy.
    pl::gxClearCallLog();
    renderer->ClearBuffer(nullptr, 4);
    EXPECT_EQ(Calls("GXSetColorUpdate"),
              (std::vector<std::string>{"GXSetColorUpdate(0)", "GXSetColorUpdate(1)"}));
    Close();
}

TEST_F(NiNGCRendererTest, ViewportsFromNormalisedRectangles)
{
    Init();
    Open();
    NiPointer<NiCamera> camera = new NiCamera();
    // The rectangles have y pointing up, while the viewport counts from the top. In the second row
    // top 1 gives y = 0, and the height is (1 - 0.5) * 480 = 240.
    const struct
    {
        NiRect<float> port;
        float x, y, w, h;
    } rows[] = {{NiRect<float>(0, 1, 1, 0), 0, 0, 640, 480},
                {NiRect<float>(0.5f, 1, 1, 0.5f), 320, 0, 320, 240}};
    for (const auto& row : rows)
    {
        camera->SetViewPort(row.port);
        // The viewport is worked out in this call, so a changed port on the camera takes effect
        // only when the camera is set again.
        renderer->SetCameraData(camera);
        const float* v = pl::gxGetState().viewport;
        EXPECT_EQ(v[0], row.x);
        EXPECT_EQ(v[1], row.y);
        EXPECT_EQ(v[2], row.w);
        EXPECT_EQ(v[3], row.h);
    }
    Close();
}

// Follows one mesh through the life of its display list: built by the first draw, called again
// while nothing changes, kept while the positions move to other memory, and rebuilt when the
// primitive changes.
TEST_F(NiNGCRendererTest, ShapesDrawThroughAnIndexList)
{
    Init();
    NiPointer<NiTriShapeData> data = Square();
    NiTriShape* shape = Shape(data);
    Open();

    pl::gxClearDraws();
    Draw(shape);
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    const pl::GxDraw& draw = pl::gxGetDraws()[0];
    EXPECT_EQ(draw.primitive, pl::GX_TRIANGLES);
    EXPECT_EQ(Indices(draw), (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(draw.state.vtxDesc[pl::GX_VA_POS], pl::GX_INDEX16);
    EXPECT_EQ(draw.state.vtxDesc[pl::GX_VA_NRM], pl::GX_INDEX16);
    EXPECT_EQ(draw.state.vtxDesc[pl::GX_VA_CLR0], pl::GX_NONE);
    // The first draw reads the positions from the mesh's own array. Copies come in when the
    // positions are marked as changed.
    EXPECT_EQ(draw.state.arrays[pl::GX_VA_POS], static_cast<const void*>(data->GetVertices()));

    // The list's bytes: the primitive, the count, then position and normal
    // indices, big-endian.
    auto* companion = static_cast<NiNGCGeometryData*>(data->GetRendererData());
    // The companion holds more than one copy of the list, and m_ucListCopy tells which one is
    // current.
    const std::uint8_t* list = companion->m_kLists.m_apucList[companion->m_ucListCopy];
    // 0x90 opens triangles in vertex format 0, and 0x0006 is the count. Vertex 0 follows as
    // position 0 and normal 0, then vertex 1 as position 1 and normal 1. Each index takes two
    // bytes, high byte first.
    const std::uint8_t head[] = {0x90, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), list));

    // Unchanged: the same list is called again, nothing is built.
    pl::gxClearCallLog();
    pl::gxClearDraws();
    Draw(shape);
    EXPECT_TRUE(Calls("GXBeginDisplayList").empty());
    EXPECT_EQ(pl::gxGetDraws().size(), 1u);

    // Changed positions go into a copy; the next change into the other one.
    data->MarkAsChanged(NiGeometryData::VERTEX_MASK);
    pl::gxClearDraws();
    Draw(shape);
    // The address is taken from the recorded draw, so it is the array this very draw used. It has
    // to differ from the one used after the next change, since both draws belong to the same frame
    // and the earlier one must keep its values.
    const void* first = pl::gxGetDraws().back().state.arrays[pl::GX_VA_POS];
    EXPECT_NE(first, static_cast<const void*>(data->GetVertices()));
    data->MarkAsChanged(NiGeometryData::VERTEX_MASK);
    Draw(shape);
    const void* second = pl::gxGetDraws().back().state.arrays[pl::GX_VA_POS];
    EXPECT_NE(second, first);
    EXPECT_NE(second, static_cast<const void*>(data->GetVertices()));

    // Wireframe rebuilds the list as one line strip.
    NiPointer<NiWireframeProperty> wire = new NiWireframeProperty();
    wire->SetFlags(1);
    shape->GetCurrentPropertyState()->SetProperty(wire);
    pl::gxClearDraws();
    Draw(shape);
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(pl::gxGetDraws()[0].primitive, pl::GX_LINESTRIP);
    // The indices are the same six as before. What changes is the primitive they are sent with,
    // and as that is part of the list's bytes the old list cannot be called again.
    EXPECT_EQ(Indices(pl::gxGetDraws()[0]), (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
    Close();
}

// The mesh is checked before anything is sent. A refused one must leave no graphics call, no draw
// and no companion data, so that the next draw finds the state it expects.
TEST_F(NiNGCRendererTest, MeshesThatCannotBeDrawnLeaveEverythingAsItWas)
{
    Init();
    struct Row
    {
        const char* what;
        NiPointer<NiTriShapeData> data;
    };
    NiPointer<NiTriShapeData> empty = Square();
    empty->Replace(0, Array<std::uint16_t>({0}));
    // 21,846 triangles: 65,538 indices, more than a draw's 16-bit count holds.
    NiPointer<NiTriShapeData> large = Square();
    auto* many = static_cast<std::uint16_t*>(_NiMalloc(sizeof(std::uint16_t) * 3 * 21846, 32, nullptr));
    // The values stay within 0 to 2 and all fit the four vertices, so the count alone can be the
    // reason this mesh is refused.
    for (unsigned int i = 0; i < 3 * 21846; ++i)
        many[i] = static_cast<std::uint16_t>(i % 3);
    large->Replace(21846, many);
    // The second row's largest index is 4, one past the last of the four vertices.
    const Row rows[] = {
        {"no triangles", empty},
        {"an index past the vertices", Square({0, 1, 2, 0, 2, 4})},
        {"more indices than 16 bits count", large},
    };
    Open();
    for (const Row& row : rows)
    {
        NiTriShape* shape = Shape(row.data);
        // The log is emptied inside the loop, so a call made for one mesh cannot be blamed on the
        // next.
        pl::gxClearCallLog();
        pl::gxClearDraws();
        Draw(shape);
        EXPECT_TRUE(pl::gxGetCallLog().empty()) << row.what;
        EXPECT_TRUE(pl::gxGetDraws().empty()) << row.what;
        EXPECT_EQ(row.data->GetRendererData(), nullptr) << row.what;
    }
    Close();
}

TEST_F(NiNGCRendererTest, StripsDrawOneSegmentPerStrip)
{
    Init();
    NiPointer<NiTriStripsData> data = new NiTriStripsData();
    // The qualified name picks the base class's version, which sets the vertices. The strip
    // version called next takes the strip lengths and the indices.
    data->NiGeometryData::Replace(
        6, Array<NiPoint3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}}), nullptr,
        nullptr, nullptr, 0, 0);
    // The indices of both strips lie one after another: the first strip takes four, and the second
    // starts at the fifth entry, whose value is 3. A strip of n indices gives n - 2 triangles,
    // here 2 and 1.
    data->Replace(2, Array<std::uint16_t>({4, 3}), Array<std::uint16_t>({0, 1, 2, 3, 3, 4, 5}));
    NiPointer<NiTriStrips> strips = new NiTriStrips(data);
    strips->SetPropertyState(new NiPropertyState());
    strips->SetEffectState(new NiDynamicEffectState());
    strips->Update(0.0f);
    Open();
    pl::gxClearCallLog();
    pl::gxClearDraws();
    renderer->SetCurrentStates(strips->GetCurrentPropertyState(), strips->GetCurrentEffectState());
    renderer->RenderTristrips(strips);
    // One list call for each strip. A single strip over all seven indices would add triangles that
    // join the two.
    EXPECT_EQ(Calls("GXCallDisplayList").size(), 2u);
    ASSERT_EQ(pl::gxGetDraws().size(), 2u);
    EXPECT_EQ(pl::gxGetDraws()[0].primitive, pl::GX_TRIANGLESTRIP);
    EXPECT_EQ(Indices(pl::gxGetDraws()[0]), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Indices(pl::gxGetDraws()[1]), (std::vector<std::int32_t>{3, 4, 5}));
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
    Close();
}

TEST_F(NiNGCRendererTest, LinesFollowTheirConnectionFlags)
{
    Init();
    struct Case
    {
        std::vector<std::uint8_t> flags;
        std::uint32_t primitive;
        std::vector<std::int32_t> indices;
    };
    // Flag i joins vertex i to the next one, and the last flag joins back to vertex 0. One
    // unbroken run becomes a strip, even when it wraps: 0, 1, 1, 1 gives 1, 2, 3, 0. Separate runs
    // become pairs: 1, 0, 1, 1 gives 0-1, 2-3 and 3-0.
    const Case cases[] = {
        {{1, 1, 1, 0}, pl::GX_LINESTRIP, {0, 1, 2, 3}},   {{1, 1, 1, 1}, pl::GX_LINESTRIP, {0, 1, 2, 3, 0}},
        {{0, 1, 1, 1}, pl::GX_LINESTRIP, {1, 2, 3, 0}},   {{1, 0, 1, 0}, pl::GX_LINES, {0, 1, 2, 3}},
        {{1, 0, 1, 1}, pl::GX_LINES, {0, 1, 2, 3, 3, 0}},
    };
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.flags));
        // Normals in the data are not drawn: lines are lit without them.
        auto* connections = static_cast<std::uint8_t*>(_NiMalloc(4, 32, nullptr));
        std::copy(c.flags.begin(), c.flags.end(), connections);
        NiPointer<NiLinesData> data =
            new NiLinesData(4, Array<NiPoint3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), nullptr,
                            nullptr, 0, connections);
        // The data gets its own vertex array back, so the normals are the one thing that is new.
        data->Replace(4, data->GetVertices(), Array<NiPoint3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}),
                      nullptr, nullptr, 0, 0);
        NiPointer<NiLines> lines = new NiLines(data);
        lines->SetPropertyState(new NiPropertyState());
        lines->SetEffectState(new NiDynamicEffectState());
        lines->Update(0.0f);
        pl::gxClearCallLog();
        pl::gxClearDraws();
        renderer->SetCurrentStates(lines->GetCurrentPropertyState(), lines->GetCurrentEffectState());
        // The call goes through the object, which picks the renderer's routine for its kind.
        lines->RenderImmediate(renderer);
        ASSERT_EQ(pl::gxGetDraws().size(), 1u);
        const pl::GxDraw& draw = pl::gxGetDraws()[0];
        EXPECT_EQ(draw.primitive, c.primitive);
        EXPECT_EQ(Indices(draw), c.indices);
        EXPECT_EQ(draw.state.vtxDesc[pl::GX_VA_POS], pl::GX_INDEX16);
        EXPECT_EQ(draw.state.vtxDesc[pl::GX_VA_NRM], pl::GX_NONE);
        EXPECT_EQ(Calls("GXSetLineWidth"), (std::vector<std::string>{"GXSetLineWidth(6, 0)"}));
    }

    // No set flag: nothing is drawn.
    auto* none = static_cast<std::uint8_t*>(_NiMalloc(3, 32, nullptr));
    std::fill(none, none + 3, std::uint8_t{0});
    NiPointer<NiLines> idle = new NiLines(
        new NiLinesData(3, Array<NiPoint3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), nullptr, nullptr, 0, none));
    idle->SetPropertyState(new NiPropertyState());
    idle->SetEffectState(new NiDynamicEffectState());
    pl::gxClearDraws();
    renderer->SetCurrentStates(idle->GetCurrentPropertyState(), idle->GetCurrentEffectState());
    idle->RenderImmediate(renderer);
    EXPECT_TRUE(pl::gxGetDraws().empty());

    // Lines over triangle data (a file may link any data) draw nothing.
    NiPointer<NiLines> mislinked = new NiLines();
    // The data is a triangle mesh, so it has no connection flags to follow. The kind has to be
    // checked before anything is read from it.
    mislinked->SetModelData(Square());
    mislinked->SetPropertyState(new NiPropertyState());
    mislinked->SetEffectState(new NiDynamicEffectState());
    renderer->SetCurrentStates(mislinked->GetCurrentPropertyState(), mislinked->GetCurrentEffectState());
    mislinked->RenderImmediate(renderer);
    EXPECT_TRUE(pl::gxGetDraws().empty());
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
    Close();
}

// A square's corners are sent as c - U - R, c - U + R, c + U + R and c + U - R. Here c is the
// centre, and U and R are the camera's up and right in model space, multiplied by radius times
// size.
TEST_F(NiNGCRendererTest, ParticlesAreSquaresFacingTheCamera)
{
    Init();
    // The camera at the origin looks along +X with up +Y and right +Z, so
    // every square lies in a plane of constant X and faces back along -X.
    struct Corner
    {
        float x, y, z;
    };
    struct Case
    {
        const char* what;
        // The scale of the object. At scale 2 the second particle reaches 1 * 3 * 2 = 6 units from
        // its centre at y = 3, so its y runs from -3 to 9 and its z from -6 to 6.
        float scale;
        bool wireframe;
        std::uint32_t primitive;
        // Both drawn particles' corners, in model space, in the order sent.
        std::vector<Corner> corners;
        // Shared by all corners and not brought to unit length. It is the product of the two axes,
        // so at scale 2 its length is 2 * 2 = 4.
        Corner normal;
    };
    const Case cases[] = {
        // Radius 2 and size 0.5 reach 1 unit along up and right; radius 1
        // and size 3 reach 3.
        {"scale 1", 1.0f, false, pl::GX_QUADS,
         {{5, -1, -1}, {5, -1, 1}, {5, 1, 1}, {5, 1, -1}, {0, 0, -3}, {0, 0, 3}, {0, 6, 3}, {0, 6, -3}},
         {-1, 0, 0}},
        // The camera's axes seen from an object of scale 2 are twice as long.
        {"scale 2", 2.0f, false, pl::GX_QUADS,
         {{5, -2, -2}, {5, -2, 2}, {5, 2, 2}, {5, 2, -2}, {0, -3, -6}, {0, -3, 6}, {0, 9, 6}, {0, 9, -6}},
         {-4, 0, 0}},
        {"wireframe", 1.0f, true, pl::GX_LINESTRIP,
         {{5, -1, -1}, {5, -1, 1}, {5, 1, 1}, {5, 1, -1}, {0, 0, -3}, {0, 0, 3}, {0, 6, 3}, {0, 6, -3}},
         {-1, 0, 0}},
    };
    // One colour for each particle, the same for its four corners, so corner i uses entry i / 4.
    // The texture pairs below repeat for every square and are picked by i % 4.
    const pl::GxColor colours[2] = {{255, 0, 0, 255}, {0, 255, 0, 0}};
    const float textures[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Three particles of which the first two are active.
        NiPointer<NiParticlesData> data = new NiParticlesData(
            3, Array<NiPoint3>({{5, 0, 0}, {0, 3, 0}, {100, 100, 100}}),
            Array<NiColorA>({{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 1}}), Array<float>({2, 1, 7}),
            Array<float>({0.5f, 3, 7}));
        // The third particle has values of its own, far from the others, so it would be noticed if
        // it were drawn.
        data->SetActiveVertexCount(2);
        NiPointer<NiParticles> particles = new NiParticles(data);
        particles->SetScale(c.scale);
        particles->SetPropertyState(new NiPropertyState());
        particles->SetEffectState(new NiDynamicEffectState());
        if (c.wireframe)
        {
            NiPointer<NiWireframeProperty> wire = new NiWireframeProperty();
            wire->SetFlags(1);
            particles->GetCurrentPropertyState()->SetProperty(wire);
        }
        particles->Update(0.0f);
        pl::gxClearDraws();
        renderer->SetCurrentStates(particles->GetCurrentPropertyState(), particles->GetCurrentEffectState());
        particles->RenderImmediate(renderer);
        ASSERT_EQ(pl::gxGetDraws().size(), 1u);
        const pl::GxDraw& draw = pl::gxGetDraws()[0];
        EXPECT_EQ(draw.primitive, c.primitive);
        EXPECT_EQ(draw.state.vtxDesc[pl::GX_VA_POS], pl::GX_DIRECT);
        EXPECT_EQ(draw.state.vtxDesc[pl::GX_VA_NRM], pl::GX_DIRECT);
        EXPECT_EQ(draw.state.vtxDesc[pl::GX_VA_CLR0], pl::GX_INDEX16);
        EXPECT_EQ(draw.state.vtxDesc[pl::GX_VA_TEX0], pl::GX_DIRECT);
        // This one has to stop the test, because the loop below reads the expected corners by the
        // index of the drawn vertex.
        ASSERT_EQ(draw.vertices.size(), c.corners.size());
        for (std::size_t i = 0; i < draw.vertices.size(); ++i)
        {
            SCOPED_TRACE(i);
            const pl::GxVertex& v = draw.vertices[i];
            EXPECT_FLOAT_EQ(v.position[0], c.corners[i].x);
            EXPECT_FLOAT_EQ(v.position[1], c.corners[i].y);
            EXPECT_FLOAT_EQ(v.position[2], c.corners[i].z);
            EXPECT_FLOAT_EQ(v.normal[0], c.normal.x);
            EXPECT_FLOAT_EQ(v.normal[1], c.normal.y);
            EXPECT_FLOAT_EQ(v.normal[2], c.normal.z);
            EXPECT_EQ(v.color[0], colours[i / 4]);
            EXPECT_FLOAT_EQ(v.texCoord[0][0], textures[i % 4][0]);
            EXPECT_FLOAT_EQ(v.texCoord[0][1], textures[i % 4][1]);
        }
    }

    // Vertex counts changed under the particles: never more particles than
    // vertices are drawn, and one past the radii and sizes given counts 1.0
    // for both.
    NiPointer<NiParticlesData> changing = new NiParticlesData(
        2, Array<NiPoint3>({{5, 0, 0}, {5, 0, 0}}), nullptr, Array<float>({2, 2}), Array<float>({2, 2}));
    NiPointer<NiParticles> changed = new NiParticles(changing);
    changed->SetPropertyState(new NiPropertyState());
    changed->SetEffectState(new NiDynamicEffectState());
    changed->Update(0.0f);
    struct Change
    {
        std::uint16_t vertices;
        std::size_t drawn;
        float lastHalfWidth;
    };
    // The radii and sizes keep their two entries while the vertex count changes. With one vertex,
    // one square of 4 corners is drawn, with half width 2 * 2 = 4. With three, 12 corners are
    // drawn, and the last square has no radius or size entry, so its half width is 1 * 1 = 1.
    for (const Change& c : {Change{1, 4, 4.0f}, Change{3, 12, 1.0f}})
    {
        SCOPED_TRACE(c.vertices);
        NiPoint3* centres = static_cast<NiPoint3*>(_NiMalloc(c.vertices * sizeof(NiPoint3), 32, nullptr));
        for (std::uint16_t i = 0; i < c.vertices; ++i)
            centres[i] = NiPoint3(5, 0, 0);
        changing->Replace(c.vertices, centres, nullptr, nullptr, nullptr, 0, 0);
        changing->SetActiveVertexCount(c.vertices);
        changing->MarkAsChanged(NiGeometryData::VERTEX_MASK);
        pl::gxClearDraws();
        renderer->SetCurrentStates(changed->GetCurrentPropertyState(), changed->GetCurrentEffectState());
        changed->RenderImmediate(renderer);
        ASSERT_EQ(pl::gxGetDraws().size(), 1u);
        const pl::GxDraw& draw = pl::gxGetDraws()[0];
        ASSERT_EQ(draw.vertices.size(), c.drawn);
        // The last square's first corner: c - k(U + R).
        EXPECT_FLOAT_EQ(draw.vertices[c.drawn - 4].position[1], -c.lastHalfWidth);
        EXPECT_FLOAT_EQ(draw.vertices[c.drawn - 4].position[2], -c.lastHalfWidth);
    }

    // No active particle, or data of another kind: nothing is drawn.
    NiPointer<NiParticlesData> idleData =
        new NiParticlesData(1, Array<NiPoint3>({{5, 0, 0}}), nullptr, nullptr, nullptr);
    idleData->SetActiveVertexCount(0);
    NiPointer<NiParticles> idle = new NiParticles(idleData);
    NiPointer<NiParticles> mislinked = new NiParticles();
    mislinked->SetModelData(Square());
    // The casts turn the smart pointers into plain ones, so that the list has one element type.
    // The smart pointers above keep both objects alive during the loop.
    for (NiParticles* p : {static_cast<NiParticles*>(idle), static_cast<NiParticles*>(mislinked)})
    {
        p->SetPropertyState(new NiPropertyState());
        p->SetEffectState(new NiDynamicEffectState());
        pl::gxClearDraws();
        renderer->SetCurrentStates(p->GetCurrentPropertyState(), p->GetCurrentEffectState());
        p->RenderImmediate(renderer);
        EXPECT_TRUE(pl::gxGetDraws().empty());
    }
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
    Close();
}

TEST_F(NiNGCRendererTest, OnlyChangedStateIsSentAndABatchSetsItOnce)
{
    Init();
    NiTriShape* a = Shape(Square());
    NiTriShape* b = Shape(Square());
    // Both shapes now share one property state, so drawing b after a brings no change of blending,
    // depth, culling, fog or dithering.
    b->SetPropertyState(a->GetCurrentPropertyState());
    Open();
    Draw(a);
    pl::gxClearCallLog();
    Draw(b);
    // Same properties: the cached states send nothing; the channel and the
    // alpha test are per draw.
    EXPECT_TRUE(Calls("GXSetBlendMode").empty());
    EXPECT_TRUE(Calls("GXSetZMode").empty());
    EXPECT_TRUE(Calls("GXSetCullMode").empty());
    EXPECT_TRUE(Calls("GXSetFog").empty());
    EXPECT_TRUE(Calls("GXSetDither").empty());
    EXPECT_EQ(Calls("GXSetChanCtrl").size(), 1u);

    pl::gxClearCallLog();
    // The states are set once for the whole batch, and those of a stand for both shapes. Each
    // batched shape then adds just its list call, which gives one channel set-up and two lists.
    renderer->BeginBatch(a->GetCurrentPropertyState(), a->GetCurrentEffectState());
    renderer->BatchRenderShape(a);
    renderer->BatchRenderShape(b);
    renderer->EndBatch();
    EXPECT_EQ(Calls("GXSetChanCtrl").size(), 1u);
    EXPECT_EQ(Calls("GXCallDisplayList").size(), 2u);
    Close();
}

TEST_F(NiNGCRendererTest, ModelTransformPutsTheCameraIntoModelSpace)
{
    Init();
    Open();
    NiTransform t;
    // The rotation stays identity, so only the scale and the move have to be undone to get the
    // camera's place in the model.
    t.MakeIdentity();
    t.m_fScale = 2.0f;
    t.m_Translate = NiPoint3(0, 0, 5);
    renderer->SetModelTransform(t);
    // The camera at the origin, up along its second axis, seen from a model
    // of scale 2 moved 5 along z.
    EXPECT_FLOAT_EQ(renderer->GetModelCameraUp().Length(), 2.0f);
    EXPECT_FLOAT_EQ(renderer->GetModelCameraRight().Length(), 2.0f);
    // The camera's position goes through the inverse transform: (0 - 5) / 2 = -2.5. The camera's
    // axes grow by the scale instead, as their lengths of 2 show, and the particle squares are
    // built from them.
    EXPECT_FLOAT_EQ(renderer->GetModelCameraPosition().z, -2.5f);
    EXPECT_FLOAT_EQ(renderer->GetModelViewMatrix()[2][3],
                    renderer->GetViewMatrix()[2][2] * 5.0f + renderer->GetViewMatrix()[2][3]);
    Close();
}

} // namespace

namespace
{

// The rebuild hook is a plain function pointer and can carry no data with it, so what it sees is
// kept in these variables. The test empties the list before it installs the hook.
std::vector<void*> g_rebuilt;
bool g_interruptsOnAtRebuild = false;

// Notes which texture was asked for and whether interrupts were on at that moment. With interrupts
// on, the call cannot come from inside the interrupt handler.
bool RecordRebuild(void* texture)
{
    g_rebuilt.push_back(texture);
    g_interruptsOnAtRebuild = pl::areInterruptsEnabled();
    return true;
}

TEST_F(NiNGCRendererTest, PalettesAreRebuiltAtTheStartOfAFrameNotInTheInterrupt)
{
    Init();
    g_rebuilt.clear();
    NiNGCRenderer::ms_pfnRebuildPalette = &RecordRebuild;
    // Just the address matters. The recording hook stores it and never looks at what it points to.
    int texture = 0;
    NiNGCRenderer::AddDynamicTexture(&texture);
    NiNGCRenderer::AddDynamicTexture(&texture); // once only
    renderer->BeginFrame();
    EXPECT_EQ(g_rebuilt.size(), 1u) << "rebuilt at the frame's start";
    EXPECT_TRUE(g_interruptsOnAtRebuild) << "on the main thread, outside the interrupt";
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    // Queued during a frame whose break point the processor then passes:
    // the interrupt leaves the palette alone.
    NiNGCRenderer::AddDynamicTexture(&texture);
    pl::gxClearCallLog();
    Close();
    EXPECT_EQ(g_rebuilt.size(), 1u) << "the break point does not rebuild";
    renderer->BeginFrame();
    EXPECT_EQ(g_rebuilt.size(), 2u);
    // The log was cleared before Close, so the count of one covers the end of the last frame and
    // the start of this one together. The processor has to be idle first, since it might still be
    // reading the palette that is about to be rewritten.
    EXPECT_EQ(Calls("GXDrawDone").size(), 1u) << "after the processor went idle";
    EXPECT_EQ(Calls("GXInvalidateTexAll").size(), 1u);
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    Close();
    renderer->BeginFrame(); // nothing queued: nothing rebuilt
    EXPECT_EQ(g_rebuilt.size(), 2u);
    renderer->EndFrame();
    renderer->DisplayFrame();
    // The hook is static and would be called by later tests if it were left set.
    NiNGCRenderer::ms_pfnRebuildPalette = nullptr;
}

} // namespace

namespace
{

// A skin of one bone moving every vertex of the square by (0, 0, 1).
NiPointer<NiSkinInstance> LiftingSkin(std::uint16_t vertices)
{
    // The allocation gives raw memory, so the bone is constructed in place before its fields are
    // written.
    auto* bone = static_cast<NiSkinData::BoneData*>(_NiMalloc(sizeof(NiSkinData::BoneData), 32, nullptr));
    new (bone) NiSkinData::BoneData();
    bone->m_kSkinToBone.MakeIdentity();
    bone->m_usVerts = vertices;
    bone->m_pkBoneVertData = static_cast<NiSkinData::BoneVertData*>(
        _NiMalloc(sizeof(NiSkinData::BoneVertData) * vertices, 32, nullptr));
    // Each vertex hangs on this one bone with its full weight, so its weights add up to 1 and it
    // moves by exactly the bone's transform.
    for (std::uint16_t v = 0; v < vertices; ++v)
        bone->m_pkBoneVertData[v] = NiSkinData::BoneVertData{v, 1.0f};
    NiPointer<NiSkinData> data = new NiSkinData();
    data->SetBones(bone, 1);
    NiPointer<NiSkinInstance> skin = new NiSkinInstance();
    skin->SetSkinData(data);
    // The transforms have to be allocated before the first one can be written. Writing the move
    // here takes the place of an animated bone.
    skin->AllocateBoneTransforms();
    skin->GetBoneTransforms()[0].m_Translate = NiPoint3(0, 0, 1);
    return skin;
}

// The deformed positions and normals live in the skin, which has more than one set of them with
// m_ucCurrent naming the one in use. The mesh's own arrays stay undeformed.
TEST_F(NiNGCRendererTest, SkinnedShapesDrawTheirDeformedVerticesOncePerFrame)
{
    Init();
    NiPointer<NiTriShapeData> data = Square();
    NiTriShape* shape = Shape(data);
    NiPointer<NiSkinInstance> skin = LiftingSkin(4);
    shape->SetSkinInstance(skin);
    Open();
    pl::gxClearDraws();
    Draw(shape);
    Draw(shape);
    ASSERT_EQ(pl::gxGetDraws().size(), 2u);
    const void* first = pl::gxGetDraws()[0].state.arrays[pl::GX_VA_POS];
    EXPECT_EQ(first, static_cast<const void*>(skin->m_apkPositions[skin->m_ucCurrent]));
    EXPECT_EQ(pl::gxGetDraws()[1].state.arrays[pl::GX_VA_POS], first) << "deformed once a frame";
    // Corner 2 is (1, 1, 0) and is lifted to (1, 1, 1). Its normal stays (0, 0, 1), because a move
    // without rotation does not turn normals.
    EXPECT_EQ(skin->m_apkPositions[skin->m_ucCurrent][2], NiPoint3(1, 1, 1));
    EXPECT_EQ(skin->m_apkNormals[skin->m_ucCurrent][2], NiPoint3(0, 0, 1));
    Close();
    Open();
    pl::gxClearDraws();
    Draw(shape);
    // The first frame's draws still point at the other set, so writing the new positions there
    // could change a picture that is not finished.
    EXPECT_NE(pl::gxGetDraws()[0].state.arrays[pl::GX_VA_POS], first) << "the other pair in the next frame";
    Close();

    // A skin naming a fifth vertex does not fit the square: drawn undeformed.
    NiPointer<NiTriShapeData> other = Square();
    NiTriShape* unfit = Shape(other);
    // This skin names vertices 0 to 4, and vertex 4 does not exist in the square. Applying it
    // would read and write past the four vertices.
    unfit->SetSkinInstance(LiftingSkin(5));
    Open();
    pl::gxClearDraws();
    Draw(unfit);
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(pl::gxGetDraws()[0].state.arrays[pl::GX_VA_POS],
              static_cast<const void*>(other->GetVertices()));
    Close();
}

TEST_F(NiNGCRendererTest, ASkinSharedByTwoMeshesDeformsEachInItsOwnRoom)
{
    // A file may link one skin from a small and a larger mesh: each is
    // deformed in turn, into buffers big enough for it.
    Init();
    NiPointer<NiTriShapeData> small = Square();
    std::vector<NiPoint3> points, normals;
    for (int v = 0; v < 300; ++v)
    {
        points.push_back(NiPoint3(static_cast<float>(v), 0, 0));
        normals.push_back(NiPoint3(0, 0, 1));
    }
    // A single triangle that uses vertex 299, so the draw depends on the whole of the larger
    // array.
    NiPointer<NiTriShapeData> large =
        new NiTriShapeData(300, Array(points.data(), points.size()), Array(normals.data(), normals.size()), nullptr, nullptr, 0, 0, 1,
                           Array<std::uint16_t>({0, 1, 299}));
    NiPointer<NiSkinInstance> skin = LiftingSkin(4);
    NiTriShape* first = Shape(small);
    NiTriShape* second = Shape(large);
    first->SetSkinInstance(skin);
    second->SetSkinInstance(skin);
    Open();
    pl::gxClearDraws();
    Draw(first);
    // The skin has already been deformed in this frame, but for the other mesh. The once-a-frame
    // rule must therefore look at the mesh as well as the frame.
    Draw(second);
    ASSERT_EQ(pl::gxGetDraws().size(), 2u);
    // Read after both draws, so it names the set that the second mesh used.
    const NiPoint3* deformed = skin->m_apkPositions[skin->m_ucCurrent];
    EXPECT_EQ(pl::gxGetDraws()[1].state.arrays[pl::GX_VA_POS], static_cast<const void*>(deformed));
    // Vertex 2 of the larger mesh is (2, 0, 0) and is lifted to (2, 0, 1). A result left over from
    // the square would be (1, 1, 1).
    EXPECT_EQ(deformed[2], NiPoint3(2, 0, 1)) << "the larger mesh's own vertex, lifted";
    EXPECT_EQ(deformed[3], NiPoint3(3, 0, 1));
    Close();
}

} // namespace

namespace
{

// A texture pipeline that asks for reflection vectors or tangent frames
// (after its own set-up, which works them out from the textures).
class AskingPipeline : public NiNGCTexturePipeline
{
public:
    AskingPipeline(NiNGCAlphaState* alpha, bool sphere, bool bump, float scale)
        : NiNGCTexturePipeline(alpha), m_bSphere(sphere), m_bBump(bump), m_fScale(scale)
    {
    }
    void SetState(NiNGCRenderer* renderer, const NiPropertyState* properties,
                  const NiDynamicEffectState* effects, const float view[3][4],
                  unsigned int textureSets) override
    {
        // The base version goes first because it sets these fields itself. Values written before
        // it would be lost.
        NiNGCTexturePipeline::SetState(renderer, properties, effects, view, textureSets);
        m_bEnvironmentSphere = m_bSphere;
        m_bEmbossBump = m_bBump;
        m_fBumpScale = m_fScale;
    }

private:
    bool m_bSphere, m_bBump;
    float m_fScale;
};

// The texture coordinates equal the x and y of each corner, so u runs along +x and v along +y.
// That makes the expected tangents easy to work out by hand.
NiPointer<NiTriShapeData> TexturedSquare()
{
    return new NiTriShapeData(4, Array<NiPoint3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                              Array<NiPoint3>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}), nullptr,
                              Array<NiPoint2>({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1, 0, 2,
                              Array<std::uint16_t>({0, 1, 2, 0, 2, 3}));
}

TEST_F(NiNGCRendererTest, BumpMappedMeshesSwitchToTangentFramesByPatchingTheirList)
{
    Init();
    NiPointer<NiTriShapeData> data = TexturedSquare();
    NiTriShape* shape = Shape(data);
    Open();
    Draw(shape);
    auto* companion = static_cast<NiNGCGeometryData*>(data->GetRendererData());
    const unsigned int before = companion->m_ucListCopy;
    EXPECT_EQ(companion->m_kLists.m_apucList[before][0], 0x90);

    // The new pipeline comes after the first draw, so the mesh already has a finished list in
    // format 0 that has to be converted.
    renderer->SetTexturePipeline(new AskingPipeline(renderer->GetAlphaState(), false, true, 2.0f));
    pl::gxClearDraws();
    pl::gxClearCallLog();
    Draw(shape);
    EXPECT_NE(companion->m_ucListCopy, before);
    // The low bits of the first byte choose the vertex format, so going from 0x90 to 0x91 moves
    // the draw from format 0 to format 1. The indices after it stay the same, as one index now
    // picks a whole frame.
    EXPECT_EQ(companion->m_kLists.m_apucList[companion->m_ucListCopy][0], 0x91) << "copied and patched";
    EXPECT_TRUE(Calls("GXBeginDisplayList").empty()) << "not rebuilt";
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(pl::gxGetDraws()[0].vtxFormat, 1u);
    EXPECT_EQ(pl::gxGetDraws()[0].state.vtxDesc[pl::GX_VA_NBT], pl::GX_INDEX16);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);

    // Normal, tangent (along u) and binormal of vertex 0, scaled by 2.
    const auto* frame = static_cast<const NiPoint3*>(pl::gxGetDraws()[0].state.arrays[pl::GX_VA_NBT]);
    // Three vectors are stored for each vertex, so those of vertex v start at 3 * v. The scale of
    // 2 is applied to all three of them.
    EXPECT_EQ(frame[0], NiPoint3(0, 0, 2));
    EXPECT_EQ(frame[1], NiPoint3(2, 0, 0));
    EXPECT_EQ(frame[2], NiPoint3(0, -2, 0));
    Close();
}

// Once a mesh has drawn through tangent frames its list keeps that format:
// when nothing asks for frames any more (a bump texture swapped away), every
// later frame draws the frames last computed, not a copy nobody wrote; a
// skinned mesh's frames take its deformed normals (unscaled).
TEST_F(NiNGCRendererTest, FramesNoLongerAskedForKeepTheLastComputed)
{
    struct Case
    {
        const char* what;
        bool sphere, bump, skinned;
    };
    Init();
    for (const Case c :
         {Case{"tangent frames", false, true, false}, Case{"reflection vectors", true, false, false},
          Case{"skinned tangent frames", false, true, true}})
    {
        SCOPED_TRACE(c.what);
        NiPointer<NiTriShapeData> data = TexturedSquare();
        NiTriShape* shape = Shape(data);
        if (c.skinned)
            shape->SetSkinInstance(LiftingSkin(4));
        renderer->SetTexturePipeline(new AskingPipeline(renderer->GetAlphaState(), c.sphere, c.bump, 2.0f));
        Open();
        pl::gxClearDraws();
        Draw(shape);
        Close();
        ASSERT_EQ(pl::gxGetDraws().size(), 1u);
        const auto* drawn = static_cast<const NiPoint3*>(pl::gxGetDraws()[0].state.arrays[pl::GX_VA_NBT]);
        ASSERT_NE(drawn, nullptr);
        // The 12 vectors are the four vertices' frames of three each. They are copied out, because
        // the later frames may write to the same memory.
        std::vector<NiPoint3> first(drawn, drawn + 12);
        if (c.skinned)
            for (int v = 0; v < 4; ++v)
                first[3 * v] = NiPoint3(0, 0, 1);

        // Asks for neither kind of frame, and its different scale would show if the frames were
        // computed again.
        renderer->SetTexturePipeline(new AskingPipeline(renderer->GetAlphaState(), false, false, 1.0f));
        // Four frames in a row go round a pair of alternating buffers twice, so a set that was not
        // filled in would be met.
        for (int frame = 1; frame <= 4; ++frame)
        {
            Open();
            pl::gxClearDraws();
            Draw(shape);
            ASSERT_EQ(pl::gxGetDraws().size(), 1u);
            EXPECT_EQ(pl::gxGetDraws()[0].vtxFormat, 1u) << frame;
            const auto* frames =
                static_cast<const NiPoint3*>(pl::gxGetDraws()[0].state.arrays[pl::GX_VA_NBT]);
            ASSERT_NE(frames, nullptr);
            EXPECT_EQ(std::vector<NiPoint3>(frames, frames + 12), first) << "frame " << frame;
            Close();
        }
        EXPECT_EQ(pl::gxGetErrorCount(), 0u);
    }
}

TEST_F(NiNGCRendererTest, SphereMapsDrawReflectedEyeVectors)
{
    Init();
    NiPointer<NiTriShapeData> data = TexturedSquare();
    NiTriShape* shape = Shape(data);
    renderer->SetTexturePipeline(new AskingPipeline(renderer->GetAlphaState(), true, false, 1.0f));
    // The frame is opened by hand because Open would set a camera at the origin, and this test
    // needs the eye at (3, 0, 4).
    renderer->BeginFrame();
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    NiPointer<NiCamera> camera = new NiCamera();
    camera->SetTranslate(NiPoint3(3, 0, 4));
    // The camera's world position comes from its update, so this has to run before the renderer
    // takes the camera.
    camera->Update(0.0f);
    renderer->SetCameraData(camera);
    pl::gxClearDraws();
    Draw(shape);
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    const auto* frame = static_cast<const NiPoint3*>(pl::gxGetDraws()[0].state.arrays[pl::GX_VA_NBT]);
    // Vertex 0: eye (3, 0, 4) reflected about +z is (-3, 0, 4); vertex 1 at
    // (1, 0, 0) sees (2, 0, 4) and reflects it to (-2, 0, 4).
    EXPECT_EQ(frame[0], NiPoint3(0, 0, 1));
    // The second vector of each vertex is the reflection 2(n.e)n - e, left at its own length: 2 *
    // 4 * (0, 0, 1) - (3, 0, 4) = (-3, 0, 4). Vertex 1 has its reflection at 3 * 1 + 1 = 4.
    EXPECT_EQ(frame[1], NiPoint3(-3, 0, 4));
    EXPECT_EQ(frame[4], NiPoint3(-2, 0, 4));
    Close();
}

} // namespace

namespace
{

TEST_F(NiNGCRendererTest, ALitUntexturedDrawSetsItsStateBeforeTheDraw)
{
    Init();
    NiPointer<NiTriShapeData> data = Square();
    NiTriShape* shape = Shape(data);
    NiPointer<NiDirectionalLight> sun = new NiDirectionalLight();
    sun->SetDiffuseColor(NiColor(1.0f, 0.5f, 0.25f));
    sun->Update(0.0f);
    shape->GetCurrentEffectState()->AddEffect(sun);
    NiPointer<NiMaterialProperty> material = new NiMaterialProperty();
    material->SetAlpha(0.5f);
    shape->GetCurrentPropertyState()->SetProperty(material);
    Open();
    pl::gxClearDraws();
    Draw(shape);
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    // The state is the one recorded with the draw, so a setting sent after the draw would not be
    // seen here.
    const pl::GxState& gx = pl::gxGetDraws()[0].state;
    // Channel 0 lit by light 0, material from the register; one stage passes
    // the lit colour on, no texture coordinates, no indirect stages.
    EXPECT_EQ(gx.channels, 1);
    EXPECT_TRUE(gx.channelControls[pl::GX_COLOR0].lighting);
    EXPECT_EQ(gx.channelControls[pl::GX_COLOR0].lightMask, 1u);
    EXPECT_EQ(gx.channelControls[pl::GX_COLOR0].materialSource, pl::GX_SRC_REG);
    // Fractions are dropped when colours become bytes: the alpha of 0.5 gives 127, and the light's
    // 0.25 gives 63.75 and so 63.
    EXPECT_EQ(gx.materialColors[0], (pl::GxColor{255, 255, 255, 127}));
    EXPECT_EQ(gx.lights[0].color, (pl::GxColor{255, 127, 63, 255}));
    EXPECT_EQ(gx.tevStages, 1);
    EXPECT_EQ(gx.texGens, 0);
    EXPECT_EQ(gx.indirectStages, 0);
    EXPECT_EQ(gx.tev[0].channel, pl::GX_COLOR0A0);
    EXPECT_EQ(gx.tev[0].texMap, pl::GX_TEXMAP_NULL);
    // The model-view matrix of an object at the origin seen from the
    // camera at the origin, in slot 0.
    EXPECT_EQ(gx.currentMatrix, pl::GX_PNMTX0);
    // Alpha test off, depth compared before texturing (nothing blends).
    EXPECT_EQ(gx.alphaCompare[0], pl::GX_ALWAYS);
    EXPECT_TRUE(gx.zCompareBeforeTexture);
    Close();
}

TEST_F(NiNGCRendererTest, ProjectionsFollowTheFrustum)
{
    Init();
    Open();
    NiPointer<NiCamera> camera = new NiCamera();
    camera->SetViewFrustum(NiFrustum(-0.5f, 0.5f, 0.25f, -0.25f, 2.0f, 102.0f, false));
    renderer->SetCameraData(camera);
    // A reference to the live state, so the checks after the second camera see the new projection
    // without fetching it again.
    const pl::GxState& gx = pl::gxGetState();
    // The near plane spans (left, right) x near by (bottom, top) x near:
    // 2 by 1 at distance 2, so x and y scale by 2 n / width = 2 and 4.
    EXPECT_EQ(gx.projectionType, pl::GX_PERSPECTIVE);
    EXPECT_FLOAT_EQ(gx.projection[0][0], 2.0f);
    EXPECT_FLOAT_EQ(gx.projection[1][1], 4.0f);
    // The perspective row takes w from -z, as the eye looks along -z. The orthographic one below
    // has a constant w of 1 instead.
    EXPECT_FLOAT_EQ(gx.projection[3][2], -1.0f);
    EXPECT_EQ(renderer->GetNear(), 2.0f);
    EXPECT_EQ(renderer->GetFar(), 102.0f);

    camera->SetViewFrustum(NiFrustum(-320.0f, 320.0f, 240.0f, -240.0f, 1.0f, 11.0f, true));
    renderer->SetCameraData(camera);
    EXPECT_EQ(gx.projectionType, pl::GX_ORTHOGRAPHIC);
    // An orthographic frustum gives its sides in world units and is not multiplied by the near
    // distance, so 640 units across map to the 2 units from -1 to 1.
    EXPECT_FLOAT_EQ(gx.projection[0][0], 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(gx.projection[1][1], 2.0f / 480.0f);
    EXPECT_FLOAT_EQ(gx.projection[3][3], 1.0f);
    Close();
}

} // namespace

namespace
{

// A renderer that can pretend to draw into a texture.
class TextureTargetRenderer : public NiNGCRenderer
{
public:
    void SetTextureTarget(bool on)
    {
        // Static, so the address stays valid after the call returns. The renderer is only meant to
        // see that a target is set, not to read through the pointer.
        static int stand_in;
        m_pkCurrentTextureTarget = on ? reinterpret_cast<NiNGCRenderedTextureData*>(&stand_in) : nullptr;
    }
};

TEST_F(NiNGCRendererTest, AFrameDrawnIntoATextureIsQueuedButNotShown)
{
    renderer = nullptr;
    // A second, typed pointer is kept because the fixture's one cannot reach SetTextureTarget. The
    // swap comes before Init, so that Init sets up this renderer.
    NiPointer<TextureTargetRenderer> target = new TextureTargetRenderer();
    renderer = target;
    Init();
    // The held processor keeps the queued frame in the queue, where it can be counted.
    pl::gxSimStallProcessor(true);
    renderer->BeginFrame();
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    // Ending a group copies its texture out and lets the target go, so the
    // target is put back for the display that follows.
    renderer->EndUsingRenderTargetGroup();
    target->SetTextureTarget(true);
    pl::gxClearCallLog();
    renderer->EndFrame();
    renderer->DisplayFrame();
    EXPECT_EQ(NiNGCRenderer::ms_kRenderQueue.Count(), 1u);
    // The frame gets its break point and its place in the queue, so pacing still works. The copy
    // to the display, the draw sync and the frame number are left out, and the next copy still
    // goes to the buffer it was meant for.
    EXPECT_EQ(Calls("GXEnableBreakPt").size(), 1u);
    EXPECT_TRUE(Calls("GXCopyDisp").empty());
    EXPECT_TRUE(Calls("GXSetDrawSync").empty());
    EXPECT_EQ(NiNGCRenderer::ms_uiFrameID, 0u);
    EXPECT_EQ(NiNGCRenderer::ms_pvFBCopy, NiNGCRenderer::ms_pvFB1Addr);
    // The target is cleared before the processor runs on, so the rest of the test goes through the
    // renderer in its usual state.
    target->SetTextureTarget(false);
    pl::gxSimStallProcessor(false);
    pl::viWaitForRetrace();
    EXPECT_EQ(NiNGCRenderer::ms_kRenderQueue.Count(), 0u);
}

} // namespace

namespace
{

// Where a point lands on the screen, -1..1 both ways (y up), through the
// view matrix and the processor's projection.
std::pair<float, float> Project(const NiNGCRenderer& renderer, const NiPoint3& p)
{
    const float(*view)[4] = renderer.GetViewMatrix();
    float eye[4];
    // The view matrix has three rows of four, the last column being the move. The point's missing
    // fourth component counts as 1.
    for (int r = 0; r < 3; ++r)
        eye[r] = view[r][0] * p.x + view[r][1] * p.y + view[r][2] * p.z + view[r][3];
    eye[3] = 1.0f;
    const pl::GxState& gx = pl::gxGetState();
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = gx.projection[r][0] * eye[0] + gx.projection[r][1] * eye[1] + gx.projection[r][2] * eye[2] +
                  gx.projection[r][3] * eye[3];
    // The division by w makes this work for perspective and orthographic projections alike. The
    // projection comes from the current graphics state, so a camera must have been set first.
    return {clip[0] / clip[3], clip[1] / clip[3]};
}

TEST_F(NiNGCRendererTest, ScreenSpaceCamerasMapTheUnitSquareOntoTheViewportYDown)
{
    Init();
    renderer->BeginFrame();
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    renderer->SetScreenSpaceCameraData(nullptr);
    const float* v = pl::gxGetState().viewport;
    EXPECT_EQ(v[2], 640.0f);
    EXPECT_EQ(v[3], 480.0f);
    // The mapping is x' = 2x - 1 and y' = 1 - 2y: the point (0, 0) lands in the upper left corner
    // at (-1, 1), and (0.5, 0.5) in the middle.
    const struct
    {
        NiPoint3 point;
        float x, y;
    } rows[] = {{{0, 0, 0}, -1, 1}, {{1, 1, 0}, 1, -1}, {{0.5f, 0.5f, 0}, 0, 0}, {{1, 0, 0}, 1, 1}};
    for (const auto& row : rows)
    {
        const auto [x, y] = Project(*renderer, row.point);
        EXPECT_NEAR(x, row.x, 1e-6f) << row.point.x << ", " << row.point.y;
        EXPECT_NEAR(y, row.y, 1e-6f) << row.point.x << ", " << row.point.y;
    }
    Close();
}

} // namespace

namespace
{
// A light that goes away while the renderer lives leaves the renderer's
// light slots as they were; asked by the light itself, the light state
// forgets it.
TEST_F(NiNGCRendererTest, ALightThatGoesAwayLeavesTheLightSlotsAlone)
{
    Init();
    NiNGCLightState& lights = *renderer->GetLightState();
    // Lights a single light through the light state directly, without a draw. The effect and
    // property states are local and go away on return, so afterwards the caller's pointer is what
    // keeps the light alive.
    const auto lightUp = [&](NiLight* light)
    {
        light->Update(0.0f);
        NiPointer<NiDynamicEffectState> effects = new NiDynamicEffectState();
        effects->AddEffect(light);
        NiPointer<NiPropertyState> properties = new NiPropertyState();
        bool colours = false;
        lights.SetState(effects, properties, colours, true, NiPoint3(0, 0, 0));
    };
    NiPointer<NiLight> gone = new NiDirectionalLight();
    // Kept in a variable because the light itself cannot be asked once it is gone.
    const int index = gone->GetIndex();
    lightUp(gone);
    ASSERT_EQ(lights.GetSlotsInUse(), 1);
    ASSERT_EQ(lights.GetSlot(0).m_iLightIndex, index);
    gone = nullptr;
    EXPECT_EQ(lights.GetSlot(0).m_iLightIndex, index);

    NiPointer<NiLight> forgotten = new NiDirectionalLight();
    lightUp(forgotten);
    // Slot 0 still carries the index of the light that went away and so counts as taken. The new
    // light therefore goes into slot 1.
    ASSERT_EQ(lights.GetSlot(1).m_iLightIndex, forgotten->GetIndex()) << "the first slot never used";
    renderer->PurgeEffect(static_cast<const NiDynamicEffect*>(forgotten));
    // Purging writes -1 into the slot that holds this light's index. The other slot has a
    // different index and stays as it was.
    EXPECT_EQ(lights.GetSlot(1).m_iLightIndex, -1);
    EXPECT_EQ(lights.GetSlot(0).m_iLightIndex, index);
}
} // namespace
