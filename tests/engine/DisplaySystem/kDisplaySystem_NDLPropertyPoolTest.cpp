// The property pool: equal render states become one object, counted per
// import; material values within 0.1 merge when they share a bucket; the
// texturing properties compare by base texture and by the very gloss, glow
// and normal maps; every pooled state holds the pool's fog.
#include <gtest/gtest.h>

#include <limits>

#include "engine/DisplaySystem/kDisplaySystem_NDLPropertyPool.h"
#include "scenegraph/main/NiMain_DitherProperty.h"
#include "scenegraph/main/NiMain_ShadeProperty.h"
#include "scenegraph/main/NiMain_WireframeProperty.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

using PoolTest = dstest::RendererFixture;

// All values are written out, zeros included, so the hash and the comparison depend on the three
// arguments alone and not on a constructor's defaults. The result carries no reference yet: the
// caller has to put it into a smart pointer or a state.
NiMaterialProperty* Material(float ambientR, float shine, float alpha)
{
    auto* m = new NiMaterialProperty();
    const NiColor zero(0.0f, 0.0f, 0.0f);
    m->SetAmbientColor(NiColor(ambientR, 0.0f, 0.0f));
    m->SetDiffuseColor(zero);
    m->SetSpecularColor(zero);
    m->SetEmittance(zero);
    m->SetShineness(shine);
    m->SetAlpha(alpha);
    return m;
}

// The state takes a reference to each property, so a freshly made one can be passed in directly
// and lives as long as the state does.
NiPropertyStatePtr StateWith(std::initializer_list<NiProperty*> properties)
{
    NiPropertyStatePtr s = new NiPropertyState();
    for (NiProperty* p : properties)
        s->SetProperty(p);
    return s;
}

TEST_F(PoolTest, HashesByTheWeightedTable)
{
    struct Row
    {
        float ambientR, shine, alpha;
        std::uint32_t hash;
    };
    // Each value is multiplied by its weight and the products are added: shine 2 gives 2 x 25016 =
    // 50032. In the row with ambient -1 the red product counts as 0 on its own, leaving 0.5 x
    // 49358 = 24679; clamping the total instead would have given 0. The last row would reach about
    // 6.3e10, beyond 32 bits, and stops at the top value.
    const Row rows[] = {
        {0.0f, 0.0f, 0.0f, 0u},
        {1.0f, 0.0f, 0.0f, 62641u},
        {0.0f, 2.0f, 0.0f, 50032u},
        {0.0f, 0.0f, 1.0f, 49358u},
        {1.0f, 1.0f, 1.0f, 62641u + 25016u + 49358u},
        {-1.0f, 0.0f, 0.5f, 24679u},       // a negative product counts 0
        {1.0e6f, 0.0f, 0.0f, 0xFFFFFFFFu}, // clamped to the top
    };
    for (const Row& row : rows)
    {
        NiMaterialPropertyPtr m = Material(row.ambientR, row.shine, row.alpha);
        // Starts at 1 so that the row expecting 0 shows the result being written, and not added to
        // the old value or left untouched.
        std::uint32_t h = 1;
        NiMaterialProperty* p = m;
        kNDLPropertyPool::generateHash(p, h);
        EXPECT_EQ(h, row.hash) << row.ambientR << " " << row.shine << " " << row.alpha;
    }
    NiAlphaPropertyPtr alpha = new NiAlphaProperty();
    alpha->SetFlags(0x00ED);
    alpha->SetTestRef(0x80);
    std::uint32_t h = 0;
    NiAlphaProperty* a = alpha;
    kNDLPropertyPool::generateHash(a, h);
    // The flags and the test reference are simply added, 237 + 128 = 365. Different settings can
    // share such a sum, so an equal hash chooses where to look and does not by itself prove two
    // properties equal.
    EXPECT_EQ(h, 0x00EDu + 0x80u);
}

TEST_F(PoolTest, EqualStatesAreOneObjectCountedPerImport)
{
    kNDLPropertyPool& pool = r().getPropertyPool();
    // Two separate objects with equal contents, here and for the materials, so that a merge can
    // come only from comparing values and not addresses.
    NiAlphaPropertyPtr a1 = new NiAlphaProperty();
    NiAlphaPropertyPtr a2 = new NiAlphaProperty();
    a1->SetAlphaBlending(true);
    a2->SetAlphaBlending(true);
    NiMaterialPropertyPtr m1 = Material(0.5f, 10.0f, 1.0f);
    NiMaterialPropertyPtr m2 = Material(0.5f, 10.0f, 1.0f);
    NiFogPropertyPtr ownFog = new NiFogProperty();
    NiDitherPropertyPtr ownDither = new NiDitherProperty();
    ownDither->SetDither(true);
    // A file's wireframe and flat shading do not survive pooling either:
    // states that differ only there are one pooled state.
    NiWireframePropertyPtr ownWireframe = new NiWireframeProperty();
    ownWireframe->SetWireframe(true);
    NiShadePropertyPtr ownShade = new NiShadeProperty();
    ownShade->SetShade(false);
    // Only the first state has its own fog, dither, wireframe and shading. If any of them took
    // part in the comparison, the two states could not become one.
    NiPropertyStatePtr s1 = StateWith({a1, m1, ownFog, ownDither, ownWireframe, ownShade});
    NiPropertyStatePtr s2 = StateWith({a2, m2});

    NiPropertyStatePtr p1 = pool.importState(s1);
    // Taken once the first pooled state exists. The second import may create objects for its
    // comparison, but the total must be back at this number when it returns.
    const std::uint32_t objectsAfterFirst = NiRefObject::GetTotalObjectCount();
    NiPropertyStatePtr p2 = pool.importState(s2);
    EXPECT_EQ(p1, p2);
    EXPECT_NE(p1, s1) << "the pool keeps a copy";
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), objectsAfterFirst) << "the second copy is deleted";
    EXPECT_EQ(p1->GetProperty(NiProperty::ALPHA), a1) << "the first object imported represents its group";
    EXPECT_EQ(p1->GetProperty(NiProperty::MATERIAL), m1);
    EXPECT_EQ(p1->GetProperty(NiProperty::FOG), pool.getFog()) << "a state's own fog is replaced";
    EXPECT_EQ(p1->GetProperty(NiProperty::DITHER), NiDitherProperty::ms_spDefault);
    EXPECT_EQ(p1->GetProperty(NiProperty::WIREFRAME), NiWireframeProperty::ms_spDefault);
    EXPECT_EQ(p1->GetProperty(NiProperty::SHADE), NiShadeProperty::ms_spDefault);
    EXPECT_EQ(pool.getUses(p1), 2);
    // An import counts a use of the state and also of the properties in it that are pooled one by
    // one. Fog, dither, wireframe and shade are absent because a pooled state shows a shared
    // object there.
    for (int type : {NiProperty::ALPHA, NiProperty::MATERIAL, NiProperty::SPECULAR, NiProperty::STENCIL,
                     NiProperty::TEXTURING, NiProperty::VERTEX_COLOR, NiProperty::ZBUFFER})
        EXPECT_EQ(pool.getUses(p1->GetProperty(type)), 2) << "type " << type;

    // The pool's fog is the one object every pooled state shows.
    NiPropertyStatePtr plain = pool.importState(nullptr);
    // A null state can be imported and stands for the default properties. It still gets the pool's
    // fog and has to be released like the others.
    EXPECT_NE(plain, p1);
    EXPECT_EQ(plain->GetProperty(NiProperty::FOG), p1->GetProperty(NiProperty::FOG));
    EXPECT_EQ(plain->GetProperty(NiProperty::ALPHA), NiAlphaProperty::ms_spDefault);
    EXPECT_NE(pool.getFog(), NiFogProperty::ms_spDefault) << "the pool's own clone";
    EXPECT_TRUE(pool.releaseState(plain));

    // Releases: the last one drops the pool's reference.
    const std::uint32_t refs = p1->GetRefCount();
    // The answer tells whether this was the last use. Two imports need two releases: the first
    // returns false and leaves one use, the second returns true.
    EXPECT_FALSE(pool.releaseState(p1));
    EXPECT_EQ(pool.getUses(p1->GetProperty(NiProperty::ALPHA)), 1);
    EXPECT_TRUE(pool.releaseState(p1));
    EXPECT_EQ(p1->GetRefCount(), refs - 1);
    // An object the pool no longer knows has 0 uses; asking about one is not an error.
    EXPECT_EQ(pool.getUses(p1), 0);
    EXPECT_EQ(pool.getUses(a1), 0);
    // A null state has no uses to give back, so the release answers false and changes nothing.
    EXPECT_FALSE(pool.releaseState(nullptr));
}

TEST_F(PoolTest, MaterialsWithinATenthMergeOnlyInTheSameBucket)
{
    kNDLPropertyPool& pool = r().getPropertyPool();
    NiMaterialPropertyPtr base = Material(0.0f, 0.0f, 1.0f);
    std::uint32_t baseHash = 0;
    NiMaterialProperty* b = base;
    kNDLPropertyPool::generateHash(b, baseHash);
    // Alpha steps below 0.1: find one landing in the base's bucket and one
    // landing elsewhere.
    NiMaterialPropertyPtr same, other;
    // One step adds 0.0009 to alpha, which moves the hash by about 44 (0.0009 x 49358) and so
    // changes its remainder by 31 from step to step. With at most 99 steps alpha stays within
    // 0.0891 of the base, below the limit of 0.1, and both kinds of material can be looked for in
    // that range.
    for (int k = 1; k < 100 && (!same || !other); ++k)
    {
        NiMaterialPropertyPtr m = Material(0.0f, 0.0f, 1.0f + 0.0009f * static_cast<float>(k));
        std::uint32_t h = 0;
        NiMaterialProperty* p = m;
        kNDLPropertyPool::generateHash(p, h);
        // The 31 has to agree with the number of buckets in the pool. If that number changes, this
        // search picks the wrong materials and the expectations below no longer fit.
        if (h % 31 == baseHash % 31)
        {
            if (!same)
                same = m;
        }
        else if (!other)
            other = m;
    }
    ASSERT_TRUE(same && other);
    // The base goes in first on purpose, because the first material of a group is the one kept.
    // Imported in another order, a different object would represent the group.
    NiPropertyStatePtr s0 = pool.importState(StateWith({base}));
    NiPropertyStatePtr s1 = pool.importState(StateWith({same}));
    NiPropertyStatePtr s2 = pool.importState(StateWith({other}));
    EXPECT_EQ(s1, s0) << "merged: the first material's values serve both";
    EXPECT_EQ(s1->GetProperty(NiProperty::MATERIAL), base);
    EXPECT_NE(s2, s0) << "a different bucket is never searched";
    EXPECT_EQ(s2->GetProperty(NiProperty::MATERIAL), other);
    // 0.1 apart is not near.
    NiPropertyStatePtr far = pool.importState(StateWith({Material(0.0f, 0.0f, 1.1f)}));
    EXPECT_NE(far->GetProperty(NiProperty::MATERIAL), base);
    // s0 and s1 are the same object, listed twice because it was imported twice; the pool expects
    // one release per import.
    for (NiPropertyState* s : {s0.operator NiPropertyState*(), s1.operator NiPropertyState*(),
                               s2.operator NiPropertyState*(), far.operator NiPropertyState*()})
        pool.releaseState(s);
}

TEST_F(PoolTest, AMaterialWithValuesThatAreNotNumbersIsReleasedLikeAnyOther)
{
    // A not-a-number or infinite value is near no value, itself included:
    // each such material is a group of its own, and its release must still
    // find it, or the pool would keep the address of a freed material and
    // compare the next material of that bucket with it.
    kNDLPropertyPool& pool = r().getPropertyPool();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A comparison with a not-a-number is false, and the difference of two equal infinities is
    // itself not a number. A test for nearness therefore fails even between a material and itself.
    for (const float value : {nan, inf, -inf})
    {
        NiMaterialPropertyPtr first = Material(0.0f, 0.0f, value);
        NiPropertyStatePtr imported = pool.importState(StateWith({first}));
        // The group is found although its value is near nothing, so the lookup by object cannot
        // depend on comparing values.
        EXPECT_EQ(pool.getUses(first), 1) << value;
        EXPECT_TRUE(pool.releaseState(imported)) << value;
        EXPECT_EQ(pool.getUses(first), 0) << value << ": the group went with its last use";
        // The pooled state holds a reference to the material as well, so it has to go along with
        // the test's own pointer before the material is really freed.
        imported = nullptr;
        first = nullptr; // freed: nothing in the pool may name it now
        // Equal values lead to the same bucket, and the new object may even be given the freed
        // one's address. An entry left behind would be met here.
        NiMaterialPropertyPtr second = Material(0.0f, 0.0f, value);
        NiPropertyStatePtr again = pool.importState(StateWith({second}));
        EXPECT_EQ(again->GetProperty(NiProperty::MATERIAL), second) << value;
        EXPECT_TRUE(pool.releaseState(again)) << value;
    }
}

TEST_F(PoolTest, TexturingComparesBaseTextureAndTheVeryGlossGlowAndNormalMaps)
{
    kNDLPropertyPool& pool = r().getPropertyPool();
    NiTexture* t = newTexture();
    NiTexture* u = newTexture();
    // Makes a property with a base map on the given texture; the clamp and filter modes are
    // arguments so that rows can differ in them alone.
    auto texturing =
        [&](NiTexture* base, NiTexturingProperty::ClampMode clamp, NiTexturingProperty::FilterMode filter)
    {
        auto* p = new NiTexturingProperty();
        if (base)
            p->SetMap(NiTexturingProperty::BASE_INDEX, new NiTexturingProperty::Map(base, 0, clamp, filter));
        return p;
    };
    NiTexturingPropertyPtr a =
        texturing(t, NiTexturingProperty::WRAP_S_WRAP_T, NiTexturingProperty::FILTER_BILERP);
    NiTexturingPropertyPtr b =
        texturing(t, NiTexturingProperty::CLAMP_S_CLAMP_T, NiTexturingProperty::FILTER_NEAREST);
    // On top of other clamp and filter modes, b gets a dark and a detail map that a lacks. The two
    // still merge, so none of these counts, and the property imported first decides how both are
    // drawn.
    b->SetMap(NiTexturingProperty::DARK_INDEX, new NiTexturingProperty::Map(u, 0));
    b->SetMap(NiTexturingProperty::DETAIL_INDEX, new NiTexturingProperty::Map(u, 1));
    NiTexturingPropertyPtr c =
        texturing(u, NiTexturingProperty::WRAP_S_WRAP_T, NiTexturingProperty::FILTER_BILERP);
    NiTexturingPropertyPtr glow1 =
        texturing(t, NiTexturingProperty::WRAP_S_WRAP_T, NiTexturingProperty::FILTER_BILERP);
    glow1->SetMap(NiTexturingProperty::GLOW_INDEX, new NiTexturingProperty::Map(u, 0));
    NiTexturingPropertyPtr glow2 =
        texturing(t, NiTexturingProperty::WRAP_S_WRAP_T, NiTexturingProperty::FILTER_BILERP);
    // The same texture and the same values as in glow1, but a separate map object. Glow maps are
    // compared by address, so this is enough to keep the two apart.
    glow2->SetMap(NiTexturingProperty::GLOW_INDEX, new NiTexturingProperty::Map(u, 0));
    // No map slots at all against a property whose slots are empty.
    NiTexturingPropertyPtr none = new NiTexturingProperty();
    NiTexturingPropertyPtr emptied =
        texturing(t, NiTexturingProperty::WRAP_S_WRAP_T, NiTexturingProperty::FILTER_BILERP);
    // Setting the base map and then removing it leaves the slot in place with nothing in it, which
    // must compare like a property that never had a slot.
    emptied->SetMap(NiTexturingProperty::BASE_INDEX, nullptr);

    struct Row
    {
        NiTexturingProperty* first;
        NiTexturingProperty* second;
        bool merge;
    };
    const Row rows[] = {
        {a, b, true}, {a, c, false}, {a, glow1, false}, {glow1, glow2, false}, {none, emptied, true},
    };
    for (const Row& row : rows)
    {
        // The states differ only in their texturing, so whether they become one object depends on
        // that comparison alone.
        NiPropertyStatePtr s1 = pool.importState(StateWith({row.first}));
        NiPropertyStatePtr s2 = pool.importState(StateWith({row.second}));
        EXPECT_EQ(s1 == s2, row.merge);
        // Both uses are given back before the next row. Several properties appear in more than one
        // row, and a group left over could be matched there in place of the intended partner.
        pool.releaseState(s1);
        pool.releaseState(s2);
    }
}

TEST_F(PoolTest, TheRenderersFogReachesEveryPooledState)
{
    kNDLPropertyPool& pool = r().getPropertyPool();
    // Imported before any fog is switched on. The state is not touched again, so a change seen in
    // it can only come through the shared fog object.
    NiPropertyStatePtr s = pool.importState(nullptr);
    r().startFrame();
    r().startRender(kCameraParams(), 0, 0);
    r().renderFog(0.5f, kColour::WHITE, 1.0f, 2.0f);
    // The change shows without a new import or an update of the state, since its fog slot points
    // at the very object the renderer sets.
    EXPECT_TRUE(static_cast<NiFogProperty*>(s->GetProperty(NiProperty::FOG))->GetFog());
    r().endRender();
    // Ending the render switches the fog off again, so it has to be asked for anew in each render
    // that wants it.
    EXPECT_FALSE(static_cast<NiFogProperty*>(s->GetProperty(NiProperty::FOG))->GetFog());
    r().endFrame();
    pool.releaseState(s);
}

} // namespace
