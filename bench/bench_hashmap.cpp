// ktHashMap (fixed chains, items in a lite pool) against std::unordered_map:
// filling a map with N keys, lookups that hit and that miss, and erasing
// every key. N is 1,000 and 20,000: with 1,009 chains the first fits the
// table, the second makes chains about 20 long; the 31-chain map shows a
// small map pushed far past its size. Each ktHashMap has a peer of the same
// bucket count that never rehashes (a load factor that is never reached),
// so both walk chains of the same length; the growing std map is kept as
// the everyday reference. With 20,000 keys in 31 chains a lookup or erase
// walks hundreds of items, one dependent load each, in the same order and
// over the same bytes for both maps (one 32-byte item or node per key): those
// cases measure the cache's load-to-load latency, and the two maps tie there
// within the run-to-run spread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"

namespace
{
using tLarge = ktHashMap<std::uint32_t, std::uint32_t, 1, 1009, 256>;
using tSmall = ktHashMap<std::uint32_t, std::uint32_t, 1, 31, 32>;
using tStd = std::unordered_map<std::uint32_t, std::uint32_t>;

// A std map held at a fixed bucket count: the library rounds a request up
// to a prime of its own table (31 stays 31; 1,009 becomes 1,031, which
// gives the std map slightly shorter chains than its peer).
template <std::size_t BUCKETS>
struct tStdFixed : tStd
{
    tStdFixed()
    {
        max_load_factor(1.0e9f);
        rehash(BUCKETS);
    }
};
using tStdLarge = tStdFixed<1009>;
using tStdSmall = tStdFixed<31>;

// Distinct pseudo-random keys; the misses are keys not among them.
std::vector<std::uint32_t> makeKeys(std::size_t n, std::uint32_t seed)
{
    std::vector<std::uint32_t> keys(n);
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < n; ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        keys[i] = (x & ~1u) | (seed & 1u); // hit keys even, miss keys odd
    }
    return keys;
}

template <class MAP>
void put(MAP& map, std::uint32_t key, std::uint32_t value)
{
    if constexpr (std::is_base_of_v<tStd, MAP>)
        map.emplace(key, value);
    else
        map.insert(key, value);
}

template <class MAP>
bool has(const MAP& map, std::uint32_t key)
{
    if constexpr (std::is_base_of_v<tStd, MAP>)
        return map.find(key) != map.end();
    else
        return map.exists(key);
}

template <class MAP>
void erase(MAP& map, std::uint32_t key)
{
    if constexpr (std::is_base_of_v<tStd, MAP>)
        map.erase(key);
    else
        map.remove(key);
}

template <class MAP>
void BM_Insert(benchmark::State& state)
{
    const auto keys = makeKeys(static_cast<std::size_t>(state.range(0)), 0x1234u);
    for (auto _ : state)
    {
        MAP map;
        for (std::uint32_t k : keys)
            put(map, k, k);
        benchmark::DoNotOptimize(&map);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class MAP>
void lookup(benchmark::State& state, std::uint32_t probeSeed)
{
    const auto keys = makeKeys(static_cast<std::size_t>(state.range(0)), 0x1234u);
    const auto probes = probeSeed == 0x1234u ? keys : makeKeys(keys.size(), probeSeed);
    MAP map;
    for (std::uint32_t k : keys)
        put(map, k, k);
    for (auto _ : state)
    {
        std::size_t found = 0;
        for (std::uint32_t k : probes)
            found += has(map, k);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class MAP>
void BM_LookupHit(benchmark::State& state)
{
    lookup<MAP>(state, 0x1234u);
}

template <class MAP>
void BM_LookupMiss(benchmark::State& state)
{
    lookup<MAP>(state, 0x4321u);
}

template <class MAP>
void BM_Erase(benchmark::State& state)
{
    const auto keys = makeKeys(static_cast<std::size_t>(state.range(0)), 0x1234u);
    for (auto _ : state)
    {
        state.PauseTiming();
        MAP map;
        for (std::uint32_t k : keys)
            put(map, k, k);
        state.ResumeTiming();
        for (std::uint32_t k : keys)
            erase(map, k);
        benchmark::DoNotOptimize(&map);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

#define QUORVEL_HASHMAP_BENCH(FN)                                                                          \
    BENCHMARK_TEMPLATE(FN, tLarge)->Arg(1000)->Arg(20000);                                                 \
    BENCHMARK_TEMPLATE(FN, tStdLarge)->Arg(1000)->Arg(20000);                                              \
    BENCHMARK_TEMPLATE(FN, tSmall)->Arg(1000)->Arg(20000);                                                 \
    BENCHMARK_TEMPLATE(FN, tStdSmall)->Arg(1000)->Arg(20000);                                              \
    BENCHMARK_TEMPLATE(FN, tStd)->Arg(1000)->Arg(20000);

QUORVEL_HASHMAP_BENCH(BM_Insert)
QUORVEL_HASHMAP_BENCH(BM_LookupHit)
QUORVEL_HASHMAP_BENCH(BM_LookupMiss)
QUORVEL_HASHMAP_BENCH(BM_Erase)

} // namespace

BENCHMARK_MAIN();
