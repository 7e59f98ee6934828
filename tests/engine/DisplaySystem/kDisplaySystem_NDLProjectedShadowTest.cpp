// Projected shadows: the view from the light onto the caster, where the
// projector puts the caster on the shadow texture, the caster's colour, and
// the render and apply passes with the receivers they record and release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLLight.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLProjectedShadow.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

// The renderer's create functions in these tests take their memory from this heap. It is looked up
// at each call and dereferenced unchecked, so the memory system must already have a default heap.
kABCHeap& projectedShadowHeap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

// Walks the linked list of projected shadows on the geometry's effect state. One shadow adds two
// entries, its projector and its clipper, so a receiver of one shadow counts 2 and a released one
// 0. The geometry must have an effect state, since the pointer is not checked.
unsigned ProjectedShadows(const kNDLGeometry& g)
{
    unsigned n = 0;
    for (const NiDynamicEffectState::ListItem* pos = g.getDynamicEffectState()->GetProjShadowHeadPos(); pos;
         pos = pos->m_pkNext)
        ++n;
    return n;
}

using dstest::Copies;

// Both records keep growing until cleared, so tests call this right before the pass whose copies
// and draws they count.
void ClearRecord()
{
    pl::gxClearCallLog();
    pl::gxClearDraws();
}

// Holds one light, one shadow, a model of two pieces and a single geometry. Tests run a render
// pass, in which things drawn are casters, or an apply pass, in which they are receivers.
struct ShadowTest : dstest::RendererFixture
{
    void SetUp() override
    {
        // Has to come first, because everything below is created through the renderer the base
        // fixture sets up.
        dstest::RendererFixture::SetUp();
        kLight d;
        d.m_type = kLight::LIGHT_DIRECTIONAL;
        // Red and blue are 0.25 and green is 0.5, so the shadow colour, one minus the ambient,
        // comes out as 0.75, 0.5, 0.75 and a mix-up of channels would show.
        d.m_ambient = kColour(0.25f, 0.5f, 0.25f, 1.0f);
        light = static_cast<kNDLLight*>(r().createLight(d, projectedShadowHeap()));
        shadow = static_cast<kNDLProjectedShadow*>(r().createProjectedShadow(
            kShadow(kShadow::SHADOW_SPOT, kShadow::QUALITY_HIGH), projectedShadowHeap()));
        ASSERT_TRUE(light && shadow);
        // Two pieces with alike states form one batch, which gives the tests a head, piece 0, and
        // a member, piece 1.
        NiTriShapePtr a = dstest::Triangle();
        NiTriShapePtr b = dstest::Triangle();
        // The file's bytes are gone when SetUp returns, while the data made from them is used
        // throughout the test, so that data must not point back into this buffer.
        const std::vector<char> modelFile = dstest::Nif({a, b});
        modelData =
            r().createModelData(modelFile.data(), modelFile.size(), kTokenPath("m"), projectedShadowHeap());
        const std::vector<char> geometryFile = dstest::TriangleNodeFile();
        geometryData = r().createGeometryData(geometryFile.data(), geometryFile.size(), kTokenPath("g"),
                                              projectedShadowHeap());
        ASSERT_TRUE(modelData && geometryData);
        model = static_cast<kNDLModel*>(r().createModel(*modelData, projectedShadowHeap()));
        geometry = static_cast<kNDLGeometry*>(r().createGeometry(*geometryData, projectedShadowHeap()));
    }
    void TearDown() override
    {
        // Instances go before the data they were created from, the shadow before the light it
        // refers to, and the renderer itself last, since it carries out all the other calls.
        r().destroyModel(model);
        r().destroyGeometry(geometry);
        r().destroyModelData(modelData);
        r().destroyGeometryData(geometryData);
        r().destroyProjectedShadow(shadow);
        r().destroyLight(light);
        dstest::RendererFixture::TearDown();
    }
    // Receivers of one apply pass: the stand-alone geometry and the model.
    void apply(kABCShadow& s)
    {
        // The geometry is drawn before the model, which fixes the order of the recorded receivers:
        // entry 0 is the geometry and entry 1 the model's batch head.
        r().startProjectedShadowApply(s);
        r().renderGeometry(*geometry, true);
        r().renderModel(*model, true);
        r().endProjectedShadowApply();
    }
    // Plain pointers without ownership of their own; what SetUp creates through the renderer has
    // to be destroyed through it in TearDown.
    kNDLLight* light = nullptr;
    kNDLProjectedShadow* shadow = nullptr;
    kABCModelData* modelData = nullptr;
    kABCGeometryData* geometryData = nullptr;
    kNDLModel* model = nullptr;
    kNDLGeometry* geometry = nullptr;
};

TEST_F(ShadowTest, TheCameraLooksAlongTheLightOntoTheCaster)
{
    shadow->setLight(light);
    shadow->setCasterBounds(kSphere(kVectorF3(1.0f, 2.0f, 3.0f), 2.0f));
    // The eye lies one radius from the centre, against the light's direction. Right is the
    // direction crossed with the reference up, and up is right crossed with the direction.
    struct Row
    {
        kVectorF3 direction;
        kVectorF3 eye, right, up;
    };
    // With the centre at 1, 2, 3 and a radius of 2, light along 0, 0, -1 puts the eye at 1, 2, 3 +
    // 2 = 5. Here the reference up is the y axis, as a cross product with the parallel z axis
    // would be zero and leave the camera without a right vector.
    const Row rows[] = {
        // Straight down: the world's up cannot be the camera's.
        {kVectorF3(0, 0, -1), kVectorF3(1, 2, 5), kVectorF3(1, 0, 0), kVectorF3(0, 1, 0)},
        {kVectorF3(1, 0, 0), kVectorF3(-1, 2, 3), kVectorF3(0, -1, 0), kVectorF3(0, 0, 1)},
        // |z| of exactly 0.5 keeps the world's up.
        {kVectorF3(0, 0.8660254f, -0.5f), kVectorF3(1, 2 - 1.7320508f, 4), kVectorF3(1, 0, 0),
         kVectorF3(0, 0.5f, 0.8660254f)},
    };
    for (const Row& row : rows)
    {
        // The direction changes after the light was given to the shadow, so the camera has to be
        // worked out from the light's present direction at each request.
        light->setDirection(row.direction);
        const kCameraParams c = r().getProjectedShadowCamera(*shadow);
        EXPECT_NEAR(c.m_position.x, row.eye.x, 1e-5f);
        EXPECT_NEAR(c.m_position.y, row.eye.y, 1e-5f);
        EXPECT_NEAR(c.m_position.z, row.eye.z, 1e-5f);
        EXPECT_NEAR(c.m_right.x, row.right.x, 1e-5f);
        EXPECT_NEAR(c.m_right.y, row.right.y, 1e-5f);
        EXPECT_NEAR(c.m_up.y, row.up.y, 1e-5f);
        EXPECT_NEAR(c.m_up.z, row.up.z, 1e-5f);
        // Both values are the caster's diameter, 2 x 2 = 4. The eye sits on the sphere's near
        // side, so a depth of 4 just reaches its far side, and for this orthographic camera the
        // field of view is a width and not an angle.
        EXPECT_EQ(c.m_far, 4.0f);
        EXPECT_EQ(c.m_fieldOfView, 4.0f);
        EXPECT_TRUE(c.isOrthographic());
    }
}

TEST_F(ShadowTest, TheProjectorCentresTheCasterOnATextureSpanning2Point1Radii)
{
    shadow->setLight(light);
    const kVectorF3 centre(1.0f, 2.0f, 3.0f);
    shadow->setCasterBounds(kSphere(centre, 2.0f));
    light->setDirection(kVectorF3(0, 0, -1));
    // A pass without casters is enough: starting it sets the renderer's camera and the matrices of
    // the projector and the clipper, which the checks below read.
    r().startProjectedShadowRender(*shadow);
    r().endProjectedShadowRender();
    const kCameraParams& cam = r().getCamera();
    EXPECT_EQ(cam.m_far, 4.0f);
    // Maps a world position to texture coordinates. No division by depth is needed, because the
    // projection is orthographic.
    auto project = [](const NiTextureEffect& e, const kVectorF3& p)
    { return e.GetModelProjectionMatrix() * NiPoint3(p.x, p.y, p.z) + e.GetModelProjectionTranslation(); };
    const NiPoint3 mid = project(*shadow->getProjector(), centre);
    EXPECT_NEAR(mid.x, 0.5f, 1e-6f);
    EXPECT_NEAR(mid.y, 0.5f, 1e-6f);
    // 1.05 r along the camera's right reaches the texture's right edge; up
    // on the screen is down the texture.
    const NiPoint3 edge = project(*shadow->getProjector(), centre + cam.m_right * 2.1f + cam.m_up * 2.1f);
    // The texture spans 2.1 x 2 = 4.2 units, so an offset of 2.1 is half of it: x becomes 0.5 +
    // 0.5 = 1 and y becomes 0.5 - 0.5 = 0. The caster's own edge, at 2 units, lands near 0.976,
    // which leaves a narrow strip free around it.
    EXPECT_NEAR(edge.x, 1.0f, 1e-5f);
    EXPECT_NEAR(edge.y, 0.0f, 1e-5f);
    // The clipper measures along the light: 0.5 at the centre, more behind.
    EXPECT_NEAR(project(*shadow->getClipper(), centre).x, 0.5f, 1e-6f);
    // One unit further along the light the coordinate passes 0.5 and so falls in the right half of
    // the stencil, the white one. That is how the clipper tells the space behind the caster's
    // centre from the space in front.
    EXPECT_GT(project(*shadow->getClipper(), centre + kVectorF3(0, 0, -1)).x, 0.5f);
    EXPECT_TRUE(shadow->getClipper()->GetClippingPlaneEnable());

    // The caster is drawn darker by the light's ambient colour.
    EXPECT_EQ(r().getShadowColour().r, 0.75f);
    // One minus the ambient light in each channel: 1 - 0.25 = 0.75 for red and 1 - 0.5 = 0.5 for
    // green.
    EXPECT_EQ(r().getShadowColour().g, 0.5f);

    // The shadow texture's side follows the quality; the projector shows
    // it, the clipper the shared 16 x 16 stencil.
    kNDLPlatformRenderer& p = r().getPlatformRenderer();
    // The last pair is a quality outside the named ones; it falls back to the smallest side, 32,
    // rather than leaving the shadow without a texture.
    for (auto [quality, side] :
         {std::pair{kShadow::QUALITY_HIGH, 128u}, std::pair{kShadow::QUALITY_MEDIUM, 64u},
          std::pair{kShadow::QUALITY_LOW, 32u}, std::pair{kShadow::keShadowQuality(7), 32u}})
    {
        SCOPED_TRACE(quality);
        kABCShadow* made =
            r().createProjectedShadow(kShadow(kShadow::SHADOW_POINT, quality), projectedShadowHeap());
        auto* s = static_cast<kNDLProjectedShadow*>(made);
        ASSERT_NE(s->getTexture(), nullptr);
        EXPECT_EQ(s->getTexture()->GetWidth(), side);
        EXPECT_EQ(s->getTexture()->GetHeight(), side);
        ASSERT_NE(s->getTarget(), nullptr);
        // The target draws straight into the texture's own buffer, so what a render pass leaves
        // there is what the projector shows without a further step.
        EXPECT_EQ(s->getTarget()->GetBuffer(0), s->getTexture()->GetBuffer());
        EXPECT_EQ(s->getProjector()->GetEffectTexture(), s->getTexture());
        EXPECT_EQ(s->getClipper()->GetEffectTexture(), p.getProjectedShadowStencilTexture());
        r().destroyProjectedShadow(made);
    }
    ASSERT_NE(p.getProjectedShadowStencilTexture(), nullptr);
    EXPECT_EQ(p.getProjectedShadowStencilTexture()->GetWidth(), 16u);
    EXPECT_EQ(p.getProjectedShadowStencilTexture()->GetHeight(), 16u);
}

TEST_F(ShadowTest, CastersDrawByBatchAndReceiversAreReleasedAtTheEndOfTheFrame)
{
    shadow->setLight(light);
    shadow->setCasterBounds(kSphere(kVectorF3(0, 0, 0), 1.0f));
    r().startFrame();
    r().startProjectedShadowRender(*shadow);
    r().renderModel(*model, true);
    r().endProjectedShadowRender();
    // Both pieces are logged although they share one batch: first the head, whose states serve the
    // batch, then the member that follows it.
    ASSERT_EQ(r().getDrawLog().getCount(), 2);
    EXPECT_EQ(r().getDrawLog()[0].kind, kNDLRenderer::DRAW_BATCH_HEAD);
    EXPECT_EQ(r().getDrawLog()[1].geometry, model->getPiece(1));

    apply(*shadow);
    // With a radius of 1 the render pass sees 2 units deep. The apply pass adds 10000, because
    // receivers lie beyond the caster and would otherwise be cut off by the far plane.
    EXPECT_EQ(r().getCamera().m_far, 2.0f + 10000.0f) << "receivers behind the caster are in view";
    ASSERT_EQ(r().getShadowedGeometries().getCount(), 2) << "the geometry and the model's one batch head";
    EXPECT_EQ(r().getShadowedGeometries()[1].receiver, model->getPiece(0));
    EXPECT_EQ(ProjectedShadows(*geometry), 2u) << "projector and clipper";
    EXPECT_EQ(ProjectedShadows(*model->getPiece(0)), 2u);
    EXPECT_EQ(ProjectedShadows(*model->getPiece(1)), 0u) << "batch members draw with their head";
    // Receivers are held for one frame. If they were not released here, the next frame would add
    // the projector and the clipper to the same lists again.
    r().endFrame();
    EXPECT_EQ(r().getShadowedGeometries().getCount(), 0);
    EXPECT_EQ(ProjectedShadows(*geometry), 0u);
    EXPECT_EQ(ProjectedShadows(*model->getPiece(0)), 0u);

    // Any geometry going mid-frame releases every receiver.
    r().startFrame();
    apply(*shadow);
    // This geometry never took part in the apply pass. Its destruction still empties the whole
    // record, so no recorded receiver can be left pointing at a geometry that has gone.
    kABCGeometry* other = r().createGeometry(*geometryData, projectedShadowHeap());
    r().destroyGeometry(other);
    EXPECT_EQ(r().getShadowedGeometries().getCount(), 0);
    EXPECT_EQ(ProjectedShadows(*geometry), 0u);
    r().endFrame();

    // A shadow destroyed mid-frame leaves no receiver pointing at it.
    r().startFrame();
    kABCShadow* brief =
        r().createProjectedShadow(kShadow(kShadow::SHADOW_SPOT, kShadow::QUALITY_LOW), projectedShadowHeap());
    // The light and a caster size are needed for the pass to run at all; without them the apply
    // below would record nothing and the test would prove nothing.
    brief->setLight(light);
    brief->setCasterBounds(kSphere(kVectorF3(0, 0, 0), 1.0f));
    apply(*brief);
    // Shows that the effects are attached before the shadow goes, which gives the zero after its
    // destruction a meaning.
    EXPECT_EQ(ProjectedShadows(*geometry), 2u);
    // The projector and the clipper on the receivers' lists belong to this shadow, so they have to
    // be taken off before it is freed.
    r().destroyProjectedShadow(brief);
    EXPECT_EQ(r().getShadowedGeometries().getCount(), 0);
    EXPECT_EQ(ProjectedShadows(*geometry), 0u);
    r().endFrame();
}

// The first pass of the run clears the work texture white and draws it over
// the right half of the black stencil; every pass then draws its casters
// flat, without depth, into its own texture cleared black.
TEST_F(ShadowTest, TheFirstPassMakesTheStencilAndCastersDrawFlatIntoTheShadowTexture)
{
    kNDLPlatformRenderer& p = r().getPlatformRenderer();
    shadow->setLight(light);
    shadow->setCasterBounds(kSphere(kVectorF3(0, 0, 0), 1.0f));
    light->setDirection(kVectorF3(1, 0, 0));
    // One caster is watched closely: its properties, effect state and draw flag are noted now and
    // compared after the pass, which may replace them only while it draws.
    kNDLGeometry& piece = *model->getPiece(0);
    NiPropertyState* state = piece.getPropertyState();
    // Plain addresses are enough for the comparison, as the state keeps its own references.
    // Comparing addresses also catches a property replaced by an equal copy.
    NiProperty* own[NiProperty::MAX_TYPES];
    for (int t = 0; t < NiProperty::MAX_TYPES; ++t)
        own[t] = state->GetProperty(t);
    kNDLEffectState* effects = piece.getEffectState();
    ASSERT_NE(effects, nullptr);
    // Neither the white nor the black the pass clears with.
    p.SetBackgroundColor(NiColor(1.0f, 0.0f, 1.0f));

    r().startFrame();
    ClearRecord();
    // The stencil is not made at start-up but by the first pass that needs it, and this flag keeps
    // later passes from doing it again.
    EXPECT_FALSE(p.isStencilDrawn());
    r().startProjectedShadowRender(*shadow);
    r().renderModel(*model, true);
    r().endProjectedShadowRender();
    EXPECT_TRUE(p.isStencilDrawn());
    // The work texture is left for the stencil, the stencil for the shadow.
    EXPECT_EQ(Copies(), (std::vector<std::string>{"128, 128", "16, 16"}));
    // The shadow's target stays current after the pass has ended, so its texture is not copied out
    // until something else becomes the target.
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), shadow->getTarget());
    const std::vector<pl::GxDraw>& draws = pl::gxGetDraws();
    ASSERT_EQ(draws.size(), 3u) << "the stencil's quad and the model's two pieces";
    // Draw 0 is the stencil's quad, so the casters start at 1.
    for (std::size_t i = 1; i < 3; ++i)
    {
        EXPECT_FALSE(draws[i].state.zCompare) << i;
        EXPECT_FALSE(draws[i].state.zUpdate) << i;
    }
    // The flat colour of the casters is carried by the emittance of a shared material, so it does
    // not depend on any light reaching them.
    const NiColor& emit = p.getProjectedShadowMaterial()->GetEmittance();
    EXPECT_EQ(emit.r, 0.75f);
    EXPECT_EQ(emit.g, 0.5f);
    EXPECT_EQ(emit.b, 0.75f);
    NiColorA background;
    p.GetBackgroundColor(background);
    EXPECT_EQ(background.r, 1.0f) << "the caller's background is put back";
    EXPECT_EQ(background.g, 0.0f);
    EXPECT_EQ(background.b, 1.0f);
    // Each slot must hold the very object it held before the pass; a leftover shadow property
    // would change how the piece looks in the normal scene.
    for (int t = 0; t < NiProperty::MAX_TYPES; ++t)
        EXPECT_EQ(state->GetProperty(t), own[t]) << t;
    EXPECT_EQ(piece.getEffectState(), effects);
    EXPECT_TRUE(piece.getDrawFlag());

    // Later passes leave the stencil alone.
    kABCShadow* second =
        r().createProjectedShadow(kShadow(kShadow::SHADOW_SPOT, kShadow::QUALITY_LOW), projectedShadowHeap());
    second->setLight(light);
    second->setCasterBounds(kSphere(kVectorF3(0, 0, 0), 1.0f));
    ClearRecord();
    r().startProjectedShadowRender(*second);
    r().renderGeometry(*geometry, false);
    r().endProjectedShadowRender();
    // The one copy is the first shadow's 128 x 128 texture, made when this pass turns away from
    // it. The second shadow's 32 x 32 target is still current, so its copy has not happened yet,
    // and no 16 x 16 entry means that the stencil was not drawn again.
    EXPECT_EQ(Copies(), std::vector<std::string>{"128, 128"});
    EXPECT_EQ(pl::gxGetDraws().size(), 1u);
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), static_cast<kNDLProjectedShadow*>(second)->getTarget());
    r().endFrame();
    r().destroyProjectedShadow(second);
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

// Twice through the 128 x 128 work texture and back, whatever the shadow's
// own size; nothing on a platform that cannot blur them.
TEST_F(ShadowTest, TheBlurGoesTwiceThroughTheSharedWorkTexture)
{
    kNDLPlatformRenderer& p = r().getPlatformRenderer();
    // A side of 32 differs from the work texture's 128, so the sizes in the copies tell which of
    // the two was left.
    auto* small = static_cast<kNDLProjectedShadow*>(r().createProjectedShadow(
        kShadow(kShadow::SHADOW_SPOT, kShadow::QUALITY_LOW), projectedShadowHeap()));
    r().startFrame();
    ClearRecord();
    r().blurProjectedShadow(*small);
    // The quads go into the work texture, the shadow, the work texture and the shadow again. A
    // copy is made when a target is left, which gives 128, 32, 128; the last target is still
    // current, so four draws come with three copies.
    EXPECT_EQ(Copies(), (std::vector<std::string>{"128, 128", "32, 32", "128, 128"}));
    EXPECT_EQ(pl::gxGetDraws().size(), 4u);
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), small->getTarget());
    // The last quad reads the work texture and writes the shadow's, so the blurred result ends up
    // where the projector looks for it.
    EXPECT_EQ(r().getQuadTexturing()->GetMap(NiTexturingProperty::BASE_INDEX)->GetTexture(),
              p.getProjectedShadowWorkTexture());

    // The answers are read, changed in one field and handed back, so the others stay as the
    // platform gave them.
    kNDLRenderer::tPlatformAnswers answers = r().getPlatformAnswers();
    answers.blurredProjectedShadows = false;
    r().setPlatformAnswers(answers);
    ClearRecord();
    r().blurProjectedShadow(*small);
    EXPECT_TRUE(pl::gxGetDraws().empty());
    r().endFrame();
    r().destroyProjectedShadow(small);
}

TEST_F(ShadowTest, AShadowWithoutLightOrCasterSizeIsSkipped)
{
    struct Row
    {
        const char* what;
        bool withLight;
        float radius;
    };
    // The light gives the camera its direction, and the projector divides by a span of 2.1 radii.
    // No light, or a radius of zero or less, leaves nothing to work with, and such a shadow has to
    // be passed over.
    const Row rows[] = {
        {"no light", false, 1.0f}, {"zero radius", true, 0.0f}, {"negative radius", true, -1.0f}};
    // Built directly on the platform renderer and owned by this scope, so it is not handed to
    // destroyProjectedShadow. It outlives the frames of the loop that use it.
    kNDLProjectedShadow good(kShadow(kShadow::SHADOW_SPOT, kShadow::QUALITY_LOW), r().getPlatformRenderer());
    good.setLight(light);
    good.setCasterBounds(kSphere(kVectorF3(0, 0, 0), 1.0f));
    for (const Row& row : rows)
    {
        shadow->setLight(row.withLight ? light : nullptr);
        shadow->setCasterBounds(kSphere(kVectorF3(0, 0, 0), row.radius));
        r().startFrame();
        // A pass that worked before leaves its handlers behind.
        r().startProjectedShadowRender(good);
        r().endProjectedShadowRender();
        // Starting the unusable pass must put aside the handlers the good pass left. Otherwise the
        // model and the geometry would be drawn as casters of the wrong shadow.
        r().startProjectedShadowRender(*shadow);
        r().renderModel(*model, true);
        r().renderGeometry(*geometry, true);
        r().endProjectedShadowRender();
        // The things drawn inside a skipped pass are dropped. They do not fall back to being drawn
        // in the normal way either.
        EXPECT_EQ(r().getDrawLog().getCount(), 0) << row.what;
        // The same trap for the other pass: a good apply runs first, without receivers, so that a
        // skipped one could be caught using its handlers.
        r().startProjectedShadowApply(good);
        r().endProjectedShadowApply();
        apply(*shadow);
        EXPECT_EQ(r().getShadowedGeometries().getCount(), 0) << row.what;
        EXPECT_EQ(ProjectedShadows(*geometry), 0u) << row.what;
        r().endFrame();
    }
}
} // namespace
