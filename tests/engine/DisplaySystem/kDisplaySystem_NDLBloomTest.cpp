// Bloom's blur weights, its targets and the passes that blur a bloomed
// view onto the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLBloom.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "scenegraph/main/NiMain_ShadeProperty.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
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

// The texture copies in the call log, as "width x height" of each target
// left.
std::vector<std::string> Copies()
{
    std::vector<std::string> out;
    const std::string prefix = "GXSetTexCopySrc(0, 0, ";
    for (const std::string& c : pl::gxGetCallLog())
        if (c.rfind(prefix, 0) == 0)
            out.push_back(c.substr(prefix.size(), c.size() - prefix.size() - 1));
    return out;
}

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
    EXPECT_EQ(quad->GetMap(NiTexturingProperty::BASE_INDEX)->GetFilterMode(), NiTexturingProperty::FILTER_BILERP)
        << "point sampling was for the one draw";
    pl::gxClearCallLog();
    pl::gxClearDraws();
    r().renderBloomed(params);
    EXPECT_EQ(pl::gxGetDraws().size(), 5u);
    r().endFrame();
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

} // namespace
