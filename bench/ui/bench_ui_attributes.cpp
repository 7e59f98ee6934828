// Attribute get and set on a node's attribute map, by declared index, by
// name hash (resolved against the type's hashes) and as a custom attribute,
// against std::unordered_map<uint32_t, std::variant<...>> holding the same
// number of attributes under their name hashes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unordered_map>
#include <variant>

#include "tests/support/VZTestSupport_MallocHeap.h"
#include "ui/kernel/VZKernel_AttributeMap.h"

namespace
{

using namespace Vuzor;

VZTestSupport::CMallocHeap g_Heap;

using TValue = std::variant<bool, std::int32_t, std::uint32_t, float, void*, _VECTOR4, TString>;

// A node map with every float-like attribute set, and a custom one.
struct SNodeFixture
{
    SNodeFixture() { CMemoryPoolManager::SetHeap(&g_Heap); }
    CVariantHeap heap;
    CAttributeMapNode map{heap};
};

const std::uint32_t kOpacity = CHash::Hash("opacity");
const std::uint32_t kCustom = CHash::Hash("customvalue");

void Fill(CAttributeMapNode& map)
{
    map.Set(std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID}, 0.5f, true);
    map.Set(std::uint32_t{ATTRIB_TRANSPARENT_GLOBALOPACITY_ID}, 0.5f, true);
    map.Set(std::uint32_t{ATTRIB_NODE_POSITION_ID}, _VECTOR4{1, 2, 3, 1}, true);
    map.Set(std::uint32_t{ATTRIB_ELEMENT_ACTIVE_ID}, true, true);
    map.Set(kCustom, 0.5f, true);
}

std::unordered_map<std::uint32_t, TValue> MakeHashMap()
{
    std::unordered_map<std::uint32_t, TValue> values;
    for (std::uint32_t i = 0; i < s_NodeTypeInfo.attributeCount; ++i)
    {
        values[s_NodeTypeInfo.attributeHashes[i]] = 0.0f;
    }
    values[kOpacity] = 0.5f;
    values[kCustom] = 0.5f;
    return values;
}

// Reads and writes of one float attribute under the given key: a declared
// index, the declared attribute's name hash, or a custom attribute's hash.
void BM_MapGet(benchmark::State& state, std::uint32_t key)
{
    SNodeFixture f;
    Fill(f.map);
    float out = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(f.map.Get(key, out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK_CAPTURE(BM_MapGet, ByIndex, std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID});
BENCHMARK_CAPTURE(BM_MapGet, ByHash, kOpacity);
BENCHMARK_CAPTURE(BM_MapGet, Custom, kCustom);

void BM_MapSet(benchmark::State& state, std::uint32_t key)
{
    SNodeFixture f;
    Fill(f.map);
    float value = 0;
    for (auto _ : state)
    {
        value += 1.0f;
        benchmark::DoNotOptimize(f.map.Set(key, value, true));
    }
}
BENCHMARK_CAPTURE(BM_MapSet, ByIndex, std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID});
BENCHMARK_CAPTURE(BM_MapSet, ByHash, kOpacity);
BENCHMARK_CAPTURE(BM_MapSet, Custom, kCustom);

void BM_UnorderedMapGet(benchmark::State& state)
{
    SNodeFixture f; // the strings in the variants come from the pool
    auto values = MakeHashMap();
    float out = 0;
    for (auto _ : state)
    {
        auto it = values.find(kOpacity);
        if (it != values.end())
        {
            if (const float* v = std::get_if<float>(&it->second))
            {
                out = *v;
            }
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_UnorderedMapGet);

void BM_UnorderedMapSet(benchmark::State& state)
{
    SNodeFixture f;
    auto values = MakeHashMap();
    float value = 0;
    for (auto _ : state)
    {
        value += 1.0f;
        values[kOpacity] = value;
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(BM_UnorderedMapSet);

} // namespace

BENCHMARK_MAIN();
