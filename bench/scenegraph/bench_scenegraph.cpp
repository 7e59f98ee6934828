// Interning names in the global string table against a hash set of
// std::string, and list items from the shared pool against new/delete.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "scenegraph/main/NiMain_FixedString.h"
#include "scenegraph/main/NiMain_TList.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

namespace
{

// Builds n names that share prefix and suffix and differ in the number between. 7919 and 100003
// are both prime, so the numbers do not repeat for n up to 100003: i = 1 gives 7919, and i = 13
// gives 102947 % 100003 = 2944.
std::vector<std::string> makeNames(int n)
{
    std::vector<std::string> names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names.push_back("Scene Root/Node " + std::to_string(i * 7919 % 100003) + " Bip01 Spine");
    return names;
}

// Interning names that are already interned (the common case: names read
// from a file that the table already holds).
void BM_FixedStringInternExisting(benchmark::State& state)
{
    const auto names = makeNames(static_cast<int>(state.range(0)));
    // Keeps a handle on each name for the whole run, so the timed loop below looks up strings that
    // are already in the table and adds none.
    std::vector<NiFixedString> held;
    for (const std::string& n : names)
        held.emplace_back(n.c_str());
    for (auto _ : state)
        for (const std::string& n : names)
        {
            NiFixedString s(n.c_str());
            benchmark::DoNotOptimize(s);
        }
    // Counts one item per name, so the reported rate can be compared between the two sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnorderedSetInternExisting(benchmark::State& state)
{
    const auto names = makeNames(static_cast<int>(state.range(0)));
    std::unordered_set<std::string> set(names.begin(), names.end());
    for (auto _ : state)
        for (const std::string& n : names)
        {
            // For a name already present, insert adds nothing and returns an iterator to the
            // stored string, which stands in for the interned handle.
            auto it = set.insert(n).first;
            benchmark::DoNotOptimize(&*it);
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Interning new names and releasing them all again.
void BM_FixedStringInternAndRelease(benchmark::State& state)
{
    const auto names = makeNames(static_cast<int>(state.range(0)));
    std::vector<NiFixedString> held;
    // Reserving here, with clear() keeping the capacity, leaves growth of the vector out of the
    // timed rounds.
    held.reserve(names.size());
    for (auto _ : state)
    {
        for (const std::string& n : names)
            held.emplace_back(n.c_str());
        held.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnorderedSetInternAndRelease(benchmark::State& state)
{
    const auto names = makeNames(static_cast<int>(state.range(0)));
    std::unordered_set<std::string> set;
    for (auto _ : state)
    {
        for (const std::string& n : names)
            set.insert(n);
        // Emptying the set makes the next round insert new names again instead of finding old
        // ones.
        set.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Same-sized nodes: what a list item is.
struct Node
{
    Node* next;
    Node* prev;
    void* element;
};

void BM_PooledListItems(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // The list's own address serves as a dummy element; it is stored and never read through here.
    NiTPointerList<void*> list;
    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
            list.AddTail(&list);
        list.RemoveAll();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_NewDeleteNodes(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        Node* head = nullptr;
        Node* tail = nullptr;
        for (int i = 0; i < n; ++i)
        {
            // With tail still null the first node goes into head; later ones are linked from
            // tail->next.
            Node* node = new Node{nullptr, tail, &head};
            (tail ? tail->next : head) = node;
            tail = node;
        }
        while (head)
        {
            // The link has to be read before the delete, since the node's memory is gone
            // afterwards.
            Node* next = head->next;
            delete head;
            head = next;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_FixedStringInternExisting)->Arg(100)->Arg(10000);
BENCHMARK(BM_UnorderedSetInternExisting)->Arg(100)->Arg(10000);
BENCHMARK(BM_FixedStringInternAndRelease)->Arg(100)->Arg(10000);
BENCHMARK(BM_UnorderedSetInternAndRelease)->Arg(100)->Arg(10000);
BENCHMARK(BM_PooledListItems)->Arg(100)->Arg(10000);
BENCHMARK(BM_NewDeleteNodes)->Arg(100)->Arg(10000);

} // namespace
