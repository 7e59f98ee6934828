// Screen textures: rectangles laid out for 4:3 squeezed into the screen's
// real aspect ratio.
#include <gtest/gtest.h>

#include <string>

#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Log/plLog_Sim.h"
#include "platform/System/plSystem_Sim.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

using ScreenTextureTest = dstest::RendererFixture;

// Runs the same two rectangles through setRectangles under both aspect ratio settings and reads
// back the quads it lays out. Setting 0 leaves left and width as given. Setting 1 multiplies the
// width by 0.75 and turns left into 0.125 + 0.75 * left, while heights, texture coordinates and
// colours stay the same.
TEST_F(ScreenTextureTest, WideScreensSqueezeRectanglesIntoTheMiddle)
{
    const std::vector<char> file = dstest::Nif({dstest::Image(4, 4)});
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    kABCTextureData* texture = r().createTextureData(file.data(), file.size(), kTokenPath("t"), heap);
    ASSERT_NE(texture, nullptr);
    // The cast to the concrete class is needed for getQuads(), which the checks below read through
    // this pointer.
    auto* screen = static_cast<kNDLScreenTexture*>(r().createScreenTexture(*texture, heap));
    ASSERT_NE(screen, nullptr);
    const kColour tint(0.5f, 0.25f, 1.0f, 0.75f);
    ktArray<kScreenRect> rects;
    // The four numbers after the rectangle are a texture offset and size, not two corners: u
    // starts at 0.25 and is 0.5 wide, so uRight is expected at 0.75.
    rects.add(kScreenRect(0.0f, 0.1f, 1.0f, 0.5f, 0.25f, 0.0f, 0.5f, 1.0f, tint));
    rects.add(kScreenRect(0.5f, 0.0f, 0.25f, 0.2f, 0.0f, 0.0f, 1.0f, 1.0f, kColour::WHITE));
    struct Row
    {
        int setting;
        // Expected left and width of both rectangles.
        float left0, width0, left1, width1;
    };
    // In the second row the second rectangle keeps its left edge, because it starts at the middle
    // of the screen: 0.125 + 0.75 * 0.5 = 0.5. Only its width shrinks, 0.25 * 0.75 = 0.1875.
    const Row rows[] = {{0, 0.0f, 1.0f, 0.5f, 0.25f}, {1, 0.125f, 0.75f, 0.5f, 0.1875f}};
    for (const Row& row : rows)
    {
        pl::setAspectRatioSetting(row.setting);
        // The list is handed over again after each change of setting, so the quads read below
        // belong to that setting. It replaces the earlier one: the second pass still expects two
        // quads, not four.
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
    // The setting belongs to the platform and not to this screen texture, so it is put back to 0
    // before the test ends.
    pl::setAspectRatioSetting(0);
    screen->setRectangles(ktArray<kScreenRect>());
    EXPECT_EQ(screen->getQuads().getCount(), 0) << "an empty list clears it";
    r().destroyScreenTexture(screen);
    r().destroyTextureData(texture);
}

// Counts recorded draws through three situations: a filled list in a view, an emptied list in a
// second view, and a filled list after the frame has ended. The draw record is cleared once only,
// so each later count of one means that nothing was added since the first draw.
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
    // This rectangle reaches 1.5 in both directions, past the screen's edge. It still counts in
    // full in the vertex total below.
    rects.add(kScreenRect(0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, kColour::WHITE));
    rects.add(kScreenRect(0.25f, 0.0f, 0.75f, 0.25f, 0.0f, 0.0f, 1.0f, 1.0f, kColour::WHITE));
    screen->setRectangles(rects);

    r().startFrame();
    r().startRender(kCameraParams(), 0x04, 0);
    // Cleared after the view is opened, so only what renderScreenTexture itself sends is counted.
    pl::gxClearDraws();
    r().renderScreenTexture(*screen);
    // Three rectangles, one call, not queued for the end of the view.
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(pl::gxGetDraws()[0].primitive, pl::GX_TRIANGLES);
    EXPECT_EQ(pl::gxGetDraws()[0].vertices.size(), 3u * 2u * 3u) << "two triangles per rectangle";
    r().endRender();
    // The count was already one before endRender and has not grown, so the draw was neither held
    // back nor repeated when the view closed.
    EXPECT_EQ(pl::gxGetDraws().size(), 1u);

    screen->setRectangles(ktArray<kScreenRect>());
    r().startRender(kCameraParams(), 0, 0);
    r().renderScreenTexture(*screen);
    r().endRender();
    EXPECT_EQ(pl::gxGetDraws().size(), 1u) << "an emptied screen texture draws nothing";
    r().endFrame();

    // Outside a frame nothing reaches the graphics processor.
    screen->setRectangles(rects);
    // The list was filled again first; with the emptied one, a missing draw would prove nothing
    // about being outside a frame.
    r().renderScreenTexture(*screen);
    EXPECT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
    r().destroyScreenTexture(screen);
    r().destroyTextureData(texture);
}

// A text from data can be longer than one pool's 16-bit counts hold (six
// indices a rectangle): the list is cut where the pool is full, with one
// warning, and what is kept draws whole.
TEST_F(ScreenTextureTest, ARectangleListPastThePoolIsCutWithOneWarning)
{
    const std::vector<char> file = dstest::Nif({dstest::Image(4, 4)});
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    kABCTextureData* texture = r().createTextureData(file.data(), file.size(), kTokenPath("t"), heap);
    ASSERT_NE(texture, nullptr);
    auto* screen = static_cast<kNDLScreenTexture*>(r().createScreenTexture(*texture, heap));
    ASSERT_NE(screen, nullptr);
    ktArray<kScreenRect> rects;
    // 11000 rectangles need 66000 indices, just over the 65535 that 16 bits can count.
    for (int i = 0; i < 11000; ++i)
        rects.add(kScreenRect(0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, kColour::WHITE));
    // Drops earlier records, so the count below covers this one call of setRectangles.
    pl::clearLogRecords();
    screen->setRectangles(rects);
    // Integer division rounds down to whole rectangles: 10922 of them use 65532 indices, and one
    // more would need 65538.
    const int kept = 65535 / 6;
    EXPECT_EQ(screen->getQuads().getCount(), kept);
    std::size_t warnings = 0;
    // Each comparison adds 0 or 1. A line counts only if it is a warning that names both the
    // requested and the kept number.
    for (const pl::LogRecord& line : pl::getLogRecords())
        warnings += line.level == pl::LogLevel::Warning && line.text.find("11000") != std::string::npos &&
                    line.text.find(std::to_string(kept)) != std::string::npos;
    EXPECT_EQ(warnings, 1u);

    r().startFrame();
    r().startRender(kCameraParams(), 0x04, 0);
    pl::gxClearDraws();
    r().renderScreenTexture(*screen);
    ASSERT_EQ(pl::gxGetDraws().size(), 1u);
    // 6 * 10922 = 65532 vertices in a single draw, so the cut list is neither split over several
    // draws nor left with part of a rectangle.
    EXPECT_EQ(pl::gxGetDraws()[0].vertices.size(), 6u * kept);
    r().endRender();
    r().endFrame();

    rects.clear();
    rects.add(kScreenRect(0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, kColour::WHITE));
    screen->setRectangles(rects);
    EXPECT_EQ(screen->getQuads().getCount(), 1) << "a short list fits again";
    r().destroyScreenTexture(screen);
    r().destroyTextureData(texture);
}

// Compares whole strings, so a call matches only if its arguments are the same too.
bool Logged(const std::string& call)
{
    for (const std::string& c : pl::gxGetCallLog())
        if (c == call)
            return true;
    return false;
}

TEST_F(ScreenTextureTest, FullscreenQuadBlendsAndFiltersForOneDrawOnly)
{
    struct Row
    {
        kNDLRenderer::keBlendMode blend;
        // The graphics processor's blend call (blend mode, source, destination,
        // logic op), none when blending stays off.
        const char* call;
    };
    // Source alpha 4, inverse source alpha 5, one 1. Each row differs from
    // the one before, as the graphics state cache sends only changes.
    const Row rows[] = {{kNDLRenderer::BLEND_NONE, nullptr},
                        {kNDLRenderer::BLEND_ADD, "GXSetBlendMode(1, 1, 1, 5)"},
                        {kNDLRenderer::BLEND_ALPHA, "GXSetBlendMode(1, 4, 5, 5)"},
                        {kNDLRenderer::keBlendMode(7), "GXSetBlendMode(1, 1, 1, 5)"}};
    r().startFrame();
    r().startRender(kCameraParams(), 0x04, 0);
    NiTexture* t = newTexture();
    NiTexture* glow = newTexture();
    const auto* standard = static_cast<const NiAlphaProperty*>(NiProperty::GetDefault(NiProperty::ALPHA));
    NiScreenElements* quad = r().getFullscreenQuad();
    // The quad's own alpha property, fetched once. The loop compares this same object with the
    // default property after each draw, so a blend mode left behind by one draw would show.
    auto* alpha = static_cast<NiAlphaProperty*>(quad->GetPropertyState()->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(alpha, nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.blend);
        // Both records restart for each row, or a blend call from an earlier row could satisfy
        // this one.
        pl::gxClearCallLog();
        pl::gxClearDraws();
        r().renderFullscreenQuad(t, glow, nullptr, row.blend, kNDLRenderer::FILTER_POINT,
                                 kNDLRenderer::FILTER_BILINEAR, true);
        ASSERT_EQ(pl::gxGetDraws().size(), 1u);
        EXPECT_EQ(pl::gxGetDraws()[0].vertices.size(), 6u) << "one rectangle, two triangles";
        // The value 7, made by a cast, expects the same call as BLEND_ADD. With no blending, calls
        // for other modes may appear, but none whose first argument is 1.
        if (row.call)
            EXPECT_TRUE(Logged(row.call));
        else
            for (const std::string& c : pl::gxGetCallLog())
                EXPECT_EQ(c.find("GXSetBlendMode(1"), std::string::npos) << c;
        EXPECT_EQ(alpha->GetAlphaBlending(), standard->GetAlphaBlending()) << "put back after the draw";
        EXPECT_EQ(alpha->GetSrcBlendMode(), standard->GetSrcBlendMode());
        EXPECT_EQ(alpha->GetDestBlendMode(), standard->GetDestBlendMode());
    }
    NiTexturingProperty* texturing = r().getQuadTexturing();
    // The two map pointers are read again after the next draw, so the test relies on the renderer
    // changing the textures inside these map objects and not replacing the maps.
    const NiTexturingProperty::Map* base = texturing->GetMap(NiTexturingProperty::BASE_INDEX);
    const NiTexturingProperty::Map* second = texturing->GetMap(NiTexturingProperty::GLOW_INDEX);
    EXPECT_EQ(base->GetTexture(), t);
    EXPECT_EQ(second->GetTexture(), glow);
    EXPECT_EQ(base->GetFilterMode(), NiTexturingProperty::FILTER_BILERP) << "point sampling was for one draw";
    EXPECT_EQ(texturing->GetFlags() & NiTexturingProperty::APPLYMODE_MASK, 0u);

    // The one-texture form empties the second slot.
    r().renderFullscreenQuad(glow, nullptr, kNDLRenderer::BLEND_NONE, kNDLRenderer::FILTER_BILINEAR, false);
    EXPECT_EQ(base->GetTexture(), glow);
    EXPECT_EQ(second->GetTexture(), nullptr);

    // A caller's texturing property takes the quad's place and stays.
    NiTexturingPropertyPtr own = new NiTexturingProperty();
    r().renderFullscreenQuad(own, nullptr, kNDLRenderer::BLEND_NONE, true);
    EXPECT_EQ(quad->GetPropertyState()->GetProperty(NiProperty::TEXTURING), own);
    // Drawing with plain textures again brings back the quad's own texturing property, the one
    // fetched before the caller's took its place.
    r().renderFullscreenQuad(t, nullptr, kNDLRenderer::BLEND_NONE, kNDLRenderer::FILTER_BILINEAR, true);
    EXPECT_EQ(quad->GetPropertyState()->GetProperty(NiProperty::TEXTURING), texturing);
    r().endRender();
    r().endFrame();
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
    r().flush();
    // Read after the flush: no material may stay attached to the quad.
    EXPECT_EQ(quad->GetMaterialCount(), 0u);
}

} // namespace
