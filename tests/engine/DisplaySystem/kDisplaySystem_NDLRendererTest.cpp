// The display renderer's frame and view cycle: clear modes, render flags,
// the two passes and batches of endRender, models, fog for one view and the
// disc-error screen between an open frame and view.
#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <string>

#include "engine/Foundation/kFoundation_Statistician.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "scenegraph/main/NiMain_SkinInstance.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

using FrameTest = dstest::RendererFixture;

TEST_F(FrameTest, ClearModesPerViewAndAWholeClearOncePerFrame)
{
    struct Step
    {
        bool newFrame;
        unsigned long flags;
        unsigned int mode;
    };
    // Bits 0x01 and 0x02 give modes 1 and 6, and together 7. Bit 0x04 asks for a whole clear once
    // per frame and overrides the other two: 0x05 gives 7 when it opens a frame, but 0 once the
    // frame has had its clear. Mode 7 through 0x03 also uses up that clear, yet 0x03 itself can be
    // repeated.
    const Step steps[] = {
        {true, 0x00, 0},
        {false, 0x01, 1},
        {false, 0x02, 6},
        {false, 0x03, 7},
        // 0x01 counted as the frame's clear: 0x04 does nothing now.
        {false, 0x04, 0},
        {true, 0x04, 7},
        {false, 0x04, 0},
        {false, 0x05, 0},
        {false, 0x06, 0},
        {false, 0x03, 7},
        {true, 0x03, 7},
        {false, 0x04, 0},
        {true, 0x02, 6},
        {false, 0x04, 7}, // depth alone does not count
        {true, 0x05, 7},
        {false, 0x01, 1},
    };
    int i = 0;
    for (const Step& s : steps)
    {
        // Rows without newFrame stay in the current frame, so they see whether an earlier view has
        // already used the frame's whole clear. This makes the order of the rows part of the test.
        if (s.newFrame)
        {
            r().endFrame();
            r().startFrame();
        }
        r().startRender(kCameraParams(), s.flags, 0);
        EXPECT_EQ(r().getLastClearMode(), s.mode) << "step " << i << " flags " << s.flags;
        r().endRender();
        ++i;
    }
    r().endFrame();
}

TEST_F(FrameTest, RenderFlagsLoseWhatThePlatformCannotServe)
{
    struct Row
    {
        kNDLRenderer::tPlatformAnswers answers;
        unsigned long given;
        unsigned long kept;
        int lighting;
        bool bloomedTarget;
    };
    // Left as constructed, so these rows test the default answers.
    kNDLRenderer::tPlatformAnswers wii;
    kNDLRenderer::tPlatformAnswers noBloom;
    noBloom.bloom = false;
    noBloom.bloomCaptureList = true;
    kNDLRenderer::tPlatformAnswers everything;
    everything.shadows = true;
    everything.occlusionQueries = true;
    everything.bloomCaptureList = true;
    // A flag is dropped when the answers do not allow it: without bloom, 0x98 shrinks to 0x10, as
    // both 0x08 and 0x80 go. Of the lighting bits 0x20 wins over 0x10, so 0x30 is kept whole but
    // gives mode 2. The bloomed target is used when 0x08 or 0x80 survives.
    const Row rows[] = {
        {wii, 0x00, 0x00, 0, false},
        {wii, 0x10, 0x10, 1, false},
        {wii, 0x20, 0x20, 2, false},
        {wii, 0x30, 0x30, 2, false},
        {wii, 0x01 | 0x02, 0x02, 0, false},
        {wii, 0x04, 0x00, 0, false},
        {wii, 0x08, 0x08, 0, true},
        {wii, 0x40, 0x40, 0, false},
        // The Wii renderer has no capture property list yet.
        {wii, 0x80, 0x00, 0, false},
        {noBloom, 0x80 | 0x08 | 0x10, 0x10, 1, false},
        {everything, 0xFF, 0xFF, 2, true},
        {everything, 0x80, 0x80, 0, true},
    };
    int i = 0;
    for (const Row& row : rows)
    {
        r().setPlatformAnswers(row.answers);
        r().startFrame();
        r().startRender(kCameraParams(), 0, row.given);
        EXPECT_EQ(r().getRenderFlags(), row.kept) << "row " << i;
        EXPECT_EQ(r().getLightingMode(), row.lighting) << "row " << i;
        EXPECT_EQ(r().usesBloomedTarget(), row.bloomedTarget) << "row " << i;
        EXPECT_EQ(r().isLeftRightSwapped(), (row.kept & 0x40) != 0) << "row " << i;
        EXPECT_EQ(r().getPlatformRenderer().GetBloomPipeline(), (row.kept & 0x80) != 0) << "row " << i;
        r().endRender();
        EXPECT_EQ(r().getRenderFlags(), 0u) << "no flags outside a view";
        // Ends a capture that the row may have started with 0x80. Without it the captured state
        // would carry over and a later view would use the bloomed target whatever its own flags.
        r().renderBloomed(kBloomParams());
        r().endFrame();
        ++i;
    }
    // A captured view stays captured until renderBloomed.
    r().startFrame();
    // Flag 0x80 is kept here only because the last row of the loop left the renderer with answers
    // that allow everything.
    r().startRender(kCameraParams(), 0, 0x80);
    r().endRender();
    EXPECT_TRUE(r().isBloomCaptured());
    r().startRender(kCameraParams(), 0, 0);
    // This view was started with no flags at all, so the bloomed target comes from the capture
    // still pending from the view before.
    EXPECT_TRUE(r().usesBloomedTarget());
    r().endRender();
    r().renderBloomed(kBloomParams());
    EXPECT_FALSE(r().isBloomCaptured());
    r().endFrame();
}

TEST_F(FrameTest, ViewDrawsOpaqueByTextureThenBlendedBackToFrontWithBatches)
{
    kCameraParams camera;
    // Looking along +z makes the depth of a geometry equal to its z, so the depths given below can
    // be read directly as sort keys.
    camera.m_direction = kVectorF3(0.0f, 0.0f, 1.0f);
    NiTexture* t = newTexture();
    kNDLGeometry& o1 = newGeometry(t);
    kNDLGeometry& o2 = newGeometry(t);
    kNDLGeometry& near = newGeometry(nullptr, true, false, 1.0f);
    kNDLGeometry& far = newGeometry(nullptr, true, false, 9.0f);
    // A model: an opaque head with two behind it, and a blended head with
    // two behind it.
    kNDLGeometry& h = newGeometry(nullptr);
    kNDLGeometry& m1 = newGeometry(nullptr);
    kNDLGeometry& m2 = newGeometry(nullptr);
    // The batch is a chain: the head links to the first member and that one to the next. Only
    // heads are added to the model, and the members are reached through these links.
    h.setNextInBatch(&m1);
    m1.setNextInBatch(&m2);
    kNDLGeometry& bh = newGeometry(nullptr, true, false, 5.0f);
    // One member lies behind its head at depth 5 and the other in front of it, so drawing the
    // batch as a unit would give a different order from sorting each geometry by itself.
    kNDLGeometry& b1 = newGeometry(nullptr, true, false, 20.0f);
    kNDLGeometry& b2 = newGeometry(nullptr, true, false, 3.0f);
    bh.setNextInBatch(&b1);
    b1.setNextInBatch(&b2);
    kNDLModel model;
    model.addBatchHead(&h);
    model.addBatchHead(&bh);

    // Before the first view geometry goes nowhere.
    r().renderGeometry(o1, true);
    r().startFrame();
    r().startRender(camera, 0x04, 0);
    // Queued in mixed order, with opaque and blended interleaved, so that the order in the log can
    // only come from the queue.
    r().renderGeometry(near, false);
    r().renderGeometry(o1, true);
    r().renderModel(model, true);
    r().renderCustomGeometry(far, false);
    r().renderGeometry(o2, false);
    r().endRender();

    using D = kNDLRenderer;
    struct Expected
    {
        const kNDLGeometry* g;
        kNDLRenderer::eDraw kind;
        bool flag;
    };
    // The blended part runs by depth 20, 9, 5, 3, 1, which is b1, far, bh, b2, near. A blended
    // batch is thus split into single draws, whereas the opaque one stays together behind its
    // head. The flag passed to renderModel reaches every geometry of the model, as b1 and b2 show.
    const std::vector<Expected> expected = {
        // Bucket 0 (no texture): the batch of three.
        {&h, D::DRAW_BATCH_HEAD, true}, {&m1, D::DRAW_BATCH_MEMBER, true}, {&m2, D::DRAW_BATCH_MEMBER, true},
        {&o1, D::DRAW_SINGLE, true},    {&o2, D::DRAW_SINGLE, false},      {&b1, D::DRAW_SINGLE, true},
        {&far, D::DRAW_SINGLE, false},  {&bh, D::DRAW_SINGLE, true},       {&b2, D::DRAW_SINGLE, true},
        {&near, D::DRAW_SINGLE, false},
    };
    const ktArray<kNDLRenderer::tDraw>& log = r().getDrawLog();
    ASSERT_EQ(log.getCount(), static_cast<std::int32_t>(expected.size()));
    // Key 0 is in bucket 0, read first; were the texture's key in bucket 0
    // too, the group of key 0 is the newer one and still comes first.
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const std::size_t e = i;
        EXPECT_EQ(log[static_cast<std::int32_t>(i)].geometry, expected[e].g) << "draw " << i;
        EXPECT_EQ(log[static_cast<std::int32_t>(i)].kind, expected[e].kind) << "draw " << i;
        EXPECT_EQ(log[static_cast<std::int32_t>(i)].flag, expected[e].flag) << "draw " << i;
    }
    EXPECT_EQ(r().getRenderQueue().getAlphaCount(), 0) << "emptied at the end of the view";

    // A glowing geometry sets its glow colour before it is drawn; a batch
    // head's serves its members.
    kNDLGeometry& glowing = newGeometry(nullptr, true, false, 4.0f);
    glowing.setHasGlowMap(true);
    glowing.getNDLPropertyState()->setGlowColour(kColour(0.5f, 0.25f, 0.125f, 1.0f));
    h.setHasGlowMap(true);
    h.getNDLPropertyState()->setGlowColour(kColour(0.0f, 1.0f, 0.0f, 1.0f));
    // This member has a glow map of its own but must still not set a colour, because it is drawn
    // as part of the head's batch.
    m1.setHasGlowMap(true);
    r().startRender(camera, 0, 0);
    r().renderGeometry(glowing, false);
    r().renderModel(model, true);
    r().renderGeometry(o1, true);
    r().endRender();
    const ktArray<kNDLRenderer::tDraw>& glowLog = r().getDrawLog();
    // Three draws for the opaque batch, one for o1, then the blended b1, bh, glowing and b2 at
    // depths 20, 5, 4 and 3, which makes eight. Index 3 is therefore o1.
    ASSERT_EQ(glowLog.getCount(), 8);
    EXPECT_EQ(glowLog[0].geometry, &h);
    EXPECT_TRUE(glowLog[0].glowSet);
    EXPECT_EQ(glowLog[0].glow.g, 1.0f);
    EXPECT_FALSE(glowLog[1].glowSet) << "a member draws with its head's glow";
    EXPECT_FALSE(glowLog[3].glowSet) << "no glow map";
    // The glowing geometry is looked up by pointer rather than by position, and the count makes
    // sure that it was drawn exactly once.
    int found = 0;
    for (std::int32_t i = 0; i < glowLog.getCount(); ++i)
        if (glowLog[i].geometry == &glowing)
        {
            ++found;
            EXPECT_TRUE(glowLog[i].glowSet);
            EXPECT_EQ(glowLog[i].glow.r, 0.5f);
            EXPECT_EQ(glowLog[i].glow.b, 0.125f);
        }
    EXPECT_EQ(found, 1);

    // The next view starts empty.
    r().startRender(camera, 0, 0);
    r().endRender();
    // The draw log covers a single view, so a view with nothing queued leaves it empty, although
    // the model was drawn just before.
    EXPECT_EQ(r().getDrawLog().getCount(), 0);
    r().endFrame();
}

// Every view of a frame counts what it drew; the frame's end hands the
// counts to the statistician: a skinned geometry's apart from the others',
// a batch's members as batched objects beside the rendered ones.
TEST_F(FrameTest, AFramesDrawsReachTheStatisticianAtItsEnd)
{
    // The statistician is created by the test itself and destroyed at its end, because the
    // renderer hands over its counts when the frame ends.
    ASSERT_TRUE(kStatistician::create(*kMemorySystem::get().getDefaultHeap()));
    kCameraParams camera;
    camera.m_direction = kVectorF3(0.0f, 0.0f, 1.0f);
    const NiPoint3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    kNDLGeometry& quad = newGeometry(nullptr);
    // Six points listed three by three make two triangles with no shared vertices, so the shape
    // counts as 6 vertices and 2 triangles.
    quad.setShape(dstest::Shape({a, b, c, b, c, a}));
    kNDLGeometry& head = newGeometry(nullptr);
    head.setShape(dstest::Triangle());
    kNDLGeometry& member = newGeometry(nullptr);
    member.setShape(dstest::Triangle());
    head.setNextInBatch(&member);
    kNDLModel model;
    model.addBatchHead(&head);
    kNDLGeometry& skinned = newGeometry(nullptr);
    skinned.setShape(dstest::Shape({a, b, c, a, b, c, a, b, c}));
    // Having a skin instance is what moves this geometry to the skinned counts; its shape is built
    // like the others.
    skinned.setSkinInstance(new NiSkinInstance());

    r().startFrame();
    r().startRender(camera, 0x04, 0);
    r().renderGeometry(quad, false);
    r().renderModel(model, false);
    r().endRender();
    // A second view in the same frame shows that counts add up over views, since the quad is drawn
    // in both.
    r().startRender(camera, 0, 0);
    r().renderGeometry(skinned, false);
    r().renderGeometry(quad, false);
    r().endRender();
    r().endFrame();

    const kStatistician& s = *kStatistician::get();
    struct Row
    {
        const kToken& name;
        std::int32_t count;
    };
    // Vertices are quad 6, head 3, member 3 and quad 6 again. Rendered objects are the quad twice,
    // the head and the skinned geometry, which makes 4; the member is counted only as batched.
    const Row rows[] = {
        {kStatistician::NORMAL_VERTICES, 6 + 3 + 3 + 6},
        {kStatistician::NORMAL_TRIANGLES, 2 + 1 + 1 + 2},
        {kStatistician::SKINNED_VERTICES, 9},
        {kStatistician::SKINNED_TRIANGLES, 3},
        {kStatistician::RENDERED_OBJECTS, 4},
        {kStatistician::BATCHED_OBJECTS, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(s.getPerformanceStatCount(row.name), row.count) << row.name.str();
    EXPECT_GE(s.getFrameTimeWithoutSwap(), 0.0);

    // The next frame counts from nothing.
    r().startFrame();
    r().startRender(camera, 0x04, 0);
    r().renderGeometry(skinned, false);
    r().endRender();
    r().endFrame();
    // Only the names of the rows are used again. The frame drew one skinned geometry, so its 9
    // vertices, 3 triangles and one object are expected, and 0 for everything else, which shows
    // that nothing is left from the frame before.
    for (const Row& row : rows)
        EXPECT_EQ(s.getPerformanceStatCount(row.name), row.name == kStatistician::SKINNED_VERTICES    ? 9
                                                       : row.name == kStatistician::SKINNED_TRIANGLES ? 3
                                                       : row.name == kStatistician::RENDERED_OBJECTS  ? 1
                                                                                                      : 0)
            << row.name.str();
    kStatistician::destroy();
}

// Debug primitives wait for the debug view of the frame: one set of line
// segments (a line, a sphere's three circles, a disc's rims and four
// spokes, a box's twelve edges) and the texts over everything; then the
// store is empty. Nothing is drawn when nothing waits, and what no view
// drew is gone with the frame.
TEST_F(FrameTest, DebugPrimitivesAreDrawnIntoTheDebugViewOfTheirFrame)
{
    kCameraParams camera;
    const kQuatF4 identity(0.0f, 0.0f, 0.0f, 1.0f);
    const kColour red(1.0f, 0.0f, 0.0f, 1.0f);
    // Collects the vertex count of each line draw and passes over other primitives, so that the
    // text drawn in the same view does not disturb the comparison.
    const auto lineDraws = []
    {
        std::vector<std::size_t> vertices;
        for (const pl::GxDraw& d : pl::gxGetDraws())
            if (d.primitive == pl::GX_LINES || d.primitive == pl::GX_LINESTRIP)
                vertices.push_back(d.vertices.size());
        return vertices;
    };

    r().startFrame();
    // Cleared after the frame has started, so that only draws made by renderDebug are seen.
    pl::gxClearDraws();
    r().renderDebug(camera);
    EXPECT_TRUE(pl::gxGetDraws().empty()) << "nothing waits";

    r().debugLine(kVectorF3(0, 0, 0), kVectorF3(1, 0, 0), red);
    r().debugSphere(kVectorF3(0, 0, 5), 1.0f, red);
    r().debugDisc(kVectorF3(0, 0, 5), 0.5f, 1.0f, identity, red);
    r().debugBox(kVectorF3(0, 0, 5), 2.0f, identity, red);
    r().debugText(kString("debug"), 100, 200, red);
    // The text counts as a waiting primitive like the four shapes, but it adds no line segments
    // below.
    EXPECT_EQ(r().getDebug().getPrimitiveCount(), 5);
    ktArray<kNDLDebug::kNDLLine> segments;
    r().getDebug().getSegments(segments);
    const std::int32_t circle = kNDLDebug::CIRCLE_SEGMENTS;
    // In order: the line, three circles for the sphere, two rims and four spokes for the disc, and
    // twelve box edges. The text adds none, so the sum is 17 + 5 * circle.
    ASSERT_EQ(segments.getCount(), 1 + 3 * circle + (2 * circle + 4) + 12);
    // The box's edges run between corners one size apart.
    for (std::int32_t i = segments.getCount() - 12; i < segments.getCount(); ++i)
        EXPECT_FLOAT_EQ((segments[i].to - segments[i].from).length(), 2.0f) << i;

    pl::gxClearDraws();
    r().renderDebug(camera);
    // A vector with one element means one draw for all segments together, and two vertices per
    // segment show that no points are shared between lines.
    EXPECT_EQ(lineDraws(), (std::vector<std::size_t>{2u * static_cast<std::size_t>(segments.getCount())}));
    EXPECT_EQ(r().getDebug().getPrimitiveCount(), 0) << "drawn once";
    pl::gxClearDraws();
    r().renderDebug(camera);
    EXPECT_TRUE(pl::gxGetDraws().empty());
    r().endFrame();
    // The text is read after the frame has ended, through the record kept of the last frame.
    ASSERT_EQ(r().getLastFrameText().getCount(), 1);
    EXPECT_STREQ(r().getLastFrameText()[0].text.c_str(), "debug");
    EXPECT_EQ(r().getLastFrameText()[0].x, 100u);
    EXPECT_EQ(r().getLastFrameText()[0].y, 200u);

    r().startFrame();
    // No renderDebug follows in this frame, so ending the frame has to drop the sphere by itself.
    r().debugSphere(kVectorF3(0, 0, 5), 1.0f, red);
    r().endFrame();
    EXPECT_EQ(r().getDebug().getPrimitiveCount(), 0) << "left undrawn, gone with the frame";
}

TEST_F(FrameTest, CameraGivesProjectionAndAViewportCountedFromTheBottom)
{
    struct Row
    {
        float fov, aspect;
        kCameraParams::keProjectionType projection;
        const kViewport* viewport;
        float w, h;
        float left, right, top, bottom;
    };
    const float pi = 3.14159265f;
    // For perspective, the half height is tan(fov / 2) and the half width is that times the
    // aspect: pi/3 with aspect 2 gives 0.577 and 1.155. For orthographic, half of the height 10 is
    // 5 and the half width is 5 * 2 = 10. Viewport edges are fractions with 0 at the bottom, so
    // the top half runs from 0.5 to 1.
    const Row rows[] = {
        // tan(pi/4) = 1.
        {pi / 2, 4.0f / 3.0f, kCameraParams::PROJECTION_PERSPECTIVE, &kViewport::FULLSCREEN, 4.0f / 3.0f,
         1.0f, 0, 1, 1, 0},
        // tan(pi/6) = 1/sqrt(3).
        {pi / 3, 2.0f, kCameraParams::PROJECTION_PERSPECTIVE, &kViewport::QUAD_BOTTOM_RIGHT,
         2.0f / 1.7320508f, 1.0f / 1.7320508f, 0.5f, 1, 0.5f, 0},
        // Orthographic: the field of view is the height.
        {10.0f, 2.0f, kCameraParams::PROJECTION_ORTHOGRAPHIC, &kViewport::HALF_HORIZONTAL_TOP, 10.0f, 5.0f, 0,
         1, 1, 0.5f},
    };
    r().startFrame();
    for (const Row& row : rows)
    {
        const kCameraParams camera(kVectorF3(0, 0, 0), kVectorF3(0, 1, 0), kVectorF3(1, 0, 0),
                                   kVectorF3(0, 0, 1), 2.0f, 50.0f, row.fov, row.aspect, *row.viewport,
                                   row.projection);
        // The left-right swap is requested in every row, yet the expected left edge stays
        // negative: the swap is reported by its own query and does not mirror the frustum.
        r().startRender(camera, 0, 0x40);
        const NiFrustum& f = r().getProjection();
        EXPECT_NEAR(f.m_fLeft, -row.w, 1e-5f);
        EXPECT_NEAR(f.m_fRight, row.w, 1e-5f);
        EXPECT_NEAR(f.m_fTop, row.h, 1e-5f);
        EXPECT_NEAR(f.m_fBottom, -row.h, 1e-5f);
        EXPECT_EQ(f.m_fNear, 2.0f);
        EXPECT_EQ(f.m_fFar, 50.0f);
        EXPECT_EQ(f.m_bOrtho, row.projection == kCameraParams::PROJECTION_ORTHOGRAPHIC);
        const NiRect<float>& v = r().getViewport();
        EXPECT_EQ(v.m_left, row.left);
        EXPECT_EQ(v.m_right, row.right);
        EXPECT_EQ(v.m_top, row.top);
        EXPECT_EQ(v.m_bottom, row.bottom);
        EXPECT_TRUE(r().isLeftRightSwapped());
        EXPECT_EQ(r().getCamera().m_far, 50.0f);
        r().endRender();
    }
    r().endFrame();
}

TEST_F(FrameTest, FogLastsOneView)
{
    struct Row
    {
        float depth, start, end;
        float storedDepth;
        bool range;
    };
    // A negative depth is stored as 0. The second row has equal start and end, an empty range, and
    // must leave the range bit 0x0008 clear; the others have a real range and set it.
    const Row rows[] = {{0.5f, 10.0f, 100.0f, 0.5f, true},
                        {-2.0f, 30.0f, 30.0f, 0.0f, false},
                        {0.0f, 0.0f, 1.0f, 0.0f, true}};
    r().startFrame();
    for (const Row& row : rows)
    {
        r().startRender(kCameraParams(), 0, 0);
        r().renderFog(row.depth, kColour(0.25f, 0.5f, 0.75f, 0.1f), row.start, row.end);
        // The same property is read again after endRender, so the checks below see what ending the
        // view changes in it.
        const NiFogProperty* fog = r().getFogProperty();
        EXPECT_TRUE(fog->GetFog());
        EXPECT_EQ(fog->GetDepth(), row.storedDepth);
        EXPECT_EQ(fog->GetRangeNear(), row.start);
        EXPECT_EQ(fog->GetRangeFar(), row.end);
        EXPECT_EQ((fog->GetFlags() & 0x0008) != 0, row.range) << "start " << row.start << " end " << row.end;
        EXPECT_EQ(fog->GetFogColor().r, 0.25f);
        EXPECT_EQ(fog->GetFogColor().g, 0.5f);
        EXPECT_EQ(fog->GetFogColor().b, 0.75f);
        r().endRender();
        EXPECT_FALSE(fog->GetFog()) << "switched off with the view";
        EXPECT_EQ((fog->GetFlags() & 0x0008) != 0, row.range) << "only the on bit is cleared";
    }
    r().endFrame();
}

TEST_F(FrameTest, DiscErrorScreenPutsBackTheFrameAndViewWithAWholeClear)
{
    kCameraParams camera;
    // A near distance that differs from the default makes it possible to tell at the end which
    // camera the restored view has.
    camera.m_near = 3.0f;
    r().startFrame();
    r().startRender(camera, 0x04, 0x10);
    EXPECT_EQ(r().getLastClearMode(), 7u);
    r().beginDvdErrorRender();
    // The error screen replaces the open view with its own, which clears with mode 1 and has
    // lighting mode 0, although the interrupted view had asked for 0x10.
    EXPECT_EQ(r().getLastClearMode(), 1u);
    EXPECT_EQ(r().getLightingMode(), 0);
    r().endDvdErrorRender();
    // The error frame was presented, so the restored view's whole clear
    // happens again; its camera is a default one.
    EXPECT_TRUE(r().isFrameOpen());
    EXPECT_TRUE(r().isRenderOpen());
    EXPECT_EQ(r().getLastClearMode(), 7u);
    EXPECT_EQ(r().getCamera().m_near, kCameraParams().m_near);
    r().endRender();
    r().endFrame();

    // A frame without a view gets back only the frame.
    r().startFrame();
    // With only a frame open, the error screen has no view to remember, so ending it must not open
    // one.
    r().beginDvdErrorRender();
    r().endDvdErrorRender();
    EXPECT_TRUE(r().isFrameOpen());
    EXPECT_FALSE(r().isRenderOpen());
    r().endFrame();
}

bool rendererLogged(const std::string& call)
{
    // The whole entry must be equal, arguments and spacing included; part of a call does not
    // match.
    const std::vector<std::string>& log = pl::gxGetCallLog();
    return std::find(log.begin(), log.end(), call) != log.end();
}

TEST_F(FrameTest, FramesViewsAndDrawsReachTheGraphicsProcessor)
{
    kNDLPlatformRenderer& p = r().getPlatformRenderer();
    // The shapes differ in size and are held here as well, so the test can read back what drawing
    // wrote into each of them.
    NiTriShapePtr shapes[3] = {dstest::Triangle(), dstest::Triangle(2.0f), dstest::Triangle(3.0f)};
    kNDLGeometry& single = newGeometry(nullptr);
    kNDLGeometry& head = newGeometry(nullptr);
    kNDLGeometry& member = newGeometry(nullptr);
    single.setShape(shapes[0]);
    head.setShape(shapes[1]);
    member.setShape(shapes[2]);
    head.setNextInBatch(&member);
    kNDLModel model;
    model.addBatchHead(&head);
    // Each shape is placed where its geometry is.
    kNDLGeometry* placed[3] = {&single, &head, &member};
    // Every geometry gets its own transform, for example the head (i = 1) is at (2, 2, -1) with
    // scale 1, so a shape given the transform of another would be noticed.
    for (int i = 0; i < 3; ++i)
    {
        NiTransform t;
        t.m_Translate = NiPoint3(float(i + 1), 2.0f * float(i), -1.0f);
        t.m_fScale = 0.5f * float(i + 1);
        placed[i]->setWorldTransform(t);
    }

    // Noted before the frame starts, because the end of the test expects exactly one more.
    const std::uint32_t frame = p.GetFrameID();
    EXPECT_EQ(p.GetFrameState(), NiRenderer::FRAMESTATE_OUTSIDE_FRAME);
    r().startFrame();
    EXPECT_EQ(p.GetFrameState(), NiRenderer::FRAMESTATE_INSIDE_FRAME);
    EXPECT_FALSE(p.IsRenderTargetGroupActive());

    // The bottom-right quarter of a 640 x 480 target, counted from its top.
    const kCameraParams camera(kVectorF3(0, 0, 0), kVectorF3(0, 1, 0), kVectorF3(1, 0, 0), kVectorF3(0, 0, 1),
                               1.0f, 100.0f, 1.0f, 4.0f / 3.0f, kViewport::QUAD_BOTTOM_RIGHT,
                               kCameraParams::PROJECTION_PERSPECTIVE);
    // Both logs are emptied just before the view, so the scissor call and the draws found later
    // belong to it.
    pl::gxClearCallLog();
    pl::gxClearDraws();
    r().startRender(camera, 0x04, 0);
    EXPECT_TRUE(p.IsRenderTargetGroupActive());
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), p.GetDefaultRenderTargetGroup());
    // The quarter spans 0.5 to 1 across and 0 to 0.5 up from the bottom. On 640 x 480 that gives x
    // = 320, and its top edge lies (1 - 0.5) * 480 = 240 down from the top, with a size of 320 x
    // 240.
    EXPECT_TRUE(rendererLogged("GXSetScissor(320, 240, 320, 240)"));
    r().renderGeometry(single, false);
    r().renderModel(model, false);
    // Queued, not drawn, until the view ends.
    EXPECT_TRUE(pl::gxGetDraws().empty());
    r().endRender();
    // One alone and a batch of two: three triangles.
    EXPECT_EQ(pl::gxGetDraws().size(), 3u);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
    for (int i = 0; i < 3; ++i)
    {
        // The geometry's transform and property state are passed on to its shape by the time the
        // view has ended. Batch members get their own, not the head's.
        EXPECT_EQ(shapes[i]->GetWorldTranslate(), NiPoint3(float(i + 1), 2.0f * float(i), -1.0f)) << i;
        EXPECT_EQ(shapes[i]->GetWorldScale(), 0.5f * float(i + 1)) << i;
        EXPECT_EQ(shapes[i]->GetCurrentPropertyState(), placed[i]->getPropertyState()) << i;
    }

    // A second view on the same target without a clear keeps the target.
    r().startRender(kCameraParams(), 0, 0);
    EXPECT_TRUE(p.IsRenderTargetGroupActive());
    r().endRender();

    r().endFrame();
    EXPECT_EQ(p.GetFrameState(), NiRenderer::FRAMESTATE_OUTSIDE_FRAME);
    // The render target stays active between views and is only given up with the frame.
    EXPECT_FALSE(p.IsRenderTargetGroupActive());
    EXPECT_EQ(p.GetFrameID(), frame + 1);
}

TEST_F(FrameTest, SuspensionCountsNestedCallsAndAnswersForwardToThePlatform)
{
    r().suspendUsage();
    r().suspendUsage();
    r().resumeUsage();
    EXPECT_EQ(r().getSuspendCount(), 1);
    r().resumeUsage();
    // One resume more than there were suspends: the count goes 2, 1, 0 and then stays at 0 instead
    // of turning negative.
    r().resumeUsage();
    EXPECT_EQ(r().getSuspendCount(), 0);
    EXPECT_FALSE(r().supportsShadows());
    EXPECT_TRUE(r().supportsProjectedShadows());
    EXPECT_TRUE(r().supportsBloom());
    EXPECT_EQ(r().timeToVBlank(), 0.0f);
    const char bytes[4] = {};
    // Four zero bytes with an empty path do not give material data, and the caller gets null.
    EXPECT_EQ(r().createMaterialData(bytes, 4, kTokenPath(), *kMemorySystem::get().getDefaultHeap()),
              nullptr);
}
} // namespace
