// Frustum planes, the hierarchical culler with its active-plane mask, and
// scene drawing through the renderer's accumulator.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "NiMain_RenderTestObjects.h"
#include "NiTestSupport.h"
#include "scenegraph/main/NiMain_Accumulator.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_CullingProcess.h"
#include "scenegraph/main/NiMain_DrawScene.h"
#include "scenegraph/main/NiMain_VisibleArray.h"

namespace
{

// Records the mask each object was tested with.
class MaskRecordingCuller : public NiCullingProcess
{
public:
    using NiCullingProcess::NiCullingProcess;
    using NiCullingProcess::Process;
    void Process(NiAVObject* object) override
    {
        m_kMasks[object] = m_kPlanes.GetActivePlaneState();
        NiCullingProcess::Process(object);
    }
    std::map<NiAVObject*, std::uint32_t> m_kMasks;
};

class VirtualCuller : public NiCullingProcess
{
public:
    void AppendVirtual(NiGeometry& geometry) override { m_kAppended.push_back(&geometry); }
    std::vector<NiGeometry*> m_kAppended;
};

using NiCulling = NiStartup;

NiPointer<TestGeometry> Sphere(NiNode* parent, const NiPoint3& centre, float radius)
{
    NiPointer<TestGeometry> g = new TestGeometry(NiPoint3(0, 0, 0), radius);
    g->SetTranslate(centre);
    parent->AttachChild(g);
    return g;
}

bool Contains(const NiVisibleArray& array, NiGeometry* g)
{
    for (std::uint32_t i = 0; i < array.GetCount(); ++i)
        if (array.GetAt(i) == g)
            return true;
    return false;
}

TEST_F(NiCulling, PlanesOfAPerspectiveAndAnOrthographicFrustum)
{
    NiTransform world;
    world.MakeIdentity();
    NiFrustumPlanes planes(NiFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 1, 2, false), world);
    EXPECT_EQ(planes.GetActivePlaneState(), NiFrustumPlanes::ALL_PLANES_SET);
    // Inside every plane: a point in the middle of the volume.
    for (int i = 0; i < NiFrustumPlanes::MAX_PLANES; ++i)
    {
        EXPECT_GT(planes.GetPlane(i).Distance(NiPoint3(1.5f, 0, 0)), 0.0f) << i;
        EXPECT_NEAR(planes.GetPlane(i).GetNormal().Length(), 1.0f, 1e-6f) << i;
    }
    EXPECT_NEAR(planes.GetPlane(NiFrustumPlanes::NEAR_PLANE).Distance(NiPoint3(1, 0, 0)), 0.0f, 1e-6f);
    EXPECT_NEAR(planes.GetPlane(NiFrustumPlanes::FAR_PLANE).Distance(NiPoint3(2, 0, 0)), 0.0f, 1e-6f);
    // The right plane passes through the edge point (2, 0, 1) (right is +z).
    EXPECT_NEAR(planes.GetPlane(NiFrustumPlanes::RIGHT_PLANE).Distance(NiPoint3(2, 0, 1)), 0.0f, 1e-6f);
    EXPECT_NEAR(planes.GetPlane(NiFrustumPlanes::TOP_PLANE).Distance(NiPoint3(2, 1, 0)), 0.0f, 1e-6f);

    planes.SetActivePlaneState(0x5);
    planes.Set(NiFrustum(-1, 3, 2, -2, 0, 10, true), world);
    EXPECT_EQ(planes.GetActivePlaneState(), 0x5u) << "Set leaves the mask";
    EXPECT_NEAR(planes.GetPlane(NiFrustumPlanes::LEFT_PLANE).Distance(NiPoint3(5, 0, -1)), 0.0f, 1e-6f);
    EXPECT_NEAR(planes.GetPlane(NiFrustumPlanes::RIGHT_PLANE).Distance(NiPoint3(5, 0, 3)), 0.0f, 1e-6f);
    EXPECT_GT(planes.GetPlane(NiFrustumPlanes::BOTTOM_PLANE).Distance(NiPoint3(5, 0, 0)), 0.0f);
}

TEST_F(NiCulling, SpheresInFrontBesideAndBehindTheNearPlane)
{
    NiPointer<NiCamera> camera = new NiCamera();
    NiNodePtr scene = new NiNode(0);
    NiPointer<TestGeometry> visible = Sphere(scene, NiPoint3(1.5f, 0, 0), 0.1f);
    NiPointer<TestGeometry> tooNear = Sphere(scene, NiPoint3(0.5f, 0, 0), 0.1f);
    NiPointer<TestGeometry> aside = Sphere(scene, NiPoint3(1.5f, 2, 0), 0.1f);
    scene->Update(0.0f);
    NiVisibleArray array(4, 4);
    NiCullingProcess culler(&array);
    culler.Process(camera, scene, nullptr);
    EXPECT_EQ(array.GetCount(), 1u);
    EXPECT_TRUE(Contains(array, visible));
    EXPECT_EQ(culler.GetCamera(), nullptr) << "set only during the call";

    // A set passed to the call stands in for the stored one.
    NiVisibleArray other(4, 4);
    culler.Process(camera, scene, &other);
    EXPECT_EQ(other.GetCount(), 1u);
    EXPECT_EQ(array.GetCount(), 1u);
    EXPECT_EQ(culler.GetVisibleSet(), &array);
    culler.Process(nullptr, scene, &other);
    culler.Process(camera, nullptr, &other);
    EXPECT_EQ(other.GetCount(), 1u) << "nothing happens without camera or scene";
}

// A bound touching a plane from outside is culled; one touching it from
// inside drops the plane for its subtree, and siblings see the parent's mask.
TEST_F(NiCulling, TheActiveMaskIsInheritedAndRestored)
{
    NiPointer<NiCamera> camera = new NiCamera();
    camera->SetViewFrustum(NiFrustum(-1, 1, 1, -1, 1, 100, true));  // a box 2 wide, x from 1 to 100
    camera->Update(0.0f);
    NiNodePtr scene = new NiNode(0);
    NiNodePtr inside = new NiNode(0);  // fully inside the near plane only
    scene->AttachChild(inside);
    NiPointer<TestGeometry> deep = Sphere(inside, NiPoint3(50, 0, 0), 0.5f);
    NiPointer<TestGeometry> touchOut = Sphere(scene, NiPoint3(0.5f, 0, 0), 0.5f);  // s = -radius at the near plane
    NiPointer<TestGeometry> touchIn = Sphere(scene, NiPoint3(1.5f, 0, 0), 0.5f);   // s = +radius
    NiPointer<TestGeometry> sibling = Sphere(scene, NiPoint3(50, 0.9f, 0), 0.5f);  // straddles the top
    scene->Update(0.0f);
    NiVisibleArray array(8, 8);
    MaskRecordingCuller culler(&array);
    culler.Process(camera, scene, nullptr);

    EXPECT_FALSE(Contains(array, touchOut));
    EXPECT_TRUE(Contains(array, touchIn));
    EXPECT_TRUE(Contains(array, deep));
    EXPECT_TRUE(Contains(array, sibling));
    const std::uint32_t all = NiFrustumPlanes::ALL_PLANES_SET;
    EXPECT_EQ(culler.m_kMasks[scene], all);
    // The root's bound (x from 0 to about 50) lies wholly inside the far
    // plane only: its children are tested without it.
    const std::uint32_t belowRoot = all & ~(1u << NiFrustumPlanes::FAR_PLANE);
    EXPECT_EQ(culler.m_kMasks[inside], belowRoot);
    EXPECT_EQ(culler.m_kMasks[touchOut], belowRoot);
    // The inner node lies inside every remaining plane: nothing is left to
    // test below it.
    EXPECT_EQ(culler.m_kMasks[deep], 0u);
    EXPECT_EQ(culler.m_kMasks[touchIn], belowRoot) << "siblings see the parent's mask, not a sibling's";
    EXPECT_EQ(culler.m_kMasks[sibling], belowRoot);
    EXPECT_EQ(culler.GetFrustumPlanes().GetActivePlaneState(), all) << "restored after the walk";
}

TEST_F(NiCulling, AnAppCulledObjectIsNotTestedAndVirtualAppendTakesTheGeometry)
{
    NiPointer<NiCamera> camera = new NiCamera();
    NiNodePtr scene = new NiNode(0);
    NiPointer<TestGeometry> a = Sphere(scene, NiPoint3(1.5f, 0, 0), 0.1f);
    NiPointer<TestGeometry> b = Sphere(scene, NiPoint3(1.5f, 0.1f, 0), 0.1f);
    b->SetAppCulled(true);
    scene->Update(0.0f);
    NiVisibleArray array(1, 1);
    VirtualCuller culler;
    culler.SetUseVirtualAppend(true);
    culler.Process(camera, scene, &array);
    EXPECT_EQ(array.GetCount(), 0u);
    ASSERT_EQ(culler.m_kAppended.size(), 1u);
    EXPECT_EQ(culler.m_kAppended[0], a);
}

class NiDrawing : public NiStartup
{
protected:
    void SetUp() override
    {
        NiStartup::SetUp();
        renderer = new RecordingRenderer();
        renderer->Open();
        camera = new NiCamera();
        scene = new NiNode(0);
    }
    void TearDown() override
    {
        scene = nullptr;
        camera = nullptr;
        renderer = nullptr;
        NiStartup::TearDown();
    }

    // A geometry at x in front of the camera, blended or not.
    NiPointer<TestGeometry> Add(float x, bool blended)
    {
        NiPointer<TestGeometry> g = Sphere(scene, NiPoint3(x, 0, 0), 0.01f);
        auto* alpha = new NiAlphaProperty();
        alpha->SetAlphaBlending(blended);
        g->AttachProperty(alpha);
        return g;
    }

    NiPointer<RecordingRenderer> renderer;
    NiPointer<NiCamera> camera;
    NiNodePtr scene;
};

TEST_F(NiDrawing, OpaqueGeometryFirstThenBlendedBackToFront)
{
    camera->SetViewFrustum(NiFrustum(-1, 1, 1, -1, 1, 100, false));
    camera->Update(0.0f);
    NiPointer<TestGeometry> b5 = Add(5, true);
    NiPointer<TestGeometry> o1 = Add(2, false);
    NiPointer<TestGeometry> b1 = Add(1.5f, true);
    NiPointer<TestGeometry> b3 = Add(3, true);
    NiPointer<TestGeometry> o2 = Add(9, false);
    scene->Update(0.0f);
    scene->UpdateProperties();
    renderer->SetSorter(new NiAlphaAccumulator());

    NiVisibleArray array(2, 2);
    NiCullingProcess culler(&array);
    EXPECT_EQ(NiDrawScene(camera, scene, culler), 5u);
    const std::vector<NiGeometry*> expected = {o1, o2, b5, b3, b1};
    EXPECT_EQ(renderer->m_kDrawn, expected);
    ASSERT_EQ(renderer->m_kCameras.size(), 1u);
    EXPECT_EQ(renderer->m_kCameras[0].direction, NiPoint3(1, 0, 0));
    EXPECT_EQ(renderer->m_kCameras[0].right, NiPoint3(0, 0, 1));
    EXPECT_EQ(renderer->m_kCameras[0].farDepth, 1.0f);
    EXPECT_EQ(renderer->GetSorter()->GetCamera(), nullptr);

    // Without a sorter the array is drawn in culling order.
    renderer->m_kDrawn.clear();
    renderer->SetSorter(nullptr);
    EXPECT_EQ(NiDrawScene(camera, scene, culler), 5u);
    const std::vector<NiGeometry*> cullingOrder = {b5, o1, b1, b3, o2};
    EXPECT_EQ(renderer->m_kDrawn, cullingOrder);
}

TEST_F(NiDrawing, NothingIsDrawnWithoutAVisibleSetARendererOrACamera)
{
    Add(1.5f, false);
    scene->Update(0.0f);
    NiCullingProcess noSet;
    EXPECT_EQ(NiDrawScene(camera, scene, noSet), 0u);
    NiVisibleArray array(4, 4);
    EXPECT_EQ(NiDrawScene(camera, nullptr, noSet, &array), 0u);
    EXPECT_TRUE(renderer->m_kDrawn.empty());

    // Outside a frame the camera data does not reach the renderer, but
    // drawing through the array still happens (the geometry decides).
    renderer->EndUsingRenderTargetGroup();
    EXPECT_EQ(NiDrawScene(camera, scene, noSet, &array), 1u);
    EXPECT_TRUE(renderer->m_kCameras.empty());

    NiRenderer* current = NiRenderer::ms_pkRenderer;
    NiRenderer::ms_pkRenderer = nullptr;
    renderer->m_kDrawn.clear();
    EXPECT_EQ(NiDrawVisibleArrayAppend(array), 0u);
    EXPECT_TRUE(renderer->m_kDrawn.empty());
    NiRenderer::ms_pkRenderer = current;
}

}  // namespace
