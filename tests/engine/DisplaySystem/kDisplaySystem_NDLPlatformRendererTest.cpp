// The display system's console renderer on the recording host layer: the
// video mode from the settings and the television, its widening, start-up
// with warm-up frames, drawing by geometry type, flushing and system-font
// text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Application/kApplication.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLPlatformRenderer.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/System/plSystem_Sim.h"
#include "platform/Video/plVideo_Sim.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

namespace
{

// Video state, settings and pending interrupts live in the host layer outside the tests, so
// whatever one test changes would still be there for the next. This puts back one baseline:
// interlaced, no cable, no 60 Hz setting, 4:3 and NTSC. The fixture calls it before it builds the
// renderer, because the renderer takes its video mode from these values as it starts.
void ResetHost()
{
    pl::gxResetState();
    pl::viReset();
    pl::clearPendingInterrupts();
    pl::setProgressiveModeSetting(0);
    pl::setEuRgb60ModeSetting(0);
    pl::setAspectRatioSetting(0);
    pl::viSetDtvStatus(0);
    pl::viSetTvFormat(pl::VI_TVFORMAT_NTSC);
}

TEST(kNDLPlatformRendererMode, ChosenFromTheSettingsAndTheTelevision)
{
    struct Row
    {
        int progressive, cable, euRgb60;
        std::int32_t format;
        const pl::GxRenderMode* mode;
    };
    // Progressive scan needs both the setting and the cable. With both, a PAL television gets the
    // 60 Hz progressive mode even though the 60 Hz setting is 0, since the rows name no
    // progressive 50 Hz mode. Without them, the 60 Hz setting moves PAL from 528 to 480 lines.
    // Format 3 matches no known television and gives a null mode, which a caller has to expect.
    const Row rows[] = {
        {0, 0, 0, pl::VI_TVFORMAT_NTSC, &pl::GX_NTSC_480_INT_DF},
        {0, 0, 0, pl::VI_TVFORMAT_PAL, &pl::GX_PAL_528_INT_DF},
        {0, 0, 1, pl::VI_TVFORMAT_PAL, &pl::GX_EURGB60_480_INT_DF},
        {0, 0, 0, pl::VI_TVFORMAT_MPAL, &pl::GX_MPAL_480_INT_DF},
        {0, 0, 0, pl::VI_TVFORMAT_EURGB60, &pl::GX_EURGB60_480_INT_DF},
        {1, 0, 0, pl::VI_TVFORMAT_NTSC, &pl::GX_NTSC_480_INT_DF}, // progressive needs the cable
        {0, 1, 0, pl::VI_TVFORMAT_NTSC, &pl::GX_NTSC_480_INT_DF}, // and the setting
        {1, 1, 0, pl::VI_TVFORMAT_NTSC, &pl::GX_NTSC_480_PROG},
        {1, 1, 0, pl::VI_TVFORMAT_PAL, &pl::GX_EURGB60_480_PROG},
        {1, 1, 0, pl::VI_TVFORMAT_EURGB60, &pl::GX_EURGB60_480_PROG},
        {1, 1, 0, pl::VI_TVFORMAT_MPAL, &pl::GX_MPAL_480_PROG},
        {1, 1, 0, 3, nullptr},
        {0, 0, 0, 3, nullptr},
    };
    for (const Row& row : rows)
    {
        // The four inputs of a row are set again below; the reset clears the rest, above all the
        // scan mode the video interface was last configured with, which the timing answer depends
        // on.
        ResetHost();
        pl::setProgressiveModeSetting(row.progressive);
        pl::setEuRgb60ModeSetting(row.euRgb60);
        pl::viSetDtvStatus(static_cast<std::uint32_t>(row.cable));
        pl::viSetTvFormat(row.format);
        // An output argument of chooseRenderMode. It is not compared in this loop, because the
        // second half of the test covers it.
        bool timing = true;
        EXPECT_EQ(kNDLPlatformRenderer::chooseRenderMode(timing), row.mode)
            << "progressive " << row.progressive << " cable " << row.cable << " 60 Hz " << row.euRgb60
            << " format " << row.format;
    }
    // The timing test runs when a progressive mode is chosen while the
    // interface still scans interlaced.
    ResetHost();
    pl::setProgressiveModeSetting(1);
    pl::viSetDtvStatus(1);
    // Starts as false, so the first check holds whether the call writes false or leaves the
    // variable alone. What matters is that no timing test is asked for straight after a reset.
    bool timing = false;
    kNDLPlatformRenderer::chooseRenderMode(timing);
    EXPECT_FALSE(timing);
    // Same settings as before, but the interface now scans interlaced while a progressive mode is
    // chosen, and that difference alone turns the answer to true.
    pl::viConfigure(pl::GX_NTSC_480_INT_DF);
    kNDLPlatformRenderer::chooseRenderMode(timing);
    EXPECT_TRUE(timing);
    // This test has no fixture to tidy up after it, so it puts the progressive setting and the
    // cable back itself.
    ResetHost();
}

// The shift is the smaller of the origin and 15. The origin drops by it and the width grows by
// twice as much, so the picture stays centred: 40 and 640 become 25 and 670, while 6 and 640 can
// move by only 6 and become 0 and 652. An origin of 0 changes nothing, and the origin cannot fall
// below 0.
TEST(kNDLPlatformRendererMode, WideningMovesThePictureLeftByAtMost15)
{
    const struct
    {
        std::uint16_t origin, width, newOrigin, newWidth;
    } rows[] = {{40, 640, 25, 670}, {6, 640, 0, 652}, {0, 640, 0, 640}, {15, 700, 0, 730}};
    for (const auto& row : rows)
    {
        pl::GxRenderMode mode;
        mode.viXOrigin = row.origin;
        mode.viWidth = row.width;
        kNDLPlatformRenderer::widenRenderMode(mode);
        EXPECT_EQ(mode.viXOrigin, row.newOrigin);
        EXPECT_EQ(mode.viWidth, row.newWidth);
    }
}

// Builds a fresh renderer for each test on a reset host. Shapes made by Shape() are held by the
// fixture, so tests can pass raw pointers around until TearDown.
class kNDLPlatformRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: host settings first, since the renderer reads them while it is
        // constructed, then the scene library, which has to be up before any of its objects is
        // created.
        ResetHost();
        NiStaticDataManager::Init(&options);
        renderer = new kNDLPlatformRenderer();
    }
    void TearDown() override
    {
        // The shapes and the renderer must go while the scene library is still up. Left to the
        // member destructors, they would be released after Shutdown, when the library's allocator
        // is no longer available.
        shapes.clear();
        renderer = nullptr;
        NiStaticDataManager::Shutdown();
        ResetHost();
    }
    NiTriShape* Shape()
    {
        // Both arrays come from the library's allocator and are handed to NiTriShapeData below.
        // Nothing here frees them, so memory from plain new[] would not do.
        auto* positions = static_cast<NiPoint3*>(_NiMalloc(3 * sizeof(NiPoint3), 32, nullptr));
        positions[0] = NiPoint3(0, 0, 0);
        positions[1] = NiPoint3(1, 0, 0);
        positions[2] = NiPoint3(0, 1, 0);
        auto* list = static_cast<std::uint16_t*>(_NiMalloc(3 * sizeof(std::uint16_t), 32, nullptr));
        list[0] = 0;
        list[1] = 1;
        list[2] = 2;
        NiPointer<NiTriShape> shape =
            new NiTriShape(new NiTriShapeData(3, positions, nullptr, nullptr, nullptr, 0, 0, 1, list));
        // The shape hangs under no node that could give it states, so both are attached by hand.
        // The tests later compare this property state by address with the renderer's current one.
        shape->SetPropertyState(new NiPropertyState());
        shape->SetEffectState(new NiDynamicEffectState());
        shape->Update(0.0f);
        // The vector takes its own reference before the local smart pointer goes out of scope.
        // Without it the raw pointer returned below would already dangle.
        shapes.push_back(NiPointer<NiGeometry>(shape));
        return shape;
    }
    // The quads drawn since the last clear: their first corner.
    static std::vector<std::pair<std::int32_t, std::int32_t>> Corners()
    {
        // Entries come out in drawing order, one per quad, so index i belongs to the i-th drawn
        // character. Text tests rely on that: a space yields a quad as well, a newline does not.
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (const pl::GxDraw& d : pl::gxGetDraws())
            if (d.primitive == pl::GX_QUADS && !d.vertices.empty())
                out.emplace_back(d.vertices[0].x, d.vertices[0].y);
        return out;
    }

    // Declared before the options because their initialiser takes its address, and members are
    // built in the order of declaration.
    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiPointer<kNDLPlatformRenderer> renderer;
    std::vector<NiPointer<NiGeometry>> shapes;
};

TEST_F(kNDLPlatformRendererTest, StartsWithThreeClearedFramesBehindABlackScreen)
{
    // The counter is static and other tests advance it too, so an exact 3 holds only if the count
    // starts over with each new renderer.
    EXPECT_EQ(NiNGCRenderer::ms_uiFrameID, 3u);
    EXPECT_EQ(renderer->GetFrameState(), NiRenderer::FRAMESTATE_OUTSIDE_FRAME);
    EXPECT_TRUE(renderer->GetDisplayCopyKeepsEFB());
    EXPECT_EQ(renderer->getBackBufferWidth(), 640u);
    EXPECT_EQ(renderer->getBackBufferHeight(), 480u);
    // The aspect follows the 640 x 480 back buffer and not the widened output, which would give
    // 670 / 480.
    EXPECT_FLOAT_EQ(renderer->getTargetAspect(), 640.0f / 480.0f);
    ASSERT_NE(renderer->getFont(), nullptr);
    // The mode handed to the video interface is the widened NTSC one.
    EXPECT_EQ(pl::viGetConfiguration().viXOrigin, 25);
    // The NTSC mode starts at 40 with a width of 640. Moving it left by 15 gives 25, and adding 15
    // on both sides gives 670.
    EXPECT_EQ(pl::viGetConfiguration().viWidth, 670);
    // The first flip after start-up lifts the black screen.
    EXPECT_TRUE(pl::viIsScreenBlack());
    // The calls nest: the target group opens and closes inside the frame, and DisplayFrame follows
    // EndFrame, because it shows a finished frame.
    renderer->BeginFrame();
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    renderer->EndUsingRenderTargetGroup();
    renderer->EndFrame();
    renderer->DisplayFrame();
    // Three retraces pass before the check, so neither the flip nor the end of the black screen
    // has to take effect at once.
    for (int i = 0; i < 3; ++i)
        pl::viWaitForRetrace();
    EXPECT_FALSE(pl::viIsScreenBlack());

    pl::setAspectRatioSetting(1);
    // The setting changes after the renderer was built and the answer follows, so the aspect ratio
    // is read at the time of the call. It is separate from getTargetAspect, which depends on the
    // buffer size.
    EXPECT_FLOAT_EQ(renderer->getAspectRatio(), 16.0f / 9.0f);
    pl::setAspectRatioSetting(0);
    EXPECT_FLOAT_EQ(renderer->getAspectRatio(), 4.0f / 3.0f);
}

TEST_F(kNDLPlatformRendererTest, FlushShowsFiveFramesAndKeepsTheFrameStateAsItWas)
{
    const std::uint32_t before = NiNGCRenderer::ms_uiFrameID;
    renderer->flush();
    EXPECT_EQ(NiNGCRenderer::ms_uiFrameID, before + 5);
    EXPECT_EQ(renderer->GetFrameState(), NiRenderer::FRAMESTATE_OUTSIDE_FRAME);

    // The second flush comes with a frame already open. It still shows five frames, making ten in
    // all, and must hand the caller an open frame again.
    renderer->BeginFrame();
    renderer->flush();
    EXPECT_EQ(NiNGCRenderer::ms_uiFrameID, before + 10);
    EXPECT_EQ(renderer->GetFrameState(), NiRenderer::FRAMESTATE_INSIDE_FRAME);
    // Flushing leaves no current property state, so code that flushes in mid-frame has to set its
    // states again before it draws.
    EXPECT_EQ(renderer->GetCurrentPropertyState(), nullptr);
    // The frame opened before the flush is still open and belongs to the test, which therefore
    // closes and shows it.
    renderer->EndFrame();
    renderer->DisplayFrame();
}

// A geometry type the renderer has no drawing path for. It borrows a triangle shape's data so that
// it is otherwise well formed, which leaves the type as the reason why nothing is drawn.
class OtherGeometry : public NiTriBasedGeom
{
public:
    explicit OtherGeometry(NiTriShapeData* data) : NiTriBasedGeom(data, NiTriShapeData::ms_RTTI, 0x7F) {}
    void GetModelTriangle(std::uint16_t, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2) override
    {
        p0 = p1 = p2 = nullptr;
    }
};

TEST_F(kNDLPlatformRendererTest, GeometryIsDrawnByItsType)
{
    NiTriShape* shape = Shape();
    renderer->BeginFrame();
    renderer->BeginUsingDefaultRenderTargetGroup(7);
    // Cleared after the target group is opened, so that anything drawn while opening it is not
    // counted with the geometry.
    pl::gxClearDraws();
    renderer->renderGeometry(shape, false);
    EXPECT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(renderer->GetCurrentPropertyState(), shape->GetCurrentPropertyState());

    // Another type draws nothing, but its states still become current.
    NiPointer<OtherGeometry> other = new OtherGeometry(shape->GetShapeData());
    // A state object of its own, different from the shape's. Otherwise the comparison below would
    // also pass with the state left over from the previous draw.
    other->SetPropertyState(new NiPropertyState());
    pl::gxClearDraws();
    renderer->renderGeometry(other, false);
    EXPECT_TRUE(pl::gxGetDraws().empty());
    EXPECT_EQ(renderer->GetCurrentPropertyState(), other->GetCurrentPropertyState());

    // A batch: the first geometry's states serve the chain.
    renderer->beginBatch(shape, false);
    renderer->batchGeometry(shape);
    renderer->endBatch();
    // The record was last cleared before the unknown type, which drew nothing, so both draws come
    // from the batch: one for the shape as its head and one for the same shape as a member.
    EXPECT_EQ(pl::gxGetDraws().size(), 2u);
    renderer->EndUsingRenderTargetGroup();
    renderer->EndFrame();
    renderer->DisplayFrame();
}

TEST_F(kNDLPlatformRendererTest, TextStaysInsideTheMarginsAndPutsTheStateBack)
{
    const pl::OsFontHeader& font = *renderer->getFont();
    const std::int32_t w = font.cellWidth, leading = font.leading;
    // The line lengths below are divided by this width, so a zero must stop the test here.
    ASSERT_GT(w, 0);
    // Text is drawn with culling off. Starting from a different mode makes the check at the end
    // prove that the caller's mode came back.
    pl::gxSetCullMode(pl::GX_CULL_BACK);
    // A copy and not a reference, since the live state changes while the text is drawn.
    const pl::GxState before = pl::gxGetState();

    pl::gxClearDraws();
    renderer->renderText("AB\nC", 0, 0, NiColor(1, 1, 1));
    using Corner = std::pair<std::int32_t, std::int32_t>;
    // The position 0, 0 lies outside the margins and is moved to 64, 48. The newline draws no
    // quad; it returns to the starting column and goes down by the font's leading.
    EXPECT_EQ(Corners(), (std::vector<Corner>{{64, 48}, {64 + w, 48}, {64, 48 + leading}}));
    ASSERT_FALSE(pl::gxGetDraws().empty());
    const pl::GxDraw& cell = pl::gxGetDraws()[0];
    EXPECT_EQ(cell.vertices[2].x - cell.vertices[0].x, w);
    EXPECT_EQ(cell.vertices[2].y - cell.vertices[0].y, font.cellHeight);
    // The texture coordinate advances by as many units as the cell has pixels across, so glyphs
    // are drawn at their own size without scaling.
    EXPECT_EQ(cell.vertices[2].s - cell.vertices[0].s, w);
    EXPECT_EQ(cell.state.blendMode, pl::GX_BM_BLEND);
    EXPECT_EQ(cell.state.cullMode, pl::GX_CULL_NONE);
    EXPECT_EQ(cell.state.zFunction, pl::GX_ALWAYS);

    // A character that would cross the right limit (576) starts a new line.
    const std::int32_t perLine = (576 - 100) / w;
    std::string line(static_cast<std::size_t>(perLine + 1), 'x');
    pl::gxClearDraws();
    renderer->renderText(line.c_str(), 100, 300, NiColor(1, 1, 1));
    const auto corners = Corners();
    ASSERT_EQ(corners.size(), line.size());
    EXPECT_EQ(corners.back().second, 300 + leading);
    // A wrapped line returns to the column the caller asked for, 100, and not to the left margin
    // at 64.
    EXPECT_EQ(corners.back().first, 100);

    // Wrapping goes by character, not by word: a word that crosses the
    // limit is cut there, its first letter left on the first line.
    const std::string words = std::string(static_cast<std::size_t>(perLine - 2), 'x') + " yyyy";
    pl::gxClearDraws();
    renderer->renderText(words.c_str(), 100, 300, NiColor(1, 1, 1));
    const auto wrapped = Corners();
    // The space has a quad of its own, so positions in the string and in the list of corners still
    // agree. With 19 cells to a line, the space is at index 17, the first y at 18 in the last
    // cell, and the other three at 19 to 21 on the next line.
    ASSERT_EQ(wrapped.size(), words.size());
    EXPECT_EQ(wrapped[static_cast<std::size_t>(perLine - 2)], (Corner{100 + (perLine - 2) * w, 300}))
        << "the space";
    EXPECT_EQ(wrapped[static_cast<std::size_t>(perLine - 1)], (Corner{100 + (perLine - 1) * w, 300}))
        << "the first y";
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(wrapped[static_cast<std::size_t>(perLine) + i],
                  (Corner{100 + static_cast<std::int32_t>(i) * w, 300 + leading}))
            << "y " << i + 1;

    const pl::GxState& after = pl::gxGetState();
    EXPECT_EQ(after.cullMode, pl::GX_CULL_BACK);
    EXPECT_EQ(after.blendMode, before.blendMode);
    EXPECT_EQ(after.zCompare, before.zCompare);
    EXPECT_EQ(after.zUpdate, before.zUpdate);
    // Vertex format 0 is shared with other drawing. Had the text left another component type in
    // it, later vertices given as floats would be misread.
    EXPECT_EQ(after.vtxFormat[0][pl::GX_VA_POS].type, pl::GX_F32);
    EXPECT_EQ(after.vtxFormat[0][pl::GX_VA_TEX0].type, pl::GX_F32);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

// The licence notice, drawn where start-up draws it, stays on the screen
// between the margins, on one line.
TEST_F(kNDLPlatformRendererTest, TheLicenceNoticeIsOneLineBetweenTheMargins)
{
    const pl::OsFontHeader& font = *renderer->getFont();
    const std::string notice = kApplication::LICENCE_NOTICE;
    pl::gxClearDraws();
    renderer->renderText(notice.c_str(), kApplication::LICENCE_X, kApplication::LICENCE_Y, NiColor(1, 1, 1));
    const auto corners = Corners();
    std::string glyphs;
    // Newlines produce no quad, so they are dropped here to let glyph i stand for corner i in the
    // loop below.
    for (char c : notice)
        if (c != '\n')
            glyphs += c;
    ASSERT_EQ(corners.size(), glyphs.size());
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        // On a failure this prints the notice up to and including the glyph that broke the rule.
        SCOPED_TRACE(glyphs.substr(0, i + 1));
        EXPECT_GE(corners[i].first, 64);
        EXPECT_LE(corners[i].first + font.cellWidth, 640 - 64);
        EXPECT_LE(corners[i].second + font.cellHeight, 480);
        // A wrapped glyph would sit lower by the leading and could still be inside the screen, so
        // the bounds alone would not catch it. A newline at either end of the notice passes; one
        // in the middle fails.
        EXPECT_EQ(corners[i].second, corners[0].second) << "one line";
    }
}

} // namespace
