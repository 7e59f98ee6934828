// Geometry data, triangle lists and strips, the geometry leaf with its
// material instances, the material registry and the global shader
// constants, and their records at the versions that changed them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "NiMain_ContentFixtures.h"
#include "NiTestSupport.h"
#include "NiTestVersion.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_AmbientLight.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "scenegraph/main/NiMain_PointLight.h"
#include "scenegraph/main/NiMain_SpotLight.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_TriStrips.h"

namespace
{

using NiGeometryContent = NiStartup;

// Builds an array with the engine's allocator, because the data objects take the array over and
// nothing in the tests frees it. The values are copied as raw bytes, so T must be a plain value
// type.
template <class T> T* Array(std::initializer_list<T> values)
{
    T* p = static_cast<T*>(_NiMalloc(sizeof(T) * values.size(), 32, nullptr));
    std::memcpy(static_cast<void*>(p), values.begin(), sizeof(T) * values.size());
    return p;
}

// A square of two triangles in the z = 0 plane, facing +z.
NiPointer<NiTriShapeData> Square(std::uint16_t textureSets = 0, std::uint16_t flags = 0)
{
    // With no texture sets the pointer stays null. A test can then pass flags that claim sets for
    // which there are no coordinates.
    NiPoint2* uv = textureSets
                       ? static_cast<NiPoint2*>(_NiMalloc(sizeof(NiPoint2) * 4 * textureSets, 32, nullptr))
                       : nullptr;
    // The sets lie one after another, four coordinates each, and u is the running number: vertex 3
    // of set 1 has u = 7.
    for (unsigned int i = 0; uv && i < 4u * textureSets; ++i)
        uv[i] = NiPoint2(static_cast<float>(i), 0);
    return new NiTriShapeData(4, Array<NiPoint3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), nullptr,
                              nullptr, uv, textureSets, flags, 2, Array<std::uint16_t>({0, 1, 2, 0, 2, 3}));
}

// The NiObject part of a data record and the geometry-data fields of the
// version: n vertices at x = index, no normals or colours, the texture sets of the flags (set-major, u =
// index).
NifBytes DataRecord(std::uint32_t version, std::uint16_t n, std::uint16_t dataFlags = 0,
                    std::uint32_t group = 0)
{
    NifBytes r(false);
    if (version >= V(5, 0, 0, 6) && version <= V(10, 1, 0, 113))
        r.U32(group);
    if (version >= V(10, 1, 0, 114))
        r.U32(group);
    r.U16(n);
    // The keep and compression bytes, with values that differ so that a swap would be noticed.
    if (version >= V(10, 0, 1, 16))
        r.U8(0x11).U8(0x22);
    r.U8(1);
    for (std::uint16_t i = 0; i < n; ++i)
        r.F32(i).F32(0).F32(0);
    if (version >= V(10, 0, 0, 2))
        r.U16(dataFlags);
    r.U8(0);                       // normals
    r.F32(0).F32(0).F32(0).F32(1); // bound
    r.U8(0);                       // colours
    if (version < V(5, 0, 0, 10))
        r.U16(0);
    else if (version < V(10, 0, 0, 2))
        r.U16(dataFlags);
    // The low six bits of the flags are the number of texture sets. Flags 0x1002 with n = 2 give
    // four coordinates with u from 0 to 3.
    for (unsigned int i = 0; i < (dataFlags & 0x3Fu) * n; ++i)
        r.F32(static_cast<float>(i)).F32(0);
    if (version >= V(5, 0, 0, 10))
        r.U16(0x4000);
    // Has to stay the last field written here: the test for link cycles cuts off the final four
    // bytes and puts its own link in their place.
    if (version >= V(10, 3, 0, 7))
        r.U32(NiStream::NULL_LINKID);
    return r;
}

// Can be made directly with new, so a test can have two materials of one name.
// NiSingleShaderMaterial::Create would hand back the one that exists.
class TestMaterial : public NiSingleShaderMaterial
{
public:
    explicit TestMaterial(const char* name) : NiSingleShaderMaterial(NiFixedString(name)) {}
};

TEST_F(NiGeometryContent, DataFlagsAnswerWhatTheArraysHold)
{
    // Three real texture sets, with the 0x1000 bit in the flags asking for more than plain
    // normals.
    NiPointer<NiTriShapeData> d = Square(3, 0x1000);
    EXPECT_EQ(d->GetTextureSets(), 3);
    EXPECT_FALSE(d->ContainsVertexData(NiGeometryData::SHADERPARAM_BINORMAL)) << "no normals yet";
    // Fills the space for normals, binormals and tangents with zeros. The table below is valid
    // only after this call, since the binormal parameter answers false while there are no normals.
    ASSERT_TRUE(d->CreateNormals(true));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(d->GetNormals()[i], NiPoint3(0, 0, 0)) << "normals, binormals and tangents: 3 x 4";
    struct Row
    {
        std::uint32_t parameter;
        bool expected;
    };
    const Row rows[] = {{0, true}, {1, false}, {2, false},  {3, true},  {4, false}, {5, true},
                        {7, true}, {8, false}, {12, false}, {13, true}, {14, true}, {15, false}};
    for (const Row& row : rows)
        EXPECT_EQ(d->ContainsVertexData(static_cast<NiGeometryData::ShaderParameter>(row.parameter)),
                  row.expected)
            << "parameter " << row.parameter;
    // Set 1 starts four coordinates in, one for each vertex of set 0. The sets are 0 to 2, so
    // asking for set 3 gives null.
    EXPECT_EQ(d->GetTextureSet(1), d->GetTextures() + 4);
    EXPECT_EQ(d->GetTextureSet(3), nullptr);
    EXPECT_EQ(d->GetBound().GetCenter(), NiPoint3(0.5f, 0.5f, 0));
    // 48 bytes of positions, 144 of normals, binormals and tangents, and 96 of texture
    // coordinates: 288. The six triangle indices are not part of the sum.
    EXPECT_EQ(d->GetBlockAllocationSize(), 12u * 4 + 12u * 4 * 3 + 8u * 4 * 3);

    // An id per object, wrapping at 16 bits.
    const std::uint16_t first = d->GetID();
    // Each object takes an id and goes away at once. After d come 65535 of them, so the next
    // object is number 65536 after d and a 16-bit counter is back at d's id.
    for (int i = 0; i < 65535; ++i)
        NiPointer<NiTriShapeData> tmp = new NiTriShapeData();
    NiPointer<NiTriShapeData> wrapped = new NiTriShapeData();
    EXPECT_EQ(wrapped->GetID(), first);
}

TEST_F(NiGeometryContent, DataRecordsAtTheirThresholdVersions)
{
    // 10.0.1.15 has no keep and compression bytes, 10.0.1.16 has them.
    for (std::uint32_t v : {V(10, 0, 1, 15), V(10, 0, 1, 16), V(20, 2, 1, 7)})
    {
        NifBytes r = DataRecord(v, 3);
        r.U16(0).U32(0).U8(1).U16(0); // triangles, list length, has list (from 10.0.1.17), shared normals
        if (v < V(10, 0, 1, 17))
        {
            // Built again from the start without the has-list byte. With that byte left in, the
            // reader would take it as part of the shared normal count.
            r = DataRecord(v, 3);
            r.U16(0).U32(0).U16(0);
        }
        NiObjectPtr o = LoadContent({v, {{"NiTriShapeData", r}}});
        auto* d = NiDynamicCast<NiTriShapeData>(static_cast<NiObject*>(o));
        ASSERT_NE(d, nullptr) << VersionText(v);
        EXPECT_EQ(d->GetVertexCount(), 3);
        // The x coordinate equals the vertex number, so a reader that is off by some bytes would
        // show here.
        EXPECT_EQ(d->GetVertices()[2], NiPoint3(2, 0, 0));
        EXPECT_EQ(d->GetKeepFlags(), v >= V(10, 0, 1, 16) ? 0x11 : 0);
        EXPECT_EQ(d->GetConsistency(), NiGeometryData::STATIC);
    }
    // Between 5.0.0.10 and 10.0.0.1 the flags follow the colours: the
    // normals were read one a vertex, so binormal bits cannot stand.
    NifBytes r = DataRecord(V(10, 0, 0, 1), 2, 0x1002);
    r.U16(0).U32(0).U16(0);
    NiObjectPtr o = LoadContent({V(10, 0, 0, 1), {{"NiTriShapeData", r}}});
    auto* d = NiDynamicCast<NiTriShapeData>(static_cast<NiObject*>(o));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetNormalBinormalTangentMethod(), 0);
    EXPECT_EQ(d->GetTextureSets(), 2) << "but the set count stands";
    ASSERT_NE(d->GetTextures(), nullptr);
    // Set 1, vertex 1, with two vertices a set: 1 * 2 + 1 = 3.
    EXPECT_EQ(d->GetTextureSet(1)[1], NiPoint2(3, 0));
}

TEST_F(NiGeometryContent, SavingWithoutCoordinatesClearsTheSetCount)
{
    // The flags claim two sets but no coordinates are given.
    NiPointer<NiTriShapeData> d = Square(0, 0x0002);
    EXPECT_EQ(d->GetTextureSets(), 2);
    NiObjectPtr back = RoundTrip(d);
    // The save changes the object itself and not just the bytes written. That is also why d and
    // the loaded copy compare equal below.
    EXPECT_EQ(d->GetTextureSets(), 0);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(d->IsEqual(back));
    NiPointer<NiTriShapeData> textured = Square(2);
    textured->CalculateNormals();
    NiObjectPtr back2 = RoundTrip(textured);
    EXPECT_TRUE(back2 && textured->IsEqual(back2));
    // Entry 7 is the last vertex of the second set, so the comparison has to run through both sets
    // to notice it.
    textured->GetTextures()[7].y = 1;
    EXPECT_FALSE(textured->IsEqual(back2));
}

TEST_F(NiGeometryContent, ArraysComeFromTheGroupAndSavingGrowsIt)
{
    // Group id 1 names the first entry of f.groups; the default 0 used elsewhere means no group.
    // Three positions of 12 bytes fill the 36 bytes of the group.
    NifBytes r = DataRecord(V(20, 2, 1, 7), 3, 0, 1);
    // No triangles and no list, so the positions are the only array that takes space.
    r.U16(0).U32(0).U8(0).U16(0);
    ContentFile f{V(20, 2, 1, 7), {{"NiTriShapeData", r}}};
    f.groups = {36};
    NiObjectPtr o = LoadContent(f);
    auto* d = NiDynamicCast<NiTriShapeData>(static_cast<NiObject*>(o));
    ASSERT_NE(d, nullptr);
    NiObjectGroup* group = d->GetGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(static_cast<void*>(d->GetVertices()), group->GetBlock()) << "carved, not allocated";
    EXPECT_EQ(group->GetUserCount(), 1u);
    NiObjectPtr back = RoundTrip(d);
    // The group had 36 bytes from the file and the save adds the 36 of this data. The file is
    // written with the sum, which the reloaded group shows as well.
    EXPECT_EQ(group->GetSize(), 72u) << "the save added the data's 36 bytes to the group's size";
    auto* reloaded = NiDynamicCast<NiTriShapeData>(static_cast<NiObject*>(back));
    ASSERT_NE(reloaded, nullptr);
    ASSERT_NE(reloaded->GetGroup(), nullptr);
    EXPECT_EQ(reloaded->GetGroup()->GetSize(), 72u);
    EXPECT_TRUE(reloaded->IsEqual(d));

    // Two strip data back to back in a group of exactly their size: the
    // second's positions follow an odd count of u16s and are carved aligned.
    NifBytes strips = DataRecord(V(20, 2, 1, 7), 3, 0, 1);
    // Two triangles in one strip of four indices, then the has-indices byte, the indices 0, 1, 2,
    // 0 and an empty shared normal list.
    strips.U16(2).U16(1).U16(4).U8(1).U16(0).U16(1).U16(2).U16(0);
    ContentFile pair{V(20, 2, 1, 7), {{"NiTriStripsData", strips}, {"NiTriStripsData", strips}}};
    // Positions, one strip length and four indices take 46 bytes for each data, 92 for the pair.
    // 46 is not a multiple of four, which is what puts the second data's floats off their
    // alignment.
    pair.groups = {2 * (36 + 2 + 8)};
    NiObjectPtr first = LoadContent(pair);
    ASSERT_NE(first, nullptr);

    // A group too small for the arrays refuses the file.
    f.groups = {24};
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, f.Build()));
    EXPECT_NE(std::string(stream.GetLastErrorMessage()).find("group"), std::string::npos)
        << stream.GetLastErrorMessage();
}

TEST_F(NiGeometryContent, StripsIndexWithTheOddSwapAndSkipShortStrips)
{
    // Lengths {4, 3}: triangles (0,1,2), (2,1,3), (4,5,6); then strips of
    // 2, 1 and 0 indices among them hold none.
    struct Row
    {
        std::vector<std::uint16_t> lengths;
        std::vector<std::uint16_t> indices;
    };
    // The rows describe the same three triangles with different short strips in between. The 9s
    // stand in strips too short for a triangle and lie beyond the seven vertices, so a wrong count
    // would bring them to light.
    const Row rows[] = {{{4, 3}, {0, 1, 2, 3, 4, 5, 6}},
                        {{4, 2, 3}, {0, 1, 2, 3, 9, 9, 4, 5, 6}},
                        {{4, 1, 0, 3}, {0, 1, 2, 3, 9, 4, 5, 6}}};
    for (const Row& row : rows)
    {
        const std::uint16_t triangles = 3;
        const std::vector<std::uint16_t>& indices = row.indices;
        NifBytes r = DataRecord(V(20, 2, 1, 7), 7);
        const std::uint16_t strips = static_cast<std::uint16_t>(row.lengths.size());
        r.U16(triangles).U16(strips);
        for (std::uint16_t l : row.lengths)
            r.U16(l);
        r.U8(1);
        std::vector<std::uint16_t> padded = indices;
        // The record holds triangles + 2 * strips indices, however short the strips are. The last
        // row has eight indices and 3 + 2 * 4 = 11 places, so three zeros are added.
        padded.resize(triangles + 2u * strips, 0);
        for (std::uint16_t i : padded)
            r.U16(i);
        NiObjectPtr o = LoadContent({V(20, 2, 1, 7), {{"NiTriStripsData", r}}});
        auto* d = NiDynamicCast<NiTriStripsData>(static_cast<NiObject*>(o));
        ASSERT_NE(d, nullptr) << row.lengths.size() << " strips";
        std::uint16_t a, b, c;
        d->GetTriangleIndices(0, a, b, c);
        EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0, 1, 2}));
        // Taken from 1, 2, 3. Every second triangle of a strip runs the other way round, and
        // exchanging its first two indices restores the winding.
        d->GetTriangleIndices(1, a, b, c);
        EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{2, 1, 3})) << "the odd triangle swaps";
        // Triangles 0 and 1 use up the strip of four. The search then has to step over the strips
        // without triangles, together with their indices, to start at 4.
        d->GetTriangleIndices(2, a, b, c);
        EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{4, 5, 6}))
            << row.lengths.size() << " strips";
        // The vertices lie on one line, so every triangle has zero area. Scaling such a normal to
        // unit length must not divide by zero and leave NaN behind.
        d->CalculateNormals();
        for (int v = 0; v < 7; ++v)
            EXPECT_TRUE(std::isfinite(d->GetNormals()[v].x));
    }
}

TEST_F(NiGeometryContent, TriangleListsAndTheirNormals)
{
    NiPointer<NiTriShapeData> d = Square();
    std::uint16_t strips = 0;
    // Starts out as a non-null dummy, so that the null found afterwards proves the call wrote it.
    const std::uint16_t* lengths = reinterpret_cast<const std::uint16_t*>(1);
    const std::uint16_t* indices = nullptr;
    unsigned int count = 0;
    // A triangle list has no strips: the first result is the number of triangles, the lengths come
    // back null, and the count is 3 * 2 indices.
    d->GetStripData(strips, lengths, indices, count);
    EXPECT_EQ(strips, 2);
    EXPECT_EQ(lengths, nullptr);
    EXPECT_EQ(indices, d->GetTriList());
    EXPECT_EQ(count, 6u);
    d->CalculateNormals();
    for (int v = 0; v < 4; ++v)
        EXPECT_NEAR(d->GetNormals()[v].z, 1.0f, 0.005f);
    // Code that watches the revision sees from these bits that the normals changed.
    EXPECT_EQ(d->GetRevisionID() & NiGeometryData::NORMAL_MASK, NiGeometryData::NORMAL_MASK);

    // A degenerate triangle adds nothing: vertex 3, touched by it alone,
    // keeps a zero normal.
    NiPointer<NiTriShapeData> flat =
        new NiTriShapeData(4, Array<NiPoint3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}}), nullptr, nullptr,
                           nullptr, 0, 0, 2, Array<std::uint16_t>({0, 1, 2, 1, 3, 1}));
    flat->CalculateNormals();
    EXPECT_EQ(flat->GetNormals()[3], NiPoint3(0, 0, 0));
    // Vertex 1 belongs to both triangles. The good one alone must decide its normal.
    EXPECT_NEAR(flat->GetNormals()[1].z, 1.0f, 0.005f);

    std::uint16_t* list = d->GetTriList();
    // Passes in the list the data already owns. Freeing the old list before taking the new one
    // would leave a dangling pointer. The length follows the new triangle count, 1 * 3.
    d->Replace(1, list);
    EXPECT_EQ(d->GetTriList(), list) << "the same list is kept";
    EXPECT_EQ(d->GetTriListLength(), 3u);
}

TEST_F(NiGeometryContent, ListRecordsAndSharedNormalBlocks)
{
    // Writes one triangle at any of the versions used. Each inner vector becomes a shared normal
    // entry, a count followed by that many indices, and an empty outer vector means there are
    // none.
    auto record = [](std::uint32_t v, bool hasList, std::vector<std::vector<std::uint16_t>> shared)
    {
        NifBytes r = DataRecord(v, 3);
        r.U16(1).U32(3);
        if (v >= V(10, 0, 1, 17))
            r.U8(hasList ? 1 : 0);
        if (hasList)
            r.U16(0).U16(1).U16(2);
        r.U16(static_cast<std::uint16_t>(shared.size()));
        for (const auto& entry : shared)
        {
            r.U16(static_cast<std::uint16_t>(entry.size()));
            for (std::uint16_t i : entry)
                r.U16(i);
        }
        return r;
    };
    auto load = [](std::uint32_t v, const NifBytes& r)
    {
        NiObjectPtr o = LoadContent({v, {{"NiTriShapeData", r}}});
        // The result is a counted pointer, as the data would otherwise go away with the local o.
        return NiPointer<NiTriShapeData>(NiDynamicCast<NiTriShapeData>(static_cast<NiObject*>(o)));
    };
    // 10.0.1.16 has no has-list byte, 10.0.1.17 has it.
    for (std::uint32_t v : {V(10, 0, 1, 16), V(10, 0, 1, 17)})
    {
        NiPointer<NiTriShapeData> d = load(v, record(v, true, {}));
        ASSERT_NE(d, nullptr) << VersionText(v);
        EXPECT_EQ(d->GetTriList()[2], 2);
    }
    // Counts 3, 0, 5: the head block holds 3; the third entry needs a new
    // block of 6, which becomes the head.
    NiPointer<NiTriShapeData> d =
        load(V(20, 2, 1, 7), record(V(20, 2, 1, 7), true, {{1, 2, 0}, {}, {0, 1, 2, 0, 1}}));
    ASSERT_NE(d, nullptr);
    // An entry with a count of 0 takes no space and has a null pointer.
    EXPECT_EQ(d->GetSharedNormals()[1].m_pusIndices, nullptr);
    EXPECT_EQ(d->GetSharedNormals()[2].m_usCount, 5);
    ASSERT_NE(d->GetSharedNormalBlocks()->m_pkNext, nullptr);
    EXPECT_EQ(d->GetSharedNormalBlocks()->m_uiSize, 6u);
    EXPECT_EQ(d->GetSharedNormalBlocks()->m_pkNext->m_uiSize, 3u);
    // The last of the five indices 0, 1, 2, 0, 1, read through the new head block.
    EXPECT_EQ(d->GetSharedNormals()[2].m_pusIndices[4], 1);
    // An entry beyond twice the head gets a block of its own size.
    NiPointer<NiTriShapeData> big =
        load(V(20, 2, 1, 7), record(V(20, 2, 1, 7), true, {{1}, {2, 2, 2, 2, 2, 2, 2, 2, 2}, {}}));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetSharedNormalBlocks()->m_uiSize, 9u);
    EXPECT_EQ(big->GetSharedNormals()[1].m_pusIndices[8], 2);
    big->CalculateNormals();
    NiObjectPtr back = RoundTrip(big);
    EXPECT_TRUE(back && big->IsEqual(back));

    // An absent list keeps its count but holds no triangles.
    NiPointer<NiTriShapeData> none = load(V(20, 2, 1, 7), record(V(20, 2, 1, 7), false, {}));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetTriangleCount(), 1);
    // Loops over triangles must go by the active count, because the stored count of 1 has no
    // indices behind it.
    EXPECT_EQ(none->GetActiveTriangleCount(), 0);
    // With no list to walk, the normals are still created and stay zero.
    none->CalculateNormals();
    EXPECT_EQ(none->GetNormals()[0], NiPoint3(0, 0, 0));
}

TEST_F(NiGeometryContent, MaterialInstancesGrowAndMoveTheActiveIndex)
{
    NiPointer<NiTriShape> shape = new NiTriShape(Square());
    std::vector<NiMaterialPtr> materials;
    std::vector<std::uint32_t> capacities;
    for (int i = 0; i < 5; ++i)
    {
        // The vector keeps each material alive, so that it can be removed by pointer later on.
        materials.push_back(new TestMaterial(("M" + std::to_string(i)).c_str()));
        EXPECT_TRUE(shape->ApplyMaterial(materials.back(), static_cast<std::uint32_t>(i)));
        capacities.push_back(shape->GetMaterialCapacity());
    }
    // The room doubles when it is full: 1, 2, 4, unchanged for the fourth material, then 8 for the
    // fifth.
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{1, 2, 4, 4, 8}));
    EXPECT_FALSE(shape->ApplyMaterial(materials[1])) << "applied already";
    EXPECT_FALSE(shape->ApplyMaterial(nullptr));
    // ApplyMaterial adds an instance without making it active.
    EXPECT_EQ(shape->GetActiveMaterialIndex(), -1);
    // The material is there already, so the call only makes it active and its extra data stays at
    // 2. The 99 is not used.
    EXPECT_TRUE(shape->ApplyAndSetActiveMaterial(materials[2], 99));
    EXPECT_EQ(shape->GetActiveMaterialIndex(), 2);
    EXPECT_EQ(shape->GetMaterialInstance(2)->GetMaterialExtraData(), 2u) << "kept";
    // Null is a valid request here and means no active material, whereas ApplyMaterial above
    // refuses it.
    EXPECT_TRUE(shape->ApplyAndSetActiveMaterial(nullptr));
    EXPECT_EQ(shape->GetActiveMaterialIndex(), -1);

    shape->ApplyAndSetActiveMaterial(materials[4]);
    // Removing entry 1 of five moves the instance at index 4 into the gap. That one is active, so
    // the active index must go from 4 to 1 or it would point past the end.
    EXPECT_TRUE(shape->RemoveMaterial(materials[1]));
    EXPECT_EQ(shape->GetActiveMaterialIndex(), 1) << "the last instance moved into the gap";
    EXPECT_EQ(shape->GetMaterialInstance(1)->GetMaterial(), materials[4]);
    // This time the active material itself goes, so no index can stand.
    EXPECT_TRUE(shape->RemoveMaterial(materials[4]));
    EXPECT_EQ(shape->GetActiveMaterialIndex(), -1);
    EXPECT_FALSE(shape->RemoveMaterial(materials[4]));
    for (int i : {0, 2, 3})
        shape->RemoveMaterial(materials[i]);
    // The array is given back with the last instance, and the next material starts the growth at 1
    // again.
    EXPECT_EQ(shape->GetMaterialCapacity(), 0u);
    shape->ApplyMaterial(materials[0]);
    EXPECT_EQ(shape->GetMaterialCapacity(), 1u);
}

TEST_F(NiGeometryContent, TheMaterialRegistryAndShaderConstants)
{
    {
        // Both objects exist at once under one name, and the newer one takes over the entry in the
        // registry.
        NiMaterialPtr first = new TestMaterial("A");
        NiMaterialPtr second = new TestMaterial("A");
        EXPECT_EQ(NiMaterial::GetMaterial(NiFixedString("A")), second);
        // The first material is still alive here, but the name does not return to it.
        second = nullptr;
        EXPECT_EQ(NiMaterial::GetMaterial(NiFixedString("A")), nullptr) << "the name went with the newer one";
    }
    NiMaterialPtr b = NiSingleShaderMaterial::Create("B", true);
    EXPECT_EQ(NiSingleShaderMaterial::Create("B", false), b);
    // The library finds a material that exists by its name. It cannot make one for a name it does
    // not know and returns null.
    EXPECT_EQ(NiMaterialLibrary::CreateMaterial(NiFixedString("B")), b);
    EXPECT_EQ(NiMaterialLibrary::CreateMaterial(NiFixedString("C")), nullptr);
    NiMaterialPtr u1 = NiSingleShaderMaterial::Create(nullptr, false);
    NiMaterialPtr u2 = NiSingleShaderMaterial::Create(nullptr, false);
    EXPECT_NE(u1, u2) << "unnamed materials are never looked up";
    EXPECT_EQ(b->GetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0), nullptr) << "no factory";

    // No shader factory exists in this test, so registration is refused and the lookup after it
    // finds nothing.
    EXPECT_FALSE(NiShaderFactory::RegisterGlobalShaderConstant(
        NiFixedString("K"), NiShaderAttributeDesc::ATTRIB_TYPE_FLOAT, 4, nullptr));
    EXPECT_EQ(NiShaderFactory::GetGlobalShaderConstantEntry(NiFixedString("K")), nullptr);
    NiGlobalConstantEntryPtr entry =
        new NiGlobalConstantEntry(NiFixedString("E"), NiShaderAttributeDesc::ATTRIB_TYPE_MATRIX4);
    // 25 floats are 100 bytes, enough for the largest SetData call below.
    const float data[25] = {1, 2, 3};
    entry->SetData(64, data);
    const void* buffer = entry->GetData();
    // A smaller write goes into the buffer that is there: the size stays 64 and the address stays
    // the same. Only the 100 bytes further down make it grow.
    entry->SetData(8, data);
    EXPECT_EQ(entry->GetDataSize(), 64u);
    EXPECT_EQ(entry->GetData(), buffer);
    entry->SetData(100, data);
    EXPECT_EQ(entry->GetDataSize(), 100u);
    EXPECT_EQ(static_cast<const float*>(entry->GetData())[2], 3.0f);

    NiPointer<NiDynamicEffectState> state = new NiDynamicEffectState();
    NiPointer<NiAmbientLight> ambient = new NiAmbientLight();
    NiPointer<NiPointLight> point = new NiPointLight();
    NiPointer<NiSpotLight> spot = new NiSpotLight();
    for (NiDynamicEffect* e : {static_cast<NiDynamicEffect*>(ambient), static_cast<NiDynamicEffect*>(point),
                               static_cast<NiDynamicEffect*>(spot)})
        state->AddEffect(e);
    // Ambient lights are not counted as general lights, so the point light is number 0 and the
    // spot light number 1, in index order.
    EXPECT_EQ(NiShaderConstantMap::GetDynamicEffectForObject(
                  state, NiShaderAttributeDesc::OT_EFFECT_GENERALLIGHT, 1),
              spot);
    EXPECT_EQ(
        NiShaderConstantMap::GetDynamicEffectForObject(state, NiShaderAttributeDesc::OT_EFFECT_POINTLIGHT, 0),
        point);
    // A light that is switched off is passed over. The spot light moves up to number 0 and number
    // 1 is empty.
    point->SetSwitch(false);
    EXPECT_EQ(NiShaderConstantMap::GetDynamicEffectForObject(
                  state, NiShaderAttributeDesc::OT_EFFECT_GENERALLIGHT, 1),
              nullptr);
    EXPECT_EQ(NiShaderConstantMap::GetDynamicEffectForObject(
                  nullptr, NiShaderAttributeDesc::OT_EFFECT_GENERALLIGHT, 0),
              nullptr);
}

// The least a factory can be, since the constant tests need one to exist but ask it for no shader.
class TestFactory : public NiShaderFactory
{
public:
    NiShader* RetrieveShader(const NiFixedString&, std::uint32_t, bool) override { return nullptr; }
    bool IsDefaultImplementation(NiShader*) override { return false; }
};

TEST_F(NiGeometryContent, GlobalConstantsWithAFactoryCountTheirUsers)
{
    // Constructing the object makes it the factory instance, as the next line checks.
    TestFactory factory;
    ASSERT_EQ(NiShaderFactory::GetInstance(), &factory);
    const NiFixedString name("Shadow");
    const float m[16] = {1};
    EXPECT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant(
        name, NiShaderAttributeDesc::ATTRIB_TYPE_MATRIX4, 64, m));
    // The same name with another type is refused and takes no use count: two releases are enough
    // below, not three.
    EXPECT_FALSE(
        NiShaderFactory::RegisterGlobalShaderConstant(name, NiShaderAttributeDesc::ATTRIB_TYPE_FLOAT, 4, m));
    // With the same type the call only adds a user. Its size of 4 is ignored, so the entry keeps
    // its 64 bytes.
    EXPECT_TRUE(NiShaderFactory::RegisterGlobalShaderConstant(
        name, NiShaderAttributeDesc::ATTRIB_TYPE_MATRIX4, 4, m));
    NiGlobalConstantEntry* entry = NiShaderFactory::GetGlobalShaderConstantEntry(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetDataSize(), 64u) << "the second registration applies nothing";
    // Two users were registered, so the entry outlives the first release and goes with the second.
    // A third finds no such name and fails.
    EXPECT_TRUE(NiShaderFactory::ReleaseGlobalShaderConstant(name));
    EXPECT_NE(NiShaderFactory::GetGlobalShaderConstantEntry(name), nullptr);
    EXPECT_TRUE(NiShaderFactory::ReleaseGlobalShaderConstant(name));
    EXPECT_EQ(NiShaderFactory::GetGlobalShaderConstantEntry(name), nullptr);
    EXPECT_FALSE(NiShaderFactory::ReleaseGlobalShaderConstant(name));
}

TEST_F(NiGeometryContent, LeafRecordsAtTheirThresholdVersions)
{
    // Must exist before the load: the record holds just the name, which is looked up among the
    // living materials.
    NiMaterialPtr known = new TestMaterial("Known");
    // Makes a shape record linked to object 1, its data, with no skin. The tail callback adds the
    // material part, the one that differs between versions.
    auto leaf = [](std::uint32_t v, const std::function<void(NifBytes&)>& tail)
    {
        NifBytes r = AVRecordPrefix(v);
        r.U32(1).U32(NiStream::NULL_LINKID);
        tail(r);
        NifBytes data = DataRecord(v, 3);
        data.U16(1).U32(3);
        if (v >= V(10, 0, 1, 17))
            data.U8(1);
        data.U16(0).U16(1).U16(2).U16(0);
        // The material records name these strings by position: 1 is "Known" and 2 is "Missing".
        ContentFile f{v, {{"NiTriShape", r}, {"NiTriShapeData", data}}, {"", "Known", "Missing"}};
        NiObjectPtr o = LoadContent(f);
        return NiPointer<NiTriShape>(NiDynamicCast<NiTriShape>(static_cast<NiObject*>(o)));
    };
    // 20.2.0.5 and 20.2.0.6: the material list without the flag byte.
    NiPointer<NiTriShape> s =
        leaf(V(20, 2, 0, 5), [](NifBytes& r) { r.U32(2).U32(1).U32(7).U32(2).U32(8).U32(0); });
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetMaterialCount(), 1u) << "the missing material is skipped";
    EXPECT_EQ(s->GetMaterialInstance(0)->GetMaterial(), known);
    EXPECT_EQ(s->GetMaterialInstance(0)->GetMaterialExtraData(), 7u);
    EXPECT_EQ(s->GetActiveMaterialIndex(), 0);
    EXPECT_TRUE(s->GetDefaultMaterialNeedsUpdateFlag());
    ASSERT_NE(s->GetShapeData(), nullptr);
    EXPECT_EQ(s->GetGeometryType(), NiGeometry::GEOMETRY_TRIANGLES);
    // No materials: the stored active index does not stand.
    s = leaf(V(20, 2, 1, 7), [](NifBytes& r) { r.U32(0).U32(0).U8(0); });
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetActiveMaterialIndex(), -1);
    EXPECT_FALSE(s->GetDefaultMaterialNeedsUpdateFlag());
    // 5.0.0.21 to 20.2.0.4: a has-shader byte of 0 and nothing else.
    s = leaf(V(20, 0, 0, 5), [](NifBytes& r) { r.U8(0); });
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetMaterialCount(), 0u);
    // With a shader: a single-shader material of the name becomes active.
    s = leaf(V(20, 0, 0, 5), [](NifBytes& r) { r.U8(1).Str("Glow").U32(3); });
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetMaterialCount(), 1u);
    EXPECT_STREQ(s->GetActiveMaterial()->GetName(), "Glow");
    EXPECT_EQ(s->GetMaterialInstance(0)->GetMaterialExtraData(), 3u);
}

TEST_F(NiGeometryContent, LinksThatCouldCloseACycleAreDropped)
{
    // The leaf names itself as its skin and the data names the leaf as its
    // additional data: both would keep the pair alive for ever.
    NifBytes leaf = AVRecordPrefix(V(20, 2, 1, 7));
    // Data link to object 1, skin link to object 0, which is the leaf itself, then no materials,
    // an active index of -1 and the flag byte.
    leaf.U32(1).U32(0).U32(0).U32(0xFFFFFFFFu).U8(1);
    NifBytes data = DataRecord(V(20, 2, 1, 7), 3);
    // Cuts off the null link that DataRecord wrote last, so that the link to the leaf takes its
    // place.
    data.m_kBytes.resize(data.m_kBytes.size() - 4);
    data.U32(0); // additional data: the leaf
    data.U16(0).U32(0).U8(0).U16(0);
    NiObjectPtr o = LoadContent({V(20, 2, 1, 7), {{"NiTriShape", leaf}, {"NiTriShapeData", data}}});
    auto* shape = NiDynamicCast<NiTriShape>(static_cast<NiObject*>(o));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetSkinInstance(), nullptr);
    // The proper link from shape to data must survive, with only the two links back to the leaf
    // gone.
    ASSERT_NE(shape->GetModelData(), nullptr);
    EXPECT_EQ(shape->GetModelData()->GetAdditionalGeometryData(), nullptr);
    // The fixture's allocator finds any block a cycle would have kept.
}

TEST_F(NiGeometryContent, LeavesCloneCompareAndSurviveASave)
{
    NiMaterialPtr m1 = new TestMaterial("One");
    NiMaterialPtr m2 = new TestMaterial("Two");
    NiPointer<NiTriShape> shape = new NiTriShape(Square());
    shape->ApplyMaterial(m1, 5);
    shape->ApplyAndSetActiveMaterial(m2, 6);
    shape->SetDefaultMaterialNeedsUpdateFlag(false);
    // Clone returns a bare pointer. Putting it into an NiPointer at once gives it an owner.
    NiPointer<NiTriShape> c = static_cast<NiTriShape*>(shape->Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetModelData(), shape->GetModelData()) << "the data is shared";
    EXPECT_EQ(c->GetGeometryType(), NiGeometry::GEOMETRY_TRIANGLES);
    EXPECT_EQ(c->GetMaterialCount(), 2u);
    EXPECT_EQ(c->GetActiveMaterial(), m2);
    EXPECT_TRUE(shape->IsEqual(c));
    // The flag takes part in IsEqual, so a difference in it alone makes the two unequal.
    c->SetDefaultMaterialNeedsUpdateFlag(true);
    EXPECT_FALSE(shape->IsEqual(c));

    NiObjectPtr back = RoundTrip(shape);
    auto* loaded = NiDynamicCast<NiTriShape>(static_cast<NiObject*>(back));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(shape->IsEqual(loaded));
    // m1 and m2 are still alive, so the load finds them by name and uses the same objects.
    EXPECT_EQ(loaded->GetActiveMaterial(), m2);
    EXPECT_EQ(loaded->GetMaterialInstance(0)->GetMaterialExtraData(), 5u);

    // Strips: type 1, and a strip leaf refuses list data.
    std::uint16_t* lengths = Array<std::uint16_t>({4});
    std::uint16_t* indices = Array<std::uint16_t>({0, 1, 3, 2});
    // Made empty and then given one strip of four indices. The arrays belong to the data from
    // Replace on.
    NiPointer<NiTriStripsData> sd = new NiTriStripsData();
    sd->Replace(1, lengths, indices);
    NiPointer<NiTriStrips> strips = new NiTriStrips(sd);
    EXPECT_EQ(strips->GetGeometryType(), NiGeometry::GEOMETRY_STRIPS);
    // The strip leaf ignores data of the wrong kind and keeps sd.
    strips->SetModelData(Square());
    EXPECT_EQ(strips->GetModelData(), sd);
    NiPointer<NiTriStrips> sc = static_cast<NiTriStrips*>(strips->Clone());
    EXPECT_TRUE(strips->IsEqual(sc));
}

TEST_F(NiGeometryContent, AGraphWithPropertiesSurvivesASaveAndGathersItsState)
{
    NiNodePtr root = new NiNode(1);
    auto* z = new NiZBufferProperty();
    // Turned off at the root so that the leaf's gathered property can be told from the default
    // one.
    z->SetZBufferWrite(false);
    root->AttachProperty(z);
    NiPointer<NiTriShape> shape = new NiTriShape(Square(1));
    auto* alpha = new NiAlphaProperty();
    alpha->SetAlphaBlending(true);
    shape->AttachProperty(alpha);
    auto* texturing = new NiTexturingProperty();
    texturing->SetMap(NiTexturingProperty::BASE_INDEX, new NiTexturingProperty::Map());
    shape->AttachProperty(texturing);
    root->SetAt(0, shape);
    NiPointer<NiTriStrips> strips = new NiTriStrips(new NiTriStripsData());
    // Slot 0 is taken by the shape, so the strips land in slot 1, where the end of the test looks
    // for them.
    root->AttachChild(strips);

    NiObjectPtr back = RoundTrip(root);
    auto* loaded = NiDynamicCast<NiNode>(static_cast<NiObject*>(back));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(root->IsEqual(loaded));
    // The save does not carry the gathered states. They have to be built from the loaded
    // properties before a leaf can be asked for them.
    loaded->UpdateProperties();
    auto* leaf = NiDynamicCast<NiTriShape>(loaded->GetAt(0));
    ASSERT_NE(leaf, nullptr);
    NiPropertyState* state = leaf->GetCurrentPropertyState();
    ASSERT_NE(state, nullptr);
    auto* la = NiDynamicCast<NiAlphaProperty>(state->GetProperty(NiProperty::ALPHA));
    ASSERT_NE(la, nullptr);
    EXPECT_TRUE(la->GetAlphaBlending());
    auto* lz = NiDynamicCast<NiZBufferProperty>(state->GetProperty(NiProperty::ZBUFFER));
    ASSERT_NE(lz, nullptr);
    EXPECT_FALSE(lz->GetZBufferWrite()) << "the parent's property reaches the leaf";
    EXPECT_NE(lz, NiZBufferProperty::ms_spDefault);
    // Nothing in the graph has a material property, so the state falls back to the class default.
    EXPECT_EQ(state->GetProperty(NiProperty::MATERIAL), NiMaterialProperty::ms_spDefault);
    auto* lt = NiDynamicCast<NiTexturingProperty>(state->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(lt, nullptr);
    // The map has no texture, yet it must come back as an object and not as null.
    EXPECT_NE(lt->GetMap(NiTexturingProperty::BASE_INDEX), nullptr);
    EXPECT_EQ(NiDynamicCast<NiTriStrips>(loaded->GetAt(1))->GetGeometryType(), NiGeometry::GEOMETRY_STRIPS);
}

TEST_F(NiGeometryContent, ApplyTransformBakesIntoTheData)
{
    NiPointer<NiTriShape> shape = new NiTriShape(Square());
    // A wrong bound on purpose: even an identity transform must replace it with one worked out
    // from the vertices.
    shape->GetModelData()->SetBound(NiBound(NiPoint3(9, 9, 9), 1));
    shape->ApplyTransform(NiMatrix3(1, 0, 0, 0, 1, 0, 0, 0, 1), NiPoint3(0, 0, 0), false);
    EXPECT_EQ(shape->GetModelData()->GetVertices()[2], NiPoint3(1, 1, 0));
    EXPECT_EQ(shape->GetModelData()->GetBound().GetCenter(), NiPoint3(0.5f, 0.5f, 0))
        << "the bound is recomputed";
    shape->ApplyTransform(NiMatrix3(2, 0, 0, 0, 2, 0, 0, 0, 2), NiPoint3(1, 0, 0), false);
    // The matrix comes first and the translation second: (1, 1, 0) doubles to (2, 2, 0) and moves
    // to (3, 2, 0). The other order would give (4, 2, 0).
    EXPECT_EQ(shape->GetModelData()->GetVertices()[2], NiPoint3(3, 2, 0));
}

} // namespace
