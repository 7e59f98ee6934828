// Loading and saving scene files of 1,000 to 100,000 objects (the time per
// object, "per_object", should not grow with the count), and updating a
// graph of 10,000 nodes: the full downward pass against the selective pass over a graph
// where some of the nodes move.
// A file of 100,000 objects is never in the cache when its load or save
// starts again; one of 1,000 would be, every time, and its time per object
// would not be comparable. So every count goes round files (or graphs) that
// together hold 100,000 objects and as many names, and each load or save
// starts on one that the cache has not seen for as long.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

namespace
{

// A file holds at most 65,535 strings: past that, nodes share names.
constexpr int NAMES = 50000;
// The objects of the files (or graphs) a load or save run goes round.
constexpr int ROUND_OBJECTS = 100000;

// How many files of count objects a run goes round.
std::size_t RoundOf(long count)
{
    return static_cast<std::size_t>((ROUND_OBJECTS + count - 1) / count);
}

// A tree of count nodes, fanning out by fan at each level, with names; the
// names of a tree that follows others go on from theirs (firstName).
NiNodePtr BuildTree(int count, int fan, int firstName = 0)
{
    std::vector<NiNode*> nodes;
    nodes.reserve(count);
    NiNodePtr root = new NiNode(0);
    root->SetName("Root");
    nodes.push_back(root);
    for (int i = 1; i < count; ++i)
    {
        auto* node = new NiNode(0);
        node->SetName(("Node " + std::to_string((firstName + i) % NAMES)).c_str());
        node->SetTranslate(NiPoint3(static_cast<float>(i % 7), static_cast<float>(i % 5), 1.0f));
        nodes[static_cast<std::size_t>((i - 1) / fan)]->AttachChild(node);
        nodes.push_back(node);
    }
    return root;
}

void PerObject(benchmark::State& state)
{
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::vector<char> SavedTree(int count, int firstName)
{
    NiNodePtr root = BuildTree(count, 8, firstName);
    NiStream stream;
    stream.InsertObject(root);
    char* buffer = nullptr;
    int size = 0;
    if (!stream.Save(buffer, size))
        return {};
    std::vector<char> bytes(buffer, buffer + size);
    _NiFree(buffer);
    return bytes;
}

void BM_LoadNif(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<std::vector<char>> files;
    for (std::size_t f = 0; f < RoundOf(count); ++f)
    {
        files.push_back(SavedTree(count, static_cast<int>(f) * count));
        if (files.back().empty())
        {
            state.SkipWithError("save refused");
            return;
        }
    }
    long bytes = 0;
    std::size_t next = 0;
    for (auto _ : state)
    {
        std::vector<char>& file = files[next];
        next = (next + 1) % files.size();
        NiStream stream;
        if (!stream.Load(file.data(), static_cast<int>(file.size())))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(stream.GetTopLevelObjectAt(0));
        bytes += static_cast<long>(file.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(bytes);
    PerObject(state);
}

void BM_SaveNif(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<NiNodePtr> graphs;
    for (std::size_t g = 0; g < RoundOf(count); ++g)
        graphs.push_back(BuildTree(count, 8, static_cast<int>(g) * count));
    std::size_t next = 0;
    for (auto _ : state)
    {
        NiStream stream;
        stream.InsertObject(graphs[next]);
        next = (next + 1) % graphs.size();
        char* buffer = nullptr;
        int size = 0;
        if (!stream.Save(buffer, size))
            state.SkipWithError("save refused");
        _NiFree(buffer);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    PerObject(state);
}

void BM_UpdateGraph(benchmark::State& state)
{
    NiNodePtr root = BuildTree(static_cast<int>(state.range(0)), 8);
    float time = 0.0f;
    for (auto _ : state)
    {
        root->Update(time, true);
        time += 0.016f;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Nodes the selective pass started at object visits: object itself, and
// below it every node flagged for selective update whose ancestors up to
// object are flagged too.
long CountVisited(NiAVObject* object)
{
    long count = 1;
    if (auto* node = NiDynamicCast<NiNode>(object))
        for (unsigned int i = 0; i < node->GetArrayCount(); ++i)
            if (NiAVObject* child = node->GetAt(i); child && child->GetSelectiveUpdate())
                count += CountVisited(child);
    return count;
}

// The selective pass over the same graph where every moving-th node keeps
// moving (its transforms are always selected), so the pass walks down to
// those nodes and updates their subtrees: 1 is the whole graph, 1000 ten
// nodes (the first a child of the root), their subtrees and the paths to
// them. Items are the nodes the pass visits; a graph
// where it would stop at the root measures nothing and is refused.
void BM_UpdateGraphSelective(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int moving = static_cast<int>(state.range(1));
    NiNodePtr root = BuildTree(count, 8);
    std::vector<NiAVObject*> order{root};
    for (std::size_t k = 0; k < order.size(); ++k)
        if (auto* node = NiDynamicCast<NiNode>(order[k]))
            for (unsigned int i = 0; i < node->GetArrayCount(); ++i)
                if (NiAVObject* child = node->GetAt(i))
                    order.push_back(child);
    for (std::size_t k = 1; k < order.size(); k += static_cast<std::size_t>(moving))
        order[k]->SetAlwaysSelectedTransforms(true);
    root->Update(0.0f, true);
    root->UpdateNodeBound();
    bool selective = false;
    bool rigid = true;
    root->SetSelectiveUpdateFlags(selective, false, rigid);
    const long visited = CountVisited(root);
    if (visited < 2)
    {
        state.SkipWithError("the pass would visit no node below the root");
        return;
    }
    float time = 0.0f;
    for (auto _ : state)
    {
        root->UpdateSelectedDownwardPass(time);
        time += 0.016f;
    }
    state.counters["visited"] = static_cast<double>(visited);
    state.SetItemsProcessed(state.iterations() * visited);
}

// The file sizes of the load and save runs, in objects.
void FileSizes(benchmark::internal::Benchmark* b)
{
    for (int count : {1000, 10000, 30000, 60000, 100000})
        b->Arg(count);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadNif)->Apply(FileSizes);
BENCHMARK(BM_SaveNif)->Apply(FileSizes);
BENCHMARK(BM_UpdateGraph)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateGraphSelective)
    ->Args({10000, 1})
    ->Args({10000, 10})
    ->Args({10000, 100})
    ->Args({10000, 1000})
    ->Unit(benchmark::kMicrosecond);

} // namespace
