// Shadow maps: the camera of each face, the target and projection a face's
// pass draws into, what casters are drawn, the blur, the light's values the
// shadow keeps, the shader constants and the maps lit geometry receives.
// The console cannot draw shadow maps, so the tests stand in for a platform
// that can: the answers say so and the maps are given a size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLLight.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLShadow.h"
#include "engine/Math/kMath.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_ShaderFactory.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

// The heap passed for the lights, shadows and geometry that these tests create themselves.
kABCHeap& shadowHeap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

// A platform with shaders registers global constants.
class TestFactory : public NiShaderFactory
{
public:
    // No shader is ever handed out. The tests that create this factory look only at the global
    // constants.
    NiShader* RetrieveShader(const NiFixedString&, std::uint32_t, bool) override { return nullptr; }
    bool IsDefaultImplementation(NiShader*) override { return false; }
};

// Compares each component within 1e-5, which leaves room for rounding in computed directions; the
// text names the vector in a failure message.
void ExpectVector(const kVectorF3& got, const kVectorF3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// Base of the shadow tests. SetUp makes the renderer answer that shadows and blurred shadows are
// supported, and newLight and newShadow record what they create so that TearDown can destroy it. A
// test that destroys such an object itself must also take it out of the lists, or it would be
// destroyed twice.
struct ShadowMapTest : dstest::RendererFixture
{
    void SetUp() override
    {
        dstest::RendererFixture::SetUp();
        // The answers are read, changed and written back as a whole, so those not named here keep
        // their values.
        kNDLRenderer::tPlatformAnswers answers = r().getPlatformAnswers();
        answers.shadows = true;
        answers.blurredShadows = true;
        r().setPlatformAnswers(answers);
        r().getPlatformRenderer().setShadowMapResolution(64);
    }
    void TearDown() override
    {
        // Lights go before shadows, since a light may still refer to its shadow, and both go
        // before the base fixture's TearDown, as destroying them needs the renderer.
        for (kNDLLight* l : lights)
            r().destroyLight(l);
        for (kABCShadow* s : shadows)
            r().destroyShadow(s);
        dstest::RendererFixture::TearDown();
    }
    kNDLLight& newLight(kLight::keLightType type, float radius = 10.0f, float spotAngle = 30.0f)
    {
        kLight d;
        d.m_type = type;
        d.m_radius = radius;
        d.m_spotAngle = spotAngle;
        lights.push_back(static_cast<kNDLLight*>(r().createLight(d, shadowHeap())));
        // The list holds pointers, so this reference stays valid when later calls make the list
        // grow.
        return *lights.back();
    }
    kNDLShadow& newShadow(kShadow::keShadowType type)
    {
        shadows.push_back(r().createShadow(kShadow(type, kShadow::QUALITY_HIGH), shadowHeap()));
        return *static_cast<kNDLShadow*>(shadows.back());
    }
    std::vector<kNDLLight*> lights;
    std::vector<kABCShadow*> shadows;
};

// Asks for the camera of each cube face and compares its axes with a table. The light is first
// tried without a shadow, where the camera has a far distance and a field of view of zero.
TEST_F(ShadowMapTest, CubeFacesLookAlongTheAxesFromTheLight)
{
    kNDLLight& light = newLight(kLight::LIGHT_POINT, 10.0f);
    light.setPosition(kVectorF3(1, 2, 3));
    // Without a shadow: a fixed camera that sees nothing.
    const kCameraParams none = r().getShadowCamera(light, kShadow::FACE_CUBE_0);
    ExpectVector(none.m_direction, kVectorF3(0, 1, 0), "no shadow");
    ExpectVector(none.m_up, kVectorF3(0, 0, 1), "no shadow");
    EXPECT_EQ(none.m_far, 0.0f);
    EXPECT_EQ(none.m_fieldOfView, 0.0f);

    light.setShadow(&newShadow(kShadow::SHADOW_POINT));
    struct Row
    {
        kShadow::keShadowFace face;
        kVectorF3 direction, up, right;
    };
    // In each row right is the cross product of direction and up, for example (1,0,0) x (0,1,0) =
    // (0,0,1). Up is +y except on the two faces that look along y, where it would be parallel to
    // the direction.
    const Row rows[] = {
        {kShadow::FACE_CUBE_0, kVectorF3(1, 0, 0), kVectorF3(0, 1, 0), kVectorF3(0, 0, 1)},
        {kShadow::FACE_CUBE_1, kVectorF3(-1, 0, 0), kVectorF3(0, 1, 0), kVectorF3(0, 0, -1)},
        {kShadow::FACE_CUBE_2, kVectorF3(0, 1, 0), kVectorF3(0, 0, -1), kVectorF3(-1, 0, 0)},
        {kShadow::FACE_CUBE_3, kVectorF3(0, -1, 0), kVectorF3(0, 0, 1), kVectorF3(-1, 0, 0)},
        {kShadow::FACE_CUBE_4, kVectorF3(0, 0, 1), kVectorF3(0, 1, 0), kVectorF3(-1, 0, 0)},
        {kShadow::FACE_CUBE_5, kVectorF3(0, 0, -1), kVectorF3(0, 1, 0), kVectorF3(1, 0, 0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.face);
        const kCameraParams c = r().getShadowCamera(light, row.face);
        ExpectVector(c.m_position, kVectorF3(1, 2, 3), "position");
        ExpectVector(c.m_direction, row.direction, "direction");
        ExpectVector(c.m_up, row.up, "up");
        ExpectVector(c.m_right, row.right, "right");
        // The near distance follows the radius: 10 gives 0.02 here and 20 gives 0.04 in the spot
        // light test, a five-hundredth each time. The far distance is the radius itself.
        EXPECT_NEAR(c.m_near, 0.02f, 1e-7f);
        EXPECT_EQ(c.m_far, 10.0f);
        // A quarter turn, pi / 2, so that the six square faces together cover all directions
        // without gaps.
        EXPECT_NEAR(c.m_fieldOfView, 1.5707964f, 1e-6f);
        EXPECT_FALSE(c.isOrthographic());
    }
}

// Turns one spot light through three directions and checks the camera each time. Changing the
// light's direction is enough; the shadow is not attached again.
TEST_F(ShadowMapTest, SpotMapsLookAlongTheLightWithTwiceItsAngle)
{
    kNDLLight& light = newLight(kLight::LIGHT_SPOT, 20.0f, 30.0f);
    light.setShadow(&newShadow(kShadow::SHADOW_SPOT));
    light.setPosition(kVectorF3(0, 0, 5));
    struct Row
    {
        kVectorF3 direction, up;
    };
    // Straight down the world's up cannot be the camera's; |z| of 0.5 keeps it.
    const Row rows[] = {{kVectorF3(0, 0, -1), kVectorF3(0, 1, 0)},
                        {kVectorF3(1, 0, 0), kVectorF3(0, 0, 1)},
                        {kVectorF3(0, 0.8660254f, -0.5f), kVectorF3(0, 0.5f, 0.8660254f)}};
    for (const Row& row : rows)
    {
        light.setDirection(row.direction);
        // A cube face is passed on purpose: the expected direction is the light's, not this face's
        // -y.
        const kCameraParams c = r().getShadowCamera(light, kShadow::FACE_CUBE_3);
        ExpectVector(c.m_direction, row.direction, "direction");
        // Up is world z with its part along the direction taken out, then normalised. For (0,
        // 0.866, -0.5) that leaves (0, 0.433, 0.75), of length 0.866, which gives (0, 0.5, 0.866).
        ExpectVector(c.m_up, row.up, "up");
        ExpectVector(c.m_position, kVectorF3(0, 0, 5), "position");
        // The light's angle of 30 degrees is measured from its axis to the edge, so the view has
        // to open by 60.
        EXPECT_NEAR(c.m_fieldOfView, 60.0f * 3.14159265f / 180.0f, 1e-6f);
        EXPECT_NEAR(c.m_near, 0.04f, 1e-7f);
        EXPECT_EQ(c.m_far, 20.0f);
    }
}

// Checks both outcomes for a split camera: a fixed perspective camera when the split has no
// extent, and an orthographic one fitted to the split's corners when it has.
TEST_F(ShadowMapTest, SplitCamerasFrameTheirPartOfTheViewOrFallBack)
{
    kNDLLight& light = newLight(kLight::LIGHT_DIRECTIONAL);
    kNDLShadow& shadow = newShadow(kShadow::SHADOW_DIRECTIONAL);
    light.setShadow(&shadow);
    light.setDirection(kVectorF3(0.70710678f, 0, -0.70710678f));
    // A split whose corners are one point covers nothing.
    const kCameraParams fallback = r().getShadowCamera(light, kShadow::FACE_SPLIT_0);
    // No frustum has been set for this split yet. The result ignores the light's diagonal
    // direction, which shows that these are fixed values.
    EXPECT_EQ(fallback.m_near, 1.0f);
    EXPECT_EQ(fallback.m_far, 100.0f);
    ExpectVector(fallback.m_direction, kVectorF3(0, 1, 0), "fallback");
    EXPECT_FALSE(fallback.isOrthographic());

    // The middle part of a view along +y: seen along the light, the eight
    // corners fill the orthographic view exactly.
    kFrustum part;
    part.initialise(10.0f, 30.0f, 1.0f, 4.0f / 3.0f, false);
    part.lookAt(kVectorF3(0, 0, 0), kVectorF3(0, 1, 0), kVectorF3(0, 0, 1));
    // Index 1 here is the split that FACE_SPLIT_1 asks for below; split 0 keeps its empty frustum.
    shadow.setSplitFrustum(1, part);
    const kCameraParams c = r().getShadowCamera(light, kShadow::FACE_SPLIT_1);
    EXPECT_TRUE(c.isOrthographic());
    ExpectVector(c.m_direction, kVectorF3(0.70710678f, 0, -0.70710678f), "along the light");
    const float radius = part.getBoundingSphere().radius;
    // The depth range is the diameter of the part's bounding sphere plus 400.
    EXPECT_NEAR(c.m_far, 400.0f + 2.0f * radius, 1e-3f);
    kVectorF3 corners[8];
    part.getDefiningPoints(corners);
    // The starting values are reversed and lie far outside -1 to 1, so the first corner replaces
    // both of them.
    float lo[2] = {10.0f, 10.0f}, hi[2] = {-10.0f, -10.0f};
    for (const kVectorF3& corner : corners)
    {
        const kVectorF3 q = c.worldToScreen(corner);
        const float v[2] = {q.x, q.y};
        for (int i = 0; i < 2; ++i)
        {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
        // Strictly between the near and far planes, so no corner of the part is cut off in depth.
        EXPECT_GT(q.z, 0.0f);
        EXPECT_LT(q.z, 1.0f);
    }
    for (int i = 0; i < 2; ++i)
    {
        // Reaching both -1 and 1 on each axis means a tight fit: a wider view would waste part of
        // the map and a narrower one would lose casters at the edge.
        EXPECT_NEAR(lo[i], -1.0f, 1e-3f) << i;
        EXPECT_NEAR(hi[i], 1.0f, 1e-3f) << i;
    }
}

// Each face draws into its own target with its own projection; only
// opaque casters are drawn, and without the lights' constants.
TEST_F(ShadowMapTest, EachFaceDrawsItsOpaqueCastersIntoItsTarget)
{
    kNDLPlatformRenderer& p = r().getPlatformRenderer();
    kNDLLight& sun = newLight(kLight::LIGHT_DIRECTIONAL);
    kNDLShadow& split = newShadow(kShadow::SHADOW_DIRECTIONAL);
    sun.setShadow(&split);
    NiTexture* texture = newTexture();
    kNDLGeometry& opaque = newGeometry(texture);
    kNDLGeometry& blended = newGeometry(texture, true);
    NiTriShapePtr shapes[2] = {dstest::Triangle(), dstest::Triangle()};
    opaque.setShape(shapes[0]);
    blended.setShape(shapes[1]);

    r().startFrame();
    for (kShadow::keShadowFace face : {kShadow::FACE_SPLIT_0, kShadow::FACE_SPLIT_1, kShadow::FACE_SPLIT_2})
    {
        SCOPED_TRACE(face);
        // Turns the face into the index 0 to 2 that getSplitTexture takes.
        const int i = face - kShadow::FACE_SPLIT_0;
        r().startShadowRender(sun, face, 0);
        // Stops the test here on a missing target, since the checks below call through this
        // pointer.
        ASSERT_NE(split.getTarget(face), nullptr);
        EXPECT_EQ(p.GetCurrentRenderTargetGroup(), split.getTarget(face));
        // The target's buffer is the split texture's own buffer, so the pass draws straight into
        // the map and no copy is needed afterwards.
        EXPECT_EQ(split.getTarget(face)->GetBuffer(0),
                  static_cast<NiRenderedTexture*>(split.getSplitTexture(i))->GetBuffer());
        EXPECT_EQ(r().getShadowMatrix(), split.getMatrix(face));
        r().renderGeometry(opaque, true);
        // Submitted just like the opaque geometry; the pass itself has to leave it out.
        r().renderGeometry(blended, true);
        r().endShadowRender(sun, face);
        // One entry in each of the three passes, read after the pass has ended: the log starts
        // afresh with a pass and outlasts its end.
        ASSERT_EQ(r().getDrawLog().getCount(), 1);
        EXPECT_EQ(r().getDrawLog()[0].geometry, &opaque);
        EXPECT_FALSE(r().isRenderOpen());
    }
    // Separate matrices and targets for the splits, so drawing one face does not overwrite what an
    // earlier face left.
    EXPECT_NE(split.getMatrix(kShadow::FACE_SPLIT_0), split.getMatrix(kShadow::FACE_SPLIT_1));
    EXPECT_NE(split.getTarget(kShadow::FACE_SPLIT_0), split.getTarget(kShadow::FACE_SPLIT_1));

    // A spot map has one target for any face.
    kNDLLight& spot = newLight(kLight::LIGHT_SPOT);
    kNDLShadow& single = newShadow(kShadow::SHADOW_SPOT);
    spot.setShadow(&single);
    // The pass, the target and the matrix are each asked for with a different face, and all must
    // lead to the same single map.
    r().startShadowRender(spot, kShadow::FACE_CUBE_4, 0);
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), single.getTarget(kShadow::FACE_SPLIT_2));
    EXPECT_EQ(r().getShadowMatrix(), single.getMatrix(kShadow::FACE_CUBE_0));
    r().endShadowRender(spot, kShadow::FACE_CUBE_4);

    // Without platform support, or for a light without shadow, the pass
    // only marks the renderer as drawing.
    kNDLRenderer::tPlatformAnswers answers = r().getPlatformAnswers();
    answers.shadows = false;
    r().setPlatformAnswers(answers);
    r().startShadowRender(sun, kShadow::FACE_SPLIT_0, 0);
    EXPECT_TRUE(r().isRenderOpen());
    // The spot map of the pass before is still the current target, so the unsupported pass did not
    // switch to the split's target.
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), single.getTarget(kShadow::FACE_CUBE_0));
    r().endShadowRender(sun, kShadow::FACE_SPLIT_0);
    r().endFrame();
    EXPECT_EQ(pl::gxGetErrorCount(), 0u);
}

// Tells the blur apart by its draws, one for each pass. A split shadow, or a platform that answers
// no to blurred shadows, must give none.
TEST_F(ShadowMapTest, SpotMapsBlurInTwoPassesAndSplitMapsNot)
{
    kNDLPlatformRenderer& p = r().getPlatformRenderer();
    kNDLLight& spot = newLight(kLight::LIGHT_SPOT);
    kNDLShadow& single = newShadow(kShadow::SHADOW_SPOT);
    spot.setShadow(&single);
    kNDLLight& sun = newLight(kLight::LIGHT_DIRECTIONAL);
    sun.setShadow(&newShadow(kShadow::SHADOW_DIRECTIONAL));
    r().startFrame();
    pl::gxClearDraws();
    r().blurShadowedFace(spot, kShadow::FACE_CUBE_0);
    EXPECT_EQ(pl::gxGetDraws().size(), 2u);
    // The map itself is the current target at the end, so the blurred result finishes in the map
    // that is later sampled.
    EXPECT_EQ(p.GetCurrentRenderTargetGroup(), single.getTarget(kShadow::FACE_CUBE_0));
    EXPECT_FALSE(r().isRenderOpen());
    pl::gxClearDraws();
    r().blurShadowedFace(sun, kShadow::FACE_SPLIT_0);
    EXPECT_TRUE(pl::gxGetDraws().empty());
    kNDLRenderer::tPlatformAnswers answers = r().getPlatformAnswers();
    answers.blurredShadows = false;
    r().setPlatformAnswers(answers);
    // The same light and face gave two draws above, so the changed answer alone accounts for the
    // empty record.
    r().blurShadowedFace(spot, kShadow::FACE_CUBE_0);
    EXPECT_TRUE(pl::gxGetDraws().empty());
    r().endFrame();
}

// The light passes its values on at two moments: when the shadow is attached, for what was set
// before, and on each later change of position or direction.
TEST_F(ShadowMapTest, TheShadowKeepsTheLightsValues)
{
    kNDLLight& light = newLight(kLight::LIGHT_SPOT, 4.0f, 60.0f);
    light.setPosition(kVectorF3(1, 2, 3));
    light.setDirection(kVectorF3(0, 0, -1));
    kNDLShadow& shadow = newShadow(kShadow::SHADOW_SPOT);
    light.setShadow(&shadow);
    // One divided by the radius of 4.
    EXPECT_EQ(shadow.getInvLightRadius(), 0.25f);
    // The cosine of 60 degrees is 0.5; had the angle been halved first, the result would be about
    // 0.866.
    EXPECT_NEAR(shadow.getCosCutoff(), 0.5f, 1e-6f) << "the whole angle";
    ExpectVector(shadow.getLightPosition(), kVectorF3(1, 2, 3), "position");
    ExpectVector(shadow.getLightDirection(), kVectorF3(0, 0, -1), "direction");
    light.setPosition(kVectorF3(4, 5, 6));
    // A direction of length 2, to show that the shadow keeps it without normalising.
    light.setDirection(kVectorF3(0, 2, 0));
    ExpectVector(shadow.getLightPosition(), kVectorF3(4, 5, 6), "moved");
    ExpectVector(shadow.getLightDirection(), kVectorF3(0, 2, 0), "turned, as given");
    shadow.setFade(0.5f);
    EXPECT_EQ(shadow.getFade(), 0.5f);
}

// Follows the global constants from the first shadow created to the last one destroyed. In
// between, one cube face pass is run and the values it stored are read back.
TEST_F(ShadowMapTest, ConstantsLiveWhileAShadowDoesAndPassesFillThem)
{
    // Created before the first shadow, because the constants are registered only where a shader
    // factory exists.
    TestFactory factory;
    const NiFixedString names[] = {"g_ShadowDirWorldToLightProjMat0",
                                   "g_ShadowPointWorldToLightProjMat2",
                                   "g_ShadowSpotWorldToLightProjMat3",
                                   "g_ShadowSpotCosOfCutOff1",
                                   "g_ShadowPointInvLightRadius0",
                                   "g_ShadowPointFade3",
                                   "g_ShadowSpotFade2",
                                   "g_LightPosition",
                                   "g_LightDirection",
                                   "g_InvLightRadius"};
    // These two shadows are not made through newShadow, as the test destroys them itself and
    // TearDown would do so again.
    kABCShadow* first = r().createShadow(kShadow(kShadow::SHADOW_POINT, kShadow::QUALITY_HIGH), shadowHeap());
    kABCShadow* second = r().createShadow(kShadow(kShadow::SHADOW_SPOT, kShadow::QUALITY_HIGH), shadowHeap());
    // The list includes names for directional shadows although only a point and a spot shadow
    // exist, so the constants are registered together and not by shadow type.
    for (const NiFixedString& name : names)
        EXPECT_NE(NiShaderFactory::GetGlobalShaderConstantEntry(name), nullptr) << (const char*)name;
    const NiGlobalConstantEntry* matrix = NiShaderFactory::GetGlobalShaderConstantEntry(names[0]);
    EXPECT_EQ(matrix->GetType(), NiShaderAttributeDesc::ATTRIB_TYPE_MATRIX4);
    // Sixteen floats of four bytes each.
    EXPECT_EQ(matrix->GetDataSize(), 64u);

    // A cube face's pass hands the light's position and inverse radius on.
    kNDLLight& light = newLight(kLight::LIGHT_POINT, 8.0f);
    light.setPosition(kVectorF3(1, 2, 3));
    light.setShadow(first);
    r().startFrame();
    // The pass is what fills the constants: the light's position and inverse radius are written
    // for the shader that draws the casters.
    r().startShadowRender(light, kShadow::FACE_CUBE_2, 0);
    r().endShadowRender(light, kShadow::FACE_CUBE_2);
    r().endFrame();
    // The light lives until TearDown but its shadow is destroyed below, so the two are parted
    // first.
    light.setShadow(nullptr);
    const NiGlobalConstantEntry* position = NiShaderFactory::GetGlobalShaderConstantEntry("g_LightPosition");
    // Three floats. The size is asserted because the copy below reads that many bytes from the
    // entry.
    ASSERT_EQ(position->GetDataSize(), 12u);
    float xyz[3];
    std::memcpy(xyz, position->GetData(), sizeof xyz);
    EXPECT_EQ(xyz[0], 1.0f);
    EXPECT_EQ(xyz[2], 3.0f);
    float inverse = 0.0f;
    std::memcpy(&inverse, NiShaderFactory::GetGlobalShaderConstantEntry("g_InvLightRadius")->GetData(), 4);
    // One divided by the radius of 8.
    EXPECT_EQ(inverse, 0.125f);

    r().destroyShadow(first);
    for (const NiFixedString& name : names)
        EXPECT_NE(NiShaderFactory::GetGlobalShaderConstantEntry(name), nullptr)
            << "one shadow still holds them";
    r().destroyShadow(second);
    for (const NiFixedString& name : names)
        EXPECT_EQ(NiShaderFactory::GetGlobalShaderConstantEntry(name), nullptr) << (const char*)name;
}

// The maps of the shadows of the lights reaching a geometry go to its shader
// maps in turn, point lights first, then directional, then spot lights, and
// each shadow's constants are listed for the draw.
TEST_F(ShadowMapTest, LitGeometryGetsItsLightsMapsAndConstants)
{
    // The shadow constants need a factory to be registered with. It is local and goes when the
    // test body ends, before TearDown runs, which is why the lights and shadows are destroyed at
    // the end of the body.
    TestFactory factory;
    const std::vector<char> file = dstest::TriangleNodeFile();
    kABCGeometryData* gd = r().createGeometryData(file.data(), file.size(), kTokenPath("g"), shadowHeap());
    ASSERT_NE(gd, nullptr);
    auto* g = static_cast<kNDLGeometry*>(r().createGeometry(*gd, shadowHeap()));
    // Looks the texturing property up afresh on each call, so a property replaced in between is
    // noticed. A missing property or map reads as no texture.
    auto shaderMap = [&](unsigned i) -> NiTexture*
    {
        auto* t =
            static_cast<NiTexturingProperty*>(g->getPropertyState()->GetProperty(NiProperty::TEXTURING));
        const NiTexturingProperty::ShaderMap* map = t ? t->GetShaderMap(i) : nullptr;
        return map ? map->GetTexture() : nullptr;
    };
    // The names in list order, as the order is part of what is checked.
    auto constantNames = [&]
    {
        std::vector<std::string> out;
        for (const kNDLEffectState::kShaderConstantEntry& c : g->getEffectState()->getConstants())
            out.push_back((const char*)c.entry->GetName());
        return out;
    };

    // A directional light added before a point light still comes second.
    kNDLLight& sun = newLight(kLight::LIGHT_DIRECTIONAL);
    kNDLLight& lamp = newLight(kLight::LIGHT_POINT);
    // Both shadows are spot shadows although neither light is a spot light. This separates two
    // rules: the constants' names follow the shadow's type, while the order of the maps and the
    // number in the name follow the light's type.
    kNDLShadow& sunShadow = newShadow(kShadow::SHADOW_SPOT);
    kNDLShadow& lampShadow = newShadow(kShadow::SHADOW_SPOT);
    sun.setShadow(&sunShadow);
    lamp.setShadow(&lampShadow);
    sun.addGeometry(*g);
    lamp.addGeometry(*g);
    EXPECT_EQ(shaderMap(0), lampShadow.getTexture());
    EXPECT_EQ(shaderMap(1), sunShadow.getTexture());
    EXPECT_EQ(constantNames(),
              (std::vector<std::string>{"g_ShadowSpotWorldToLightProjMat0", "g_ShadowSpotCosOfCutOff0",
                                        "g_ShadowSpotFade0", "g_ShadowSpotWorldToLightProjMat0",
                                        "g_ShadowSpotCosOfCutOff0", "g_ShadowSpotFade0"}))
        << "each light is the first of its type";
    // Both lights list the same three names, so only the data tells them apart: entry 0 must be
    // the lamp's matrix and entry 3 the sun's.
    EXPECT_EQ(g->getEffectState()->getConstants()[0].data, lampShadow.getMatrix(kShadow::FACE_CUBE_0));
    EXPECT_EQ(g->getEffectState()->getConstants()[3].data, sunShadow.getMatrix(kShadow::FACE_CUBE_0));

    // A split map gives three maps and three projections.
    kNDLShadow& splitShadow = newShadow(kShadow::SHADOW_DIRECTIONAL);
    // The geometry is already lit by the sun, so changing the shadow must update its maps and
    // constants without adding it again.
    sun.setShadow(&splitShadow);
    // The lamp's single map keeps slot 0, so the three split maps take slots 1 to 3.
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(shaderMap(1 + i), splitShadow.getSplitTexture(static_cast<int>(i))) << i;
    EXPECT_EQ(constantNames(), (std::vector<std::string>{
                                   "g_ShadowSpotWorldToLightProjMat0", "g_ShadowSpotCosOfCutOff0",
                                   "g_ShadowSpotFade0", "g_ShadowDirWorldToLightProjMat0",
                                   "g_ShadowDirWorldToLightProjMat1", "g_ShadowDirWorldToLightProjMat2"}));

    // Without shadows the maps go.
    sun.setShadow(nullptr);
    // Both lights still reach the geometry at this point; losing the shadows alone has to empty
    // the maps and the list of constants.
    lamp.setShadow(nullptr);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(shaderMap(i), nullptr) << i;
    EXPECT_TRUE(g->getEffectState()->getConstants().isEmpty());

    // Of nine shadowed lights only eight are looked at.
    sun.removeGeometry(*g);
    lamp.removeGeometry(*g);
    std::vector<kNDLShadow*> nine;
    for (int i = 0; i < 9; ++i)
    {
        kNDLLight& l = newLight(kLight::LIGHT_POINT);
        nine.push_back(&newShadow(kShadow::SHADOW_SPOT));
        l.setShadow(nine.back());
        l.addGeometry(*g);
    }
    // Counts matches between nine shadows and ten slots, two more slots than are expected to be
    // filled. The test asks for eight matches but does not say which light is left out.
    int mapped = 0;
    for (kNDLShadow* s : nine)
        for (unsigned i = 0; i < 10; ++i)
            mapped += shaderMap(i) == s->getTexture() ? 1 : 0;
    EXPECT_EQ(mapped, 8);
    EXPECT_EQ(shaderMap(8), nullptr);

    // The geometry is destroyed next, so it is first taken off the lights. The list also holds the
    // sun and the lamp, which gave it up earlier.
    for (kNDLLight* l : lights)
        l->removeGeometry(*g);
    r().destroyGeometry(g);
    // The data goes after the geometry that was created from it.
    r().destroyGeometryData(gd);
    for (kNDLLight* l : lights)
        r().destroyLight(l);
    // Emptied so that TearDown does not destroy the same lights again; the shadows' list is
    // cleared for the same reason.
    lights.clear();
    for (kABCShadow* s : shadows)
        r().destroyShadow(s);
    shadows.clear();
}
} // namespace
