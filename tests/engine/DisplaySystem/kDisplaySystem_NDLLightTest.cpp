// Lights from descriptions: the scene-graph light of each type with its
// colours, attenuation and cone, the geometry and models it reaches through
// their effect states, and what a change of shadow rebuilds.
#include <gtest/gtest.h>

#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLLight.h"
#include "scenegraph/main/NiMain_AmbientLight.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_PointLight.h"
#include "scenegraph/main/NiMain_SpotLight.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

// Checks that a light description becomes the right scene-graph light and that the light reaches
// what it is added to. Adding a geometry or model puts the scene-graph light into the effect state
// of that instance or of each model piece, and removing it takes it out again, so the tests look
// for the light in those states. The light's list of geometries is also the path by which a change
// of shadow rebuilds shader maps, so a geometry must be added before the shadow is set.
kABCHeap& lightHeap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

// Lights held by an effect state, in its order.
std::vector<NiDynamicEffect*> Lights(const NiDynamicEffectState* state)
{
    std::vector<NiDynamicEffect*> out;
    // GetNext returns the effect and moves pos on, so the loop has no step of its own and ends
    // when pos becomes null. The state itself must not be null; one without lights gives an empty
    // list.
    for (const NiDynamicEffectState::ListItem* pos = state->GetLightHeadPos(); pos;)
        out.push_back(NiDynamicEffectState::GetNext(pos));
    return out;
}

// Adds nothing to its base: the shadow test needs only an object whose address differs from null.
class Shadow : public kABCShadow
{
};

using LightTest = dstest::RendererFixture;

TEST_F(LightTest, EachTypeMakesItsSceneGraphLight)
{
    // One description serves every row and only its type changes, so fields that a type has no use
    // for are filled in too.
    kLight d;
    d.m_ambient = kColour(0.25f, 0.5f, 0.75f, 1.0f);
    d.m_diffuse = kColour(0.1f, 0.2f, 0.3f, 1.0f);
    d.m_strength = 0.75f;
    d.m_constantAttenuation = 2.0f;
    d.m_linearAttenuation = 0.5f;
    d.m_quadraticAttenuation = 0.25f;
    d.m_spotAngle = 60.0f;
    d.m_spotExponent = 3.0f;
    d.m_radius = 8.0f;
    struct Row
    {
        kLight::keLightType type;
        const NiRTTI* kind;
        float ambientR;
    };
    // The point light is the exception: the description gives 0.25 for ambient red, yet 0 is
    // expected.
    const Row rows[] = {{kLight::LIGHT_AMBIENT, &NiAmbientLight::ms_RTTI, 0.25f},
                        {kLight::LIGHT_DIRECTIONAL, &NiDirectionalLight::ms_RTTI, 0.25f},
                        {kLight::LIGHT_POINT, &NiPointLight::ms_RTTI, 0.0f},
                        {kLight::LIGHT_SPOT, &NiSpotLight::ms_RTTI, 0.25f}};
    for (const Row& row : rows)
    {
        d.m_type = row.type;
        kABCLight* made = r().createLight(d, lightHeap());
        ASSERT_NE(made, nullptr) << row.type;
        auto& light = *static_cast<kNDLLight*>(made);
        const NiLight* n = light.getLight();
        // Compares the exact type. A cast would not tell the last two rows apart, since a spot
        // light is also a point light.
        EXPECT_EQ(n->GetRTTI(), row.kind) << row.type;
        EXPECT_EQ(n->GetAmbientColor().r, row.ambientR) << "a point light has no ambient colour";
        EXPECT_EQ(n->GetDiffuseColor().b, 0.3f);
        EXPECT_EQ(n->GetDimmer(), 0.75f);
        // The way back from the scene-graph light to its owner must give the same object.
        EXPECT_EQ(kNDLLight::fromLight(n), &light);
        EXPECT_EQ(light.getRadius(), 8.0f);
        // Taken for the point row and the spot row, so attenuation is checked on both.
        if (const auto* point = NiDynamicCast<NiPointLight>(n))
        {
            EXPECT_EQ(point->GetConstantAttenuation(), 2.0f);
            EXPECT_EQ(point->GetLinearAttenuation(), 0.5f);
            EXPECT_EQ(point->GetQuadraticAttenuation(), 0.25f);
        }
        if (const auto* spot = NiDynamicCast<NiSpotLight>(n))
        {
            EXPECT_EQ(spot->GetSpotAngle(), 60.0f);
            EXPECT_NEAR(spot->GetSpotAngleCos(), 0.5f, 1e-6f);
            // The inner cone is half the outer: 60 degrees gives 30, with cosines 0.5 and
            // 0.8660254.
            EXPECT_EQ(spot->GetInnerSpotAngle(), 30.0f);
            EXPECT_NEAR(spot->GetInnerSpotAngleCos(), 0.8660254f, 1e-6f);
            EXPECT_EQ(spot->GetSpotExponent(), 3.0f);
        }
        r().destroyLight(made);
    }
    // A type outside the four gives null, not some default light.
    for (int bad : {4, -1, 100})
    {
        d.m_type = static_cast<kLight::keLightType>(bad);
        EXPECT_EQ(r().createLight(d, lightHeap()), nullptr) << bad;
    }
}

TEST_F(LightTest, LitGeometryAndModelsHoldTheLightInTheirEffectStates)
{
    const std::vector<char> geometryFile = dstest::TriangleNodeFile();
    kABCGeometryData* gd =
        r().createGeometryData(geometryFile.data(), geometryFile.size(), kTokenPath("g"), lightHeap());
    NiTriShapePtr a = dstest::Triangle();
    NiTriShapePtr b = dstest::Triangle();
    const std::vector<char> modelFile = dstest::Nif({a, b});
    kABCModelData* md = r().createModelData(modelFile.data(), modelFile.size(), kTokenPath("m"), lightHeap());
    ASSERT_TRUE(gd && md);
    // Two instances over the same data, of which only the first is lit, to show that light is held
    // per instance and not in the data.
    kABCGeometry* g = r().createGeometry(*gd, lightHeap());
    kABCGeometry* other = r().createGeometry(*gd, lightHeap());
    kABCModel* m = r().createModel(*md, lightHeap());
    kLight d;
    d.m_type = kLight::LIGHT_POINT;
    auto* light = static_cast<kNDLLight*>(r().createLight(d, lightHeap()));
    ASSERT_NE(light, nullptr);

    light->addGeometry(*g);
    light->addGeometry(*g);
    light->addModel(*m);
    EXPECT_EQ(light->getGeometries().getCount(), 1) << "added twice, kept once";
    EXPECT_EQ(light->getModels().getCount(), 1);
    const auto& placed = *static_cast<kNDLGeometry*>(g);
    // Comparing whole lists also shows that the second add put no duplicate into the effect state.
    EXPECT_EQ(Lights(placed.getDynamicEffectState()), std::vector<NiDynamicEffect*>{light->getLight()});
    EXPECT_TRUE(Lights(static_cast<kNDLGeometry*>(other)->getDynamicEffectState()).empty())
        << "instances of the same data are lit apart";
    const auto& model = *static_cast<kNDLModel*>(m);
    // A model is lit through its pieces, so each one must hold the light once.
    for (long i = 0; i < model.getGeometryCount(); ++i)
        EXPECT_EQ(Lights(model.getPiece(i)->getDynamicEffectState()).size(), 1u) << "piece " << i;

    light->setPosition(kVectorF3(1.0f, 2.0f, 3.0f));
    // The direction becomes column 0 of the world rotation without being normalised: its z of -2
    // turns up as entry (2, 0), while (1, 1) keeps its 1.
    light->setDirection(kVectorF3(0.0f, 0.0f, -2.0f));
    EXPECT_EQ(light->getLight()->GetWorldTranslate().y, 2.0f);
    EXPECT_EQ(light->getLight()->GetWorldRotate().GetEntry(2, 0), -2.0f) << "used as given";
    EXPECT_EQ(light->getLight()->GetWorldRotate().GetEntry(1, 1), 1.0f);

    // One removal is enough although the geometry was added twice, because the second add was not
    // recorded.
    light->removeGeometry(*g);
    light->removeModel(*m);
    EXPECT_TRUE(Lights(placed.getDynamicEffectState()).empty());
    EXPECT_TRUE(Lights(model.getPiece(1)->getDynamicEffectState()).empty());
    EXPECT_EQ(light->getGeometries().getCount(), 0);

    // The light goes first, then the model and the instances, and last the data they were created
    // from.
    r().destroyLight(light);
    r().destroyModel(m);
    r().destroyGeometry(other);
    r().destroyGeometry(g);
    r().destroyModelData(md);
    r().destroyGeometryData(gd);
}

TEST_F(LightTest, ChangingTheShadowRebuildsTheShadowMapsOfLitGeometry)
{
    const std::vector<char> file = dstest::TriangleNodeFile();
    kABCGeometryData* gd = r().createGeometryData(file.data(), file.size(), kTokenPath("g"), lightHeap());
    ASSERT_NE(gd, nullptr);
    auto* g = static_cast<kNDLGeometry*>(r().createGeometry(*gd, lightHeap()));
    kLight d;
    auto* light = static_cast<kNDLLight*>(r().createLight(d, lightHeap()));
    light->addGeometry(*g);

    // Gives null alike for no texturing property, no map in slot 0 and a map without a texture, so
    // the checks need not care how a rebuild leaves the slot empty.
    auto shaderMap0 = [&]
    {
        auto* t =
            static_cast<NiTexturingProperty*>(g->getPropertyState()->GetProperty(NiProperty::TEXTURING));
        const NiTexturingProperty::ShaderMap* map = t ? t->GetShaderMap(0) : nullptr;
        return map ? map->GetTexture() : nullptr;
    };
    Shadow shadow;
    // A marker: nothing in the light's shadow supplies it, so it stays in slot 0 only as long as
    // no rebuild happens.
    NiTexture* stale = newTexture();
    g->getNDLPropertyState()->setShaderMap(0, stale);
    // The light has no shadow yet, so null is no change and the marker must survive.
    light->setShadow(nullptr);
    EXPECT_EQ(shaderMap0(), stale) << "the same shadow again changes nothing";
    light->setShadow(&shadow);
    EXPECT_EQ(light->getShadow(), &shadow);
    EXPECT_EQ(shaderMap0(), nullptr) << "maps are rebuilt from the lights' shadows";
    // The rebuild above removed the marker. Without putting it back, the last check would pass
    // even if clearing the shadow rebuilt nothing.
    g->getNDLPropertyState()->setShaderMap(0, stale);
    light->setShadow(nullptr);
    EXPECT_EQ(shaderMap0(), nullptr) << "no shadow, no map";

    light->removeGeometry(*g);
    r().destroyLight(light);
    r().destroyGeometry(g);
    r().destroyGeometryData(gd);
}
} // namespace
