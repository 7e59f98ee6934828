// The subtree walk when its visits move elements: a group A holds N groups,
// each with one child and its activity cached; switching A off drops the
// cached activity below it, one change per group, and the change handler
// of each group moves that group's child below the group before it (a
// place the walk has passed), which the walk then visits after the rest.
// The control is the same tree and the same walk whose handler looks the
// same two elements up, as the move does, and moves nothing. The walk
// should cost about the same with the moves as without (goal: within twice
// the control): before it went on after a move in proportion to the
// elements it had visited, it cost about 50 and 630 to 830 ms here, over
// 200 times the control.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_SceneGraphContext.h"
#include "ui/kernel/VZKernel_Kernel.h"

namespace
{

using namespace Vuzor;

class CMallocHeap : public IMemoryHeap
{
public:
    void* Allocate(long size, const char*, const char*, const char*, long) override
    {
        return std::aligned_alloc(16, static_cast<std::size_t>((size + 15) / 16 * 16));
    }
    void Free(void* block) override { std::free(block); }
};

CMallocHeap g_Heap;

struct SScene
{
    CPresentation* presentation = nullptr;
    CElement* a = nullptr;
    std::vector<void*> groups;                    // the N groups below A, in order
    std::vector<void*> children;                  // the child of each
    std::unordered_map<void*, std::size_t> place; // of each group
    bool move = false;                            // whether the handler moves
    bool armed = false;                           // only while A is switched off
};

bool OnGlobalActive(CElement& element, const std::uint32_t&, void* user)
{
    auto& scene = *static_cast<SScene*>(user);
    if (!scene.armed || element.GetParent() != scene.a)
    {
        return true;
    }
    const auto found = scene.place.find(element.GetID());
    if (found == scene.place.end() || found->second == 0)
    {
        return true;
    }
    void* const child = scene.children[found->second];
    void* const parent = scene.groups[found->second - 1];
    if (scene.move)
    {
        scene.presentation->Attach(child, parent);
    }
    else
    {
        // The control's handler looks the two elements up as the move
        // does (whether each is live, then each element), and moves nothing.
        CElementHub& hub = *scene.presentation->GetElementHub();
        benchmark::DoNotOptimize(hub.HasElement(child) && hub.HasElement(parent));
        benchmark::DoNotOptimize(hub.GetElement(child));
        benchmark::DoNotOptimize(hub.GetElement(parent));
    }
    return true;
}

void BM_WalkThatMoves(benchmark::State& state, bool move)
{
    CMemoryPoolManager::SetHeap(&g_Heap);
    {
        CKernel kernel;
        CSceneGraphContext context(kernel);
        SScene scene;
        scene.move = move;
        CPresentation* p = kernel.CreatePresentation("bench");
        scene.presentation = p;
        void* root = p->CreateElement("scene", nullptr);
        p->SetRoot(root);
        void* a = p->CreateElement("group", nullptr);
        p->Attach(a, root);
        scene.a = kernel.GetElement(a);
        const auto n = static_cast<std::size_t>(state.range(0));
        for (std::size_t i = 0; i < n; ++i)
        {
            void* group = p->CreateElement("group", nullptr);
            void* child = p->CreateElement("group", nullptr);
            p->Attach(group, a);
            p->Attach(child, group);
            scene.place[group] = scene.groups.size();
            scene.groups.push_back(group);
            scene.children.push_back(child);
        }
        CElementAttributeTrigger trigger(&OnGlobalActive, &scene);
        kernel.GetElementHub()->RegisterTrigger(TYPE_GROUP, ATTRIB_ELEMENT_GLOBALACTIVE_ID, &trigger);
        for (auto _ : state)
        {
            state.PauseTiming();
            scene.a->Set(ATTRIB_ELEMENT_ACTIVE_ID, true);
            for (std::size_t i = 0; i < n; ++i)
            {
                p->Attach(scene.children[i], scene.groups[i]);
                CNodeFacade::GetActive(*kernel.GetElement(scene.groups[i]));
            }
            scene.armed = true;
            state.ResumeTiming();
            scene.a->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
            scene.armed = false;
        }
        kernel.GetElementHub()->UnregisterTrigger(TYPE_GROUP, ATTRIB_ELEMENT_GLOBALACTIVE_ID, &trigger);
        kernel.DeletePresentation(p);
    }
}
BENCHMARK_CAPTURE(BM_WalkThatMoves, Moves, true)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WalkThatMoves, NoMoveControl, false)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
