// Per-instance render state: private clones of the changeable properties,
// texture swaps and restores by part of a file name, texture transforms and
// shader maps, none of which reach the shared state.
#include <gtest/gtest.h>

#include "engine/DisplaySystem/kDisplaySystem_NDLPropertyState.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLTextureData.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_TextureTransform.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

using PropertyStateTest = dstest::RendererFixture;

// A source texture known by a file name, as a loaded external texture is.
class NamedTexture : public NiSourceTexture
{
public:
    // Only the name is set, and nothing is read from disk. The name is all that the swap and
    // restore tests need, since they find a texture by part of it.
    explicit NamedTexture(const char* file) { m_kFilename = file; }
};

// The texturing property fills four slots to tell name matches apart: base and detail share the
// stem "rock", glow holds a name with a capital letter, and dark holds a texture with no name to
// match.
struct PropertyStateFixture : PropertyStateTest
{
    void SetUp() override
    {
        PropertyStateTest::SetUp();
        rockBase = new NamedTexture("textures/rock_base.tga");
        rockDetail = new NamedTexture("textures/rock_detail.tga");
        grass = new NamedTexture("textures/Grass.tga");
        plain = newTexture();
        texturing = new NiTexturingProperty();
        texturing->SetMap(NiTexturingProperty::BASE_INDEX, new NiTexturingProperty::Map(rockBase, 0));
        texturing->SetMap(NiTexturingProperty::DARK_INDEX, new NiTexturingProperty::Map(plain, 0));
        texturing->SetMap(NiTexturingProperty::DETAIL_INDEX, new NiTexturingProperty::Map(rockDetail, 0));
        texturing->SetMap(NiTexturingProperty::GLOW_INDEX, new NiTexturingProperty::Map(grass, 0));
        shared = new NiPropertyState();
        shared->SetProperty(texturing);
        shared->SetProperty(new NiAlphaProperty());
    }
    // References are dropped from holder to held, first the state, then the property, then the
    // textures, and all before the base fixture tears down, so these members keep nothing alive
    // past that point.
    void TearDown() override
    {
        shared = nullptr;
        texturing = nullptr;
        rockBase = rockDetail = grass = nullptr;
        PropertyStateTest::TearDown();
    }
    // Reads the instance's private state, never the shared one. The cast is unchecked, so it
    // relies on the property under TEXTURING being a texturing property.
    NiTexturingProperty* Own(const kNDLPropertyState& s)
    {
        return static_cast<NiTexturingProperty*>(s.getPrivateState()->GetProperty(NiProperty::TEXTURING));
    }
    // The slot must have a map, as the result of GetMap is used without a null check. A null
    // result therefore means that the map is there but its texture was taken out.
    NiTexture* OwnMap(const kNDLPropertyState& s, unsigned slot)
    {
        return Own(s)->GetMap(slot)->GetTexture();
    }

    NiSourceTexturePtr rockBase, rockDetail, grass;
    NiTexture* plain = nullptr;
    NiTexturingPropertyPtr texturing;
    NiPropertyStatePtr shared;
};

TEST_F(PropertyStateFixture, ChangeablePropertiesArePrivateClones)
{
    kNDLPropertyState s(shared);
    EXPECT_EQ(s.getSourceState(), shared);
    // Pointers are compared, not values: the four changeable types must be different objects from
    // the shared ones, and every other type must be the very same object. Material and stencil
    // must differ too, although SetUp gives the shared state only texturing and alpha.
    for (int type = 0; type < NiProperty::MAX_TYPES; ++type)
    {
        const bool own = type == NiProperty::ALPHA || type == NiProperty::TEXTURING ||
                         type == NiProperty::MATERIAL || type == NiProperty::STENCIL;
        EXPECT_EQ(s.getPrivateState()->GetProperty(type) != shared->GetProperty(type), own)
            << "type " << type;
    }
    // Different pointers alone would not show that the data is separate, so the clone is written
    // to and the shared property read back.
    static_cast<NiAlphaProperty*>(s.getPrivateState()->GetProperty(NiProperty::ALPHA))
        ->SetAlphaBlending(true);
    EXPECT_FALSE(static_cast<NiAlphaProperty*>(shared->GetProperty(NiProperty::ALPHA))->GetAlphaBlending());
    EXPECT_EQ(s.getGlowColour().r, 1.0f);
    EXPECT_EQ(s.getGlowColour().a, 1.0f);
}

TEST_F(PropertyStateFixture, SwapAndRestoreByPartOfTheFileName)
{
    kNDLPropertyState s(shared);
    // Made from the same shared state before any swap, so that a change leaking out of the first
    // instance would show up here.
    kNDLPropertyState other(shared);

    struct Step
    {
        const char* name;
        bool swap; // else restore
        NiTexture* base;
        NiTexture* detail;
        NiTexture* glow;
    };
    NiTexture* rb = rockBase;
    NiTexture* rd = rockDetail;
    NiTexture* g = grass;
    // The steps build on each other, as one instance runs through all of them. After "rock" has
    // emptied base and detail, "rock_detail" brings back only detail, and the following "rock"
    // brings back base. A restore must find a map by its original file name, because the map's
    // texture is null by then.
    const Step steps[] = {
        {"rock", true, nullptr, nullptr, g},  // stem shared by base and detail
        {"stone", true, nullptr, nullptr, g}, // matches nothing
        {"", true, nullptr, nullptr, g},      // empty matches nothing
        {"rock_detail", false, nullptr, rd, g},
        {"rock", false, rb, rd, g},
        {"grass", true, rb, rd, g}, // case matters
        {"Grass", true, rb, rd, nullptr},
        {"Grass", false, rb, rd, g},
    };
    int i = 0;
    for (const Step& step : steps)
    {
        // Null texture data leaves the matching maps without a texture, which is why the expected
        // pointers turn null after a swap.
        if (step.swap)
            s.swapTexture(kToken(step.name), nullptr);
        else
            s.restoreTexture(kToken(step.name));
        EXPECT_EQ(OwnMap(s, NiTexturingProperty::BASE_INDEX), step.base) << "step " << i;
        EXPECT_EQ(OwnMap(s, NiTexturingProperty::DETAIL_INDEX), step.detail) << "step " << i;
        EXPECT_EQ(OwnMap(s, NiTexturingProperty::GLOW_INDEX), step.glow) << "step " << i;
        EXPECT_EQ(OwnMap(s, NiTexturingProperty::DARK_INDEX), plain) << "not a source texture: never matched";
        ++i;
    }
    EXPECT_EQ(texturing->GetMap(NiTexturingProperty::BASE_INDEX)->GetTexture(), rb) << "the shared maps stay";
    EXPECT_EQ(OwnMap(other, NiTexturingProperty::BASE_INDEX), rb) << "other instances stay";

    // All three named textures contain "textures/", while the dark map has no file name, so four
    // maps give three pairs.
    ktArray<kNDLPropertyState::tMapPair> pairs;
    s.findMaps(kToken("textures/"), pairs);
    EXPECT_EQ(pairs.getCount(), 3);
}

TEST_F(PropertyStateFixture, SwapGivesTheTextureOfTheTextureData)
{
    kNDLPropertyState s(shared);
    NiPixelDataPtr image = dstest::Image(4, 4);
    // The image is packed into stream bytes first, so the texture data is made by the renderer
    // from memory, as for loaded data.
    const std::vector<char> bytes = dstest::Nif({image});
    kABCTextureData* data = r().createTextureData(bytes.data(), bytes.size(), kTokenPath("t/new"),
                                                  *kMemorySystem::get().getDefaultHeap());
    ASSERT_NE(data, nullptr);
    s.swapTexture(kToken("rock_base"), data);
    EXPECT_EQ(OwnMap(s, NiTexturingProperty::BASE_INDEX), static_cast<kNDLTextureData*>(data)->getTexture());
    // The restore comes before the data is destroyed, so the map no longer points at the texture
    // of that data when it goes away.
    s.restoreTexture(kToken("rock_base"));
    r().destroyTextureData(data);
    EXPECT_EQ(OwnMap(s, NiTexturingProperty::BASE_INDEX), rockBase);
}

TEST_F(PropertyStateFixture, TextureTransformsSetOneComponent)
{
    struct Row
    {
        int type;
        float value;
        float tu, tv, su, sv, rot;
    };
    // Types 0 to 4 set translate u, translate v, scale u, scale v and rotation in that order, and
    // the rest stays at identity. For example, type 2 with 2.0 gives scale (2, 1). Types 5 and -1
    // lie outside the range and their value 9.0 must appear nowhere.
    const Row rows[] = {
        {0, 0.25f, 0.25f, 0, 1, 1, 0}, {1, 0.5f, 0, 0.5f, 1, 1, 0}, {2, 2.0f, 0, 0, 2, 1, 0},
        {3, 3.0f, 0, 0, 1, 3, 0},      {4, 1.5f, 0, 0, 1, 1, 1.5f}, {5, 9.0f, 0, 0, 1, 1, 0},
        {-1, 9.0f, 0, 0, 1, 1, 0},
    };
    for (const Row& row : rows)
    {
        // Each row starts from a fresh instance; otherwise the components set by earlier rows
        // would add up.
        kNDLPropertyState s(shared);
        s.setTextureTransform(row.type, row.value);
        const NiTextureTransform* t = Own(s)->GetMap(NiTexturingProperty::BASE_INDEX)->GetTextureTransform();
        ASSERT_NE(t, nullptr) << "type " << row.type << ": made even when nothing is set";
        EXPECT_EQ(t->GetTranslate().x, row.tu) << row.type;
        EXPECT_EQ(t->GetTranslate().y, row.tv) << row.type;
        EXPECT_EQ(t->GetScale().x, row.su) << row.type;
        EXPECT_EQ(t->GetScale().y, row.sv) << row.type;
        EXPECT_EQ(t->GetRotate(), row.rot) << row.type;
        EXPECT_EQ(t->GetCenter().x, 0.5f);
        EXPECT_EQ(t->GetTransformMethod(), NiTextureTransform::MAYA_TRANSFORM);
        EXPECT_EQ(texturing->GetMap(NiTexturingProperty::BASE_INDEX)->GetTextureTransform(), nullptr);
    }
    // No base map: one without a texture is made to carry the transform.
    NiPropertyStatePtr bare = new NiPropertyState();
    bare->SetProperty(new NiTexturingProperty());
    kNDLPropertyState s(bare);
    s.setTextureTransform(kNDLPropertyState::SCALE_V, 4.0f);
    NiTexturingProperty::Map* base = Own(s)->GetMap(NiTexturingProperty::BASE_INDEX);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetTexture(), nullptr);
    ASSERT_NE(base->GetTextureTransform(), nullptr);
    EXPECT_EQ(base->GetTextureTransform()->GetScale().y, 4.0f);
}

TEST_F(PropertyStateFixture, ShaderMapsAreMadeOnDemand)
{
    kNDLPropertyState s(shared);
    // With no map in the slot, a null texture has nothing to clear and must not create one.
    s.setShaderMap(2, nullptr);
    EXPECT_EQ(Own(s)->GetShaderMap(2), nullptr) << "no texture, no map";
    NiTexture* t = newTexture();
    s.setShaderMap(2, t);
    NiTexturingProperty::ShaderMap* map = Own(s)->GetShaderMap(2);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetTexture(), t);
    EXPECT_EQ(map->GetTextureIndex(), 2u);
    EXPECT_EQ(map->GetClampMode(), NiTexturingProperty::CLAMP_S_CLAMP_T);
    EXPECT_EQ(map->GetFilterMode(), NiTexturingProperty::FILTER_BILERP_MIPNEAREST);
    EXPECT_EQ(map->m_uiID, 0u);
    s.setShaderMap(2, nullptr);
    // Comparing with the earlier pointer shows that the same map object is kept and only its
    // texture is cleared.
    EXPECT_EQ(Own(s)->GetShaderMap(2), map) << "the map stays without its texture";
    EXPECT_EQ(map->GetTexture(), nullptr);
    EXPECT_EQ(texturing->GetShaderMapCount(), 0u);
}

} // namespace
