// Texture effects: defaults, the world projection per coordinate type, the
// world clipping plane, the zero-scale guard, cloning and the record's
// version-gated extra values.
#include <gtest/gtest.h>

#include <cmath>

#include "NiMain_RenderTestObjects.h"
#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "stream/NiStream_Fixtures.h"

namespace
{

using NiTextureEffects = NiStartup;

// Checks for NaN as well as infinity, so a product such as 0 times an infinite inverse scale is
// caught too.
bool AllFinite(const NiMatrix3& m, const NiPoint3& t)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!std::isfinite(m.GetEntry(r, c)))
                return false;
    return std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z);
}

TEST_F(NiTextureEffects, ANewEffectHasItsDefaults)
{
    NiPointer<NiTextureEffect> e = new NiTextureEffect();
    EXPECT_EQ(e->GetEffectType(), 5);
    EXPECT_EQ(e->GetTextureFilter(), 0u);
    EXPECT_EQ(e->GetTextureClamp(), 3u);
    EXPECT_EQ(e->GetTextureType(), 0u);
    EXPECT_EQ(e->GetTextureCoordGen(), 0u);
    EXPECT_FALSE(e->GetRendererHint());
    EXPECT_FALSE(e->GetClippingPlaneEnable());
    EXPECT_EQ(e->GetExtraValue1(), 0);
    // The value reads back unsigned: -75 is held as 0xFFB5 (65536 - 75 = 65461), the form the
    // version test below compares against. The cast turns it back into a signed number.
    EXPECT_EQ(static_cast<std::int16_t>(e->GetExtraValue2()), -75);
    EXPECT_EQ(e->GetModelClippingPlane(), NiPlane(NiPoint3(1, 0, 0), 0.0f));
    EXPECT_EQ(e->GetWorldProjectionMatrix(), NiMatrix3::IDENTITY);
    EXPECT_EQ(e->GetEffectTexture(), nullptr);
    EXPECT_EQ(NiTextureEffect::ms_akTextureTypeStrings[NiTextureEffect::ENVIRONMENT_MAP],
              NiFixedString("EnvironmentMap"));
    EXPECT_EQ(NiTextureEffect::ms_akTextureTypeStrings[NiTextureEffect::FOG_MAP], NiFixedString("FogMap"));
}

// The world projection of each coordinate type, for one world transform.
TEST_F(NiTextureEffects, TheProjectionFollowsTheCoordinateType)
{
    struct Case
    {
        // One row passes the bare value 9 with the same inputs as the WORLD_PARALLEL row and
        // expects the same result, which fixes what happens to a coordinate type without a case of
        // its own.
        std::uint32_t coordGen;
        NiMatrix3 rotate;
        float scale;
        NiPoint3 translate;
        NiMatrix3 model;
        NiPoint3 modelTranslate;
        NiMatrix3 expected;
        NiPoint3 expectedTranslate;
    };
    const NiMatrix3 I = NiMatrix3::IDENTITY;
    // Takes (1, 0, 0) to (0, 1, 0). It is not symmetric, so a projection that forgot to transpose
    // the rotation would give different entries.
    const NiMatrix3 quarter(0, -1, 0, 1, 0, 0, 0, 0, 1);  // about z
    const NiMatrix3 model(2, 0, 0, 0, 3, 0, 0, 0, 4);
    // Sphere map rows use only the rotation: the first expected row is half its third column, the
    // second minus half its second column, and 0.5 shifts the range -1..1 to 0..1. The parallel
    // and perspective rows undo the whole world transform: scale 2 gives 0.5 and translation 4
    // gives -0.5 x 4 = -2; in the perspective row (0, 1, 0) turns back to (1, 0, 0), which cancels
    // the model translation. Cube map rows multiply the model matrix by the inverse rotation and
    // drop scale and both translations.
    const Case cases[] = {
        {NiTextureEffect::SPHERE_MAP, I, 3.0f, NiPoint3(7, 8, 9), model, NiPoint3(1, 1, 1),
         NiMatrix3(0, 0, 0.5f, 0, -0.5f, 0, 0, 0, 0), NiPoint3(0.5f, 0.5f, 0)},
        {NiTextureEffect::SPHERE_MAP, quarter, 1.0f, NiPoint3(0, 0, 0), I, NiPoint3(0, 0, 0),
         NiMatrix3(0, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0), NiPoint3(0.5f, 0.5f, 0)},
        {NiTextureEffect::WORLD_PARALLEL, I, 2.0f, NiPoint3(4, 0, 0), I, NiPoint3(0, 0, 0), I * 0.5f,
         NiPoint3(-2, 0, 0)},
        {NiTextureEffect::WORLD_PERSPECTIVE, quarter, 1.0f, NiPoint3(0, 1, 0), I, NiPoint3(1, 0, 0),
         quarter.Transpose(), NiPoint3(0, 0, 0)},
        {9, I, 2.0f, NiPoint3(4, 0, 0), I, NiPoint3(0, 0, 0), I * 0.5f, NiPoint3(-2, 0, 0)},
        {NiTextureEffect::DIFFUSE_CUBE_MAP, quarter, 5.0f, NiPoint3(4, 4, 4), model, NiPoint3(1, 1, 1),
         model * quarter.Transpose(), NiPoint3(0, 0, 0)},
        {NiTextureEffect::SPECULAR_CUBE_MAP, I, 5.0f, NiPoint3(4, 4, 4), model, NiPoint3(1, 1, 1), model,
         NiPoint3(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        // Names the failing row by its coordinate type. The two SPHERE_MAP rows print the same
        // number, so the differing matrix entries tell them apart.
        SCOPED_TRACE(c.coordGen);
        NiPointer<NiTextureEffect> e = new NiTextureEffect();
        e->SetTextureCoordGen(c.coordGen);
        e->SetModelProjectionMatrix(c.model);
        e->SetModelProjectionTranslation(c.modelTranslate);
        e->SetRotate(c.rotate);
        e->SetScale(c.scale);
        e->SetTranslate(c.translate);
        // Read after all the setters, so that the difference below is what Update alone adds.
        const std::uint32_t before = e->GetRevisionID();
        e->Update(0.0f);
        EXPECT_EQ(e->GetRevisionID(), before + 1);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(e->GetWorldProjectionMatrix().GetEntry(r, col), c.expected.GetEntry(r, col), 1e-6f);
        const NiPoint3 t = e->GetWorldProjectionTranslation();
        EXPECT_NEAR(t.x, c.expectedTranslate.x, 1e-6f);
        EXPECT_NEAR(t.y, c.expectedTranslate.y, 1e-6f);
        EXPECT_NEAR(t.z, c.expectedTranslate.z, 1e-6f);
    }
}

// For the parallel projection a world point maps where its model point maps
// under the model projection.
TEST_F(NiTextureEffects, TheParallelProjectionAgreesWithTheModelProjection)
{
    NiPointer<NiTextureEffect> e = new NiTextureEffect();
    // Neither this matrix nor the rotation below is symmetric, and they do not commute, so a
    // missing transpose or a swapped product shows up in the result.
    const NiMatrix3 model(1, 2, 0, 0, 1, 3, 4, 0, 1);
    e->SetModelProjectionMatrix(model);
    e->SetModelProjectionTranslation(NiPoint3(0.5f, -1, 2));
    e->SetRotate(NiMatrix3(0, 0, 1, 0, 1, 0, -1, 0, 0));
    e->SetScale(2.5f);
    e->SetTranslate(NiPoint3(3, -2, 7));
    e->Update(0.0f);
    const NiPoint3 modelPoint(1, 2, 3);
    // The rotation takes (1, 2, 3) to (3, 2, -1); scaled by 2.5 and moved by (3, -2, 7) that is
    // (10.5, 3, 4.5).
    const NiPoint3 world = e->GetWorldTransform() * modelPoint;
    const NiPoint3 viaWorld = e->GetWorldProjectionMatrix() * world + e->GetWorldProjectionTranslation();
    // The matrix gives (5, 11, 7) and the translation makes it (5.5, 10, 9), which the path
    // through the world must reach as well.
    const NiPoint3 viaModel = model * modelPoint + NiPoint3(0.5f, -1, 2);
    // The tolerance is wider than in the test above because the point is scaled up by 2.5 and back
    // again, with rounding at each step on values near 10.
    EXPECT_NEAR(viaWorld.x, viaModel.x, 1e-4f);
    EXPECT_NEAR(viaWorld.y, viaModel.y, 1e-4f);
    EXPECT_NEAR(viaWorld.z, viaModel.z, 1e-4f);
}

TEST_F(NiTextureEffects, TheClippingPlaneIsCarriedIntoTheWorld)
{
    NiPointer<NiTextureEffect> e = new NiTextureEffect();
    e->SetModelClippingPlane(NiPlane(NiPoint3(1, 0, 0), 1.0f));
    e->SetScale(2.0f);
    e->SetTranslate(NiPoint3(3, 0, 0));
    e->Update(0.0f);
    // The model plane is x = 1. Scale 2 puts it at x = 2 and the translation at x = 5, while the
    // normal keeps its unit length.
    EXPECT_EQ(e->GetWorldClippingPlane(), NiPlane(NiPoint3(1, 0, 0), 5.0f));

    // The same effect is moved again, so the result has to come from the model plane and not from
    // the last world plane. The turn takes the normal to y, and the plane's point (1, 0, 0) goes
    // to (0, 1, 0) and then to (0, 5, 0), which gives the constant 5.
    e->SetRotate(NiMatrix3(0, -1, 0, 1, 0, 0, 0, 0, 1));
    e->SetTranslate(NiPoint3(0, 4, 0));
    e->SetScale(1.0f);
    e->Update(0.0f);
    EXPECT_EQ(e->GetWorldClippingPlane().GetNormal(), NiPoint3(0, 1, 0));
    EXPECT_FLOAT_EQ(e->GetWorldClippingPlane().GetConstant(), 5.0f);
}

TEST_F(NiTextureEffects, AZeroScaleGivesNoInfinities)
{
    // The last value becomes the smallest denormal, about 1.4e-45. It is not equal to zero, but
    // its reciprocal overflows a float, so a guard that only compares with zero would let an
    // infinity through.
    for (float scale : {0.0f, -0.0f, 1e-45f})
    {
        NiPointer<NiTextureEffect> e = new NiTextureEffect();
        e->SetScale(scale);
        e->SetTranslate(NiPoint3(1, 2, 3));
        e->SetModelProjectionTranslation(NiPoint3(0.25f, 0, 0));
        e->Update(0.0f);
        EXPECT_TRUE(AllFinite(e->GetWorldProjectionMatrix(), e->GetWorldProjectionTranslation())) << scale;
        // Being finite is not enough: the exact comparison shows that the translation (1, 2, 3)
        // adds nothing once the scale is gone.
        EXPECT_EQ(e->GetWorldProjectionTranslation(), NiPoint3(0.25f, 0, 0)) << "collapses onto the model translation";
    }
}

TEST_F(NiTextureEffects, AClonedEffectSharesItsTextureAndWaitsForItsWorldUpdate)
{
    NiPointer<NiTextureEffect> e = new NiTextureEffect();
    NiTexturePtr texture = new TestTexture();
    e->SetEffectTexture(texture);
    e->SetTextureType(NiTextureEffect::PROJECTED_SHADOW);
    e->SetTextureFilter(NiTextureEffect::FILTER_BILERP);
    e->SetTextureClamp(NiTextureEffect::CLAMP_S_CLAMP_T);
    e->SetRendererHint(true);
    e->SetClippingPlaneEnable(true);
    e->SetExtraValue1(0x1234);
    // With scale 2 the updated projection of the original is no longer the identity, so the
    // identity found in the clone below proves that it was not copied.
    e->SetScale(2.0f);
    e->Update(0.0f);
    NiPointer<NiObject> copy = e->Clone();
    // A borrowed pointer: copy holds the reference that keeps the clone alive, so clone must not
    // be used once copy is cleared.
    auto* clone = NiDynamicCast<NiTextureEffect>(copy.operator->());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetEffectTexture(), texture);
    // One reference each from the test's own pointer, the original and the clone.
    EXPECT_EQ(texture->GetRefCount(), 3u);
    EXPECT_TRUE(clone->GetRendererHint());
    EXPECT_EQ(clone->GetExtraValue1(), 0x1234);
    EXPECT_EQ(clone->GetWorldProjectionMatrix(), NiMatrix3::IDENTITY) << "not copied";
    // The original has been updated and the clone has not, so equality must leave the world
    // projection out.
    EXPECT_TRUE(e->IsEqual(clone));
    clone->SetRendererHint(false);
    EXPECT_FALSE(e->IsEqual(clone));
    // Put back before the next change, so that the second inequality can only come from the extra
    // value.
    clone->SetRendererHint(true);
    clone->SetExtraValue2(0);
    EXPECT_FALSE(e->IsEqual(clone));
    copy = nullptr;
    e = nullptr;
    EXPECT_EQ(texture->GetRefCount(), 1u) << "both effects let the texture go";
}

// The two extra values are in files before 10.3.0.4 and in 20.2.1.7 files
// only; other files keep the constructor's values. Saving writes them.
TEST_F(NiTextureEffects, TheExtraValuesFollowTheFileVersion)
{
    struct Case
    {
        std::uint32_t version;
        bool extra;
    };
    // The last two rows differ in the final number alone, so a reader that tested only the leading
    // parts of the version would fail one of them.
    const Case cases[] = {
        {NiStream::GetVersion(10, 2, 0, 0), true},  {NiStream::GetVersion(10, 3, 0, 4), false},
        {NiStream::GetVersion(20, 0, 0, 5), false}, {NiStream::GetVersion(20, 2, 1, 6), false},
        {NiStream::GetVersion(20, 2, 1, 7), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        HandFile f;
        f.version = c.version;
        f.classes = {"NiTextureEffect"};
        f.strings = {"T"};
        // The fields carry no names, so they must be appended in exactly the order the loader
        // reads them; one field too many or too few shifts everything after it.
        NifBytes r = AVRecordPrefix(c.version);
        r.U8(1).U32(0);
        // Entries 0, 4 and 8 are the diagonal, which gives twice the identity.
        for (int i = 0; i < 9; ++i)
            r.F32(i == 0 || i == 4 || i == 8 ? 2.0f : 0.0f);
        r.F32(1).F32(2).F32(3);
        r.U32(1).U32(0).U32(NiTextureEffect::FOG_MAP).U32(NiTextureEffect::SPHERE_MAP);
        // No texture is linked, so the file needs only this one object.
        r.U32(NiStream::NULL_LINKID);
        r.U8(1).F32(0).F32(1).F32(0).F32(6.0f);
        // These are four bytes at the end of the record. A loader that used another version rule
        // would read past its end or leave them over.
        if (c.extra)
            r.U16(0x0102).U16(0x0304);
        f.objects.push_back({0, r});
        f.topLevel = {0};
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, f.Build())) << stream.GetLastErrorMessage();
        auto* e = NiDynamicCast<NiTextureEffect>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetModelProjectionMatrix(), NiMatrix3(2, 0, 0, 0, 2, 0, 0, 0, 2));
        EXPECT_EQ(e->GetModelProjectionTranslation(), NiPoint3(1, 2, 3));
        EXPECT_EQ(e->GetTextureFilter(), 1u);
        EXPECT_EQ(e->GetTextureClamp(), 0u);
        EXPECT_EQ(e->GetTextureType(), NiTextureEffect::FOG_MAP);
        EXPECT_EQ(e->GetTextureCoordGen(), NiTextureEffect::SPHERE_MAP);
        EXPECT_TRUE(e->GetClippingPlaneEnable());
        EXPECT_EQ(e->GetModelClippingPlane(), NiPlane(NiPoint3(0, 1, 0), 6.0f));
        EXPECT_EQ(e->GetExtraValue1(), c.extra ? 0x0102 : 0);
        EXPECT_EQ(e->GetExtraValue2(), c.extra ? 0x0304 : 0xFFB5);

        // The comparison after the second load includes the extra values, as the clone test shows,
        // so they must survive the save even when the first file had none.
        std::vector<char> saved = SaveToBytes(e);
        NiStream again;
        ASSERT_TRUE(LoadBytes(again, saved)) << again.GetLastErrorMessage();
        EXPECT_TRUE(e->IsEqual(again.GetTopLevelObjectAt(0)));
    }
}

}  // namespace
