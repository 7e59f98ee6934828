// Culling and sorting 10,000 geometries. The hierarchical culler over a
// grid of 100 nodes of 100 geometries against a plain loop that tests every
// bound against the six planes; the back-to-front accumulator's sort against
// std::sort of (depth, geometry) pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "scenegraph/main/NiMain_Accumulator.h"
#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_CullingProcess.h"
#include "scenegraph/main/NiMain_Geometry.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_RenderTargetGroup.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_VisibleArray.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

namespace
{

// Also the number of geometries in total when squared: 100 * 100 = 10,000. Scene lays out its
// blocks with literal tens, so its grid fits this value only.
constexpr int GRID = 100;  // nodes, each with GRID geometries

// A geometry without model data: it supplies its own bound and counts draws in place of rendering,
// so the benchmarks time the culling and sorting around it.
class BenchGeometry : public NiGeometry
{
public:
    // A sphere of radius 0.5 about the local origin, carried into world space. Neighbours in the
    // grid are 1 apart, so their bounds just touch.
    void UpdateWorldBound() override { m_kWorldBound.Update(NiBound(NiPoint3(0, 0, 0), 0.5f), m_kWorld); }
    // Ignores the renderer, which is why BM_SortStd can pass null. The shared counter gives the
    // call a visible effect and runs on across benchmarks.
    void RenderImmediate(NiRenderer*) override { ++ms_uiDrawn; }
    static inline unsigned int ms_uiDrawn = 0;
};

// Gives fixed answers and does nothing in the drawing hooks, so no graphics work enters the
// measured time.
class BenchRenderer : public NiRenderer
{
public:
    unsigned int GetFlags() const override { return 0; }
    NiRenderTargetGroup* GetDefaultRenderTargetGroup() const override { return nullptr; }
    NiRenderTargetGroup* GetCurrentRenderTargetGroup() const override { return nullptr; }
    bool CreateRenderedTextureRendererData(NiRenderedTexture*, Ni2DBuffer::MultiSamplePreference) override
    {
        return false;
    }

protected:
    bool Do_BeginFrame() override { return true; }
    bool Do_EndFrame() override { return true; }
    bool Do_DisplayFrame() override { return true; }
    bool Do_BeginUsingRenderTargetGroup(NiRenderTargetGroup*, unsigned int) override { return true; }
    bool Do_EndUsingRenderTargetGroup() override { return true; }
    void Do_SetCameraData(const NiPoint3&, const NiPoint3&, const NiPoint3&, const NiPoint3&, const NiFrustum&,
                          const NiRect<float>&, float, float) override
    {
    }
    void Do_ClearBuffer(const NiRect<float>*, unsigned int) override {}
    void Do_SetScreenSpaceCameraData(const NiRect<float>*) override {}
    void Do_RenderShape(NiTriShape*) override {}
    void Do_RenderTristrips(NiTriStrips*) override {}
};

// A 100 x 100 field of geometries in the plane x = 10..110, z = -50..50,
// grouped in 10 x 10 blocks under one node each; the camera at the origin
// looks along +x with a 90-degree view, so part of the field is visible.
struct Scene
{
    Scene()
    {
        root = new NiNode(0);
        for (int block = 0; block < GRID; ++block)
        {
            NiNode* node = new NiNode(0);
            root->AttachChild(node);
            const int bx = block % 10;
            const int bz = block / 10;
            for (int i = 0; i < GRID; ++i)
            {
                auto* g = new BenchGeometry();
                // The block picks the tens and i the units of x and z. Block 37, i = 42: bx = 7
                // and bz = 3, so x = 10 + 70 + 2 = 82 and z = -50 + 30 + 4 = -16; y = 301 % 5 - 2
                // = -1. The heights stay within -2..2.
                g->SetTranslate(NiPoint3(10.0f + static_cast<float>(bx * 10 + i % 10),
                                         static_cast<float>((block * 7 + i) % 5) - 2.0f,
                                         -50.0f + static_cast<float>(bz * 10 + i / 10)));
                node->AttachChild(g);
                // Plain pointers that hold no reference: they are good for as long as the tree
                // under root lives.
                all.push_back(g);
            }
        }
        // Both cullers and both sorts read world bounds, so these must be computed before the
        // scene is used.
        root->Update(0.0f);
        camera = new NiCamera();
        // A half width of 1 at distance 1 gives 45 degrees to each side. The half height of 0.2
        // reaches 2 at distance 10, where the field starts, and the far distance of 60 cuts off
        // its back part.
        camera->SetViewFrustum(NiFrustum(-1, 1, 0.2f, -0.2f, 1, 60, false));
        camera->Update(0.0f);
    }
    NiNodePtr root;
    NiPointer<NiCamera> camera;
    std::vector<NiGeometry*> all;
};

void BM_CullHierarchical(benchmark::State& state)
{
    Scene scene;
    NiVisibleArray array(1024, 1024);
    NiCullingProcess culler(&array);
    for (auto _ : state)
    {
        // Without this the results of successive rounds would pile up. After the loop the array
        // still holds the last round's result, which the counter reports.
        array.RemoveAll();
        culler.Process(scene.camera, scene.root, nullptr);
        benchmark::DoNotOptimize(array.GetCount());
    }
    state.counters["visible"] = static_cast<double>(array.GetCount());
    // Items are the geometries in the scene, not the visible ones, so the rate compares directly
    // with the plain loop's.
    state.SetItemsProcessed(state.iterations() * GRID * GRID);
}

void BM_CullPlainLoop(benchmark::State& state)
{
    Scene scene;
    // The camera does not move, so the planes are built once and stay out of the timing.
    NiFrustumPlanes planes(scene.camera->GetViewFrustum(), scene.camera->GetWorldTransform());
    std::vector<NiGeometry*> visible;
    visible.reserve(scene.all.size());
    for (auto _ : state)
    {
        visible.clear();
        for (NiGeometry* g : scene.all)
        {
            const NiBound& b = g->GetWorldBound();
            bool in = true;
            // Stops at the first plane that rejects the sphere. With radius 0.5, a centre at
            // distance -0.3 still passes, while one at -0.5 is out because the comparison is
            // strict.
            for (int p = 0; p < NiFrustumPlanes::MAX_PLANES && in; ++p)
                in = planes.GetPlane(p).Distance(b.GetCenter()) > -b.GetRadius();
            if (in)
                visible.push_back(g);
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = static_cast<double>(visible.size());
    state.SetItemsProcessed(state.iterations() * GRID * GRID);
}

// Register, sort and draw all 10,000 through the accumulator.
void BM_SortAccumulator(benchmark::State& state)
{
    Scene scene;
    BenchRenderer renderer;
    renderer.IncRefCount();  // lives on the stack: never deleted through its count
    NiVisibleArray array(GRID * GRID, 1024);
    // Takes the whole scene, visible or not, so the sort gets the full 10,000.
    for (NiGeometry* g : scene.all)
        array.Add(g);
    NiBackToFrontAccumulator accumulator;
    // On the stack like the renderer, so it needs the same extra count.
    accumulator.IncRefCount();
    for (auto _ : state)
    {
        // The camera is handed over first because the depths are measured from it; the objects
        // follow, and finishing sorts and draws them.
        accumulator.StartAccumulating(scene.camera);
        accumulator.RegisterObjectArray(array);
        accumulator.FinishAccumulating();
    }
    state.SetItemsProcessed(state.iterations() * GRID * GRID);
}

// The same keys into a vector, std::sort, and the same walk far to near.
void BM_SortStd(benchmark::State& state)
{
    Scene scene;
    std::vector<std::pair<float, NiGeometry*>> keys;
    keys.reserve(scene.all.size());
    for (auto _ : state)
    {
        keys.clear();
        // The depth key is the dot product of view direction and bound centre. Leaving out the
        // camera's position would shift all keys by the same amount, so the order does not depend
        // on it.
        const NiPoint3 d = scene.camera->GetWorldDirection();
        for (NiGeometry* g : scene.all)
            keys.emplace_back(d * g->GetWorldBound().GetCenter(), g);
        // Compares depths alone. Geometries in one column of the grid share their x and so tie,
        // and std::sort leaves the order among ties open.
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The sort is ascending, so walking it in reverse draws the farthest first.
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            it->second->RenderImmediate(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * GRID * GRID);
}

BENCHMARK(BM_CullHierarchical)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullPlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortAccumulator)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortStd)->Unit(benchmark::kMicrosecond);

}  // namespace
