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
//
// The forms that left the walks no place of their own to go on from: a
// group P of N components, each of whose visits (by the subtree walk, or
// by the scene update, where storing its clock runs the handler) moves P
// away and back, or moves the component with the sibling before it away
// and back to their places. Each control makes the same look-ups (and, for
// the second, the same scans of P's list that the moves' removals and
// insertions make) and moves nothing. Before the walks kept a place per
// element, at 8,000 components these cost them a pass over the children
// done at every visit: moving P away and back took 250 to 320 ms in the
// optimised build (2.6 and 5.8 s in the sanitizer build) against controls
// under 2.5 ms (16 and 22 ms); the second form is bound by the moves' own
// scans of P's list, as its control is.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_SceneGraphContext.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/kernel/VZKernel_SceneGraph.h"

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

enum class EForm
{
    AncestorAwayAndBack,
    WithBeforeAwayAndBack
};

struct SAdversary
{
    CPresentation* presentation = nullptr;
    void* g = nullptr;
    void* parent = nullptr; // P
    void* x = nullptr;      // outside
    void* y = nullptr;      // outside
    std::vector<void*> children;
    std::unordered_map<void*, std::size_t> place;
    EForm form = EForm::AncestorAwayAndBack;
    bool move = false;
};

// The steps along P's list to `to` (its end when null), as a removal or an
// insertion before it scans.
std::size_t Scan(CElementHub& hub, void* parent, void* to)
{
    std::size_t steps = 0;
    for (CElement* c = hub.GetElement(parent)->GetFirstChild(); c != nullptr && c->GetID() != to;
         c = c->GetNextSibling())
    {
        ++steps;
    }
    return steps;
}

void Disturb(SAdversary& s, CElement& e)
{
    const auto found = s.place.find(e.GetID());
    if (found == s.place.end())
    {
        return;
    }
    CPresentation& p = *s.presentation;
    CElementHub& hub = *p.GetElementHub();
    if (s.form == EForm::AncestorAwayAndBack)
    {
        if (s.move)
        {
            p.Attach(s.parent, s.x);
            p.Attach(s.parent, s.g);
        }
        else
        {
            benchmark::DoNotOptimize(hub.HasElement(s.parent) && hub.HasElement(s.x));
            benchmark::DoNotOptimize(hub.GetElement(s.parent));
            benchmark::DoNotOptimize(hub.HasElement(s.parent) && hub.HasElement(s.g));
            benchmark::DoNotOptimize(hub.GetElement(s.g));
        }
        return;
    }
    const std::size_t k = found->second;
    if (k == 0)
    {
        return;
    }
    void* const before = s.children[k - 1];
    void* const self = s.children[k];
    void* const next = k + 1 < s.children.size() ? s.children[k + 1] : ID_NONE;
    if (s.move)
    {
        p.Attach(before, s.y);
        p.Attach(self, s.y);
        p.Attach(before, next, s.parent);
        p.Attach(self, next, s.parent);
    }
    else
    {
        benchmark::DoNotOptimize(Scan(hub, s.parent, before));
        benchmark::DoNotOptimize(Scan(hub, s.parent, self));
        benchmark::DoNotOptimize(Scan(hub, s.parent, next));
        benchmark::DoNotOptimize(Scan(hub, s.parent, next));
    }
}

bool OnClock(CElement& element, const std::uint32_t&, void* user)
{
    Disturb(*static_cast<SAdversary*>(user), element);
    return true;
}

void BM_AdversarialMoves(benchmark::State& state, EForm form, bool sceneUpdate, bool move)
{
    CMemoryPoolManager::SetHeap(&g_Heap);
    {
        CKernel kernel;
        CSceneGraphContext context(kernel);
        SAdversary s;
        s.form = form;
        s.move = move;
        CPresentation* p = kernel.CreatePresentation("bench");
        s.presentation = p;
        void* root = p->CreateElement("scene", nullptr);
        p->SetRoot(root);
        s.g = p->CreateElement("group", nullptr);
        p->Attach(s.g, root);
        s.parent = p->CreateElement("group", nullptr);
        p->Attach(s.parent, s.g);
        s.x = p->CreateElement("group", nullptr);
        s.y = p->CreateElement("group", nullptr);
        const auto n = static_cast<std::size_t>(state.range(0));
        for (std::size_t i = 0; i < n; ++i)
        {
            void* c = p->CreateElement("component", nullptr);
            p->Attach(c, s.parent);
            s.place[c] = i;
            s.children.push_back(c);
        }
        CElement& start = *kernel.GetElement(root);
        CElementAttributeTrigger trigger(&OnClock, &s);
        if (sceneUpdate)
        {
            kernel.GetElementHub()->RegisterTrigger(TYPE_COMPONENT, ATTRIB_TIMECONTEXT_TIME_ID, &trigger);
        }
        CSceneGraph& scene = *p->GetSceneGraph();
        long time = 0;
        for (auto _ : state)
        {
            if (sceneUpdate)
            {
                // A new time each update, so that every clock stores it.
                scene.GetSceneMessenger().SetGlobalTime(++time);
                scene.Update();
                benchmark::DoNotOptimize(scene.GetSceneMessenger().GetActiveCount());
            }
            else
            {
                std::size_t visited = 0;
                WalkSubtree(start,
                            [&](CElement& e)
                            {
                                ++visited;
                                Disturb(s, e);
                                return true;
                            });
                benchmark::DoNotOptimize(visited);
            }
        }
        if (sceneUpdate)
        {
            kernel.GetElementHub()->UnregisterTrigger(TYPE_COMPONENT, ATTRIB_TIMECONTEXT_TIME_ID, &trigger);
        }
        kernel.DeletePresentation(p);
    }
}
#define VZ_ADVERSARIAL(name, form, scene)                                                                    \
    BENCHMARK_CAPTURE(BM_AdversarialMoves, name##_Moves, form, scene, true)                                  \
        ->Arg(8000)                                                                                          \
        ->Unit(benchmark::kMillisecond);                                                                     \
    BENCHMARK_CAPTURE(BM_AdversarialMoves, name##_NoMoveControl, form, scene, false)                         \
        ->Arg(8000)                                                                                          \
        ->Unit(benchmark::kMillisecond)
VZ_ADVERSARIAL(WalkAncestorAwayAndBack, EForm::AncestorAwayAndBack, false);
VZ_ADVERSARIAL(WalkWithBeforeAwayAndBack, EForm::WithBeforeAwayAndBack, false);
VZ_ADVERSARIAL(UpdateAncestorAwayAndBack, EForm::AncestorAwayAndBack, true);
VZ_ADVERSARIAL(UpdateWithBeforeAwayAndBack, EForm::WithBeforeAwayAndBack, true);
#undef VZ_ADVERSARIAL

} // namespace

BENCHMARK_MAIN();
