// Placed geometry: per-instance material values and colours over shared
// data, its transform in scene-graph form, skin instances and the shared
// leaf it leaves clean.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLGeometryData.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

// Checks geometry instances placed over shared geometry data. The fixture writes a one-triangle
// file in memory, loads it through the renderer and places instances over the result; the tests
// then change an instance and read the change back from the scene-graph properties in its own
// property state. The fixture keeps what it creates in two lists, and instances must be destroyed
// before the data they were placed over. The skin test goes round the renderer and builds data and
// instances as locals, so that the end of a scope decides when an instance dies.
kABCHeap& geometryHeap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

struct GeometryTest : dstest::RendererFixture
{
    // Geometry data loaded from a file whose material has alpha 0.5 and
    // ambient (0.1, 0.2, 0.3).
    kNDLGeometryData& fileData()
    {
        NiNodePtr node = new NiNode();
        NiTriShape* shape = dstest::Triangle(2.0f);
        auto* material = new NiMaterialProperty();
        material->SetAlpha(0.5f);
        material->SetAmbientColor(NiColor(0.1f, 0.2f, 0.3f));
        shape->AttachProperty(material);
        node->AttachChild(shape);
        const std::vector<char> bytes = dstest::Nif({node});
        kABCGeometryData* d =
            r().createGeometryData(bytes.data(), bytes.size(), kTokenPath("g"), geometryHeap());
        EXPECT_NE(d, nullptr);
        data.push_back(d);
        return *static_cast<kNDLGeometryData*>(d);
    }
    // Each call makes a new instance, even over the same data, which is how a test gets two
    // instances to compare. The reference stays good until TearDown.
    kNDLGeometry& place(const kNDLGeometryData& d)
    {
        kABCGeometry* g = r().createGeometry(d, geometryHeap());
        placed.push_back(g);
        return *static_cast<kNDLGeometry*>(g);
    }
    void TearDown() override
    {
        // Instances go first because they were created over the data destroyed by the next loop.
        // The base fixture is torn down last, as both loops still call the renderer.
        for (kABCGeometry* g : placed)
            r().destroyGeometry(g);
        for (kABCGeometryData* d : data)
            r().destroyGeometryData(d);
        dstest::RendererFixture::TearDown();
    }
    // Reads the instance's own property state, so a test sees that instance's values and not the
    // file's. The instance must have a state: one constructed as shared has none. The cast is
    // unchecked and relies on the property type asked for.
    static NiMaterialProperty* material(const kNDLGeometry& g)
    {
        return static_cast<NiMaterialProperty*>(g.getPropertyState()->GetProperty(NiProperty::MATERIAL));
    }
    static NiAlphaProperty* alpha(const kNDLGeometry& g)
    {
        return static_cast<NiAlphaProperty*>(g.getPropertyState()->GetProperty(NiProperty::ALPHA));
    }
    std::vector<kABCGeometryData*> data;
    std::vector<kABCGeometry*> placed;
};

TEST_F(GeometryTest, AlphaBelowOneBlendsAndRestoringTakesTheFilesAlpha)
{
    kNDLGeometry& g = place(fileData());
    ASSERT_NE(g.getPropertyState(), nullptr);
    EXPECT_EQ(g.getNextInBatch(), nullptr) << "a stand-alone instance draws alone";
    struct Row
    {
        float value;
        bool blends;
    };
    // The limit is exactly one: 0.999 already blends, while 1.5 does not and is stored unclamped.
    const Row rows[] = {{1.0f, false}, {0.999f, true}, {0.0f, true}, {1.5f, false}};
    for (const Row& row : rows)
    {
        // Read again for each row, since every set is expected to raise the revision by exactly
        // one.
        const std::uint32_t revision = material(g)->GetRevisionID();
        g.setValue(MATERIAL_VALUE_ALPHA, row.value);
        EXPECT_EQ(alpha(g)->GetAlphaBlending(), row.blends) << row.value;
        EXPECT_EQ(material(g)->GetAlpha(), row.value);
        EXPECT_EQ(material(g)->GetRevisionID(), revision + 1);
        EXPECT_EQ(g.isBlendingSorted(), row.blends);
    }
    // Value 1 is not the alpha, so the 1.5 left by the last row must survive the call.
    g.setValue(keMaterialValue(1), 0.25f);
    EXPECT_EQ(material(g)->GetAlpha(), 1.5f) << "only the alpha is a value";
    // Restoring goes back to the file's 0.5, not to an earlier set value; as that is below one,
    // blending comes back on with it.
    g.restoreValue(MATERIAL_VALUE_ALPHA);
    EXPECT_EQ(material(g)->GetAlpha(), 0.5f);
    EXPECT_TRUE(alpha(g)->GetAlphaBlending());
}

TEST_F(GeometryTest, ColoursArePerInstanceAndRestoreFromTheFile)
{
    kNDLGeometryData& d = fileData();
    kNDLGeometry& a = place(d);
    kNDLGeometry& b = place(d);
    const kColour red(1.0f, 0.0f, 0.0f, 1.0f);
    for (keMaterialColour c : {MATERIAL_COLOUR_AMBIENT, MATERIAL_COLOUR_DIFFUSE, MATERIAL_COLOUR_SPECULAR,
                               MATERIAL_COLOUR_EMISSIVE})
        a.setColour(c, red);
    // This pointer is read again after later set and restore calls, so the test relies on the
    // instance changing its material in place.
    const NiMaterialProperty* m = material(a);
    for (const NiColor& got :
         {m->GetAmbientColor(), m->GetDiffuseColor(), m->GetSpecularColor(), m->GetEmittance()})
    {
        EXPECT_EQ(got.r, 1.0f);
        EXPECT_EQ(got.g, 0.0f);
    }
    EXPECT_EQ(material(b)->GetAmbientColor().r, 0.1f) << "the other instance keeps its colour";
    EXPECT_EQ(a.getNDLPropertyState()->getGlowColour().r, 1.0f);
    EXPECT_EQ(a.getNDLPropertyState()->getGlowColour().g, 1.0f) << "glow untouched by material colours";

    // Glow is kept in the property state and not in the scene-graph material. Red and the initial
    // glow both have r = 1, so only green, going from 1 to 0, shows the change.
    a.setColour(MATERIAL_COLOUR_GLOW, red);
    EXPECT_EQ(a.getNDLPropertyState()->getGlowColour().g, 0.0f);
    EXPECT_EQ(m->GetAmbientColor().r, 1.0f);
    // Black would have brought the ambient red down to 0 had the value been taken for one of the
    // known colours.
    a.setColour(keMaterialColour(5), kColour::BLACK);
    EXPECT_EQ(m->GetAmbientColor().r, 1.0f) << "unknown colours are ignored";

    a.restoreColour(MATERIAL_COLOUR_GLOW);
    EXPECT_EQ(a.getNDLPropertyState()->getGlowColour().g, 1.0f);
    a.restoreColour(MATERIAL_COLOUR_AMBIENT);
    EXPECT_EQ(m->GetAmbientColor().r, 0.1f);
    EXPECT_EQ(m->GetAmbientColor().b, 0.3f);
    EXPECT_EQ(m->GetDiffuseColor().g, 0.0f) << "one colour at a time";
}

TEST_F(GeometryTest, TransformsBecomeColumnVectorMatricesAndTheRadiusIsTheSharedLeafs)
{
    kNDLGeometry& g = place(fileData());
    // A quarter turn about z takes the x axis to the y axis.
    const float h = std::sqrt(0.5f);
    // The quaternion holds the sine and cosine of half the angle: sin 45 = cos 45 = h, hence 90
    // degrees about z.
    g.setWorldTransform(kTransform(kVectorF3(1.0f, 2.0f, 3.0f), 2.0f, kQuatF4(0.0f, 0.0f, h, h)));
    const NiTransform& t = g.getWorldTransform();
    EXPECT_EQ(t.m_Translate.x, 1.0f);
    EXPECT_EQ(t.m_Translate.z, 3.0f);
    EXPECT_EQ(t.m_fScale, 2.0f);
    // With column vectors the image of the x axis is column 0, so entry (1, 0) is +1 and (0, 1) is
    // -1; a transposed matrix would swap the signs. The entries stay at unit size because the
    // scale of 2 is held apart from the rotation.
    EXPECT_NEAR(t.m_Rotate.GetEntry(1, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(t.m_Rotate.GetEntry(0, 1), -1.0f, 1e-6f);
    EXPECT_NEAR(t.m_Rotate.GetEntry(0, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(t.m_Rotate.GetEntry(2, 2), 1.0f, 1e-6f);
    // The leaf's points span (0,0,0) to (2,2,0): its bound has radius
    // sqrt(2) whatever the instance's scale.
    EXPECT_NEAR(g.getRadius(), std::sqrt(2.0f), 1e-5f);
    // The box is in the leaf's own space: its maximum stays at 2 although the instance is moved
    // and scaled.
    const kAABB box = g.calcOcclusionBounds();
    EXPECT_EQ(box.max.x, 2.0f);
    EXPECT_EQ(box.max.y, 2.0f);
}

TEST_F(GeometryTest, SkinnedDataGivesEachInstanceASkinAndTheLeafIsLeftClean)
{
    NiSkinDataPtr skin = new NiSkinData();
    auto* bones =
        static_cast<NiSkinData::BoneData*>(_NiMalloc(2 * sizeof(NiSkinData::BoneData), 32, nullptr));
    // The allocation runs no constructors, so each bone is constructed in place before the skin
    // data gets the array.
    for (int i = 0; i < 2; ++i)
        new (&bones[i]) NiSkinData::BoneData();
    skin->SetBones(bones, 2);
    NiSkinPartitionPtr partition = new NiSkinPartition();
    skin->SetSkinPartition(partition);
    NiTriShapePtr shape = dstest::Triangle(1.0f);
    // Declared before every instance made from it, so it is destroyed after them.
    kNDLGeometryData d(r().getPropertyPool());
    ASSERT_TRUE(d.load(shape, skin, partition));
    {
        kNDLGeometry g(d, false);
        ASSERT_NE(g.getSkinInstance(), nullptr);
        EXPECT_EQ(g.getSkinInstance()->GetSkinData(), skin);
        EXPECT_EQ(g.getSkinInstance()->GetSkinPartition(), partition);
        EXPECT_EQ(skin->GetSkinPartition(), nullptr) << "the skin data drops its own partition";
        ASSERT_NE(g.getSkinInstance()->GetBoneTransforms(), nullptr);
        // The bone transforms are usable from construction, before anything has placed the bones.
        EXPECT_EQ(g.getSkinInstance()->GetBoneTransforms()[1].m_fScale, 1.0f);
        ASSERT_NE(g.getDynamicEffectState(), nullptr) << "an empty effect state of its own";
        EXPECT_EQ(g.getDynamicEffectState()->GetEffectCount(), 0u);
        // What the drawing pass does before drawing.
        shape->SetSkinInstance(g.getSkinInstance());
        shape->SetPropertyState(g.getPropertyState());
        shape->SetEffectState(g.getDynamicEffectState());

        kNDLGeometry shared(d, true);
        EXPECT_EQ(shared.getPropertyState(), nullptr) << "the owner attaches the state";
        EXPECT_EQ(shared.getNDLPropertyState(), nullptr);
    }
    // When the scope ended the shape still pointed at the skin, property state and effect state of
    // g. All three must be off it by now, or the shared leaf would keep state of an instance that
    // no longer exists.
    EXPECT_EQ(shape->GetSkinInstance(), nullptr);
    EXPECT_EQ(shape->GetCurrentPropertyState(), nullptr);
    EXPECT_EQ(shape->GetCurrentEffectState(), nullptr);
    // Made from the same skinned data after the first instances have gone, so their destruction
    // must leave the data able to supply another skin.
    kNDLGeometry rigid(d, false);
    EXPECT_NE(rigid.getSkinInstance(), nullptr) << "the instance's partition still comes from the data";
}
} // namespace
