// Models from NIF buffers: the record walk, render states shared per group
// with the batches they make, material changes per group, and placing the
// pieces from the world transform and bones.
#include <gtest/gtest.h>

#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLModel.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

// Checks models loaded from a list of scene-graph objects written to an in-memory file. The order
// of the objects matters: they are read as records, each ending in the geometry that becomes one
// piece, with skin data and partition or an effect before it. Placed models share property states
// between equal pieces, and registering a group of piece indices splits those states and the
// batches built on them. The tests read states, batch links and transforms back from the pieces;
// models are destroyed before their data.
kABCHeap& modelHeap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

// Skin data of the given number of bones, each influencing vertex 0.
NiSkinData* Skin(std::uint32_t bones)
{
    auto* skin = new NiSkinData();
    auto* data =
        static_cast<NiSkinData::BoneData*>(_NiMalloc(bones * sizeof(NiSkinData::BoneData), 32, nullptr));
    // The memory comes without constructed objects, so each bone is constructed in place. The
    // identity skin-to-bone transform keeps it from adding anything to the bone transforms that
    // the update test checks.
    for (std::uint32_t b = 0; b < bones; ++b)
    {
        new (&data[b]) NiSkinData::BoneData();
        data[b].m_kSkinToBone.MakeIdentity();
    }
    skin->SetBones(data, bones);
    return skin;
}

// Translation only, with identity rotation and unit scale, so combined transforms are plain sums
// that can be checked by hand.
kTransform Move(float x, float y, float z)
{
    return kTransform(kVectorF3(x, y, z), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
}

struct ModelTest : dstest::RendererFixture
{
    // Returns null when the file is refused and keeps only data that loaded, so tests of failing
    // loads can call it freely and TearDown has no nulls to destroy.
    kNDLModelData* load(std::initializer_list<NiObject*> objects)
    {
        const std::vector<char> bytes = dstest::Nif(objects);
        kABCModelData* d = r().createModelData(bytes.data(), bytes.size(), kTokenPath("m"), modelHeap());
        if (d)
            data.push_back(d);
        return static_cast<kNDLModelData*>(d);
    }
    kNDLModel& place(const kNDLModelData& d)
    {
        models.push_back(r().createModel(d, modelHeap()));
        return *static_cast<kNDLModel*>(models.back());
    }
    void TearDown() override
    {
        // Models go before the data they were created from, and both before the base fixture,
        // whose renderer destroys them.
        for (kABCModel* m : models)
            r().destroyModel(m);
        for (kABCModelData* d : data)
            r().destroyModelData(d);
        dstest::RendererFixture::TearDown();
    }
    static float ambientR(const kNDLGeometry& g)
    {
        return static_cast<NiMaterialProperty*>(g.getPropertyState()->GetProperty(NiProperty::MATERIAL))
            ->GetAmbientColor()
            .r;
    }
    std::vector<kABCModelData*> data;
    std::vector<kABCModel*> models;
};

TEST_F(ModelTest, EqualPiecesShareOneStateUntilAGroupSplitsThem)
{
    NiTriShapePtr a = dstest::Triangle();
    NiTriShapePtr b = dstest::Triangle();
    kNDLModelData* d = load({a, b});
    ASSERT_NE(d, nullptr);
    kNDLModel& m = place(*d);
    ASSERT_EQ(m.getGeometryCount(), 2);
    kNDLGeometry* p0 = m.getPiece(0);
    kNDLGeometry* p1 = m.getPiece(1);
    // Equal materials give one state and one batch: the head is piece 0, which links to piece 1,
    // and the chain ends there.
    EXPECT_EQ(m.getPropertyStates().getCount(), 1);
    ASSERT_EQ(m.getBatchHeads().getCount(), 1);
    EXPECT_EQ(m.getBatchHeads()[0], p0);
    EXPECT_EQ(p0->getNextInBatch(), p1);
    EXPECT_EQ(p1->getNextInBatch(), nullptr);
    EXPECT_EQ(p0->getNDLPropertyState(), p1->getNDLPropertyState());

    ktArray<unsigned long> second;
    // A group is a list of piece indices, here piece 1 alone. The first group registered gets
    // index 0, which later calls use to name it.
    second.add(1);
    EXPECT_EQ(m.registerGroup(second), 0u);
    EXPECT_EQ(m.getPropertyStates().getCount(), 2);
    // Pieces with different states cannot share a batch, so the chain breaks and each piece heads
    // its own.
    EXPECT_EQ(m.getBatchHeads().getCount(), 2);
    EXPECT_EQ(p0->getNextInBatch(), nullptr);
    const kNDLPropertyState* split = p1->getNDLPropertyState();
    EXPECT_NE(p0->getNDLPropertyState(), split);

    const kColour red(1.0f, 0.0f, 0.0f, 1.0f);
    // The middle argument is the group index. Group 0 holds piece 1 only, so piece 0 keeps the 0.5
    // it was loaded with.
    m.setColour(MATERIAL_COLOUR_AMBIENT, 0, red);
    EXPECT_EQ(ambientR(*p1), 1.0f);
    EXPECT_EQ(ambientR(*p0), 0.5f) << "outside the group";
    m.setColour(MATERIAL_COLOUR_AMBIENT, 7, kColour::BLACK);
    EXPECT_EQ(ambientR(*p1), 1.0f) << "no such group";

    // The kept pointer and the red set above show that nothing was rebuilt; a rebuild would have
    // put the ambient red back to 0.5.
    EXPECT_EQ(m.registerGroup(second), 0u) << "the same list is the same group";
    EXPECT_EQ(p1->getNDLPropertyState(), split) << "and regenerates nothing";
    EXPECT_EQ(ambientR(*p1), 1.0f);

    ktArray<unsigned long> both;
    both.add(0);
    both.add(1);
    // Piece 1 is now in both groups and piece 0 only in the new one. Registering a new list
    // discards colours already set, so groups have to be registered before material changes that
    // should last.
    EXPECT_EQ(m.registerGroup(both), 1u);
    EXPECT_EQ(ambientR(*p1), 0.5f) << "a new group regenerates every state";
    m.setValue(MATERIAL_VALUE_ALPHA, 1, 0.5f);
    EXPECT_TRUE(p0->isBlendingSorted());
    EXPECT_TRUE(p1->isBlendingSorted());
    // Without a group index a restore or a set reaches every piece, as the glow below does too.
    m.restoreValue(MATERIAL_VALUE_ALPHA);
    EXPECT_FALSE(p0->isBlendingSorted());
    m.setColour(MATERIAL_COLOUR_GLOW, red);
    EXPECT_EQ(p0->getNDLPropertyState()->getGlowColour().g, 0.0f);
    EXPECT_EQ(p1->getNDLPropertyState()->getGlowColour().g, 0.0f);
}

TEST_F(ModelTest, RecordsOfSkinnedAndRigidPiecesAndTheirEffects)
{
    NiSkinDataPtr skin = Skin(2);
    NiSkinPartitionPtr partition = new NiSkinPartition();
    NiTriShapePtr skinned = dstest::Triangle();
    NiTriShapePtr rigid = dstest::Triangle();
    NiTextureEffectPtr effect = new NiTextureEffect();
    effect->SetTextureType(NiTextureEffect::ENVIRONMENT_MAP);
    // Two records: skin data, partition and geometry make the skinned piece, effect and geometry
    // the rigid one. Pieces come out in that order.
    kNDLModelData* d = load({skin, partition, skinned, effect, rigid});
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->getPieces().getCount(), 2);
    const kNDLGeometryData& s = *d->getPieces()[0];
    const kNDLGeometryData& g = *d->getPieces()[1];
    EXPECT_NE(s.getSkinData(), nullptr);
    EXPECT_NE(s.getSkinPartition(), nullptr);
    // An effect belongs only to the record it stands in and does not reach the piece before it.
    EXPECT_EQ(s.getEffectState(), nullptr);
    EXPECT_EQ(g.getSkinData(), nullptr);
    ASSERT_NE(g.getEffectState(), nullptr);
    EXPECT_NE(g.getEnvironmentMap(), nullptr) << "the record's effect";
    EXPECT_EQ(s.getPropertyState(), g.getPropertyState()) << "one pooled state";

    kNDLModel& m = place(*d);
    // The two pieces share a pooled state in the data, so here it is the skin and not the material
    // that keeps them apart.
    EXPECT_EQ(m.getBatchHeads().getCount(), 2) << "skinned and rigid never batch";
    EXPECT_NE(m.getPiece(0)->getSkinInstance(), nullptr);
    EXPECT_EQ(m.getPiece(1)->getDynamicEffectState()->GetEnvironmentMap(), g.getEnvironmentMap());

    // Skin bones 1 then 0; the rigid piece hangs from bone 1.
    ktArray<kTransform> local;
    // Local transforms go by piece index: z + 1 for the skinned piece, y + 2 for the rigid one.
    local.add(Move(0, 0, 1));
    local.add(Move(0, 2, 0));
    m.setLocalTransforms(local);
    ktArray<kTransform> bones;
    bones.add(Move(10, 0, 0));
    bones.add(Move(0, 0, 5));
    const unsigned char skinBones[] = {1, 0};
    const unsigned char attachBones[] = {1};
    // Each entry of skinBones names the model bone that drives that skin bone, and attachBones the
    // one a rigid piece hangs from. Skin bone 0 takes bone 1: (1, 0, 0) + (0, 0, 5) = (1, 0, 5).
    // Skin bone 1 takes bone 0: 1 + 10 = 11 in x.
    m.update(Move(1, 0, 0), bones, skinBones, 2, attachBones, 1);
    const NiTransform* out = m.getPiece(0)->getSkinInstance()->GetBoneTransforms();
    EXPECT_EQ(out[0].m_Translate.x, 1.0f);
    EXPECT_EQ(out[0].m_Translate.z, 5.0f);
    EXPECT_EQ(out[1].m_Translate.x, 11.0f);
    // The skinned piece's own placement uses no bone: its root is the model's frame, and its world
    // transform adds the local z of 1, which is absent from the bone transforms above.
    EXPECT_EQ(m.getPiece(0)->getSkinRootTransform().m_Translate.x, 1.0f);
    EXPECT_EQ(m.getPiece(0)->getWorldTransform().m_Translate.z, 1.0f);
    // Model, bone 1 and local transform together: (1, 0, 0) + (0, 0, 5) + (0, 2, 0) = (1, 2, 5).
    const NiTransform& w = m.getPiece(1)->getWorldTransform();
    EXPECT_EQ(w.m_Translate.x, 1.0f);
    EXPECT_EQ(w.m_Translate.y, 2.0f);
    EXPECT_EQ(w.m_Translate.z, 5.0f);
    EXPECT_EQ(m.getPiece(1)->getSkinRootTransform().m_Translate.z, 5.0f);

    // Lists shorter than the pieces need place by the model's frame.
    m.update(Move(3, 0, 0), bones, skinBones, 1, nullptr, 0);
    // Only one skin bone is listed, so the second gets the model's frame alone, x = 3. Bone 0
    // would have given 13, and a transform left from the last update 11.
    EXPECT_EQ(m.getPiece(0)->getSkinInstance()->GetBoneTransforms()[1].m_Translate.x, 3.0f);
    EXPECT_EQ(m.getPiece(1)->getWorldTransform().m_Translate.x, 3.0f);
}

// A record's projected light is made by the file's stream, which lets its
// objects go once the model is loaded; the effect state only points at it.
// It must live as long as the model data, and project from where the file
// puts it: 3 units east and 1 north of the origin, its model projection a
// quarter scale, so that its world translation is m - M R^T t / s =
// (0.5, 0.5, 0) - (0.75, 0.25, 0).
TEST_F(ModelTest, ARecordsProjectedLightOutlivesTheFileAndProjectsFromWhereItStands)
{
    NiTextureEffectPtr effect = new NiTextureEffect();
    effect->SetTextureType(NiTextureEffect::PROJECTED_LIGHT);
    effect->SetTranslate(NiPoint3(3.0f, 1.0f, 2.0f));
    // The zero third row drops the effect's height, so its z of 2 leaves the projected z at 0.
    effect->SetModelProjectionMatrix(NiMatrix3(0.25f, 0, 0, 0, 0.25f, 0, 0, 0, 0));
    effect->SetModelProjectionTranslation(NiPoint3(0.5f, 0.5f, 0.0f));
    kNDLModelData* d = load({effect, dstest::Triangle()});
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->getPieces().getCount(), 1);
    const NiDynamicEffectState* state = d->getPieces()[0]->getEffectState();
    ASSERT_NE(state, nullptr);
    const NiDynamicEffectState::ListItem* pos = state->GetProjLightHeadPos();
    ASSERT_NE(pos, nullptr) << "the record's projected light is not in the piece's effect state";
    // GetNext moves pos on, so a null pos afterwards means the list held just this one light.
    const auto* loaded = static_cast<const NiTextureEffect*>(NiDynamicEffectState::GetNext(pos));
    EXPECT_EQ(pos, nullptr) << "one projected light";
    ASSERT_NE(loaded, nullptr);
    // The loaded light must be a different object: the test's own pointer keeps the original
    // alive, which would hide a missing reference in the model data.
    EXPECT_NE(loaded, static_cast<NiTextureEffect*>(effect)) << "the file's own object";
    // Read after the file's stream has gone: freed memory under the
    // sanitizers when nothing holds it.
    EXPECT_EQ(loaded->GetTextureType(), static_cast<std::uint32_t>(NiTextureEffect::PROJECTED_LIGHT));
    const NiPoint3& t = loaded->GetWorldProjectionTranslation();
    // 0.5 - 0.25 * 3 = -0.25 in x and 0.5 - 0.25 * 1 = 0.25 in y. With no rotation and unit scale,
    // the world projection matrix equals the model one.
    EXPECT_FLOAT_EQ(t.x, -0.25f) << "the effect's world data is not current";
    EXPECT_FLOAT_EQ(t.y, 0.25f);
    EXPECT_FLOAT_EQ(t.z, 0.0f);
    EXPECT_FLOAT_EQ(loaded->GetWorldProjectionMatrix().GetEntry(0, 0), 0.25f);
    kNDLModel& m = place(*d);
    EXPECT_NE(m.getPiece(0)->getDynamicEffectState()->GetProjLightHeadPos(), nullptr)
        << "a placed model draws its piece with the projected light";
}

TEST_F(ModelTest, ARecordWithoutItsGeometryFailsTheLoad)
{
    NiSkinDataPtr skin = Skin(1);
    NiSkinPartitionPtr partition = new NiSkinPartition();
    NiTriShapePtr shape = dstest::Triangle();
    NiNodePtr node = new NiNode();
    NiTextureEffectPtr effect = new NiTextureEffect();
    struct Row
    {
        const char* what;
        std::initializer_list<NiObject*> objects;
    };
    // Several rows begin with a complete record, so a bad one later in the file must fail the
    // whole load and not return the pieces read before it.
    const Row rows[] = {
        {"skin data with one object after it", {shape, skin, partition}},
        {"skin data alone", {skin}},
        {"a node where a geometry goes", {shape, node}},
        {"skin record ending in a node", {skin, partition, node}},
        {"an effect with nothing after it", {shape, effect}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(load(row.objects), nullptr) << row.what;
    // The first row's objects with the closing geometry added, which shows that its absence was
    // what failed that row.
    EXPECT_NE(load({shape, skin, partition, shape}), nullptr) << "both records complete";
}
} // namespace
