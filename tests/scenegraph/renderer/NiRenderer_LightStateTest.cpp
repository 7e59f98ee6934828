// Channel-0 lighting of the console renderer: which registers and lights a
// draw gets from its properties and lights, what is uploaded again when a
// light or the camera changes, and the weighted bump light.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NiTestSupport.h"
#include "main/NiMain_RenderTestObjects.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_PointLight.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCLightState.h"

namespace
{

class NiLightStateTest : public NiStartup
{
protected:
    void SetUp() override
    {
        NiStartup::SetUp();
        pl::gxResetState();
        properties = new NiPropertyState();
        effects = new NiDynamicEffectState();
    }
    void TearDown() override
    {
        properties = nullptr;
        effects = nullptr;
        lights.clear();
        NiStartup::TearDown();
    }
    // Lighting mode bit 3, source in bits 4 and 5.
    void VertexColours(unsigned int lightingMode, unsigned int source)
    {
        NiPointer<NiVertexColorProperty> p = new NiVertexColorProperty();
        p->SetFlags(static_cast<std::uint16_t>((lightingMode << 3) | (source << 4)));
        properties->SetProperty(p);
    }
    NiDirectionalLight* AddDirectional(float dimmer = 1.0f)
    {
        auto* light = new NiDirectionalLight();
        light->SetDimmer(dimmer);
        light->Update(0.0f);
        lights.push_back(light);
        effects->AddEffect(light);
        return light;
    }
    bool Draw(bool vertexColours = false, bool normals = true)
    {
        state.SetState(effects, properties, vertexColours, normals, NiPoint3(0, 0, 0));
        return vertexColours;
    }
    // The logged calls whose name starts with prefix, without arguments.
    static std::vector<std::string> Names(const char* prefix)
    {
        std::vector<std::string> names;
        for (const std::string& call : pl::gxGetCallLog())
            if (call.rfind(prefix, 0) == 0)
                names.push_back(call.substr(0, call.find('(')));
        pl::gxClearCallLog();
        return names;
    }

    NiNGCLightState state;
    NiPropertyStatePtr properties;
    NiPointer<NiDynamicEffectState> effects;
    std::vector<NiPointer<NiLight>> lights;
};

TEST_F(NiLightStateTest, AReplacingTextureIgnoresLightsAndVertexColours)
{
    NiPointer<NiTexturingProperty> texturing = new NiTexturingProperty();
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, new NiTexturingProperty::Map(new TestTexture(), 0));
    texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    properties->SetProperty(texturing);
    AddDirectional();
    EXPECT_FALSE(Draw(true));
    const pl::GxState& gx = pl::gxGetState();
    EXPECT_EQ(gx.lightsLoaded, 0);
    EXPECT_FALSE(gx.channelControls[pl::GX_COLOR0].lighting);
    EXPECT_EQ(gx.channelControls[pl::GX_COLOR0].materialSource, pl::GX_SRC_REG);
    EXPECT_EQ(gx.materialColors[0], (pl::GxColor{255, 255, 255, 255}));
    EXPECT_EQ(gx.ambientColors[0], (pl::GxColor{255, 255, 255, 255}));
    EXPECT_EQ(gx.channels, 1);
}

TEST_F(NiLightStateTest, ChannelFollowsTheVertexColourProperty)
{
    NiPointer<NiMaterialProperty> material = new NiMaterialProperty();
    material->SetEmittance(NiColor(0.2f, 0.4f, 0.6f));
    material->SetAmbientColor(NiColor(0.5f, 0.5f, 0.5f));
    material->SetAlpha(0.5f);
    properties->SetProperty(material);
    NiDirectionalLight* sun = AddDirectional();
    sun->SetAmbientColor(NiColor(0.4f, 0.4f, 0.4f));

    struct Row
    {
        unsigned int mode, source;
        bool colours, normals;
        bool lit, coloursBack, vertexMaterial;
        pl::GxColor material; // when the register is used
        pl::GxColor ambient;
    };
    // Emissive (51, 102, 153); light ambient 0.4 scaled by material ambient
    // 0.5 adds 0.2 (51), unscaled 0.4 (102); material alpha 127.
    const Row rows[] = {
        {0, 0, true, true, false, false, false, {51, 102, 153, 127}, {51, 102, 153, 255}},
        {0, 1, true, true, false, true, true, {}, {51, 102, 153, 255}},
        {0, 1, false, true, false, false, false, {51, 102, 153, 127}, {51, 102, 153, 255}},
        {1, 0, true, true, true, false, false, {255, 255, 255, 127}, {102, 153, 204, 255}},
        {1, 1, true, true, true, true, true, {}, {102, 153, 204, 255}},
        {1, 2, false, true, true, false, false, {255, 255, 255, 127}, {153, 204, 255, 255}},
        {1, 0, true, false, false, false, false, {255, 255, 255, 127}, {51, 102, 153, 255}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << row.mode << " source " << row.source << " colours "
                                          << row.colours << " normals " << row.normals);
        pl::gxResetState();
        VertexColours(row.mode, row.source);
        EXPECT_EQ(Draw(row.colours, row.normals), row.coloursBack);
        const pl::GxState& gx = pl::gxGetState();
        const pl::GxChannelControl& c = gx.channelControls[pl::GX_COLOR0];
        EXPECT_EQ(c.lighting, row.lit);
        EXPECT_EQ(c.materialSource, row.vertexMaterial ? pl::GX_SRC_VTX : pl::GX_SRC_REG);
        EXPECT_EQ(c.lightMask, row.lit ? 1u : 0u);
        EXPECT_EQ(c.diffuse, pl::GX_DF_CLAMP);
        EXPECT_EQ(c.attenuation, pl::GX_AF_SPOT);
        if (!row.vertexMaterial)
        {
            EXPECT_EQ(gx.materialColors[0], row.material);
        }
        EXPECT_EQ(gx.ambientColors[0], row.ambient);
    }
}

TEST_F(NiLightStateTest, LightsAreBuiltOnceAndMovedWithTheCamera)
{
    VertexColours(1, 0);
    NiDirectionalLight* sun = AddDirectional();
    Draw();
    EXPECT_EQ(Names("GXInitLight"),
              (std::vector<std::string>{"GXInitLightColor", "GXInitLightPos", "GXInitLightDir",
                                        "GXInitLightAttn", "GXInitLightSpot"}));
    Draw();
    EXPECT_TRUE(Names("GXInitLight").empty());
    EXPECT_EQ(state.GetSlot(0).m_iLightIndex, sun->GetIndex());

    // A new camera moves the light and nothing else; the light (1, 0, 0) seen
    // by a camera turned a quarter round z points along y.
    const float view[3][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    state.SetViewMatrix(view);
    Draw();
    EXPECT_EQ(Names("GXInitLight"), (std::vector<std::string>{"GXInitLightPos", "GXInitLightDir"}));
    const pl::GxLightObj& gxLight = pl::gxGetState().lights[0];
    // (The light object holds its direction reversed, as the hardware uses it.)
    EXPECT_FLOAT_EQ(gxLight.direction[1], -1.0f);
    EXPECT_FLOAT_EQ(gxLight.position[1], -1048576.0f);

    // A changed light is built again.
    sun->SetDiffuseColor(NiColor(0.5f, 0.5f, 0.5f));
    Draw();
    EXPECT_EQ(Names("GXInitLightColor").size(), 1u);
    EXPECT_EQ(pl::gxGetState().lights[0].color, (pl::GxColor{127, 127, 127, 255}));
}

TEST_F(NiLightStateTest, ANinthLightIsNotShown)
{
    VertexColours(1, 0);
    for (int i = 0; i < 9; ++i)
        AddDirectional();
    Draw();
    EXPECT_EQ(state.GetLightsOn(), 0xFF);
    EXPECT_EQ(state.GetSlotsInUse(), 8);
    // The effect state sorts by index: the last light made is the one left out.
    for (unsigned int i = 0; i < 8; ++i)
        EXPECT_NE(state.GetSlot(i).m_iLightIndex, lights[8]->GetIndex());

    // In a draw with fewer lights, a new light evicts the last slot not lit.
    effects = new NiDynamicEffectState();
    effects->AddEffect(lights[0]);
    effects->AddEffect(lights[8]);
    Draw();
    EXPECT_EQ(state.GetSlot(7).m_iLightIndex, lights[8]->GetIndex());
    EXPECT_EQ(state.GetLightsOn(), 0x81);

    state.PurgeLight(lights[8]);
    EXPECT_EQ(state.GetSlot(7).m_iLightIndex, -1);
}

// With a bump map the draw lights with seven slots at most; the light
// objects of directional lights carry no attenuation (angle 1, 0, 0 and
// distance 1, 0, 0), whatever the slot held before.
TEST_F(NiLightStateTest, BumpMappingLeavesSevenLightsAndDirectionalLightsDoNotFade)
{
    VertexColours(1, 0);
    NiPointer<NiPointLight> bulb = new NiPointLight();
    bulb->SetConstantAttenuation(2.0f);
    bulb->SetLinearAttenuation(3.0f);
    bulb->SetQuadraticAttenuation(4.0f);
    bulb->Update(0.0f);
    effects->AddEffect(bulb);
    Draw();
    effects = new NiDynamicEffectState();
    NiPointer<NiTexturingProperty> texturing = new NiTexturingProperty();
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    texturing->SetMap(NiTexturingProperty::BUMP_INDEX, new NiTexturingProperty::BumpMap());
    properties->SetProperty(texturing);
    for (int i = 0; i < 8; ++i)
        AddDirectional();
    Draw();
    EXPECT_EQ(state.GetLightsOn(), 0x7F) << "seven lights with bump mapping";
    for (unsigned int i = 0; i < 7; ++i)
    {
        const pl::GxLightObj& gxLight = pl::gxGetState().lights[i];
        EXPECT_EQ(std::vector<float>(gxLight.angleAttenuation, gxLight.angleAttenuation + 3),
                  (std::vector<float>{1.0f, 0.0f, 0.0f}))
            << i;
        EXPECT_EQ(std::vector<float>(gxLight.distanceAttenuation, gxLight.distanceAttenuation + 3),
                  (std::vector<float>{1.0f, 0.0f, 0.0f}))
            << i;
    }
    // Without the bump map all eight.
    properties->SetProperty(new NiTexturingProperty());
    Draw();
    EXPECT_EQ(state.GetLightsOn(), 0xFF);
}

TEST_F(NiLightStateTest, BumpLightIsWeightedByIntensityAndDistance)
{
    VertexColours(1, 0);
    NiPointer<NiTexturingProperty> texturing = new NiTexturingProperty();
    texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    texturing->SetMap(NiTexturingProperty::BUMP_INDEX, new NiTexturingProperty::BumpMap());
    properties->SetProperty(texturing);

    // No light: no intensity, and the location stays at the origin.
    Draw();
    EXPECT_EQ(NiNGCLightState::GetBumpIntensity(), 0.0f);
    EXPECT_EQ(NiNGCLightState::GetBumpLightLocation(), NiPoint3(0, 0, 0));
    EXPECT_EQ(NiNGCLightState::GetBumpLightID(), 0u);

    // A white directional light at dimmer 0.5 gives 0.5.
    AddDirectional(0.5f);
    Draw();
    EXPECT_FLOAT_EQ(NiNGCLightState::GetBumpIntensity(), 0.5f);
    EXPECT_EQ(NiNGCLightState::GetBumpLightID(), 1u);

    // A point light 3 units away with attenuation 1 + d weighs 1 by 0.25.
    effects = new NiDynamicEffectState();
    NiPointer<NiPointLight> bulb = new NiPointLight();
    bulb->SetConstantAttenuation(1.0f);
    bulb->SetLinearAttenuation(1.0f);
    bulb->SetQuadraticAttenuation(0.0f);
    bulb->SetTranslate(NiPoint3(0, 3, 0));
    bulb->Update(0.0f);
    effects->AddEffect(bulb);
    Draw();
    EXPECT_FLOAT_EQ(NiNGCLightState::GetBumpIntensity(), 0.25f);
    EXPECT_EQ(NiNGCLightState::GetBumpLightID(), NiNGCLightState::POSITIONAL_BUMP_LIGHT);
    const NiPoint3 at = NiNGCLightState::GetBumpLightLocation();
    EXPECT_FLOAT_EQ(at.y, 3.0f);
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    effects = nullptr;
}

} // namespace
