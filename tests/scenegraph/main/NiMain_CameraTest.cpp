// Scene-graph cameras: the near-plane clamp, aiming, the world-to-clip
// matrix and the camera record.
#include <gtest/gtest.h>

#include <cmath>

#include "NiMain_RenderTestObjects.h"
#include "NiTestSupport.h"
#include "stream/NiStream_Fixtures.h"

namespace
{

using NiCameras = NiStartup;

// Checks cameras through their results: the frustum after clamping, the world axes after aiming,
// and the clip coordinates of points whose position in the view is known. ToClip gathers the four
// output floats into a Clip, which leaves the divide by w to the test. An unrotated camera looks
// along +x with +y up and +z to the right, and the expected numbers rest on that. The last two
// tests take a camera through cloning, saving and loading, and through records written by hand for
// several file versions.
struct Clip
{
    float x, y, z, w;
};

Clip ToClip(const NiCamera& camera, const NiPoint3& p)
{
    float out[4];
    camera.WorldPtToClip(p, out);
    return Clip{out[0], out[1], out[2], out[3]};
}

TEST_F(NiCameras, TheNearPlaneIsClamped)
{
    struct Case
    {
        float nearPlane, farPlane, expected;
    };
    // The expected near distance is the largest of the given near, 0.1 and far / 10000. For 0.05
    // and 5000 that is the largest of 0.05, 0.1 and 0.5, hence 0.5.
    const Case cases[] = {
        {0.01f, 1000.0f, 0.1f},  // minimum near distance
        {0.05f, 5000.0f, 0.5f},  // far / 10000
        {2.0f, 100.0f, 2.0f},    // kept
        {0.0f, 0.0f, 0.1f},      // degenerate: the minimum
        {1.0f, 1e6f, 100.0f},    // far / 10000 above the given near
    };
    for (const Case& c : cases)
    {
        NiPointer<NiCamera> camera = new NiCamera();
        camera->SetViewFrustum(NiFrustum(-1, 1, 1, -1, c.nearPlane, c.farPlane, true));
        EXPECT_FLOAT_EQ(camera->GetViewFrustum().m_fNear, c.expected) << c.nearPlane << " " << c.farPlane;
        EXPECT_EQ(camera->GetViewFrustum().m_fFar, c.farPlane);
        EXPECT_TRUE(camera->GetViewFrustum().m_bOrtho);
    }
}

TEST_F(NiCameras, LookingAtAWorldPoint)
{
    NiPointer<NiCamera> camera = new NiCamera();
    EXPECT_TRUE(camera->LookAtWorldPoint(NiPoint3(10, 0, 0), NiPoint3(0, 1, 0)));
    // The target lies where an unrotated camera already looks, so aiming must leave the identity.
    // No update is called in between, so aiming has to refresh the world rotation itself.
    EXPECT_EQ(camera->GetWorldRotate(), NiMatrix3::IDENTITY);

    // This rotation turns the view from +x to +y. Starting from something other than the identity
    // shows that a refused call keeps the old rotation instead of resetting it.
    camera->SetRotate(NiMatrix3(0, -1, 0, 1, 0, 0, 0, 0, 1));
    camera->Update(0.0f);
    const NiMatrix3 before = camera->GetRotate();
    EXPECT_FALSE(camera->LookAtWorldPoint(NiPoint3(10, 0, 0), NiPoint3(1, 0, 0))) << "up along the line of sight";
    EXPECT_FALSE(camera->LookAtWorldPoint(NiPoint3(0, 0, 0), NiPoint3(0, 1, 0))) << "target at the eye";
    EXPECT_EQ(camera->GetRotate(), before);

    // Under a rotated, moved parent the world view direction still points at
    // the target.
    NiNodePtr parent = new NiNode(0);
    parent->SetRotate(NiMatrix3(0, 0, 1, 0, 1, 0, -1, 0, 0));
    parent->SetTranslate(NiPoint3(1, 2, 3));
    parent->AttachChild(camera);
    camera->SetTranslate(NiPoint3(0, 0, 0));
    // Aiming starts from the camera's world position, so the parent's move has to reach the camera
    // first. The eye is then at (1, 2, 3) and the target lies along (-5, 4, 0).
    parent->Update(0.0f);
    const NiPoint3 target(-4, 6, 3);
    ASSERT_TRUE(camera->LookAtWorldPoint(target, NiPoint3(0, 0, 1)));
    NiPoint3 toTarget = target - camera->GetWorldLocation();
    toTarget.Unitize();
    const NiPoint3 dir = camera->GetWorldDirection();
    // The product of two vectors is their dot product. Both have unit length, so it reaches 1 only
    // when they point the same way.
    EXPECT_NEAR(dir * toTarget, 1.0f, 1e-5f);
    EXPECT_GT(camera->GetWorldUpVector().z, 0.0f) << "up stays on the side of the given up";
    EXPECT_NEAR(camera->GetWorldRightVector() * dir, 0.0f, 1e-5f);
}

TEST_F(NiCameras, TheClipMatrixMapsTheFrustum)
{
    NiPointer<NiCamera> camera = new NiCamera();
    // A point at distance 1 gets z = 0 and w = 1, so it lies on the near plane. At distance 2, z
    // and w are both 2, and z / w = 1 puts it on the far plane. Depth thus runs from 0 to 1, with
    // w holding the distance ahead.
    Clip c = ToClip(*camera, NiPoint3(1, 0, 0));
    EXPECT_FLOAT_EQ(c.x, 0);
    EXPECT_FLOAT_EQ(c.y, 0);
    EXPECT_FLOAT_EQ(c.z, 0);
    EXPECT_FLOAT_EQ(c.w, 1);
    c = ToClip(*camera, NiPoint3(2, 0, 0));
    EXPECT_FLOAT_EQ(c.z, 2);
    EXPECT_FLOAT_EQ(c.w, 2);
    // The frustum's edges land on +-1 after the divide: right is +z, up +y.
    c = ToClip(*camera, NiPoint3(2, 1, 1));
    EXPECT_FLOAT_EQ(c.x / c.w, 1);
    EXPECT_FLOAT_EQ(c.y / c.w, 1);

    // A moved and turned camera gives the same clip points for the moved
    // world points.
    camera->SetRotate(NiMatrix3(0, -1, 0, 1, 0, 0, 0, 0, 1));
    camera->SetTranslate(NiPoint3(5, 5, 5));
    camera->Update(0.0f);
    c = ToClip(*camera, NiPoint3(5, 7, 5));  // two ahead along the view direction +y
    EXPECT_NEAR(c.z / c.w, 1.0f, 1e-6f);
    EXPECT_NEAR(c.x, 0.0f, 1e-6f);

    NiPointer<NiCamera> ortho = new NiCamera();
    // Left is 0 and right is 2, so z = 0 maps to -1 and z = 2 to 1. Under an orthographic view w
    // stays 1, and the far plane at 3 gives z = 1 without a divide.
    ortho->SetViewFrustum(NiFrustum(0, 2, 1, -1, 1, 3, true));
    ortho->Update(0.0f);
    EXPECT_FLOAT_EQ(ToClip(*ortho, NiPoint3(1, 0, 0)).x, -1);
    EXPECT_FLOAT_EQ(ToClip(*ortho, NiPoint3(1, 0, 2)).x, 1);
    EXPECT_FLOAT_EQ(ToClip(*ortho, NiPoint3(3, 0, 0)).z, 1);
    EXPECT_FLOAT_EQ(ToClip(*ortho, NiPoint3(3, 0, 0)).w, 1);
}

TEST_F(NiCameras, ADegenerateFrustumGivesNoInfinities)
{
    for (bool ortho : {false, true})
    {
        NiPointer<NiCamera> camera = new NiCamera();
        // Left equals right, top equals bottom and near equals far, so each extent that the matrix
        // would divide by is zero. Both projections are tried because they build their entries
        // differently.
        NiFrustum flat(1, 1, 0, 0, 1, 1, ortho);
        camera->SetMinNearPlaneDist(0.0f);
        camera->SetViewFrustum(flat);
        camera->Update(0.0f);
        const auto& m = camera->GetWorldToCameraMatrix();
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_TRUE(std::isfinite(m[r][col])) << r << "," << col;
    }
}

TEST_F(NiCameras, ACameraNeverGrowsItsParentsBound)
{
    NiNodePtr parent = new NiNode(0);
    NiPointer<TestGeometry> leaf = new TestGeometry(NiPoint3(0, 0, 0), 1.0f);
    NiPointer<NiCamera> camera = new NiCamera();
    camera->SetTranslate(NiPoint3(100, 0, 0));
    parent->AttachChild(leaf);
    parent->AttachChild(camera);
    parent->Update(0.0f);
    // Merging the camera's point at x = 100 with the leaf's sphere would give a centre of 49.5 and
    // a radius of 50.5. The leaf's own bound must come through unchanged.
    EXPECT_EQ(parent->GetWorldBound(), NiBound(NiPoint3(0, 0, 0), 1.0f));
    EXPECT_EQ(camera->GetWorldBound(), NiBound(NiPoint3(100, 0, 0), 0.0f));
}

TEST_F(NiCameras, ClonesAndRecordsKeepTheCamera)
{
    NiPointer<NiCamera> camera = new NiCamera();
    camera->SetViewFrustum(NiFrustum(-2, 2, 1.5f, -1.5f, 3, 300, true));
    camera->SetViewPort(NiRect<float>(0.25f, 0.75f, 1, 0.5f));
    camera->SetLODAdjust(2.0f);
    camera->SetTranslate(NiPoint3(1, 2, 3));
    camera->Update(0.0f);
    NiPointer<NiObject> copy = camera->Clone();
    auto* clone = NiDynamicCast<NiCamera>(copy.operator->());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetWorldLocation(), NiPoint3(1, 2, 3)) << "the world position is copied";
    EXPECT_TRUE(clone->GetViewFrustum().m_bOrtho);
    // The clone has not been updated, so equal results show that its clip matrix came across with
    // the copy.
    EXPECT_EQ(ToClip(*clone, NiPoint3(4, 2, 3)).z, ToClip(*camera, NiPoint3(4, 2, 3)).z);
    EXPECT_TRUE(camera->IsEqual(clone));
    // A single differing field must be enough to break equality, otherwise the comparison after
    // loading would prove little.
    clone->SetLODAdjust(1.0f);
    EXPECT_FALSE(camera->IsEqual(clone));

    std::vector<char> bytes = SaveToBytes(camera);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes)) << stream.GetLastErrorMessage();
    auto* loaded = NiDynamicCast<NiCamera>(stream.GetTopLevelObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(camera->IsEqual(loaded));
    EXPECT_TRUE(loaded->GetViewFrustum().m_bOrtho);
}

// Old records: no flags before 10.0.1.2, no orthographic byte before
// 10.0.1.5, a third link list from 10.0.1.7 up to 10.0.1.15. The loaded
// frustum is not clamped.
TEST_F(NiCameras, RecordsFollowTheFileVersion)
{
    const std::uint32_t versions[] = {NiStream::GetVersion(10, 0, 1, 0), NiStream::GetVersion(10, 0, 1, 4),
                                      NiStream::GetVersion(10, 0, 1, 7), NiStream::GetVersion(10, 0, 1, 15),
                                      NiStream::GetVersion(20, 2, 1, 7)};
    for (std::uint32_t v : versions)
    {
        SCOPED_TRACE(v);
        HandFile f;
        f.version = v;
        f.classes = {"NiCamera", "NiNode"};
        f.strings = {"C"};
        NifBytes r = AVRecordPrefix(v);
        if (v >= NiStream::GetVersion(10, 0, 1, 2))
            r.U16(0x1234);
        // Left, right, top, bottom, near and far. The near distance of 0.001 is below the usual
        // minimum of 0.1, so finding it unchanged after loading shows that no clamp was applied.
        r.F32(-1).F32(1).F32(1).F32(-1).F32(0.001f).F32(50);
        if (v >= NiStream::GetVersion(10, 0, 1, 5))
            r.U8(1);
        // The viewport's left, right, top and bottom, followed by the level-of-detail factor.
        r.F32(0).F32(0.5f).F32(1).F32(0).F32(3.0f);
        // Links are indices into the file's objects, so 1 means the node added below.
        r.U32(1);         // the scene link
        r.U32(1).U32(1);  // first list
        r.U32(0);         // second list
        // Two entries, the node and a null link. The reader has to consume these twelve bytes in
        // exactly these versions, or the data that follows is read from the wrong place.
        if (v >= NiStream::GetVersion(10, 0, 1, 7) && v < NiStream::GetVersion(10, 0, 1, 15))
            r.U32(2).U32(1).U32(NiStream::NULL_LINKID);
        f.objects.push_back({0, r});
        NifBytes node = AVRecordPrefix(v);
        node.U32(0).U32(0);
        f.objects.push_back({1, node});
        f.topLevel = {0};
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, f.Build())) << stream.GetLastErrorMessage();
        auto* camera = NiDynamicCast<NiCamera>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(camera, nullptr);
        // Records without the byte load as perspective cameras.
        EXPECT_EQ(camera->GetViewFrustum().m_bOrtho, v >= NiStream::GetVersion(10, 0, 1, 5));
        EXPECT_EQ(camera->GetViewFrustum().m_fNear, 0.001f);
        EXPECT_EQ(camera->GetViewPort(), NiRect<float>(0, 0.5f, 1, 0));
        EXPECT_EQ(camera->GetLODAdjust(), 3.0f);
    }
}

}  // namespace
