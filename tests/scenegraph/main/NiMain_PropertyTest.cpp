// The twelve render-state properties: their defaults and the property
// state built from them, their records at each version that changed them,
// the fields that index the renderer's tables, cloning and comparison.
#include <gtest/gtest.h>

#include "NiMain_ContentFixtures.h"
#include "NiTestSupport.h"
#include "NiTestVersion.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_DitherProperty.h"
#include "scenegraph/main/NiMain_FogProperty.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_RendererSpecificProperty.h"
#include "scenegraph/main/NiMain_ShadeProperty.h"
#include "scenegraph/main/NiMain_SpecularProperty.h"
#include "scenegraph/main/NiMain_StencilProperty.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_WireframeProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"

namespace
{

using NiProperties = NiStartup;

// Returns the flags of the object as class P. It uses EXPECT because ASSERT cannot be used in a
// function that returns a value, and a failed cast gives 0xDEAD, which matches no flags expected
// here, so the caller's comparison fails as well. A temporary smart pointer passed in lives until
// the call is over.
template <class P> std::uint16_t FlagsOf(NiObject* o)
{
    auto* p = NiDynamicCast<P>(o);
    EXPECT_NE(p, nullptr) << "loaded as " << (o ? o->GetRTTI()->GetName() : "nothing");
    return p ? p->GetFlags() : 0xDEAD;
}

TEST_F(NiProperties, DefaultsFillEveryPropertyState)
{
    struct Row
    {
        int type;
        const char* name;
        int flags; // -1: no flags word
    };
    const Row rows[] = {
        {NiProperty::ALPHA, "NiAlphaProperty", 0xEC},
        {NiProperty::DITHER, "NiDitherProperty", 0},
        {NiProperty::FOG, "NiFogProperty", 0},
        {NiProperty::MATERIAL, "NiMaterialProperty", -1},
        {NiProperty::REND_SPEC, "NiRendererSpecificProperty", -1},
        {NiProperty::SHADE, "NiShadeProperty", 1},
        {NiProperty::SPECULAR, "NiSpecularProperty", 0},
        {NiProperty::STENCIL, "NiStencilProperty", 0x4180},
        {NiProperty::TEXTURING, "NiTexturingProperty", 4},
        {NiProperty::VERTEX_COLOR, "NiVertexColorProperty", 8},
        {NiProperty::WIREFRAME, "NiWireframeProperty", 0},
        {NiProperty::ZBUFFER, "NiZBufferProperty", 15},
    };
    // Reference counts by property type, as a baseline for the checks on the property state below.
    std::uint32_t counts[NiProperty::MAX_TYPES];
    for (const Row& row : rows)
    {
        NiProperty* d = NiProperty::GetDefault(row.type);
        ASSERT_NE(d, nullptr) << row.name;
        EXPECT_STREQ(d->GetRTTI()->GetName(), row.name);
        // Each class derives directly from NiProperty, with nothing in between.
        EXPECT_EQ(d->GetRTTI()->GetBaseRTTI(), &NiProperty::ms_RTTI);
        EXPECT_EQ(d->Type(), row.type);
        // A new object from the stream's create function holds the defaults.
        NiObjectPtr made = NiStream::CreateObjectByRTTI(nullptr, row.name);
        ASSERT_NE(made, nullptr) << row.name;
        EXPECT_TRUE(d->IsEqual(made)) << row.name;
        // The rows marked -1 skip the trip through a file.
        if (row.flags >= 0)
        {
            NiObjectPtr back = RoundTrip(d);
            EXPECT_TRUE(back && d->IsEqual(back)) << row.name;
        }
        // Taken after the round trip, so a reference that the trip might keep is already part of
        // the baseline.
        counts[row.type] = d->GetRefCount();
    }
    EXPECT_EQ(NiAlphaProperty::ms_spDefault->GetFlags(), 0xEC);
    EXPECT_EQ(NiStencilProperty::ms_spDefault->GetStencilMask(), 0xFFFFFFFFu);
    EXPECT_EQ(NiZBufferProperty::ms_spDefault->GetFlags(), 15);
    EXPECT_EQ(NiVertexColorProperty::ms_spDefault->GetFlags(), 8);
    EXPECT_EQ(NiShadeProperty::ms_spDefault->GetFlags(), 1);
    EXPECT_EQ(NiTexturingProperty::ms_spDefault->GetFlags(), 4);
    const NiFogProperty& fog = *NiFogProperty::ms_spDefault;
    EXPECT_EQ(fog.GetDepth(), 1.0f);
    EXPECT_EQ(fog.GetFogColor(), NiColor(0, 0, 0));
    const NiMaterialProperty& m = *NiMaterialProperty::ms_spDefault;
    EXPECT_EQ(m.GetAmbientColor(), NiColor(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(m.GetDiffuseColor(), NiColor(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(m.GetSpecularColor(), NiColor(0, 0, 0));
    EXPECT_EQ(m.GetShineness(), 4.0f);
    EXPECT_EQ(m.GetAlpha(), 1.0f);
    EXPECT_EQ(m.GetRevisionID(), 1u);

    {
        // A new state starts out with the shared default in each of these slots and holds one
        // reference to each.
        NiPropertyStatePtr state = new NiPropertyState();
        for (const Row& row : rows)
        {
            EXPECT_EQ(state->GetProperty(row.type), NiProperty::GetDefault(row.type));
            EXPECT_EQ(NiProperty::GetDefault(row.type)->GetRefCount(), counts[row.type] + 1) << row.name;
        }
        {
            // The copy counts its own references from one, whatever the count of its source. It is
            // gone before the next check, so the references it took on the defaults must be given
            // back by then.
            NiPropertyStatePtr copy = new NiPropertyState(*state);
            EXPECT_EQ(copy->GetRefCount(), 1u);
        }
        // Putting the property that is already there into its slot must leave the count as it was.
        // A release without a matching new reference would free a default that everyone shares.
        state->SetProperty(NiAlphaProperty::ms_spDefault);
        EXPECT_EQ(NiAlphaProperty::ms_spDefault->GetRefCount(), counts[NiProperty::ALPHA] + 1)
            << "same slot, same count";
    }
    // With the state gone, the counts are back at the baseline. A higher one means a leak, a lower
    // one a reference dropped twice.
    for (const Row& row : rows)
        EXPECT_EQ(NiProperty::GetDefault(row.type)->GetRefCount(), counts[row.type]) << row.name;
}

TEST_F(NiProperties, OldFlagWordsAndWideFieldsLoadIntoTheirBits)
{
    // Alpha: 10.0.1.1 keeps the low 14 bits of the base part's word, then
    // the blend fields (15 each here) are clamped to 10.
    {
        ContentFile f{V(10, 0, 1, 1), {{"NiAlphaProperty", PropertyPrefix(V(10, 0, 1, 1), 0xFFFF).U8(0x80)}}};
        NiObjectPtr o = LoadContent(f);
        // 0xFFFF masked to 14 bits is 0x3FFF. With both blend fields at 10, that is 0x3E00 + 0x140
        // + 0x14 + 1 = 0x3F55.
        EXPECT_EQ(FlagsOf<NiAlphaProperty>(o), 0x3F55);
        auto* alpha = NiDynamicCast<NiAlphaProperty>(static_cast<NiObject*>(o));
        ASSERT_NE(alpha, nullptr);
        EXPECT_EQ(alpha->GetSrcBlendMode(), NiAlphaProperty::ALPHA_SRCALPHASAT);
        EXPECT_EQ(alpha->GetTestMode(), NiAlphaProperty::TEST_NEVER);
        EXPECT_EQ(alpha->GetTestRef(), 0x80);
    }
    // Fog: before 5.0.0.22 on is old bit 1 and the function old bits 3-4;
    // from then the low three bits.
    EXPECT_EQ(
        FlagsOf<NiFogProperty>(LoadContent(
            {V(5, 0, 0, 21),
             {{"NiFogProperty", PropertyPrefix(V(5, 0, 0, 21), 0x001A).F32(0.5f).F32(1).F32(0).F32(0)}}})),
        0x0007);
    // The old word 0x001A above has bit 1 set and 3 in bits 3-4, packed as 1 + (3 << 1) = 7. Here
    // 0x000F is just cut to its low three bits, which also gives 7.
    EXPECT_EQ(
        FlagsOf<NiFogProperty>(LoadContent(
            {V(10, 0, 1, 1),
             {{"NiFogProperty", PropertyPrefix(V(10, 0, 1, 1), 0x000F).F32(0.5f).F32(1).F32(0).F32(0)}}})),
        0x0007);
    // One-bit classes keep bit 0 of the old word.
    EXPECT_EQ(FlagsOf<NiDitherProperty>(LoadContent(
                  {V(10, 0, 1, 1), {{"NiDitherProperty", PropertyPrefix(V(10, 0, 1, 1), 0xFFFF)}}})),
              1);
    EXPECT_EQ(FlagsOf<NiWireframeProperty>(LoadContent(
                  {V(20, 0, 0, 5), {{"NiWireframeProperty", PropertyPrefix(V(20, 0, 0, 5)).U16(3)}}})),
              3)
        << "from 10.0.1.2 the whole word of the class's record";
    // Z-buffer: before 20.1.0.2 the test function follows as a u32; one
    // beyond the table is clamped to 7.
    EXPECT_EQ(FlagsOf<NiZBufferProperty>(LoadContent(
                  {V(20, 1, 0, 1), {{"NiZBufferProperty", PropertyPrefix(V(20, 1, 0, 1)).U16(3).U32(1)}}})),
              7);
    // The test function goes into the bits from 2 up: 3 + (1 << 2) = 7 in the case above, and 12
    // clamped to 7 gives 3 + (7 << 2) = 0x1F here.
    EXPECT_EQ(FlagsOf<NiZBufferProperty>(LoadContent(
                  {V(20, 1, 0, 1), {{"NiZBufferProperty", PropertyPrefix(V(20, 1, 0, 1)).U16(3).U32(12)}}})),
              0x1F);
    // At this version the flags come from the base part's word, of which the low two bits stay: 3
    // + (2 << 2) = 0x0B.
    EXPECT_EQ(FlagsOf<NiZBufferProperty>(LoadContent(
                  {V(10, 0, 1, 1), {{"NiZBufferProperty", PropertyPrefix(V(10, 0, 1, 1), 0xFFFF).U32(2)}}})),
              0x0B);
    EXPECT_EQ(FlagsOf<NiZBufferProperty>(LoadContent(
                  {V(20, 2, 1, 7), {{"NiZBufferProperty", PropertyPrefix(V(20, 2, 1, 7)).U16(0x3F)}}})),
              0x1F)
        << "a whole word from the file is clamped too";
    // Vertex colour: source then lighting as u32s before 20.1.0.2.
    EXPECT_EQ(FlagsOf<NiVertexColorProperty>(LoadContent(
                  {V(20, 1, 0, 1),
                   {{"NiVertexColorProperty", PropertyPrefix(V(20, 1, 0, 1)).U16(8).U32(2).U32(0)}}})),
              0x20);
    // The separate fields override the word. Above, the word 8 has the lighting bit set, but the
    // lighting field 0 clears it and source 2 gives 0x20. Here the low three bits of 0xFFFF stay,
    // lighting adds 8 and source adds 0x10.
    EXPECT_EQ(FlagsOf<NiVertexColorProperty>(LoadContent(
                  {V(10, 0, 1, 1),
                   {{"NiVertexColorProperty", PropertyPrefix(V(10, 0, 1, 1), 0xFFFF).U32(1).U32(1)}}})),
              0x1F);
}

TEST_F(NiProperties, TheOldStencilRecordIsPackedAndSavedWhole)
{
    NifBytes r = PropertyPrefix(V(20, 1, 0, 1));
    // In file order: the enable byte, test function 4, reference 9, mask 0xFF, three actions 1, 2,
    // 3 and draw mode 3.
    r.U8(1).U32(4).U32(9).U32(0xFF).U32(1).U32(2).U32(3).U32(3);
    NiObjectPtr o = LoadContent({V(20, 1, 0, 1), {{"NiStencilProperty", r}}});
    auto* s = NiDynamicCast<NiStencilProperty>(static_cast<NiObject*>(o));
    ASSERT_NE(s, nullptr);
    // Packed from the low bits up: 1, the actions 1 << 1, 2 << 4 and 3 << 7, draw mode 3 << 10 and
    // test function 4 << 12, which add up to 0x4DA3.
    EXPECT_EQ(s->GetFlags(), 0x4DA3);
    EXPECT_EQ(s->GetStencilReference(), 9u);
    EXPECT_EQ(s->GetStencilMask(), 0xFFu);
    EXPECT_EQ(s->GetDrawMode(), NiStencilProperty::DRAW_BOTH);
    // The saved form is shorter than the old one: a 16-bit flags word, then reference and mask as
    // 32-bit words, all with the high byte first.
    const std::vector<std::uint8_t> expected = {0x4D, 0xA3, 0, 0, 0, 9, 0, 0, 0, 0xFF};
    EXPECT_EQ(SavedTail(s, expected.size()), expected);
}

// These fields index tables in the renderer, so both the single setters and a whole flags word
// have to keep them in range.
TEST_F(NiProperties, BlendFieldsNeverLeaveTheirTables)
{
    NiPointer<NiAlphaProperty> a = new NiAlphaProperty();
    a->SetSrcBlendMode(static_cast<NiAlphaProperty::AlphaFunction>(14));
    a->SetDestBlendMode(static_cast<NiAlphaProperty::AlphaFunction>(11));
    EXPECT_EQ(a->GetSrcBlendMode(), NiAlphaProperty::ALPHA_SRCALPHASAT);
    EXPECT_EQ(a->GetDestBlendMode(), NiAlphaProperty::ALPHA_SRCALPHASAT);
    // 0x01FE sets all bits of both blend fields, 15 each, and each comes back as 10.
    a->SetFlags(0x01FE);
    EXPECT_EQ(a->GetFlags(), (10 << 1) | (10 << 5));
    NiPointer<NiZBufferProperty> z = new NiZBufferProperty();
    // 9 is past the end and becomes 7, TEST_NEVER. The whole word 0x3F below is cut the same way
    // and keeps its two low bits.
    z->SetTestFunction(static_cast<NiZBufferProperty::TestFunction>(9));
    EXPECT_EQ(z->GetTestFunction(), NiZBufferProperty::TEST_NEVER);
    z->SetFlags(0x3F);
    EXPECT_EQ(z->GetFlags(), 0x1F);
    NiTexturingProperty::Map map;
    map.SetFilterMode(static_cast<NiTexturingProperty::FilterMode>(9));
    EXPECT_EQ(map.GetFilterMode(), NiTexturingProperty::FILTER_BILERP_MIPNEAREST);
}

TEST_F(NiProperties, ClonesCopyStateAndCompareByMeaningfulBits)
{
    NiPointer<NiMaterialProperty> m = new NiMaterialProperty();
    m->SetDiffuseColor(NiColor(0.1f, 0.2f, 0.3f));
    m->SetShineness(12.0f);
    // Raised on the source so that the clone's revision of 1 shows a fresh start and not a copied
    // value.
    m->IncRevisionID();
    NiPointer<NiMaterialProperty> mc = static_cast<NiMaterialProperty*>(m->Clone());
    EXPECT_NE(mc->GetIndex(), m->GetIndex()) << "a clone draws a fresh index";
    EXPECT_EQ(mc->GetRevisionID(), 1u);
    EXPECT_EQ(mc->GetDiffuseColor(), NiColor(0.1f, 0.2f, 0.3f));
    // Equal although the index and the revision differ: those belong to the object, not to the
    // material it describes.
    EXPECT_TRUE(m->IsEqual(mc));
    mc->SetAlpha(0.5f);
    EXPECT_FALSE(m->IsEqual(mc));

    NiPointer<NiAlphaProperty> a = new NiAlphaProperty();
    a->SetFlags(0x00ED);
    a->SetTestRef(7);
    NiPointer<NiAlphaProperty> b = new NiAlphaProperty();
    // Differs from the other word in bits 14 and 15 alone.
    b->SetFlags(0xC0ED);
    b->SetTestRef(7);
    EXPECT_TRUE(a->IsEqual(b)) << "bits 14-15 are not compared";
    b->SetTestRef(8);
    EXPECT_FALSE(a->IsEqual(b));

    NiPointer<NiFogProperty> fog = new NiFogProperty();
    fog->SetFog(true);
    fog->SetRange(2.0f, 3.0f);
    fog->SetFogColor(NiColor(1, 0, 0));
    NiPointer<NiFogProperty> fc = static_cast<NiFogProperty*>(fog->Clone());
    EXPECT_EQ(fc->GetRangeNear(), 0.0f) << "range values are not copied";
    EXPECT_EQ(fc->GetFlags(), fog->GetFlags()) << "bit 3 is";
    // The near ranges now differ, 2 against 0, so this also shows that equality leaves the range
    // out.
    EXPECT_TRUE(fc->IsEqual(fog));
    // A change of 0.001 in one channel is enough, so small differences in colour are not forgiven.
    fc->SetFogColor(NiColor(1, 0, 0.001f));
    EXPECT_FALSE(fc->IsEqual(fog));

    NiPointer<NiVertexColorProperty> v1 = new NiVertexColorProperty();
    NiPointer<NiVertexColorProperty> v2 = new NiVertexColorProperty();
    // The default word is 8, so 0x000F changes nothing but bits 0-2.
    v2->SetFlags(0x000F);
    EXPECT_TRUE(v1->IsEqual(v2)) << "bits 0-2 mean nothing";
    v2->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    EXPECT_FALSE(v1->IsEqual(v2));

    NiPointer<NiStencilProperty> s = new NiStencilProperty();
    s->SetStencilReference(3);
    NiPointer<NiStencilProperty> sc = static_cast<NiStencilProperty*>(s->Clone());
    EXPECT_EQ(sc->GetStencilReference(), 3u);
    EXPECT_TRUE(sc->IsEqual(s));

    NiPointer<NiRendererSpecificProperty> r1 = new NiRendererSpecificProperty();
    NiPointer<NiRendererSpecificProperty> r2 = new NiRendererSpecificProperty();
    EXPECT_TRUE(r1->IsEqual(r2));
    // This class has no flags or values in these tests; the name alone makes the two unequal.
    r2->SetName("other");
    EXPECT_FALSE(r1->IsEqual(r2));
}

// Clone of a flags-only property, then whether changing bit `meaningful`
// or bit `ignored` of the clone's flags makes it unequal.
template <class P> void CheckFlagClone(std::uint16_t flags, std::uint16_t meaningful, std::uint16_t ignored)
{
    // The starting flags must be ones that the class stores unchanged, or the first check on the
    // clone fails.
    NiPointer<P> p = new P();
    p->SetFlags(flags);
    NiPointer<P> c = NiDynamicCast<P>(p->Clone());
    ASSERT_NE(c, nullptr) << P::ms_RTTI.GetName();
    EXPECT_EQ(c->GetFlags(), flags) << P::ms_RTTI.GetName();
    EXPECT_TRUE(p->IsEqual(c)) << P::ms_RTTI.GetName();
    c->SetFlags(static_cast<std::uint16_t>(flags ^ ignored));
    EXPECT_TRUE(p->IsEqual(c)) << P::ms_RTTI.GetName() << ": bits that mean nothing are not compared";
    // Flipped from the original flags, not from the clone's present ones, so the two words differ
    // in this bit alone.
    c->SetFlags(static_cast<std::uint16_t>(flags ^ meaningful));
    EXPECT_FALSE(p->IsEqual(c)) << P::ms_RTTI.GetName();
}

TEST_F(NiProperties, FlagPropertiesCloneAndCompareTheirBits)
{
    CheckFlagClone<NiDitherProperty>(1, 0x0001, 0x0100);
    CheckFlagClone<NiShadeProperty>(0, 0x0001, 0x8000);
    CheckFlagClone<NiSpecularProperty>(1, 0x0001, 0x0002);
    CheckFlagClone<NiWireframeProperty>(0, 0x0001, 0x0010);
    // 0x000B holds test function 2, and flipping bit 2 makes it 3. Both lie inside the table, so
    // clamping does not disturb the comparison.
    CheckFlagClone<NiZBufferProperty>(0x000B, 0x0004, 0x0040);
    CheckFlagClone<NiVertexColorProperty>(0x0018, 0x0020, 0x0004);
    // Bit 3 of the fog flags is copied by a clone but not compared.
    CheckFlagClone<NiFogProperty>(0x0003, 0x0004, 0x0008);
}

TEST_F(NiProperties, EveryPropertySurvivesASaveAndLoad)
{
    NiPointer<NiAlphaProperty> a = new NiAlphaProperty();
    // The blend fields here are 8 and 6, below the limit of 10, so the word passes through the
    // setter and the loader unchanged.
    a->SetFlags(0x2ED1);
    a->SetTestRef(200);
    NiPointer<NiFogProperty> fog = new NiFogProperty();
    fog->SetFlags(0x000F);
    fog->SetDepth(0.25f);
    fog->SetFogColor(NiColor(0.5f, 0.25f, 1));
    NiPointer<NiMaterialProperty> m = new NiMaterialProperty();
    m->SetEmittance(NiColor(1, 2, 3));
    m->SetAlpha(0.75f);
    NiPointer<NiStencilProperty> s = new NiStencilProperty();
    s->SetFlags(0x1234);
    s->SetStencilMask(0xF0F0);
    NiPointer<NiVertexColorProperty> v = new NiVertexColorProperty();
    v->SetFlags(0x0027);
    NiPointer<NiZBufferProperty> z = new NiZBufferProperty();
    // Test function 1 with bit 0 clear and bit 1 set, away from the default of 15, so a loader
    // that fell back to defaults would fail.
    z->SetFlags(0x0006);
    NiPointer<NiShadeProperty> shade = new NiShadeProperty();
    shade->SetFlags(0);
    NiPointer<NiSpecularProperty> spec = new NiSpecularProperty();
    spec->SetSpecular(true);
    NiPointer<NiDitherProperty> dither = new NiDitherProperty();
    NiPointer<NiWireframeProperty> wire = new NiWireframeProperty();
    wire->SetName("wire");
    NiPointer<NiRendererSpecificProperty> rs = new NiRendererSpecificProperty();
    // Plain pointers: the smart pointers above own the objects. Texturing makes its round trip in
    // the defaults test.
    NiProperty* all[] = {a, fog, m, s, v, z, shade, spec, dither, wire, rs};
    for (NiProperty* p : all)
    {
        NiObjectPtr back = RoundTrip(p);
        ASSERT_NE(back, nullptr) << p->GetRTTI()->GetName();
        // Values that equality ignores, such as the fog range, are not covered by this check.
        EXPECT_TRUE(p->IsEqual(back)) << p->GetRTTI()->GetName();
    }
}

} // namespace
