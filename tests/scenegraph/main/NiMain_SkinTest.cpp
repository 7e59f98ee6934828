// Skinning: the deformation of positions and normals by weighted bones,
// and the records of skin data, skin partitions and skin instances with
// their version conditions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "NiMain_ContentFixtures.h"
#include "NiTestSupport.h"
#include "NiTestVersion.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_SkinInstance.h"
#include "scenegraph/main/NiMain_TriShape.h"

namespace
{

using NiSkinning = NiStartup;

// Called without arguments it gives the identity transform, so a test row spells out only the
// parts that matter to it.
NiTransform Make(const NiMatrix3& r = NiMatrix3::IDENTITY, NiPoint3 t = NiPoint3(0, 0, 0), float s = 1.0f)
{
    NiTransform x;
    x.m_Rotate = r;
    x.m_Translate = t;
    x.m_fScale = s;
    return x;
}

// Test-side description of one bone, which Instance turns into the engine's arrays. Each weight
// pairs a vertex index with its share, and the list may be empty.
struct Bone
{
    NiTransform skinToBone;
    NiTransform world;
    std::vector<NiSkinData::BoneVertData> weights;
};

// An instance driven by bone transforms (no nodes), root transform identity.
NiPointer<NiSkinInstance> Instance(const std::vector<Bone>& bones, const NiTransform& rootToSkin = Make())
{
    // The allocation is raw memory, so each element has to be constructed in place before its
    // fields are assigned.
    auto* data = static_cast<NiSkinData::BoneData*>(
        _NiMalloc(sizeof(NiSkinData::BoneData) * bones.size(), 32, nullptr));
    for (std::size_t b = 0; b < bones.size(); ++b)
    {
        new (&data[b]) NiSkinData::BoneData();
        data[b].m_kSkinToBone = bones[b].skinToBone;
        data[b].m_kBound = NiBound(NiPoint3(0, 0, 0), 1.0f);
        data[b].m_usVerts = static_cast<std::uint16_t>(bones[b].weights.size());
        // A bone without weights gets no array, and its pointer stays as the constructor left it.
        if (!bones[b].weights.empty())
        {
            data[b].m_pkBoneVertData = static_cast<NiSkinData::BoneVertData*>(
                _NiMalloc(sizeof(NiSkinData::BoneVertData) * bones[b].weights.size(), 32, nullptr));
            // The weights are copied, so the caller's bones may go away once the instance is
            // built.
            std::memcpy(static_cast<void*>(data[b].m_pkBoneVertData), bones[b].weights.data(),
                        sizeof(NiSkinData::BoneVertData) * bones[b].weights.size());
        }
    }
    NiPointer<NiSkinData> skin = new NiSkinData();
    skin->SetRootParentToSkin(rootToSkin);
    // Nothing here frees the arrays after this call; the skin data goes on using them.
    skin->SetBones(data, static_cast<std::uint32_t>(bones.size()));
    NiPointer<NiSkinInstance> instance = new NiSkinInstance();
    instance->SetSkinData(skin);
    // The transform array must exist before the loop below writes one world transform per bone.
    // EXPECT is used because ASSERT can't be placed in a function that returns a value.
    EXPECT_TRUE(instance->AllocateBoneTransforms());
    for (std::size_t b = 0; b < bones.size(); ++b)
        instance->GetBoneTransforms()[b] = bones[b].world;
    return instance;
}

// Compares each component within an absolute tolerance of 0.00001, and the label tells which row
// or slot failed.
void ExpectPoint(const NiPoint3& p, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-5f) << what;
    EXPECT_NEAR(p.y, y, 1e-5f) << what;
    EXPECT_NEAR(p.z, z, 1e-5f) << what;
}

// Output slots are filled with this value beforehand, so a slot that Deform skipped can be told
// from one it set to zero.
const NiPoint3 SENTINEL(7, 7, 7);

TEST_F(NiSkinning, DeformWeighsEachBonesCompositeTransform)
{
    // A quarter turn about z takes x to y.
    const NiMatrix3 quarter(0, -1, 0, 1, 0, 0, 0, 0, 1);
    // Rows are filled by position, so the order of these fields must match the initialisers below.
    struct Row
    {
        const char* what;
        std::vector<Bone> bones;
        NiTransform rootToSkin;
        NiPoint3 position, normal;
        NiPoint3 expectedPosition, expectedNormal;
    };
    // Row one: (2,4,6) times 0.25, added twice, is (1,2,3). Row two: (1,0,0) turns to (0,1,0),
    // doubles to (0,2,0) and moves to (1,2,0), while its normal takes neither scale nor
    // translation. Row three: the origin collects 1 in x, 5 in y and 10 in z from the three
    // transforms. Row four: the bone moved by 9 must leave no trace.
    const Row rows[] = {
        {"weights adding up to 0.5 give half the position",
         {{Make(), Make(), {{0, 0.25f}}}, {Make(), Make(), {{0, 0.25f}}}},
         Make(),
         {2, 4, 6},
         {0, 0, 2},
         {1, 2, 3},
         {0, 0, 1}},
        {"a bone of scale 2 doubles positions and only turns normals",
         {{Make(), Make(quarter, {1, 0, 0}, 2.0f), {{0, 1.0f}}}},
         Make(),
         {1, 0, 0},
         {1, 0, 0},
         {1, 2, 0},
         {0, 1, 0}},
        {"root-to-skin, bone world and skin-to-bone compose",
         {{Make(NiMatrix3::IDENTITY, {0, 5, 0}), Make(NiMatrix3::IDENTITY, {1, 0, 0}), {{0, 1.0f}}}},
         Make(NiMatrix3::IDENTITY, {0, 0, 10}),
         {0, 0, 0},
         {0, 1, 0},
         {1, 5, 10},
         {0, 1, 0}},
        {"a bone without weights adds nothing",
         {{Make(), Make(NiMatrix3::IDENTITY, {9, 9, 9}), {}}, {Make(), Make(), {{0, 1.0f}}}},
         Make(),
         {1, 2, 3},
         {1, 0, 0},
         {1, 2, 3},
         {1, 0, 0}},
    };
    // Each row also with 129 bones without weights in front: deformation
    // then walks bone by bone instead of vertex by vertex, to the same sums.
    for (const bool manyBones : {false, true})
        for (const Row& row : rows)
        {
            // A copy, because the rows are const and are used again in the second pass.
            std::vector<Bone> bones = row.bones;
            if (manyBones)
                bones.insert(bones.begin(), 129, Bone{Make(), Make(), {}});
            NiPointer<NiSkinInstance> skin = Instance(bones, row.rootToSkin);
            // The second vertex has a position and a normal but is named by no bone, which makes
            // it the unweighted case checked at the end.
            NiPoint3 positions[2] = {row.position, {5, 5, 5}};
            NiPoint3 normals[2] = {row.normal, {0, 0, 1}};
            NiPoint3 outP[2] = {SENTINEL, SENTINEL}, outN[2] = {SENTINEL, SENTINEL};
            // The stride of one NiPoint3 packs the output tightly. ASSERT stops here on failure,
            // since the sentinels would only produce misleading errors afterwards.
            ASSERT_TRUE(skin->Deform(positions, normals, 2, outP, outN, nullptr, nullptr, sizeof(NiPoint3)))
                << row.what;
            ExpectPoint(outP[0], row.expectedPosition.x, row.expectedPosition.y, row.expectedPosition.z,
                        row.what);
            ExpectPoint(outN[0], row.expectedNormal.x, row.expectedNormal.y, row.expectedNormal.z, row.what);
            // Vertex 1 has no weight: it ends at the origin.
            ExpectPoint(outP[1], 0, 0, 0, row.what);
            ExpectPoint(outN[1], 0, 0, 0, row.what);
        }
}

// Expects a skin with one effective bone that moves x by 1 and weighs vertices 0 and 1 fully, so
// (0,0,0) becomes (1,0,0) and (1,1,1) becomes (2,1,1). It returns void because the ASSERT macros
// need that.
void DeformLeavesWhatItDoesNotWrite(NiSkinInstance* skin)
{
    const NiPoint3 positions[2] = {{0, 0, 0}, {1, 1, 1}};
    const NiPoint3 normals[2] = {{0, 0, 1}, {0, 1, 0}};

    // Without source normals the output normals stay as they were.
    NiPoint3 outP[2], outN[2] = {SENTINEL, SENTINEL};
    ASSERT_TRUE(skin->Deform(positions, nullptr, 2, outP, outN, nullptr, nullptr, sizeof(NiPoint3)));
    ExpectPoint(outP[1], 2, 1, 1, "position");
    EXPECT_EQ(outN[0], SENTINEL);
    EXPECT_EQ(outN[1], SENTINEL);

    // A stride of 24: every other slot only.
    NiPoint3 wide[4] = {SENTINEL, SENTINEL, SENTINEL, SENTINEL};
    NiPoint3 wideN[4] = {SENTINEL, SENTINEL, SENTINEL, SENTINEL};
    // The stride applies to the outputs alone: the two source points lie next to each other, yet
    // the results land in slots 0 and 2.
    ASSERT_TRUE(skin->Deform(positions, normals, 2, wide, wideN, nullptr, nullptr, 2 * sizeof(NiPoint3)));
    ExpectPoint(wide[0], 1, 0, 0, "slot 0");
    ExpectPoint(wide[2], 2, 1, 1, "slot 2");
    ExpectPoint(wideN[2], 0, 1, 0, "normal slot 2");
    EXPECT_EQ(wide[1], SENTINEL);
    EXPECT_EQ(wide[3], SENTINEL);
    EXPECT_EQ(wideN[1], SENTINEL);

    // A skin naming a vertex the mesh does not have is not applied at all.
    NiPoint3 one[1] = {SENTINEL};
    // The highest vertex named is 1, so a mesh needs at least two vertices. With a count of 1 the
    // call must fail before it writes vertex 0, although that vertex is valid.
    EXPECT_FALSE(skin->Deform(positions, normals, 1, one, nullptr, nullptr, nullptr, sizeof(NiPoint3)));
    EXPECT_EQ(one[0], SENTINEL);
    EXPECT_EQ(skin->GetSkinData()->GetMaxVertexIndex(), 1);
}

TEST_F(NiSkinning, DeformLeavesWhatItDoesNotWrite)
{
    for (const bool manyBones : {false, true})
    {
        SCOPED_TRACE(manyBones ? "bone by bone" : "vertex by vertex");
        std::vector<Bone> bones = {{Make(), Make(NiMatrix3::IDENTITY, {1, 0, 0}), {{0, 1.0f}, {1, 1.0f}}}};
        // The extra bones go behind this time, so the weighted bone keeps index 0. They have no
        // weights and change no sum; they only select the other path.
        if (manyBones)
            bones.insert(bones.end(), 129, Bone{Make(), Make(), {}});
        // The temporary pointer lives until the end of this statement, which keeps the instance
        // alive during the call.
        DeformLeavesWhatItDoesNotWrite(Instance(bones));
    }
}

// The other deformation tests write bone transforms directly; here they come from scene nodes.
TEST_F(NiSkinning, DeformFollowsBoneNodesAndTheRootParent)
{
    // Built only for its skin data, which the two instances below share.
    NiPointer<NiSkinInstance> skin = Instance({{Make(), Make(), {{0, 1.0f}}}});
    NiPointer<NiNode> root = new NiNode();
    NiPointer<NiNode> bone = new NiNode();
    root->SetTranslate(NiPoint3(0, 0, 3));
    bone->SetTranslate(NiPoint3(2, 0, 0));
    // SetTranslate sets the local transform. Update must run before Deform so that the world
    // transforms carry the translations.
    root->Update(0.0f);
    bone->Update(0.0f);
    NiAVObject* bones[1] = {bone};
    // With nodes (and no transform array) the nodes' world transforms drive;
    // the root parent's inverse comes first.
    NiPointer<NiSkinInstance> byNodes = new NiSkinInstance();
    byNodes->SetSkinData(skin->GetSkinData());
    byNodes->SetRootParent(root);
    ASSERT_TRUE(byNodes->SetBones(bones, 1));
    const NiPoint3 p[1] = {{1, 1, 1}};
    NiPoint3 out[1];
    ASSERT_TRUE(byNodes->Deform(p, nullptr, 1, out, nullptr, nullptr, nullptr, sizeof(NiPoint3)));
    // The bone adds 2 to x and the inverse of the root takes 3 from z: (1,1,1) becomes (3,1,-2).
    ExpectPoint(out[0], 3, 1, -2, "inverse root, then the bone");

    // Too few bone nodes: nothing is deformed.
    NiPointer<NiSkinInstance> none = new NiSkinInstance();
    none->SetSkinData(skin->GetSkinData());
    // The skin data names one bone, but this instance was given neither nodes nor a transform
    // array.
    EXPECT_FALSE(none->Deform(p, nullptr, 1, out, nullptr, nullptr, nullptr, sizeof(NiPoint3)));
}

// The skin data record after the NiObject part, as the version lays it out.
NifBytes SkinDataRecord(std::uint32_t v, std::uint32_t bones, std::uint32_t partitionLink, bool weights)
{
    NifBytes r;
    if (v >= V(5, 0, 0, 6) && v <= V(10, 1, 0, 113))
        r.U32(0);
    // Writes 13 floats, 52 bytes: the rotation, the translation and a scale of 1. Indices 0, 4 and
    // 8 are the multiples of 4 below 9, which puts the ones on the diagonal.
    auto transform = [&r]()
    {
        for (int i = 0; i < 9; ++i)
            r.F32(i % 4 == 0 ? 1.0f : 0.0f);
        r.F32(0).F32(0).F32(0).F32(1.0f);
    };
    transform();
    r.U32(bones);
    if (v < V(10, 1, 0, 101))
        r.U32(partitionLink);
    r.U8(weights ? 1 : 0);
    for (std::uint32_t b = 0; b < bones; ++b)
    {
        transform();
        r.F32(0).F32(0).F32(0).F32(1.0f); // bound
        // Each bone declares one vertex even when no weights follow. With weights, bone b names
        // vertex b at 0.5.
        r.U16(1);
        if (weights)
            r.U16(static_cast<std::uint16_t>(b)).F32(0.5f);
    }
    return r;
}

// One partition: 2 vertices, 1 bone, bones per vertex 1, the given strips.
NifBytes PartitionRecord(std::uint32_t v, std::vector<std::uint16_t> strips, std::uint8_t boneIndex = 0)
{
    NifBytes r;
    if (v >= V(5, 0, 0, 6) && v <= V(10, 1, 0, 113))
        r.U32(0);
    r.U32(1);
    const bool flags = v >= V(10, 0, 1, 18);
    // In order: vertices, triangles, bones, strips and bones per vertex. A partition has either
    // one triangle or strips here, never both.
    r.U16(2).U16(strips.empty() ? 1 : 0).U16(1).U16(static_cast<std::uint16_t>(strips.size())).U16(1);
    r.U16(0); // bone 0
    if (flags)
        r.U8(1);
    r.U16(0).U16(1); // vertex map
    if (flags)
        r.U8(1);
    r.F32(1.0f).F32(1.0f); // weights
    // Counts indices, not triangles: 3 for the single triangle, otherwise the sum of the strip
    // lengths, so strips of 3 and 4 give 7.
    std::uint32_t faces = 3;
    if (!strips.empty())
    {
        faces = 0;
        for (std::uint16_t s : strips)
        {
            r.U16(s);
            faces += s;
        }
    }
    if (flags)
        r.U8(1);
    // The indices alternate between 0 and 1, which keeps them inside the two vertices.
    for (std::uint32_t i = 0; i < faces; ++i)
        r.U16(static_cast<std::uint16_t>(i % 2));
    // This presence byte is written for every version. One index per vertex follows, and with a
    // single bone only 0 is valid, so a boneIndex of 1 makes the record bad.
    r.U8(1).U8(boneIndex).U8(0); // bone indices
    return r;
}

NifBytes InstanceRecord(std::uint32_t v, std::uint32_t partitionLink, std::uint32_t boneLinks = 2)
{
    NifBytes r;
    if (v >= V(5, 0, 0, 6) && v <= V(10, 1, 0, 113))
        r.U32(0);
    // Links are positions in the file's object list, so a file using this record must put the skin
    // data second.
    r.U32(1); // skin data
    if (v >= V(10, 1, 0, 101))
        r.U32(partitionLink);
    // No root parent; bone links (to nothing), two for the skin's two bones.
    r.U32(NiStream::NULL_LINKID).U32(boneLinks);
    for (std::uint32_t b = 0; b < boneLinks; ++b)
        r.U32(NiStream::NULL_LINKID);
    return r;
}

TEST_F(NiSkinning, ThePartitionMovesFromTheSkinDataToTheInstance)
{
    // The first two versions lie on either side of the change, and the third is a much later one.
    for (std::uint32_t v : {V(10, 1, 0, 100), V(10, 1, 0, 101), V(20, 2, 1, 7)})
    {
        const bool inData = v < V(10, 1, 0, 101);
        // The partition is object 2 in each file. InstanceRecord drops its link argument for the
        // old version, where the skin data carries the link instead.
        ContentFile f{v,
                      {{"NiSkinInstance", InstanceRecord(v, 2)},
                       {"NiSkinData", SkinDataRecord(v, 2, inData ? 2 : NiStream::NULL_LINKID, true)},
                       {"NiSkinPartition", PartitionRecord(v, {})}}};
        NiObjectPtr o = LoadContent(f);
        auto* instance = NiDynamicCast<NiSkinInstance>(static_cast<NiObject*>(o));
        ASSERT_NE(instance, nullptr) << VersionText(v);
        ASSERT_NE(instance->GetSkinData(), nullptr);
        EXPECT_EQ(instance->GetSkinData()->GetBoneCount(), 2u);
        EXPECT_EQ(instance->GetSkinData()->GetBoneData()[1].m_pkBoneVertData[0].m_fWeight, 0.5f);
        ASSERT_NE(instance->GetSkinPartition(), nullptr) << VersionText(v);
        // Wherever the file kept the link, the instance ends up with the partition and the skin
        // data with none, so later code has one place to look.
        EXPECT_EQ(instance->GetSkinData()->GetSkinPartition(), nullptr) << VersionText(v);
        EXPECT_EQ(instance->GetSkinPartition()->GetPartitionCount(), 1u);
    }
}

TEST_F(NiSkinning, PartitionRecordsByVersion)
{
    struct Row
    {
        std::uint32_t version;
        std::vector<std::uint16_t> strips;
        std::uint32_t faces;
    };
    const Row rows[] = {{V(10, 0, 1, 2), {}, 3}, {V(10, 0, 1, 2), {3, 4}, 7}, {V(20, 2, 1, 7), {4}, 4}};
    for (const Row& row : rows)
    {
        ContentFile f{row.version, {{"NiSkinPartition", PartitionRecord(row.version, row.strips)}}};
        NiObjectPtr o = LoadContent(f);
        auto* partition = NiDynamicCast<NiSkinPartition>(static_cast<NiObject*>(o));
        ASSERT_NE(partition, nullptr) << VersionText(row.version);
        const NiSkinPartition::Partition& p = partition->GetPartitions()[0];
        EXPECT_EQ(p.GetFaceCount(), row.faces);
        ASSERT_NE(p.m_pusTriList, nullptr);
        // The last index shows that the whole list was read: for 7 indices it is 6 % 2 = 0, for 4
        // it is 3 % 2 = 1.
        EXPECT_EQ(p.m_pusTriList[row.faces - 1], (row.faces - 1) % 2);
        ASSERT_NE(p.m_pucBonePalette, nullptr);
        EXPECT_EQ(p.m_pfWeights[1], 1.0f);
        // And it saves and loads back equal.
        NiObjectPtr again = RoundTrip(partition);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(partition->IsEqual(again));
    }
}

// Each block breaks one rule and checks both the refusal and a piece of the message, so a load
// that fails for some other reason doesn't pass. Rewording those messages means changing the
// strings here.
TEST_F(NiSkinning, BadFilesAreRefusedWithAReason)
{
    // A bone index beyond the partition's one bone.
    {
        // Index 1 is the first one out of range for a partition with a single bone.
        ContentFile f{V(20, 2, 1, 7), {{"NiSkinPartition", PartitionRecord(V(20, 2, 1, 7), {}, 1)}}};
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, f.Build()));
        EXPECT_NE(std::strstr(stream.GetLastErrorMessage(), "bone index"), nullptr)
            << stream.GetLastErrorMessage();
    }
    // Fewer bone links than the skin has bones.
    {
        const std::uint32_t v = V(20, 2, 1, 7);
        // The instance lists one bone link while its skin data declares two bones.
        ContentFile f{v,
                      {{"NiSkinInstance", InstanceRecord(v, NiStream::NULL_LINKID, 1)},
                       {"NiSkinData", SkinDataRecord(v, 2, NiStream::NULL_LINKID, true)}}};
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, f.Build()));
        EXPECT_NE(std::strstr(stream.GetLastErrorMessage(), "bone links"), nullptr)
            << stream.GetLastErrorMessage();
    }
    // A skin naming a vertex past the mesh's three.
    {
        auto* positions = static_cast<NiPoint3*>(_NiMalloc(3 * sizeof(NiPoint3), 32, nullptr));
        for (int i = 0; i < 3; ++i)
            positions[i] = NiPoint3(static_cast<float>(i), 0, 0);
        auto* list = static_cast<std::uint16_t*>(_NiMalloc(3 * sizeof(std::uint16_t), 32, nullptr));
        list[0] = 0;
        list[1] = 1;
        list[2] = 2;
        NiPointer<NiNode> root = new NiNode();
        NiPointer<NiTriShape> shape =
            new NiTriShape(new NiTriShapeData(3, positions, nullptr, nullptr, nullptr, 0, 0, 1, list));
        root->AttachChild(shape);
        // The weights name vertices 0 and 5, and a mesh of three ends at vertex 2.
        NiPointer<NiSkinInstance> skin = Instance({{Make(), Make(), {{0, 1.0f}, {5, 1.0f}}}});
        NiAVObject* bones[1] = {root};
        skin->SetRootParent(root);
        skin->SetBones(bones, 1);
        shape->SetSkinInstance(skin);
        NiStream stream;
        // Saving goes through, since the mismatch is only reported when the bytes are loaded
        // again.
        EXPECT_FALSE(LoadBytes(stream, SaveToBytes(root)));
        EXPECT_NE(std::strstr(stream.GetLastErrorMessage(), "name vertex 5 of a mesh of 3"), nullptr)
            << stream.GetLastErrorMessage();
    }
    // More bones than the file holds.
    {
        // With no bones the record ends in the count and the weights byte, so nothing after the
        // patched count can pass for bone data.
        NifBytes r = SkinDataRecord(V(20, 2, 1, 7), 0, NiStream::NULL_LINKID, true);
        // Patch the bone count (after the 13-float transform) to a huge one.
        const std::size_t at = 13 * 4;
        r.m_kBytes[at] = 0xFF;
        r.m_kBytes[at + 1] = 0xFF;
        r.m_kBytes[at + 2] = 0xFF;
        r.m_kBytes[at + 3] = 0x0F;
        ContentFile f{V(20, 2, 1, 7), {{"NiSkinData", r}}};
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, f.Build()));
        EXPECT_NE(std::strstr(stream.GetLastErrorMessage(), "skin bones"), nullptr)
            << stream.GetLastErrorMessage();
    }
}

TEST_F(NiSkinning, SkinDataAndInstancesSaveAndLoadBackEqual)
{
    // Vertices 0 and 3 are named and 1 and 2 are not, so the highest index of 3 can't be mistaken
    // for the number of weights, which is 2.
    NiPointer<NiSkinInstance> skin =
        Instance({{Make(NiMatrix3::IDENTITY, {1, 2, 3}, 2.0f), Make(), {{0, 0.25f}, {3, 0.75f}}}},
                 Make(NiMatrix3::IDENTITY, {0, 0, 1}));
    NiObjectPtr data = RoundTrip(skin->GetSkinData());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(skin->GetSkinData()->IsEqual(data));
    EXPECT_EQ(static_cast<NiSkinData*>(static_cast<NiObject*>(data))->GetMaxVertexIndex(), 3);

    NiPointer<NiNode> root = new NiNode();
    NiPointer<NiNode> bone = new NiNode();
    NiAVObject* bones[1] = {bone};
    // The nodes are set only after the skin data has made its own round trip; the second one
    // covers the instance with its links.
    skin->SetRootParent(root);
    skin->SetBones(bones, 1);
    NiObjectPtr copy = RoundTrip(skin);
    auto* loaded = NiDynamicCast<NiSkinInstance>(static_cast<NiObject*>(copy));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(skin->IsEqual(loaded));
    ASSERT_NE(loaded->GetBones(), nullptr);
    // The loaded instance must point at real nodes, not just have a bone array of the right size.
    EXPECT_NE(loaded->GetBones()[0], nullptr);
    EXPECT_NE(loaded->GetRootParent(), nullptr);

    // Without bones the weights byte is saved as 0.
    NiPointer<NiSkinData> empty = new NiSkinData();
    // The last five bytes are the 32-bit bone count and the weights byte, all zero for empty skin
    // data.
    const std::vector<std::uint8_t> tail = SavedTail(empty, 5);
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
}

// Two leaves under one node share one skin. Cloning the node gives the two
// copies one skin between them: a copy pointing at the copied node when the
// node is the skin's root and bone, the original when the skin's nodes lie
// outside what was cloned. Either way the skin gets its second pass.
TEST_F(NiSkinning, LeavesSharingASkinShareItsOneCopy)
{
    struct Case
    {
        const char* what;
        bool boneInsideTheClone;
    };
    for (const Case& c : {Case{"root and bone cloned", true}, Case{"root and bone outside", false}})
    {
        SCOPED_TRACE(c.what);
        NiPointer<NiNode> outside = new NiNode();
        NiPointer<NiNode> root = new NiNode();
        NiPointer<NiSkinInstance> skin = new NiSkinInstance();
        // The same node serves as bone and root parent. Choosing root puts both inside the cloned
        // tree, and choosing outside leaves both out of it.
        NiAVObject* bones[1] = {c.boneInsideTheClone ? static_cast<NiNode*>(root)
                                                     : static_cast<NiNode*>(outside)};
        skin->SetRootParent(bones[0]);
        ASSERT_TRUE(skin->SetBones(bones, 1));
        for (int leaf = 0; leaf < 2; ++leaf)
        {
            // Each leaf gets arrays and shape data of its own, so the skin is the only thing the
            // two have in common.
            auto* positions = static_cast<NiPoint3*>(_NiMalloc(3 * sizeof(NiPoint3), 32, nullptr));
            for (int i = 0; i < 3; ++i)
                positions[i] = NiPoint3(static_cast<float>(i), 0, 0);
            auto* list = static_cast<std::uint16_t*>(_NiMalloc(3 * sizeof(std::uint16_t), 32, nullptr));
            list[0] = 0;
            list[1] = 1;
            list[2] = 2;
            NiPointer<NiTriShape> shape =
                new NiTriShape(new NiTriShapeData(3, positions, nullptr, nullptr, nullptr, 0, 0, 1, list));
            shape->SetSkinInstance(skin);
            root->AttachChild(shape);
        }

        NiCloningProcess process(NiCloningProcess::COPY_EXACT, '$');
        ASSERT_TRUE(process.IsValid());
        NiPointer<NiNode> copy = NiDynamicCast<NiNode>(root->CreateClone(process));
        ASSERT_NE(copy, nullptr);
        // The second pass has to follow CreateClone with the same process object, which carries
        // the record of what was cloned. The pointer checks below hold only after it.
        root->ProcessClone(process);
        auto* a = NiDynamicCast<NiTriShape>(copy->GetAt(0));
        auto* b = NiDynamicCast<NiTriShape>(copy->GetAt(1));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(a->GetSkinInstance(), nullptr);
        EXPECT_EQ(a->GetSkinInstance(), b->GetSkinInstance()) << "one skin for both copies";
        bool processed = false;
        // Lookup tells whether the skin has an entry in the process map; the value written to the
        // flag isn't checked.
        EXPECT_TRUE(process.m_pkProcessMap->Lookup(skin, processed)) << "the skin had its second pass";
        auto* copied = NiDynamicCast<NiSkinInstance>(a->GetSkinInstance());
        ASSERT_NE(copied, nullptr);
        if (c.boneInsideTheClone)
        {
            // The copy must refer to the cloned node in both places, while the original still
            // refers to the old root.
            EXPECT_NE(copied, skin);
            EXPECT_EQ(copied->GetRootParent(), copy);
            ASSERT_NE(copied->GetBones(), nullptr);
            EXPECT_EQ(copied->GetBones()[0], copy);
            EXPECT_EQ(skin->GetRootParent(), root) << "the original keeps its nodes";
        }
        else
        {
            // Nothing the skin points at was cloned, so both leaves keep the original instance.
            EXPECT_EQ(copied, skin);
        }
    }
}

} // namespace

namespace
{

// Many bones and weights against a plain loop: each weight adds
// w (s R p + t) of its bone's composite transform to its vertex.
TEST_F(NiSkinning, DeformMatchesAPlainLoopOverEveryWeight)
{
    constexpr int VERTICES = 200, BONES = 12;
    std::uint32_t seed = 12345;
    // A generator with a fixed seed whose unsigned arithmetic wraps at 32 bits. The top 24 bits
    // divided by 2^24 give a float from 0 up to but not including 1, without rounding. Compilers
    // may order the calls inside one argument list differently, which does no harm because both
    // computations use the same stored values.
    auto next = [&seed]()
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<Bone> bones(BONES);
    for (int b = 0; b < BONES; ++b)
    {
        const float c = std::cos(next() * 6.28f), s = std::sin(next() * 6.28f);
        // The cosine and sine come from two separate draws and so don't form a unit pair. Dividing
        // both by this length makes the matrix a true rotation.
        const float n = std::sqrt(c * c + s * s);
        bones[b].skinToBone = Make(NiMatrix3::IDENTITY, {next(), next(), next()}, 0.5f + next());
        bones[b].world =
            Make(NiMatrix3(c / n, -s / n, 0, s / n, c / n, 0, 0, 0, 1), {next(), next(), next()});
    }
    // Three draws per vertex make 600 weights over 12 bones. A bone may draw the same vertex
    // twice, and the weights of a vertex need not add up to 1, so the test also covers repeated
    // entries and unnormalised sums.
    for (int v = 0; v < VERTICES; ++v)
        for (int k = 0; k < 3; ++k)
            bones[static_cast<std::size_t>(next() * BONES) % BONES].weights.push_back(
                {static_cast<std::uint16_t>(v), next()});
    const NiTransform rootToSkin = Make(NiMatrix3::IDENTITY, {1, 2, 3}, 1.5f);
    NiPointer<NiSkinInstance> skin = Instance(bones, rootToSkin);
    std::vector<NiPoint3> positions(VERTICES), normals(VERTICES), outP(VERTICES), outN(VERTICES);
    for (int v = 0; v < VERTICES; ++v)
    {
        positions[v] = NiPoint3(next() * 10, next() * 10, next() * 10);
        normals[v] = NiPoint3(next(), next(), 1);
    }
    ASSERT_TRUE(skin->Deform(positions.data(), normals.data(), VERTICES, outP.data(), outN.data(), nullptr,
                             nullptr, sizeof(NiPoint3)));

    // The sums must start at zero, as each weight only adds to them.
    std::vector<NiPoint3> refP(VERTICES, NiPoint3(0, 0, 0)), refN(VERTICES, NiPoint3(0, 0, 0));
    for (const Bone& bone : bones)
    {
        // The order matters: a point goes through skin-to-bone first, then the bone's world
        // transform, then root-to-skin.
        const NiTransform m = (rootToSkin * bone.world) * bone.skinToBone;
        for (const NiSkinData::BoneVertData& w : bone.weights)
        {
            refP[w.m_usVert] +=
                ((m.m_Rotate * positions[w.m_usVert]) * m.m_fScale + m.m_Translate) * w.m_fWeight;
            // Normals take the rotation and the weight only. Adding scale or translation here
            // would no longer match what Deform does.
            refN[w.m_usVert] += (m.m_Rotate * normals[w.m_usVert]) * w.m_fWeight;
        }
    }
    for (int v = 0; v < VERTICES; ++v)
    {
        ExpectPoint(outP[v], refP[v].x, refP[v].y, refP[v].z, "position");
        ExpectPoint(outN[v], refN[v].x, refN[v].y, refN[v].z, "normal");
    }
}

} // namespace
