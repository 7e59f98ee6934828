// One frame of the UI runtime over a presentation of 2,000 elements: the
// kernel's Update (the presentation processes its "onUpdate" event), the
// scene graph's walk (clocks, windows, activity, the active list in tree
// order) and the kernel's Apply (the traverser calls a record for every
// node, which reads its global transform from the cache). The allocations
// the runtime asks of its heap during the measured frames are counted and
// reported; a steady frame makes none.
//
// The baseline does the same work on standard containers: a vector of
// element records walked in pre-order with a vector stack, the same window
// test, the active ids collected in a vector, then a loop over them reading
// a cached matrix through a callback.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/kernel/VZKernel_Kernel.h"

namespace
{

using namespace Vuzor;

constexpr int kElements = 2000;
constexpr int kFanOut = 8;

class CCountingHeap : public IMemoryHeap
{
public:
    void* Allocate(long size, const char*, const char*, const char*, long) override
    {
        ++allocations;
        return std::aligned_alloc(16, static_cast<std::size_t>((size + 15) / 16 * 16));
    }
    void Free(void* block) override { std::free(block); }
    long allocations = 0;
};

CCountingHeap g_Heap;

float g_Sink = 0.0f;

void ReadTransform(ETraverseType, CElement& element, void*)
{
    g_Sink += CNodeFacade::GetGlobalTransform(element).m[12];
}

void BM_RuntimeFrame(benchmark::State& state)
{
    CMemoryPoolManager::SetHeap(&g_Heap);
    {
        CKernel kernel;
        CPresentation* p = kernel.CreatePresentation("bench");
        void* root = p->CreateElement("scene", nullptr);
        p->SetRoot(root);
        std::vector<void*> ids{root};
        for (int n = 1; n < kElements; ++n)
        {
            void* e = p->CreateElement(n % 5 == 0 ? "group" : "node", nullptr);
            p->Attach(e, ids[static_cast<std::size_t>((n - 1) / kFanOut)]);
            CElement* element = p->GetElement(e);
            element->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{1.0f * static_cast<float>(n), 0, 0, 0});
            if (n % 7 == 0)
            {
                element->Set(ATTRIB_ASSET_TIMEOFFSET_ID, std::int32_t{0});
                element->Set(ATTRIB_ASSET_DURATION_ID, std::int32_t{1 << 30});
            }
            ids.push_back(e);
        }
        CElementTraverseTriggers record;
        record.m_pfnTraverse = &ReadTransform;
        CElementTraverser::TObserverTypes types;
        types.push_back(TYPE_NODE);
        types.push_back(TYPE_GROUP);
        kernel.GetElementTraverser()->RegisterTraverse(TRAVERSE_1, types, &record);

        long time = 0;
        const auto frame = [&]
        {
            time += 16;
            const long times[] = {time, -1};
            kernel.Update(times, nullptr);
            p->GetSceneGraph()->GetSceneMessenger().SetGlobalTime(time);
            p->GetSceneGraph()->Update();
            kernel.Apply(nullptr);
        };
        frame(); // the first frame fills the caches
        const long before = g_Heap.allocations;
        for (auto _ : state)
        {
            frame();
        }
        state.counters["allocations_per_frame"] =
            static_cast<double>(g_Heap.allocations - before) / static_cast<double>(state.iterations());
        state.counters["active"] = p->GetSceneGraph()->GetSceneMessenger().GetActiveCount();
        kernel.GetElementTraverser()->UnregisterTraverse(TRAVERSE_1, types, &record);
    }
    CMemoryPoolManager::SetHeap(nullptr);
    benchmark::DoNotOptimize(g_Sink);
}
BENCHMARK(BM_RuntimeFrame);

struct SPlainElement
{
    int firstChild = -1, nextSibling = -1, lastChild = -1;
    bool active = true;
    bool hasWindow = false;
    int timeOffset = 0, duration = 0;
    bool timeActive = true;
    bool globalActive = true;
    std::array<float, 16> global{};
};

void PlainRead(SPlainElement& e)
{
    g_Sink += e.global[12];
}

void BM_PlainFrame(benchmark::State& state)
{
    std::vector<SPlainElement> elements(kElements);
    for (int n = 1; n < kElements; ++n)
    {
        SPlainElement& parent = elements[static_cast<std::size_t>((n - 1) / kFanOut)];
        if (parent.lastChild < 0)
        {
            parent.firstChild = n;
        }
        else
        {
            elements[static_cast<std::size_t>(parent.lastChild)].nextSibling = n;
        }
        parent.lastChild = n;
        elements[static_cast<std::size_t>(n)].hasWindow = n % 7 == 0;
        elements[static_cast<std::size_t>(n)].duration = 1 << 30;
        elements[static_cast<std::size_t>(n)].global[12] = static_cast<float>(n);
    }
    std::vector<int> active;
    active.reserve(kElements + 1);
    std::vector<std::pair<int, long>> stack;
    stack.reserve(64);
    std::vector<void (*)(SPlainElement&)> callbacks{&PlainRead};
    long time = 0;
    for (auto _ : state)
    {
        time += 16;
        active.clear();
        stack.clear();
        stack.emplace_back(0, time);
        while (!stack.empty())
        {
            const auto [index, parentTime] = stack.back();
            stack.pop_back();
            SPlainElement& e = elements[static_cast<std::size_t>(index)];
            bool in = e.active;
            if (in && e.hasWindow)
            {
                in = parentTime >= e.timeOffset && parentTime <= e.timeOffset + e.duration;
                e.timeActive = in;
            }
            if (!in)
            {
                continue;
            }
            active.push_back(index);
            // Children pushed in reverse so they come off in order.
            std::array<int, kFanOut + 1> children{};
            int count = 0;
            for (int c = e.firstChild; c >= 0; c = elements[static_cast<std::size_t>(c)].nextSibling)
            {
                children[static_cast<std::size_t>(count++)] = c;
            }
            while (count > 0)
            {
                stack.emplace_back(children[static_cast<std::size_t>(--count)], parentTime);
            }
        }
        for (int index : active)
        {
            for (auto callback : callbacks)
            {
                callback(elements[static_cast<std::size_t>(index)]);
            }
        }
        benchmark::DoNotOptimize(active.data());
    }
    benchmark::DoNotOptimize(g_Sink);
}
BENCHMARK(BM_PlainFrame);

} // namespace

BENCHMARK_MAIN();
