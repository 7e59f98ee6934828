// Lights: defaults, revisions, world directions, spot cosines and the
// version-gated spot record.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "NiMain_RenderTestObjects.h"
#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_AmbientLight.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_SpotLight.h"
#include "stream/NiStream_Fixtures.h"

namespace
{

using NiLights = NiStartup;

TEST_F(NiLights, NewLightsHaveTheirDefaults)
{
    NiPointer<NiSpotLight> spot = new NiSpotLight();
    EXPECT_TRUE(spot->GetSwitch());
    // The revision starts at 1, which the count after loading a record builds on.
    EXPECT_EQ(spot->GetRevisionID(), 1u);
    EXPECT_EQ(spot->GetDimmer(), 1.0f);
    EXPECT_EQ(spot->GetAmbientColor(), NiColor(1, 1, 1));
    EXPECT_EQ(spot->GetDiffuseColor(), NiColor(1, 1, 1));
    EXPECT_EQ(spot->GetSpecularColor(), NiColor(1, 1, 1));
    EXPECT_EQ(spot->GetConstantAttenuation(), 0.0f);
    EXPECT_EQ(spot->GetLinearAttenuation(), 1.0f);
    EXPECT_EQ(spot->GetQuadraticAttenuation(), 0.0f);
    // The model direction is the x axis, and a light without a parent or rotation keeps it in
    // world space.
    EXPECT_EQ(spot->GetWorldDirection(), NiPoint3(1, 0, 0));
    EXPECT_EQ(spot->GetSpotAngle(), 0.0f);
    EXPECT_EQ(spot->GetInnerSpotAngle(), 0.0f);
    EXPECT_EQ(spot->GetSpotExponent(), 1.0f);
    // The cosine belongs to the default angle of 0, so the two agree before any setter has run.
    EXPECT_EQ(spot->GetSpotAngleCos(), 1.0f);
    NiPointer<NiDirectionalLight> sun = new NiDirectionalLight();
    EXPECT_EQ(sun->GetWorldDirection(), NiPoint3(1, 0, 0));
}

// Each setter call raises the revision by exactly one.
TEST_F(NiLights, EverySetterRaisesTheRevisionByOne)
{
    NiPointer<NiSpotLight> spot = new NiSpotLight();
    // A setter added to the light classes needs an entry here to be covered.
    const std::function<void(NiSpotLight&)> setters[] = {
        [](NiSpotLight& l) { l.SetDimmer(0.5f); },
        [](NiSpotLight& l) { l.SetAmbientColor(NiColor(0, 0, 0)); },
        [](NiSpotLight& l) { l.SetDiffuseColor(NiColor(0, 0, 0)); },
        [](NiSpotLight& l) { l.SetSpecularColor(NiColor(0, 0, 0)); },
        [](NiSpotLight& l) { l.SetConstantAttenuation(1.0f); },
        [](NiSpotLight& l) { l.SetLinearAttenuation(2.0f); },
        [](NiSpotLight& l) { l.SetQuadraticAttenuation(3.0f); },
        [](NiSpotLight& l) { l.SetSpotAngle(30.0f); },
        [](NiSpotLight& l) { l.SetInnerSpotAngle(20.0f); },
        [](NiSpotLight& l) { l.SetSpotExponent(2.0f); },
    };
    // The setters run on one light, one after the other, so the revision is read again before each
    // call and the order of the table does not matter.
    for (const auto& set : setters)
    {
        const std::uint32_t before = spot->GetRevisionID();
        set(*spot);
        EXPECT_EQ(spot->GetRevisionID(), before + 1);
    }
}

TEST_F(NiLights, SpotCosinesFollowTheAngles)
{
    NiPointer<NiSpotLight> spot = new NiSpotLight();
    const float angles[] = {0.0f, 30.0f, 45.0f, 60.0f, 90.0f, 180.0f};
    for (float a : angles)
    {
        spot->SetSpotAngle(a);
        // Half the outer angle, so that a mix-up of the two cosines shows for all angles but 0.
        spot->SetInnerSpotAngle(a / 2);
        // The angle is turned into radians in float and widened only for the cosine. The same
        // order of rounding is needed for the exact comparison below; working in double throughout
        // could differ in the last bit.
        const float expectedOuter = static_cast<float>(std::cos(static_cast<double>(3.14159274f * a / 180.0f)));
        EXPECT_EQ(spot->GetSpotAngleCos(), expectedOuter) << a;
        // The inner cosine is compared with a value worked out in double, hence the tolerance.
        EXPECT_NEAR(spot->GetInnerSpotAngleCos(), std::cos(a / 2 * 3.14159265 / 180.0), 1e-6) << a;
    }
}

TEST_F(NiLights, WorldDataTurnsTheDirectionAndRaisesTheRevision)
{
    NiNodePtr parent = new NiNode(0);
    NiPointer<NiDirectionalLight> sun = new NiDirectionalLight();
    NiPointer<NiSpotLight> spot = new NiSpotLight();
    NiPointer<NiPointLight> lamp = new NiPointLight();
    NiPointer<NiAmbientLight> ambient = new NiAmbientLight();
    // The casts give the list a single element type, as the four smart pointers have different
    // ones.
    for (NiAVObject* o : {static_cast<NiAVObject*>(sun), static_cast<NiAVObject*>(spot), static_cast<NiAVObject*>(lamp),
                          static_cast<NiAVObject*>(ambient)})
        parent->AttachChild(o);
    // Model x onto world y: a quarter turn about z.
    parent->SetRotate(NiMatrix3(0, -1, 0, 1, 0, 0, 0, 0, 1));
    // The translation must move the lamp but leave the directions alone.
    parent->SetTranslate(NiPoint3(5, 0, 0));
    // The revisions are read after attaching and placing, so the differences below come from the
    // update alone.
    const std::uint32_t sunBefore = sun->GetRevisionID();
    const std::uint32_t spotBefore = spot->GetRevisionID();
    const std::uint32_t lampBefore = lamp->GetRevisionID();
    const std::uint32_t ambientBefore = ambient->GetRevisionID();
    parent->Update(0.0f);
    // The first column of the rotation is (0, 1, 0), which is where the model direction (1, 0, 0)
    // ends up.
    EXPECT_EQ(sun->GetWorldDirection(), NiPoint3(0, 1, 0));
    EXPECT_EQ(sun->GetRevisionID(), sunBefore + 1);
    EXPECT_EQ(spot->GetWorldDirection(), NiPoint3(0, 1, 0));
    // The spot light has both a location and a direction and rises by two, where the sun and the
    // lamp rise by one. The ambient light does not change its revision at all.
    EXPECT_EQ(spot->GetRevisionID(), spotBefore + 2);
    EXPECT_EQ(lamp->GetWorldLocation(), NiPoint3(5, 0, 0));
    EXPECT_EQ(lamp->GetRevisionID(), lampBefore + 1);
    EXPECT_EQ(ambient->GetRevisionID(), ambientBefore);
}

TEST_F(NiLights, EqualityAndClonesCoverTheLightFields)
{
    NiPointer<NiSpotLight> spot = new NiSpotLight();
    spot->SetDiffuseColor(NiColor(0.1f, 0.2f, 0.3f));
    spot->SetQuadraticAttenuation(0.5f);
    spot->SetSpotAngle(40.0f);
    spot->SetInnerSpotAngle(10.0f);
    spot->SetSpotExponent(3.0f);
    spot->Update(0.0f);
    NiPointer<NiObject> copy = spot->Clone();
    // A borrowed pointer: the smart pointer above keeps the clone alive.
    auto* clone = NiDynamicCast<NiSpotLight>(copy.operator->());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(spot->IsEqual(clone));
    // The cosines are derived values, so they are checked by themselves. A clone that took over
    // the angles alone would still have the default cosine of 1.
    EXPECT_EQ(clone->GetSpotAngleCos(), spot->GetSpotAngleCos());
    EXPECT_EQ(clone->GetInnerSpotAngleCos(), spot->GetInnerSpotAngleCos());
    // Each value differs from what the original holds, for example 41 against 40 for the angle. An
    // equal value would leave the clone equal and fail the check.
    const std::function<void(NiSpotLight&)> changes[] = {
        [](NiSpotLight& l) { l.SetDimmer(0.9f); },
        [](NiSpotLight& l) { l.SetSpecularColor(NiColor(0, 1, 0)); },
        [](NiSpotLight& l) { l.SetLinearAttenuation(9.0f); },
        [](NiSpotLight& l) { l.SetSpotAngle(41.0f); },
        [](NiSpotLight& l) { l.SetInnerSpotAngle(11.0f); },
        [](NiSpotLight& l) { l.SetSpotExponent(4.0f); },
    };
    for (const auto& change : changes)
    {
        // A new clone for each change, so that one field alone is responsible for the difference.
        NiPointer<NiObject> other = spot->Clone();
        change(*static_cast<NiSpotLight*>(other.operator->()));
        EXPECT_FALSE(spot->IsEqual(other));
    }
    NiPointer<NiDirectionalLight> sun = new NiDirectionalLight();
    EXPECT_FALSE(spot->IsEqual(sun)) << "different classes";
}

// A spot record: the inner angle appears from 20.2.0.5; loading recomputes
// both cosines and raises the revision by two. Saving writes all fields.
TEST_F(NiLights, SpotRecordsFollowTheFileVersion)
{
    // One version before the inner angle came in and the one that introduced it.
    for (std::uint32_t version : {NiStream::GetVersion(20, 0, 0, 5), NiStream::GetVersion(20, 2, 0, 5)})
    {
        SCOPED_TRACE(version);
        const bool inner = version >= NiStream::GetVersion(20, 2, 0, 5);
        HandFile f;
        f.version = version;
        f.classes = {"NiSpotLight"};
        f.strings = {"S"};
        NifBytes r = AVRecordPrefix(version);
        r.U8(1).U32(0);  // switch, no unaffected nodes
        // The dimmer, followed by nine floats for the three colours. The fields have no names in
        // the file, so order and count must match exactly.
        r.F32(1.0f);
        for (int i = 0; i < 9; ++i)
            r.F32(1.0f);
        r.F32(0.0f).F32(0.5f).F32(0.25f);  // attenuations
        r.F32(60.0f);
        // Writing this for the older version would shift the rest: 30 would be read as the
        // exponent.
        if (inner)
            r.F32(30.0f);
        r.F32(2.0f);
        f.objects.push_back({0, r});
        f.topLevel = {0};
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, f.Build())) << stream.GetLastErrorMessage();
        // The stream owns the light, so it must stay alive until the last comparison. The saved
        // bytes are therefore loaded into a second stream.
        auto* spot = NiDynamicCast<NiSpotLight>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(spot->GetSpotAngle(), 60.0f);
        EXPECT_NEAR(spot->GetSpotAngleCos(), 0.5f, 1e-6f);
        EXPECT_EQ(spot->GetInnerSpotAngle(), inner ? 30.0f : 0.0f);
        // Without the field the inner angle stays at 0 with cosine 1. With it, the cosine must
        // equal the class's own result for 30 degrees exactly.
        EXPECT_EQ(spot->GetInnerSpotAngleCos(), inner ? NiSpotLight::AngleCosine(30.0f) : 1.0f);
        EXPECT_EQ(spot->GetSpotExponent(), 2.0f);
        EXPECT_EQ(spot->GetQuadraticAttenuation(), 0.25f);
        // The initial 1 plus two, in both versions, so the second rise comes even when the record
        // has no inner angle.
        EXPECT_EQ(spot->GetRevisionID(), 3u);

        std::vector<char> saved = SaveToBytes(spot);
        NiStream again;
        ASSERT_TRUE(LoadBytes(again, saved)) << again.GetLastErrorMessage();
        // Equality after saving and loading covers the older record too, whose light is saved with
        // the default inner angle.
        EXPECT_TRUE(spot->IsEqual(again.GetTopLevelObjectAt(0)));
    }
}

}  // namespace
