// Bloom's blur weights, its targets and the passes that blur a bloomed
// view onto the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLBloom.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "scenegraph/main/NiMain_ShadeProperty.h"
#include "scenegraph/main/NiMain_TextureTransform.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

// Expected weights worked out from exp(-k*k / (2 sigma^2)), normalised over
// the seven taps and rounded, the centre taking what rounding leaves.
TEST(BloomWeights, SevenTapsAddUpToTheTotal)
{
    struct Row
    {
        int total;
        float sigma;
        int want[4];
    };
    const Row rows[] = {
        {433, 2.0f, {93, 83, 57, 30}},
        // A narrow Gaussian puts everything on the centre.
        {433, 0.1f, {433, 0, 0, 0}},
        {100, 1.0f, {42, 24, 5, 0}},
        // Side weights rounded up leave the centre less than its share.
        {7, 100.0f, {1, 1, 1, 1}},
    };
    for (const Row& row : rows)
    {
        int w[4] = {-1, -1, -1, -1};
        generateWeights7x7(w, row.total, row.sigma);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(w[k], row.want[k]) << row.total << " " << row.sigma << " tap " << k;
        EXPECT_EQ(w[0] + 2 * (w[1] + w[2] + w[3]), row.total);
    }
}

using BloomTest = dstest::RendererFixture;

// The renderer starts at 640 x 480: full size, a quarter and an eighth.
TEST_F(BloomTest, TargetsAtFullQuarterAndEighthSizeAndUnlitCaptureProperties)
{
    kNDLPlatformRenderer& p = r().getPlatformRenderer();
    struct Row
    {
        const char* name;
        NiRenderedTexture* texture;
        NiRenderTargetGroup* target;
        unsigned width, height;
    };
    const Row rows[] = {
        {"bloomed", p.getBloomedTexture(), p.getBloomedRenderTarget(), 640, 480},
        {"capture", p.getBloomCaptureTexture(), p.getBloomCaptureTarget(), 640, 480},
        {"quarter", p.getSmallTexture(0), p.getSmallTarget(7), 160, 120},
        {"eighth 0", p.getSmallerTexture(0), p.getSmallerTarget(0), 80, 60},
        {"eighth 1", p.getSmallerTexture(1), p.getSmallerTarget(1), 80, 60},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.texture, nullptr);
        ASSERT_NE(row.target, nullptr);
        EXPECT_EQ(row.texture->GetWidth(), row.width);
        EXPECT_EQ(row.texture->GetHeight(), row.height);
        EXPECT_EQ(row.target->GetBuffer(0), row.texture->GetBuffer());
    }
    EXPECT_NE(p.getSmallerTexture(0), p.getSmallerTexture(1));
    EXPECT_NE(p.getBloomedTexture(), p.getBloomCaptureTexture());

    NiPropertyPtr* list = p.getBloomCapturePropertyList();
    ASSERT_NE(list, nullptr);
    auto* vertexColour = NiDynamicCast<NiVertexColorProperty>(static_cast<NiProperty*>(list[0]));
    ASSERT_NE(vertexColour, nullptr);
    EXPECT_EQ(vertexColour->GetFlags(), 0u) << "emissive lighting, vertex colours ignored";
    EXPECT_EQ(list[1], p.getBloomCaptureMaterialProperty());
    const NiColor& emit = p.getBloomCaptureMaterialProperty()->GetEmittance();
    EXPECT_EQ(emit.r, 1.0f);
    EXPECT_EQ(emit.g, 1.0f);
    EXPECT_EQ(emit.b, 1.0f);
    EXPECT_EQ(list[2], p.getBloomCaptureTexturingProperty());
    EXPECT_EQ(p.getBloomCaptureTexturingProperty()->GetMap(NiTexturingProperty::BASE_INDEX), nullptr);
    auto* shade = NiDynamicCast<NiShadeProperty>(static_cast<NiProperty*>(list[3]));
    ASSERT_NE(shade, nullptr);
    EXPECT_FALSE(shade->GetShade());
}

using dstest::Copies;

TEST_F(BloomTest, BloomedViewIsBlurredThroughTheSmallTargetsOntoTheScreen)
{
    const kBloomParams params;
    r().startFrame();
    r().startRender(kCameraParams(), 0x04, kNDLRenderer::RENDER_BLOOMED_TARGET);
    kNDLPlatformRenderer& p = r().getPlatformRenderer();
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), p.getBloomedRenderTarget());
    r().endRender();
    pl::gxClearCallLog();
    pl::gxClearDraws();
    r().renderBloomed(params);
    // Leaving the bloomed target copies it out; then quarter size, eighth
    // 0, eighth 1 and eighth 0 again are drawn and copied, and the last
    // pass draws on the screen, which needs no copy.
    const std::vector<std::string> uncaptured = {"640, 480", "160, 120", "80, 60", "80, 60", "80, 60"};
    EXPECT_EQ(Copies(), uncaptured);
    EXPECT_EQ(pl::gxGetDraws().size(), 5u);
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), p.GetDefaultRenderTargetGroup());
    NiTexturingProperty* quad = r().getQuadTexturing();
    EXPECT_EQ(quad->GetMap(NiTexturingProperty::GLOW_INDEX)->GetTexture(), p.getSmallerTexture(0));
    // This platform renderer has no front-buffer texture: the view drawn
    // into the bloomed target reaches the screen as the last pass's base.
    ASSERT_EQ(p.getBloomedFrontBufferTexture(), nullptr);
    EXPECT_EQ(quad->GetMap(NiTexturingProperty::BASE_INDEX)->GetTexture(), p.getBloomedTexture());
    r().endFrame();

    // A captured view is copied to the screen alone, once; a second call
    // takes the longer way.
    r().startFrame();
    r().startRender(kCameraParams(), 0x04, kNDLRenderer::RENDER_BLOOM_CAPTURE);
    ASSERT_TRUE(r().isBloomCaptured());
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), p.getBloomedRenderTarget());
    r().endRender();
    pl::gxClearCallLog();
    pl::gxClearDraws();
    r().renderBloomed(params);
    EXPECT_FALSE(r().isBloomCaptured());
    EXPECT_EQ(Copies(), std::vector<std::string>{"640, 480"});
    EXPECT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(quad->GetMap(NiTexturingProperty::BASE_INDEX)->GetTexture(), p.getBloomedTexture());
    EXPECT_EQ(quad->GetMap(NiTexturingProperty::BASE_INDEX)->GetFilterMode(),
              NiTexturingProperty::FILTER_BILERP)
        << "point sampling was for the one draw";
    pl::gxClearCallLog();
    pl::gxClearDraws();
    r().renderBloomed(params);
    EXPECT_EQ(pl::gxGetDraws().size(), 5u);
    r().endFrame();
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

// A captured view: its glowing geometry is drawn again into the capture
// target with only its glow, the capture is shrunk to a quarter and an
// eighth, blurred there both ways with the seven weights, enlarged and
// added to the bloomed image.
TEST_F(BloomTest, CapturedViewDrawsTheGlowAgainAndBlursItIntoTheBloomedImage)
{
    kNDLPlatformRenderer& p = r().getPlatformRenderer();
    NiTriShapePtr shapes[2] = {dstest::Triangle(), dstest::Triangle(2.0f)};
    NiTexture* base = newTexture();
    NiTexture* glowTexture = newTexture();
    kNDLGeometry& plain = newGeometry(base);
    kNDLGeometry& glowing = newGeometry(base);
    plain.setShape(shapes[0]);
    glowing.setShape(shapes[1]);
    NiPropertyState* state = glowing.getPropertyState();
    auto* texturing = static_cast<NiTexturingProperty*>(state->GetProperty(NiProperty::TEXTURING));
    // The glow on texture set 2 with a transform of its own; the base map's
    // transform moves it during the capture.
    auto* glowMap = new NiTexturingProperty::Map(glowTexture, 2);
    glowMap->SetTextureTransform(new NiTextureTransform(NiPoint2(0.5f, 0.0f)));
    texturing->SetMap(NiTexturingProperty::GLOW_INDEX, glowMap);
    texturing->GetMap(NiTexturingProperty::BASE_INDEX)
        ->SetTextureTransform(new NiTextureTransform(NiPoint2(0.25f, 0.75f)));
    glowing.setHasGlowMap(true);
    glowing.getNDLPropertyState()->setGlowColour(kColour(0.5f, 0.25f, 0.125f, 1.0f));
    NiProperty* ownProperties[NiProperty::MAX_TYPES];
    for (int t = 0; t < NiProperty::MAX_TYPES; ++t)
        ownProperties[t] = state->GetProperty(t);
    kNDLEffectState* effects = glowing.getEffectState();

    r().startFrame();
    r().startRender(kCameraParams(), 0x04, kNDLRenderer::RENDER_BLOOM_CAPTURE);
    r().renderGeometry(plain, false);
    r().renderGeometry(glowing, true);
    pl::gxClearCallLog();
    pl::gxClearDraws();
    r().endRender();

    // The view (bloomed target), the capture, quarter, eighth 0, the blur
    // into eighth 1 and back into eighth 0, quarter again; the bloomed
    // target stays in use.
    const std::vector<std::string> copies = {"640, 480", "640, 480", "160, 120", "80, 60",
                                             "80, 60",   "80, 60",   "160, 120"};
    EXPECT_EQ(Copies(), copies);
    // Two view draws, one capture draw, six full-screen passes.
    EXPECT_EQ(pl::gxGetDraws().size(), 9u);
    bool weights = false;
    for (const std::string& c : pl::gxGetCallLog())
        weights = weights || c.rfind("GXSetTevKColor(1, ", 0) == 0;
    EXPECT_TRUE(weights) << "the blur weights go to constant colour 1";
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), p.getBloomedRenderTarget());
    EXPECT_FALSE(p.GetBloomPipeline()) << "on for the last pass only";

    // The blur's taps: IDs by distance, offsets of 1.5, 2.5 and 3.5 texels
    // of an 80 x 60 image, the last pass vertical.
    NiTexturingProperty* blur = r().getBlurTexturing();
    const std::uint32_t ids[7] = {0x13, 0x12, 0x11, 0x10, 0x11, 0x12, 0x13};
    const float offsets[7] = {-3.5f, -2.5f, -1.5f, 0.0f, 1.5f, 2.5f, 3.5f};
    for (unsigned int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        const NiTexturingProperty::ShaderMap* map = blur->GetShaderMap(i);
        EXPECT_EQ(map->m_uiID, ids[i]);
        EXPECT_EQ(map->GetTexture(), p.getSmallerTexture(1));
        EXPECT_FLOAT_EQ(map->GetTextureTransform()->GetTranslate().x, 0.0f);
        EXPECT_FLOAT_EQ(map->GetTextureTransform()->GetTranslate().y, offsets[i] / 60.0f);
        // A tap past the image's edge repeats the border; wrapping would
        // bleed the opposite edge's glow in.
        EXPECT_EQ(map->GetClampMode(), NiTexturingProperty::CLAMP_S_CLAMP_T);
        EXPECT_EQ(map->GetTextureIndex(), i);
    }

    // The geometry has its own properties, lights and no capture map back.
    for (int t = 0; t < NiProperty::MAX_TYPES; ++t)
        EXPECT_EQ(state->GetProperty(t), ownProperties[t]) << t;
    EXPECT_EQ(glowing.getEffectState(), effects);
    EXPECT_FALSE(glowing.getDrawFlag());
    EXPECT_EQ(p.getBloomCaptureTexturingProperty()->GetMap(NiTexturingProperty::BASE_INDEX), nullptr);
    const NiColor& emit = p.getBloomCaptureMaterialProperty()->GetEmittance();
    EXPECT_EQ(emit.r, 0.5f);
    EXPECT_EQ(emit.g, 0.25f);
    EXPECT_EQ(emit.b, 0.125f);
    EXPECT_EQ(r().getLastGlowCount(), 1);

    pl::gxClearCallLog();
    pl::gxClearDraws();
    r().renderBloomed(kBloomParams());
    EXPECT_EQ(Copies(), std::vector<std::string>{"640, 480"});
    EXPECT_EQ(pl::gxGetDraws().size(), 1u);
    r().endFrame();
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

// Two bilinear passes with an orthographic camera half a texel off: into the
// work texture, then back into the source.
TEST_F(BloomTest, HalfTexelBlurDrawsIntoTheWorkTextureAndBack)
{
    kNDLPlatformRenderer& p = r().getPlatformRenderer();
    NiRenderedTexturePtr images[2];
    NiRenderTargetGroupPtr targets[2];
    for (int i = 0; i < 2; ++i)
    {
        images[i] = NiRenderedTexture::Create(&p, 64, 64, &p);
        ASSERT_NE(images[i], nullptr);
        targets[i] = NiRenderTargetGroup::Create(&p, 1, &p);
        ASSERT_TRUE(targets[i]->AttachBuffer(images[i]->GetBuffer(), 0));
    }
    r().startFrame();
    pl::gxClearCallLog();
    pl::gxClearDraws();
    r().blurTexture(images[0], targets[0], images[1], targets[1]);
    EXPECT_EQ(pl::gxGetDraws().size(), 2u);
    EXPECT_EQ(Copies(), std::vector<std::string>{"64, 64"}) << "the work target is left";
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), targets[0]);
    EXPECT_EQ(r().getQuadTexturing()->GetMap(NiTexturingProperty::BASE_INDEX)->GetTexture(), images[1]);
    // Field of view 1 and aspect 1: a unit square, orthographic.
    const NiFrustum& f = r().getProjection();
    EXPECT_TRUE(f.m_bOrtho);
    EXPECT_FLOAT_EQ(f.m_fRight - f.m_fLeft, 1.0f);
    EXPECT_FLOAT_EQ(f.m_fTop - f.m_fBottom, 1.0f);
    r().endFrame();
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

} // namespace
