// The texturing property: its slots, shader maps and multi-texture bit,
// the map records of each version, the move of old files' decals, the
// three texture-transform methods, cloning and comparison.
#include <gtest/gtest.h>

#include <cmath>

#include "NiMain_ContentFixtures.h"
#include "NiTestSupport.h"
#include "NiTestVersion.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"

namespace
{

using NiTexturing = NiStartup;
using P = NiTexturingProperty;

// A map record of the version: no texture, clamp 3 / filter 1 / set given
// (packed from 20.1.0.2), extension values where the version has them, no
// transform.
NifBytes& MapRecord(NifBytes& r, std::uint32_t version, std::uint32_t set, std::int16_t ext0 = 5)
{
    r.U32(NiStream::NULL_LINKID);
    // For set 7 the packed form is 0x3107: clamp in the top four bits, filter in the next four,
    // set in the low byte. The plain OR holds only for sets below 256.
    if (version >= V(20, 1, 0, 2))
        r.U16(static_cast<std::uint16_t>(0x3100 | set));
    else
        r.U32(3).U32(1).U32(set);
    // The second value is fixed at 7, and ExtensionValuesFollowTheVersion expects exactly that
    // number back.
    if (version < V(10, 3, 0, 4) || version == V(20, 2, 1, 7))
        r.U16(static_cast<std::uint16_t>(ext0)).U16(7);
    if (version >= V(10, 0, 1, 10))
        r.U8(0);
    return r;
}

// A texturing record whose present slots hold maps with their slot number as
// coordinate set.
NifBytes TexturingRecord(std::uint32_t version, std::vector<bool> present)
{
    NifBytes r = PropertyPrefix(version);
    // Newer files store 16-bit flags and older ones the apply mode as a number of its own. Both
    // forms are chosen to load as APPLY_MODULATE.
    if (version >= V(20, 1, 0, 2))
        r.U16(0x0FF4); // the decal count is recounted, whatever the file says
    else
        r.U32(2);
    // The slot count is that of the vector, so a caller can write a file with fewer or more slots
    // than a new property has.
    r.U32(static_cast<std::uint32_t>(present.size()));
    for (std::size_t i = 0; i < present.size(); ++i)
    {
        r.U8(present[i] ? 1 : 0);
        if (!present[i])
            continue;
        MapRecord(r, version, static_cast<std::uint32_t>(i));
        // The bump map's extra floats are 0 to 5 in file order, so each field can be recognised by
        // its value; m_fBumpMat11 is the last and reads 5.
        if (i == 5)
            for (int k = 0; k < 6; ++k)
                r.F32(static_cast<float>(k));
        if (i == 7 && version >= V(20, 2, 0, 5))
            r.F32(0.25f);
    }
    r.U32(0); // shader maps
    return r;
}

NiPointer<P> LoadTexturing(std::uint32_t version, std::vector<bool> present)
{
    // The local pointer o owns the loaded object until the return. The result takes its own
    // reference first, so the property outlives o.
    NiObjectPtr o = LoadContent({version, {{"NiTexturingProperty", TexturingRecord(version, present)}}});
    return NiDynamicCast<P>(static_cast<NiObject*>(o));
}

// The coordinate set of each slot's map (-1 for an empty slot).
std::vector<int> Sets(const P& p)
{
    std::vector<int> out;
    // Runs over the size of the array and not the number of maps, so empty slots at the end show
    // as -1 and the length of the result can be compared too.
    for (unsigned int i = 0; i < p.GetMaps().GetSize(); ++i)
        out.push_back(p.GetMap(i) ? static_cast<int>(p.GetMap(i)->GetTextureIndex()) : -1);
    return out;
}

TEST_F(NiTexturing, ADefaultPropertyAndItsShaderMaps)
{
    NiPointer<P> p = new P();
    EXPECT_EQ(p->GetApplyMode(), P::APPLY_MODULATE);
    EXPECT_EQ(p->GetFlags(), 4);
    // The size counts slots and the effective size counts filled ones: nine slots, all empty.
    EXPECT_EQ(p->GetMaps().GetSize(), 9u);
    EXPECT_EQ(p->GetMaps().GetEffectiveSize(), 0u);
    EXPECT_EQ(p->GetShaderMaps(), nullptr);
    EXPECT_TRUE(p->IsEqual(P::ms_spDefault));
    EXPECT_STREQ(P::ms_akMapIDtoNames[P::PARALLAX_INDEX], "Parallax");
    EXPECT_STREQ(P::ms_akMapIDtoNames[P::SHADER_NAME_INDEX], "Shader");

    // The shader map array is made by the first map set. Index 2 makes it three long, with the
    // slots before it empty.
    p->SetShaderMap(2, new P::ShaderMap());
    ASSERT_NE(p->GetShaderMaps(), nullptr);
    EXPECT_EQ(p->GetShaderMapCount(), 3u);
    EXPECT_EQ(p->GetShaderMap(0), nullptr);
    p->SetShaderMap(7, nullptr);
    EXPECT_EQ(p->GetShaderMapCount(), 3u) << "a null map beyond the array changes nothing";
    // Within the array a null map clears its slot, unlike the null map beyond the end above.
    p->SetShaderMap(2, nullptr);
    EXPECT_EQ(p->GetShaderMap(2), nullptr);

    p->SetMap(P::BASE_INDEX, new P::Map());
    // The bit is worked out from the maps present at the time of the call, so the call is repeated
    // after the glow map is added.
    p->SetMultiTexture(nullptr);
    EXPECT_FALSE(p->GetMultiTexture()) << "a base map alone";
    p->SetMap(P::GLOW_INDEX, new P::Map());
    p->SetMultiTexture(nullptr);
    EXPECT_TRUE(p->GetMultiTexture());
}

TEST_F(NiTexturing, TheThreeTransformMethods)
{
    struct Row
    {
        NiPoint2 translate;
        float rotation;
        NiPoint2 scale, centre;
        NiTextureTransform::TransformMethod method;
        // The first two rows of the matrix, row by row; the third is checked only in its last
        // entry.
        float m[6];
    };
    // About 0.7071, both the sine and the cosine of pi/4.
    const float h = std::sqrt(0.5f);
    // The second row shows that MAYA_TRANSFORM flips v even with neutral values: v becomes 1 - v,
    // so 0.25 maps to 0.75. In the third row MAX_TRANSFORM translates before it scales: u becomes
    // 2 x (u - 0.25) = 2u - 0.5.
    const Row rows[] = {
        {{0, 0}, 0, {1, 1}, {0.5f, 0.5f}, NiTextureTransform::MAYA_DEPRECATED_TRANSFORM, {1, 0, 0, 0, 1, 0}},
        {{0, 0}, 0, {1, 1}, {0.5f, 0.5f}, NiTextureTransform::MAYA_TRANSFORM, {1, 0, 0, 0, -1, 1}},
        {{0.25f, 0}, 0, {2, 2}, {0, 0}, NiTextureTransform::MAX_TRANSFORM, {2, 0, -0.5f, 0, 2, 0}},
        // A quarter turn about the origin, no translation: method 0 rotates
        // (u, v) to (-v, u) scaled; method 1 the other way.
        {{0, 0},
         static_cast<float>(M_PI / 4),
         {1, 1},
         {0, 0},
         NiTextureTransform::MAYA_DEPRECATED_TRANSFORM,
         {h, -h, 0, h, h, 0}},
        {{0, 0},
         static_cast<float>(M_PI / 4),
         {1, 1},
         {0, 0},
         NiTextureTransform::MAX_TRANSFORM,
         {h, h, 0, -h, h, 0}},
    };
    for (const Row& row : rows)
    {
        NiTextureTransform t(row.translate, row.rotation, row.scale, row.centre, row.method);
        // The constructor has already built the matrix, so it can be read without calling
        // UpdateMatrix.
        EXPECT_FALSE(t.IsMatrixDirty());
        const NiMatrix3& m = t.GetMatrix();
        // The index runs along the rows: entry 5 is row 1, column 2.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(m.GetEntry(i / 3, i % 3), row.m[i], 1e-6f)
                << "method " << row.method << " entry " << i;
        EXPECT_EQ(m.GetEntry(2, 2), 1.0f);
    }
    NiTextureTransform t;
    // The cast makes a value outside the three methods the rows use, to reach the path that has no
    // formula.
    t.SetTransformMethod(static_cast<NiTextureTransform::TransformMethod>(3));
    t.SetTranslate(NiPoint2(9, 9));
    t.UpdateMatrix();
    // The -1 is the flipped v of the matrix a default transform starts with, and the translation
    // of 9 has not touched it.
    EXPECT_EQ(t.GetMatrix().GetEntry(1, 1), -1.0f) << "an unknown method keeps the old matrix";
    // The flag is cleared although the matrix was not rebuilt, so a clean flag alone does not
    // prove that the matrix matches the parameters.
    EXPECT_FALSE(t.IsMatrixDirty());
    NiTextureTransform u;
    EXPECT_FALSE(u != NiTextureTransform::IDENTITY);
    // Changing the centre is enough to make the two differ, with no UpdateMatrix in between.
    u.SetCenter(NiPoint2(0.5f, 0.25f));
    EXPECT_TRUE(u != NiTextureTransform::IDENTITY);
}

TEST_F(NiTexturing, ExtensionValuesFollowTheVersion)
{
    NiPointer<P> noExt = LoadTexturing(V(20, 2, 0, 7), {true});
    ASSERT_NE(noExt, nullptr);
    // The file has no extension values, so these are the ones the map's constructor sets.
    EXPECT_EQ(noExt->GetMap(0)->GetExtension0(), 0);
    EXPECT_EQ(noExt->GetMap(0)->GetExtension1(), -75);
    NiPointer<P> ext = LoadTexturing(V(20, 2, 1, 7), {true});
    ASSERT_NE(ext, nullptr);
    // 5 is the default of MapRecord's ext0 parameter and 7 its fixed second value.
    EXPECT_EQ(ext->GetMap(0)->GetExtension0(), 5);
    EXPECT_EQ(ext->GetMap(0)->GetExtension1(), 7);
    NiPointer<P> old = LoadTexturing(V(10, 2, 0, 0), {true});
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetMap(0)->GetExtension0(), 5) << "files before 10.3.0.4 carry them";
    // This version stores clamp and filter as full numbers, so the check covers the unpacked form:
    // 3 is WRAP_S_WRAP_T and 1 is FILTER_BILERP.
    EXPECT_EQ(old->GetMap(0)->GetClampMode(), P::WRAP_S_WRAP_T);
    EXPECT_EQ(old->GetMap(0)->GetFilterMode(), P::FILTER_BILERP);
    // The list holds plain pointers; noExt and ext keep the properties alive through the loop.
    for (P* p : {noExt.operator P*(), ext.operator P*()})
    {
        NiObjectPtr back = RoundTrip(p);
        EXPECT_TRUE(back && p->IsEqual(back)) << "saved always with the values";
    }
}

TEST_F(NiTexturing, OldFilesMoveTheirDecalsBehindTheNewSlots)
{
    struct Row
    {
        std::uint32_t version;
        std::vector<bool> present;
        std::vector<int> sets; // after loading, by slot
        unsigned int decals;
    };
    // Decals start at slot 6 in the old layout and at slot 8 in the new one. In the second row
    // slots 6 and 7 go to 8 and 9, so the map in old slot 8 has to move to 10 before slot 8 is
    // filled. In these rows the later decals move up by as many places as there are maps in old
    // slots 6 and 7: two in the second row, one in the third.
    const Row rows[] = {
        // Base and a decal in old slot 6.
        {V(20, 1, 0, 1),
         {true, false, false, false, false, false, true},
         {0, -1, -1, -1, -1, -1, -1, -1, 6},
         1},
        // Decals in old slots 6, 7 and 8.
        {V(20, 1, 0, 1),
         {true, false, false, false, false, false, true, true, true},
         {0, -1, -1, -1, -1, -1, -1, -1, 6, 7, 8},
         3},
        // Only old slot 7 and a later decal: the later one moves up by one
        // and slot 7's map takes slot 8, so nothing is overwritten.
        {V(20, 1, 0, 1),
         {false, false, false, false, false, false, false, true, true},
         {-1, -1, -1, -1, -1, -1, -1, -1, 7, 8},
         2},
        // The new layout keeps every map in its slot.
        {V(20, 2, 0, 7),
         {true, false, false, false, false, true, false, true, true, true},
         {0, -1, -1, -1, -1, 5, -1, 7, 8, 9},
         2},
    };
    for (const Row& row : rows)
    {
        NiPointer<P> p = LoadTexturing(row.version, row.present);
        ASSERT_NE(p, nullptr);
        // A moved map keeps its coordinate set, so the number found in a slot tells which old slot
        // the map came from.
        EXPECT_EQ(Sets(*p), row.sets) << VersionText(row.version) << ", " << row.present.size() << " maps";
        // Only maps from slot 8 on count as decals: the last row fills 8 and 9 and gets 2,
        // although 5 and 7 are filled as well.
        EXPECT_EQ(p->GetDecalMapCount(), row.decals);
        EXPECT_EQ(p->GetApplyMode(), P::APPLY_MODULATE);
    }
    NiPointer<P> p = LoadTexturing(V(20, 2, 0, 7), {true, false, false, false, false, true, false, true});
    ASSERT_NE(p, nullptr);
    // The cast relies on the loader making a BumpMap for slot 5, which the class ID below confirms
    // before the bump fields are read.
    auto* bump = static_cast<P::BumpMap*>(p->GetMap(P::BUMP_INDEX));
    EXPECT_EQ(bump->GetClassID(), 1u);
    EXPECT_EQ(bump->m_fBumpMat11, 5.0f);
    EXPECT_EQ(p->GetMap(P::PARALLAX_INDEX)->GetClassID(), 2u);
    EXPECT_EQ(static_cast<P::ParallaxMap*>(p->GetMap(P::PARALLAX_INDEX))->m_fOffset, 0.25f);
    EXPECT_TRUE(p->GetMultiTexture());
}

TEST_F(NiTexturing, ClonesAndComparisonFollowTheMaps)
{
    // Two separate objects that compare equal, which the texture swap further down depends on.
    NiPointer<TestTexture> t1 = new TestTexture();
    NiPointer<TestTexture> t2 = new TestTexture();
    NiPointer<P> p = new P();
    p->SetMap(P::BASE_INDEX,
              new P::Map(t1, 1, P::CLAMP_S_WRAP_T, P::FILTER_TRILERP,
                         new NiTextureTransform(NiPoint2(0.5f, 0), 0.5f, NiPoint2(2, 2), NiPoint2(0.5f, 0.5f),
                                                NiTextureTransform::MAX_TRANSFORM)));
    auto* bump = new P::BumpMap();
    bump->m_fBumpMat01 = 0.125f;
    p->SetMap(P::BUMP_INDEX, bump);
    auto* shader = new P::ShaderMap();
    shader->m_uiID = 4;
    p->SetShaderMap(1, shader);
    // Taken after the original holds its reference, so the clone must add exactly one.
    const std::uint32_t before = t1->GetRefCount();

    NiPointer<P> c = static_cast<P*>(p->Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetMap(0)->GetTexture(), t1) << "textures are shared";
    EXPECT_EQ(t1->GetRefCount(), before + 1);
    ASSERT_NE(c->GetMap(0)->GetTextureTransform(), nullptr);
    // Each map owns its transform, so turning the clone's at the end of the test leaves the
    // original's alone.
    EXPECT_NE(c->GetMap(0)->GetTextureTransform(), p->GetMap(0)->GetTextureTransform());
    // The slot must be cloned as a BumpMap and not as a plain Map, or the bump values would be
    // lost.
    EXPECT_EQ(static_cast<P::BumpMap*>(c->GetMap(P::BUMP_INDEX))->m_fBumpMat01, 0.125f);
    EXPECT_EQ(c->GetShaderMap(1)->m_uiID, 4u);
    EXPECT_TRUE(p->IsEqual(c));

    // Textures compare by their own equality, not by address.
    c->GetMap(0)->SetTexture(t2);
    EXPECT_TRUE(p->IsEqual(c));
    c->GetMap(0)->SetTexture(nullptr);
    EXPECT_FALSE(p->IsEqual(c)) << "a texture against none";
    // Each change is undone before the next one, so that every inequality has a single cause.
    c->GetMap(0)->SetTexture(t1);
    static_cast<P::BumpMap*>(c->GetMap(P::BUMP_INDEX))->m_fLumaScale = 2;
    EXPECT_FALSE(p->IsEqual(c)) << "the bump values count in slot 5";
    static_cast<P::BumpMap*>(c->GetMap(P::BUMP_INDEX))->m_fLumaScale = 1;
    c->GetShaderMap(1)->m_uiID = 5;
    EXPECT_FALSE(p->IsEqual(c));
    c->GetShaderMap(1)->m_uiID = 4;
    c->GetMap(0)->GetTextureTransform()->SetRotate(0.25f);
    EXPECT_FALSE(p->IsEqual(c));
}

TEST_F(NiTexturing, APropertyWithMapsSurvivesASaveAndLoad)
{
    NiPointer<P> p = new P();
    p->SetApplyMode(P::APPLY_DECAL);
    p->SetMap(P::BASE_INDEX,
              new P::Map(nullptr, 2, P::CLAMP_S_CLAMP_T, P::FILTER_NEAREST_MIPLERP,
                         new NiTextureTransform(NiPoint2(0.25f, 0.5f), 1.0f, NiPoint2(1, 3), NiPoint2(0, 0),
                                                NiTextureTransform::MAX_TRANSFORM)));
    p->SetMap(P::BUMP_INDEX, new P::BumpMap());
    p->SetMap(P::PARALLAX_INDEX, new P::ParallaxMap());
    // Slot 9 lies beyond the nine slots of a new property and slot 8 stays empty, so the decal
    // count of 1 expected below counts maps, not slots.
    p->SetMap(9, new P::Map());
    p->SetShaderMap(0, new P::ShaderMap());
    // Brings the bit up to date before saving, because the flags are compared after loading.
    p->SetMultiTexture(nullptr);
    NiObjectPtr back = RoundTrip(p);
    auto* q = NiDynamicCast<P>(static_cast<NiObject*>(back));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetDecalMapCount(), 1u) << "recounted on linking";
    EXPECT_TRUE(q->GetMap(0)->GetTextureTransform()->IsMatrixDirty())
        << "a loaded matrix waits for its update";
    // The saved flags said no decal; the rest compares equal.
    EXPECT_EQ(q->GetFlags() & ~P::DECALCOUNT_MASK, p->GetFlags() & ~P::DECALCOUNT_MASK);
    // Covers the empty slot 8 as well: a save that closed the gap would put the last map one slot
    // lower.
    EXPECT_EQ(Sets(*q), Sets(*p));
    EXPECT_EQ(q->GetShaderMapCount(), 1u);
}

} // namespace

namespace
{

TEST_F(NiTexturing, AStreamLooksTexturesUpInItsDefaultPalette)
{
    NiStream stream;
    ASSERT_NE(stream.GetTexturePalette(), nullptr);
    NiPointer<TestTexture> t = new TestTexture();
    EXPECT_EQ(stream.GetTexture("a.tga", nullptr), nullptr);
    stream.SetTexture("a.tga", t);
    EXPECT_EQ(stream.GetTexture("a.tga", nullptr), t);
    EXPECT_EQ(stream.GetTexture("A.TGA", nullptr), nullptr) << "names match exactly";
    stream.SetTexture("a.tga", nullptr);
    EXPECT_EQ(stream.GetTexture("a.tga", nullptr), nullptr);
    // The one reference left is the test's own pointer; an entry still in the palette would make
    // it two.
    EXPECT_EQ(t->GetRefCount(), 1u) << "the palette let the texture go";
}

} // namespace
