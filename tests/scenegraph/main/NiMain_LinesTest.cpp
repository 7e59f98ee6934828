// Lines: the connection-flag record, drawing inside a frame only, and the
// effect rule that keeps lights but drops texture effects.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NiMain_ContentFixtures.h"
#include "NiMain_RenderTestObjects.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_Lines.h"
#include "scenegraph/main/NiMain_Material.h"
#include "scenegraph/main/NiMain_TextureEffect.h"

namespace
{

// Builds lines data with one vertex per flag, so the flag list alone sets the vertex count. The
// positions fill a grid two wide: i = 0, 1, 2, 3 gives (0,0), (1,0), (0,1), (1,1). Both buffers
// come from _NiMalloc and are handed to the data object; no test here frees them.
NiPointer<NiLinesData> Square(const std::vector<std::uint8_t>& flags)
{
    const auto n = static_cast<std::uint16_t>(flags.size());
    auto* positions = static_cast<NiPoint3*>(_NiMalloc(sizeof(NiPoint3) * n, 32, nullptr));
    auto* connections = static_cast<std::uint8_t*>(_NiMalloc(n, 32, nullptr));
    for (std::uint16_t i = 0; i < n; ++i)
        positions[i] = NiPoint3(static_cast<float>(i & 1), static_cast<float>(i >> 1), 0.0f);
    std::memcpy(connections, flags.data(), n);
    return new NiLinesData(n, positions, nullptr, nullptr, 0, connections);
}

class LinesMaterial : public NiSingleShaderMaterial
{
public:
    LinesMaterial() : NiSingleShaderMaterial(NiFixedString("lines test")) {}
};

using NiLinesTest = NiDiscStartup;

TEST_F(NiLinesTest, TheRecordEndsWithOneFlagAVertex)
{
    NiPointer<NiLinesData> data = Square({1, 0, 1, 1});
    EXPECT_EQ(SavedTail(data, 4), (std::vector<std::uint8_t>{1, 0, 1, 1}));

    NiPointer<NiLines> lines = new NiLines(data);
    NiObjectPtr loaded = RoundTrip(lines);
    auto* back = NiDynamicCast<NiLines>(loaded.operator->());
    ASSERT_NE(back, nullptr);
    NiLinesData* backData = back->GetLinesData();
    // The cast checks that the loaded data came back as NiLinesData itself; a base-class data
    // object would carry no flags to compare.
    ASSERT_NE(NiDynamicCast<NiLinesData>(backData), nullptr);
    ASSERT_NE(backData->GetFlags(), nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(backData->GetFlags(), backData->GetFlags() + 4),
              (std::vector<std::uint8_t>{1, 0, 1, 1}));
    EXPECT_TRUE(data->IsEqual(backData));
    // Both squares have the same four positions, so the changed last flag is the only thing that
    // can make them unequal.
    EXPECT_FALSE(Square({1, 0, 1, 0})->IsEqual(backData)) << "one flag differs";
    EXPECT_EQ(back->GetGeometryType(), NiGeometry::GEOMETRY_OTHER);

    // Flags cut off by the end of the file are refused.
    std::vector<char> bytes = SaveToBytes(data);
    bytes.resize(bytes.size() - 8 - 2);
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, bytes));
}

TEST_F(NiLinesTest, LinesAreDrawnOnlyInsideAFrame)
{
    NiPointer<NiLines> lines = new NiLines(Square({1, 1, 1, 0}));
    NiPointer<RecordingRenderer> r = new RecordingRenderer();
    // The renderer has not been opened yet, so this call must leave the log empty.
    lines->RenderImmediate(r);
    EXPECT_TRUE(r->m_kCalls.empty());
    // Nothing changes but the open frame. As the log was empty before, the exact match below also
    // shows that one draw is recorded once.
    r->Open();
    lines->RenderImmediate(r);
    EXPECT_EQ(r->m_kCalls, (std::vector<std::string>{"lines"}));
}

TEST_F(NiLinesTest, LinesKeepTheLightsButNoTextureEffect)
{
    struct Case
    {
        const char* name;
        std::uint32_t textureType; // NONE: no texture effect on the node
    };
    // Kept out of SetTextureType by the test below; it only marks the case where the effect is
    // created but not attached.
    constexpr std::uint32_t NONE = 0xFFFFFFFFu;
    for (const Case c : {Case{"projected shadow", NiTextureEffect::PROJECTED_SHADOW},
                         Case{"projected light", NiTextureEffect::PROJECTED_LIGHT},
                         Case{"environment map", NiTextureEffect::ENVIRONMENT_MAP},
                         Case{"fog map", NiTextureEffect::FOG_MAP}, Case{"none", NONE}})
    {
        SCOPED_TRACE(c.name);
        NiNodePtr node = new NiNode(0);
        NiPointer<NiLines> lines = new NiLines(Square({1, 1, 1, 1}));
        // Hangs under the same node and receives the node's state as it is, which gives the lines'
        // state something to be compared with by address.
        NiPointer<TestGeometry> sibling = new TestGeometry();
        node->AttachChild(lines);
        node->AttachChild(sibling);
        NiPointer<NiDirectionalLight> sun = new NiDirectionalLight();
        node->AttachEffect(sun);
        NiPointer<NiTextureEffect> effect = new NiTextureEffect();
        if (c.textureType != NONE)
        {
            effect->SetTextureType(c.textureType);
            node->AttachEffect(effect);
        }
        NiMaterialPtr material = new LinesMaterial();
        ASSERT_TRUE(lines->ApplyMaterial(material));
        // Cleared before the update, so that the check further down can tell whether replacing the
        // effect state marks the material for another update. The material has to be applied
        // first, or there is no instance 0 to clear.
        lines->GetMaterialInstance(0)->SetMaterialNeedsUpdate(false);
        node->UpdateEffects();

        NiDynamicEffectState* state = lines->GetEffectState();
        ASSERT_NE(state, nullptr);
        const NiDynamicEffectState::ListItem* pos = state->GetLightHeadPos();
        ASSERT_NE(pos, nullptr);
        // GetNext returns the light and moves pos on. The null pos on the next line therefore
        // proves that the sun is the only light in the list.
        EXPECT_EQ(NiDynamicEffectState::GetNext(pos), sun);
        EXPECT_EQ(pos, nullptr);
        EXPECT_EQ(state->GetProjShadowHeadPos(), nullptr);
        EXPECT_EQ(state->GetProjLightHeadPos(), nullptr);
        EXPECT_EQ(state->GetEnvironmentMap(), nullptr);
        EXPECT_EQ(state->GetFogMap(), nullptr);
        // Only a textured state is replaced; a plain one is shared.
        EXPECT_EQ(state == sibling->GetEffectState(), c.textureType == NONE);
        EXPECT_FALSE(lines->GetMaterialInstance(0)->GetMaterialNeedsUpdate());

        // A null parent state takes away the state set above, even though the node still has its
        // effects attached.
        lines->UpdateEffectsDownward(nullptr);
        EXPECT_EQ(lines->GetEffectState(), nullptr);
    }
}

} // namespace
