// Geometry data from NIF buffers, from model records and from descriptions,
// and the lock protocol of dynamic generated geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLGeometryData.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_StencilProperty.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

using GeometryDataTest = dstest::RendererFixture;

// The renderer's create calls take the heap by reference, so the pointer to the default heap is
// dereferenced here once for all the tests.
kABCHeap& geometryDataHeap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

using dstest::Nif;
using dstest::Shape;

// The cast is unchecked. It holds because the objects passed in come from the renderer under test,
// whose geometry data is of this class.
kNDLGeometryData* Data(kABCGeometryData* d)
{
    return static_cast<kNDLGeometryData*>(d);
}

// The property is looked up by its type number and cast without a check, so the number must be the
// one that belongs to T. The data must already have a property state, which it gets from a load or
// a generate.
template <class T> T* Prop(const kNDLGeometryData& d, int type)
{
    return static_cast<T*>(d.getPropertyState()->GetProperty(type));
}

// Three vertices, one triangle.
struct Triangle
{
    // The corners run counter-clockwise in the xy plane. The edges (1,0,0) and (0,1,0) have the
    // cross product (0,0,1), which is why the tests expect computed normals to face +z.
    Triangle()
    {
        vertices.add(kVectorF3(0.0f, 0.0f, 0.0f));
        vertices.add(kVectorF3(1.0f, 0.0f, 0.0f));
        vertices.add(kVectorF3(0.0f, 1.0f, 0.0f));
        kTriangleI3 t;
        t.index1 = 0;
        t.index2 = 1;
        t.index3 = 2;
        triangles.add(t);
    }
    // The alpha of 1 makes the geometry opaque by default; a test that wants blending sets a lower
    // alpha on the description it gets back.
    kGeometryDataDesc desc() const
    {
        kGeometryDataDesc d(vertices, triangles);
        d.setAlpha(1.0f);
        return d;
    }
    ktArray<kVectorF3> vertices;
    ktArray<kTriangleI3> triangles;
};

// One well-formed buffer is loaded and its box and lock state are checked. Then buffers that each
// break the expected layout, one top-level node with a single geometry child, must give null.
TEST_F(GeometryDataTest, ABufferOfOneNodeWithOneGeometryChildLoads)
{
    NiNodePtr good = new NiNode();
    good->AttachChild(Shape({NiPoint3(-1, 2, 0), NiPoint3(3, -4, 5), NiPoint3(0, 0, -6)}));
    const std::vector<char> bytes = Nif({good});
    kABCGeometryData* d =
        r().createGeometryData(bytes.data(), bytes.size(), kTokenPath("geo"), geometryDataHeap());
    ASSERT_NE(d, nullptr);
    const kNDLGeometryData& g = *Data(d);
    ASSERT_NE(g.getGeometry(), nullptr);
    EXPECT_NE(g.getPropertyState(), nullptr);
    // The box is the smallest and largest value of each axis taken separately, so its corners need
    // not be vertices. For y, the values 2, -4 and 0 give -4 and 2.
    const kAABB& box = g.getBounds();
    EXPECT_EQ(box.min.x, -1.0f);
    EXPECT_EQ(box.min.y, -4.0f);
    EXPECT_EQ(box.min.z, -6.0f);
    EXPECT_EQ(box.max.x, 3.0f);
    EXPECT_EQ(box.max.y, 2.0f);
    EXPECT_EQ(box.max.z, 5.0f);
    EXPECT_FALSE(d->updateLock()) << "loaded geometry is static";
    // Unlocking static geometry succeeds without doing anything, whereas dynamic geometry that is
    // not locked answers false, as the lock test further down shows.
    EXPECT_TRUE(d->unlock(false)) << "not locked for update: nothing to do";
    EXPECT_EQ(g.getLockFlags(), kNDLGeometryData::LOCK_STATIC) << "and still static";
    r().destroyGeometryData(d);

    NiNodePtr twoChildren = new NiNode();
    twoChildren->AttachChild(Shape({NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)}));
    twoChildren->AttachChild(Shape({NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)}));
    NiNodePtr nodeChild = new NiNode();
    nodeChild->AttachChild(new NiNode());
    NiNodePtr empty = new NiNode();
    NiTriShapePtr bare = Shape({NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)});
    // The first five rows are complete files with the wrong layout. The second reuses the good
    // node, so the extra top-level object is the one thing wrong with it. The last two rows are
    // damaged bytes: the good file cut in half, and 48 equal bytes.
    const std::vector<char> rows[] = {
        Nif({twoChildren}),
        Nif({good, empty}),
        Nif({nodeChild}),
        Nif({empty}),
        Nif({bare}),
        std::vector<char>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)),
        std::vector<char>(48, '\x55')};
    // The labels are matched to the buffers by index, so both arrays must keep the same order and
    // length.
    const char* what[] = {"two children", "two top-level objects",       "a child that is no geometry",
                          "no child",     "a geometry without its node", "half a file",
                          "not a NIF"};
    // A refused buffer returns null, so there is no geometry data to destroy in this loop.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(r().createGeometryData(rows[i].data(), rows[i].size(), kTokenPath("x"), geometryDataHeap()),
                  nullptr)
            << what[i];
}

// The same bytes are loaded twice under different paths. Both loads must end up with one property
// state, and the pool's use count must follow them: 2 after both loads, 1 after the first is
// destroyed, 0 after the second.
TEST_F(GeometryDataTest, EqualLoadsShareOnePooledStateAndGiveItBack)
{
    NiNodePtr node = new NiNode();
    node->AttachChild(Shape({NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)}));
    const std::vector<char> bytes = Nif({node});
    kABCGeometryData* a =
        r().createGeometryData(bytes.data(), bytes.size(), kTokenPath("a"), geometryDataHeap());
    kABCGeometryData* b =
        r().createGeometryData(bytes.data(), bytes.size(), kTokenPath("b"), geometryDataHeap());
    ASSERT_TRUE(a && b);
    // The smart pointer keeps the state alive after both geometry objects are gone, so the pool
    // can still be asked about it when its use count is expected to be 0.
    NiPropertyStatePtr state = Data(a)->getPropertyState();
    EXPECT_EQ(state, Data(b)->getPropertyState());
    EXPECT_EQ(r().getPropertyPool().getUses(state), 2);
    r().destroyGeometryData(a);
    EXPECT_EQ(r().getPropertyPool().getUses(state), 1);
    r().destroyGeometryData(b);
    EXPECT_EQ(r().getPropertyPool().getUses(state), 0);
}

// With both a skin and a partition, the box grows by half its size on every side and keeps its
// centre. The rest box from (0,0,0) to (2,4,6) has half sizes 1, 2 and 3, which gives (-1,-2,-3)
// to (3,6,9).
TEST_F(GeometryDataTest, ASkinnedPieceBoxIsTwiceAsWideAsItsRestBox)
{
    NiTriShapePtr shape = Shape({NiPoint3(0, 0, 0), NiPoint3(2, 0, 0), NiPoint3(0, 4, 6)});
    NiSkinDataPtr skin = new NiSkinData();
    NiSkinPartitionPtr partition = new NiSkinPartition();
    kNDLGeometryData rigid(r().getPropertyPool());
    kNDLGeometryData skinned(r().getPropertyPool());
    kNDLGeometryData halfSkinned(r().getPropertyPool());
    ASSERT_TRUE(rigid.load(shape, nullptr, nullptr));
    ASSERT_TRUE(skinned.load(shape, skin, partition));
    // A skin without a partition does not count as skinned: the load succeeds, but the box stays
    // at its rest size.
    ASSERT_TRUE(halfSkinned.load(shape, skin, nullptr));
    // The shape is the one required argument; a skin and a partition cannot stand in for it.
    EXPECT_FALSE(kNDLGeometryData(r().getPropertyPool()).load(nullptr, skin, partition));

    struct Row
    {
        const kNDLGeometryData* g;
        kVectorF3 min, max;
    };
    const Row rows[] = {{&rigid, kVectorF3(0, 0, 0), kVectorF3(2, 4, 6)},
                        {&skinned, kVectorF3(-1, -2, -3), kVectorF3(3, 6, 9)},
                        {&halfSkinned, kVectorF3(0, 0, 0), kVectorF3(2, 4, 6)}};
    for (const Row& row : rows)
    {
        const kAABB& b = row.g->getBounds();
        EXPECT_EQ(b.min.x, row.min.x);
        EXPECT_EQ(b.min.y, row.min.y);
        EXPECT_EQ(b.min.z, row.min.z);
        EXPECT_EQ(b.max.x, row.max.x);
        EXPECT_EQ(b.max.y, row.max.y);
        EXPECT_EQ(b.max.z, row.max.z);
    }
    // The mask limits the check to the static bits, so other lock flags may be set without failing
    // the test.
    EXPECT_EQ(skinned.getLockFlags() & kNDLGeometryData::LOCK_STATIC, kNDLGeometryData::LOCK_STATIC);
    // The same shape went through three loads, and its own translation and scale must come out
    // unchanged.
    EXPECT_EQ(shape->GetTranslate().x, 0.0f);
    EXPECT_EQ(shape->GetScale(), 1.0f);
}

// Each row sets the description's render settings and lists what the generated alpha, material,
// stencil and depth properties must hold. The fields before the blend flag are input, the rest are
// expected results.
TEST_F(GeometryDataTest, GenerationAppliesTheDescriptionsRenderSettings)
{
    Triangle tri;
    struct Row
    {
        const char* what;
        float alpha;
        keAlphaBlendMode src, dest;
        kColour emissive;
        bool twoSided, writeZ;
        // Expected.
        bool blend;
        unsigned srcFn, destFn;
        float materialAlpha;
        float emitR;
        unsigned drawMode;
        bool zWrite;
    };
    const kColour red(1.0f, 0.0f, 0.0f, 1.0f);
    // Opaque rows get the same pair of functions, 6 and 7, whatever the description asks for, as
    // the first and last rows show with different requests. Below an alpha of 1 the requested
    // functions are used, and the out-of-range value 12 comes out as 0.
    const Row rows[] = {
        {"opaque ignores blend functions", 1.0f, ALPHA_OTHER_COLOUR, ALPHA_INV_OTHER_COLOUR, kColour::BLACK,
         false, true, false, 6, 7, 1.0f, 0.0f, 0, true},
        {"half alpha blends with them", 0.5f, ALPHA_OTHER_COLOUR, ALPHA_INV_OTHER_COLOUR, kColour::BLACK,
         false, true, true, 2, 3, 0.5f, 0.0f, 0, true},
        {"functions above 9 are one", 0.25f, keAlphaBlendMode(12), ALPHA_INV_DEST_ALPHA, kColour::BLACK,
         false, true, true, 0, 9, 0.25f, 0.0f, 0, true},
        {"emissive, two sided, no depth writes", 1.0f, ALPHA_ONE, ALPHA_ONE, red, true, false, false, 6, 7,
         1.0f, 1.0f, 3, false},
    };
    for (const Row& row : rows)
    {
        kGeometryDataDesc d = tri.desc();
        d.setAlpha(row.alpha);
        d.srcBlend = row.src;
        d.destBlend = row.dest;
        d.setEmissive(row.emissive);
        d.twoSided = row.twoSided;
        d.setZWrite(row.writeZ);
        // A null buffer of size 0 is not refused like a malformed one: it gives an empty object
        // for generate to fill.
        kABCGeometryData* data = r().createGeometryData(nullptr, 0, kTokenPath(), geometryDataHeap());
        ASSERT_NE(data, nullptr);
        data->generate(d);
        const kNDLGeometryData& g = *Data(data);
        auto* alpha = Prop<NiAlphaProperty>(g, NiProperty::ALPHA);
        auto* material = Prop<NiMaterialProperty>(g, NiProperty::MATERIAL);
        auto* stencil = Prop<NiStencilProperty>(g, NiProperty::STENCIL);
        auto* z = Prop<NiZBufferProperty>(g, NiProperty::ZBUFFER);
        EXPECT_EQ(alpha->GetAlphaBlending(), row.blend) << row.what;
        EXPECT_EQ(unsigned(alpha->GetSrcBlendMode()), row.srcFn) << row.what;
        EXPECT_EQ(unsigned(alpha->GetDestBlendMode()), row.destFn) << row.what;
        EXPECT_EQ(material->GetAlpha(), row.materialAlpha) << row.what;
        EXPECT_EQ(material->GetEmittance().r, row.emitR) << row.what;
        EXPECT_EQ(unsigned(stencil->GetDrawMode()), row.drawMode) << row.what;
        EXPECT_EQ(z->GetZBufferWrite(), row.zWrite) << row.what;
        EXPECT_TRUE(z->GetZBufferTest()) << row.what;
        EXPECT_EQ(stencil->GetStencilMask(), 0xFFFFFFFFu) << row.what;
        // The triangle reaches x = 1, so a computed box would have 1 here. Unlike load, generate
        // leaves the box as it was, and code that needs bounds for generated geometry cannot take
        // them from this box.
        EXPECT_EQ(g.getBounds().max.x, 0.0f) << "generation computes no box";
        EXPECT_EQ(g.getEffectState(), nullptr);
        r().destroyGeometryData(data);
    }
}

// Optional arrays are taken over when their count equals the vertex count and left out otherwise.
// The first description matches with three of each; the second has one texture coordinate and two
// colours for three vertices.
TEST_F(GeometryDataTest, GeneratedArraysFollowTheDescriptionsCounts)
{
    Triangle tri;
    ktArray<kUVCoordF2> uvs;
    for (int i = 0; i < 3; ++i)
        uvs.add(kUVCoordF2{0.5f * i, 1.0f});
    ktArray<kUVCoordF2> shortUVs;
    shortUVs.add(kUVCoordF2{});
    const kColour colours[3] = {kColour(1, 0, 0, 1), kColour(0, 1, 0, 0.5f), kColour(0, 0, 1, 0)};

    kGeometryDataDesc full = tri.desc();
    full.setUVCoords(uvs);
    full.setColors(colours, 3);
    kGeometryDataDesc mismatched = tri.desc();
    mismatched.setUVCoords(shortUVs);
    mismatched.setColors(colours, 2);

    kNDLGeometryData a(r().getPropertyPool());
    a.generate(full);
    NiGeometryData* da = a.getGeometry()->GetModelData();
    ASSERT_EQ(da->GetVertexCount(), 3);
    EXPECT_EQ(da->GetVertices()[1].x, 1.0f);
    EXPECT_EQ(da->GetVertices()[2].y, 1.0f);
    ASSERT_EQ(da->GetTextureSets(), 1);
    EXPECT_EQ(da->GetTextureSet(0)[2].x, 1.0f);
    ASSERT_NE(da->GetColors(), nullptr);
    EXPECT_EQ(da->GetColors()[1].a, 0.5f);
    ASSERT_NE(da->GetNormals(), nullptr) << "normals are computed";
    EXPECT_EQ(da->GetNormals()[0].z, 1.0f) << "counter-clockwise in the xy plane faces +z";
    auto* list = static_cast<NiTriShapeData*>(da)->GetTriList();
    EXPECT_EQ(list[1], 1);
    EXPECT_EQ(list[2], 2);

    kNDLGeometryData b(r().getPropertyPool());
    b.generate(mismatched);
    NiGeometryData* db = b.getGeometry()->GetModelData();
    // The arrays that do not fit are dropped whole, neither padded nor cut, and the geometry
    // itself is still generated.
    EXPECT_EQ(db->GetTextureSets(), 0);
    EXPECT_EQ(db->GetColors(), nullptr);
    // The two objects differ in their vertex arrays but not in their render settings, so those
    // arrays play no part in whether a pooled state is shared.
    EXPECT_EQ(a.getPropertyState(), b.getPropertyState()) << "equal render states are one pooled object";
}

TEST_F(GeometryDataTest, TexturesGoToTheBaseNormalAndGlowSlots)
{
    std::vector<char> image;
    {
        NiPixelDataPtr p = new NiPixelData(4, 4, NiPixelFormat::RGBA32, 1);
        std::memset(p->GetPixels(), 0x20, p->GetFaceSize());
        // The image is turned into file bytes inside this block. Both textures are then created
        // from those bytes, after the pixel data object has been released.
        image = Nif({p});
    }
    kABCTextureData* base =
        r().createTextureData(image.data(), image.size(), kTokenPath("base"), geometryDataHeap());
    kABCTextureData* glow =
        r().createTextureData(image.data(), image.size(), kTokenPath("glow"), geometryDataHeap());
    ASSERT_TRUE(base && glow);
    Triangle tri;
    kGeometryDataDesc d = tri.desc();
    d.setBaseTexture(base);
    // The glow texture is used for the normal map as well, so two slots are expected to hold the
    // same pointer.
    d.setNormalTexture(glow);
    d.setGlowTexture(glow);
    {
        // The inner block ends the geometry's life before the textures it refers to are destroyed
        // below.
        kNDLGeometryData g(r().getPropertyPool());
        g.generate(d);
        auto* t = Prop<NiTexturingProperty>(g, NiProperty::TEXTURING);
        // The index in this table is the slot number: the base texture belongs in slot 0, the
        // shared one in slots 4 and 6, and the others stay empty.
        const NiTexture* want[7] = {static_cast<kNDLTextureData*>(base)->getTexture(),
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    static_cast<kNDLTextureData*>(glow)->getTexture(),
                                    nullptr,
                                    static_cast<kNDLTextureData*>(glow)->getTexture()};
        for (unsigned slot = 0; slot < 7; ++slot)
        {
            const NiTexturingProperty::Map* m = t->GetMap(slot);
            // A slot without a map and a map without a texture both compare as null, so an empty
            // slot may take either form.
            EXPECT_EQ(m ? m->GetTexture() : nullptr, want[slot]) << "slot " << slot;
        }
        EXPECT_TRUE(t->GetMultiTexture());
        EXPECT_EQ(t->GetMap(0)->GetClampMode(), NiTexturingProperty::WRAP_S_WRAP_T);
        EXPECT_EQ(t->GetMap(0)->GetFilterMode(), NiTexturingProperty::FILTER_BILERP);
    }
    r().destroyTextureData(base);
    r().destroyTextureData(glow);
}

// Three kinds of object are put through the lock calls: static geometry, an object that was never
// generated, and dynamic geometry. For the last, asking for a buffer between updateLock and unlock
// decides what the unlock marks as changed.
TEST_F(GeometryDataTest, OnlyDynamicGeometryLocksAndUnlockCopiesWhatWasHandedOut)
{
    Triangle tri;
    kNDLGeometryData fixed(r().getPropertyPool());
    fixed.generate(tri.desc());
    EXPECT_FALSE(fixed.updateLock());
    EXPECT_TRUE(fixed.unlock(true)) << "not locked for update: nothing to do";
    EXPECT_EQ(fixed.getLockFlags(), kNDLGeometryData::LOCK_STATIC);
    kNDLGeometryData empty(r().getPropertyPool());
    EXPECT_FALSE(empty.updateLock()) << "nothing to lock";
    // The render lock succeeds even with no geometry, while the update lock fails, so the two
    // results cannot be used in place of each other.
    EXPECT_TRUE(empty.renderLock());
    EXPECT_FALSE(empty.unlock(false)) << "never locked";

    kGeometryDataDesc dyn = tri.desc();
    dyn.dynamic = true;
    kNDLGeometryData g(r().getPropertyPool());
    g.generate(dyn);
    NiGeometryData* data = g.getGeometry()->GetModelData();
    EXPECT_EQ(data->GetConsistency(), NiGeometryData::VOLATILE);
    EXPECT_EQ(data->GetKeepFlags(), 0x3F);

    // Nothing handed out: the lock is cleared and the data untouched.
    ASSERT_TRUE(g.updateLock());
    EXPECT_FALSE(g.updateLock()) << "already locked";
    // The revision bits are cleared after locking, so whatever is read later was set by this
    // unlock. The result must be 0 although normals were asked for, because no buffer was handed
    // out.
    data->ClearRevisionID();
    EXPECT_TRUE(g.unlock(true));
    EXPECT_EQ(data->GetRevisionID(), 0);
    EXPECT_EQ(g.getLockFlags(), 0u);
    EXPECT_FALSE(g.unlock(false)) << "not locked";

    struct Row
    {
        const char* what;
        bool vertices, triangles, uvs, colours, normals;
        // The expected mask has one bit for each kind of data: 0x1 vertices, 0x2 normals, 0x4
        // colours, 0x8 texture coordinates, 0x10 triangles. The first row combines vertices and
        // normals into 0x3.
        std::uint16_t changes;
    };
    const Row rows[] = {
        {"vertices and normals", true, false, false, false, true, 0x1 | 0x2},
        {"triangles only", false, true, false, false, false, 0x10},
        {"colours (none held)", false, false, false, true, false, 0x4},
        {"texture coordinates (none held)", false, false, true, false, false, 0x8},
    };
    // The rows share one geometry object, so each starts from what the earlier rows left behind
    // and must end with the lock flags at 0 for the next updateLock to succeed.
    for (const Row& row : rows)
    {
        ASSERT_TRUE(g.updateLock()) << row.what;
        data->ClearRevisionID();
        if (row.vertices)
        {
            ktBuffer<kVectorF3, 64>& v = g.getVertices();
            ASSERT_EQ(v.getCount(), 3u);
            // The edges from the first corner are now (0,2,0) and (2,0,0). Their cross product is
            // (0,0,-4), so the recomputed normal turns to -z.
            v[0] = kVectorF3(0, 0, 0);
            v[1] = kVectorF3(0, 2, 0);
            v[2] = kVectorF3(2, 0, 0);
        }
        if (row.triangles)
        {
            ktBuffer<kTriangleI3, 64>& t = g.getTriangles();
            ASSERT_EQ(t.getCount(), 1u);
            t[0].index1 = 2;
            t[0].index2 = 1;
            t[0].index3 = 0;
        }
        if (row.uvs)
        {
            EXPECT_EQ(g.getUVs().getCount(), 0u) << "no texture set";
        }
        if (row.colours)
        {
            // Asking for the buffer is enough to mark the colours as changed: the bit 0x4 is
            // expected even though the buffer is empty. The texture coordinates behave the same
            // way with 0x8.
            EXPECT_EQ(g.getColours().getCount(), 0u) << "no colours";
        }
        EXPECT_TRUE(g.unlock(row.normals)) << row.what;
        EXPECT_EQ(data->GetRevisionID(), row.changes) << row.what;
        EXPECT_EQ(g.getLockFlags(), 0u) << row.what;
    }
    EXPECT_EQ(data->GetVertices()[1].y, 2.0f);
    // This normal dates from the first row. The second row reversed the triangle, which would turn
    // the normal back to +z, but it unlocked without asking for normals, so -z remains.
    EXPECT_EQ(data->GetNormals()[0].z, -1.0f) << "the winding now faces -z";
    const std::uint16_t* list = static_cast<NiTriShapeData*>(data)->GetTriList();
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(list[2], 0);
}

// An edit of the triangles alone reaches the screen: the graphics
// processor's index list is built again from the new order.
TEST_F(GeometryDataTest, ATriangleOnlyEditIsDrawn)
{
    Triangle tri;
    kGeometryDataDesc dyn = tri.desc();
    dyn.dynamic = true;
    kNDLGeometryData g(r().getPropertyPool());
    g.generate(dyn);
    ASSERT_NE(g.getGeometry(), nullptr);
    // Draws a full frame and returns the indices the graphics layer recorded. The draw list is
    // cleared after startRender and read before endRender, so it holds what this one
    // renderGeometry call drew.
    const auto drawnIndices = [&]
    {
        std::vector<std::int32_t> out;
        r().startFrame();
        r().startRender(kCameraParams(), 0x04, 0);
        pl::gxClearDraws();
        r().getPlatformRenderer().renderGeometry(g.getGeometry(), false);
        for (const pl::GxDraw& d : pl::gxGetDraws())
            for (const pl::GxVertex& v : d.vertices)
                out.push_back(v.x); // an indexed position records its index
        r().endRender();
        r().endFrame();
        return out;
    };
    // Drawing once before the edit matters: the index list is then already built, and the second
    // draw shows that the unlock made it be built again.
    EXPECT_EQ(drawnIndices(), (std::vector<std::int32_t>{0, 1, 2}));

    ASSERT_TRUE(g.updateLock());
    ktBuffer<kTriangleI3, 64>& t = g.getTriangles();
    ASSERT_EQ(t.getCount(), 1u);
    t[0].index1 = 2;
    t[0].index2 = 1;
    t[0].index3 = 0;
    // Normals are not requested and no vertex buffer was taken, so the triangle edit is the one
    // change that can cause the rebuild.
    ASSERT_TRUE(g.unlock(false));
    EXPECT_EQ(drawnIndices(), (std::vector<std::int32_t>{2, 1, 0}));
}

// Descriptions come from world archives: counts and indices that do not fit
// make geometry that is still safe to lock, fill and recompute.
TEST_F(GeometryDataTest, DescriptionsThatDoNotFitStillGenerate)
{
    Triangle tri;
    ktArray<kVectorF3> none;
    ktArray<kTriangleI3> beyond;
    kTriangleI3 t;
    // Index 0 is valid for the three-vertex array, while 7 and 65535, the largest 16-bit value,
    // lie past its end. With the empty array none of the three fits.
    t.index1 = 0;
    t.index2 = 7;
    t.index3 = 65535;
    beyond.add(t);
    struct Row
    {
        const char* what;
        // The rows hold references, so the arrays they name must outlive the table; all of them
        // are locals of this test.
        const ktArray<kVectorF3>& vertices;
        const ktArray<kTriangleI3>& triangles;
        // The number of vertices the lock must hand out. It follows the vertex array alone, so the
        // second row still gets 3 although its triangle does not fit.
        std::uint32_t staged;
    };
    const Row rows[] = {{"no vertices", none, tri.triangles, 0},
                        {"indices past the vertices", tri.vertices, beyond, 3},
                        {"nothing at all", none, beyond, 0}};
    for (const Row& row : rows)
    {
        kGeometryDataDesc d(row.vertices, row.triangles);
        d.setAlpha(1.0f);
        // Without the dynamic flag the geometry would be static and updateLock would refuse it, so
        // the filling and unlocking below could not be tried.
        d.dynamic = true;
        kNDLGeometryData g(r().getPropertyPool());
        g.generate(d);
        ASSERT_NE(g.getGeometry(), nullptr) << row.what;
        ASSERT_TRUE(g.updateLock()) << row.what;
        ktBuffer<kVectorF3, 64>& v = g.getVertices();
        EXPECT_EQ(v.getCount(), row.staged) << row.what;
        // Every vertex is moved to the same point, so any triangle has no area and the normals
        // must be computed from edges of zero length. In the rows without vertices the loop does
        // not run.
        for (kVectorF3& p : v)
            p = kVectorF3(1.0f, 1.0f, 1.0f);
        // The returned buffer is not used. The call is made for its effect: it hands out the
        // triangles, so the unlock has them to copy back as well.
        g.getTriangles();
        // Unlocking with normals requested makes the recomputation run over the triangle list,
        // including the rows whose description had indices past the vertices.
        EXPECT_TRUE(g.unlock(true)) << row.what;
    }
}
} // namespace
