// kHeap against the C library on small, medium and large allocate/release
// mixes: a window of live blocks where each step releases one block chosen at
// random and allocates a new one in its place. Large blocks are compared with
// calloc, since the arenas hand out their blocks cleared to zero.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/MemorySystem/kMemorySystem.h"

namespace
{

struct Mix
{
    std::size_t lo, hi;
    int live;
};
const Mix MIXES[] = {{1, 240, 4096}, {300, 30000, 512}, {40000, 200000, 32}};

std::vector<std::uint32_t> sequence(std::size_t n, std::uint32_t seed)
{
    std::vector<std::uint32_t> v(n);
    std::uint32_t x = seed;
    for (auto& e : v)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        e = x;
    }
    return v;
}

template <class Alloc, class Free>
void run(benchmark::State& state, Alloc alloc, Free release)
{
    const Mix& mix = MIXES[state.range(0)];
    const auto rnd = sequence(1 << 16, 12345);
    std::vector<void*> slots(mix.live, nullptr);
    std::size_t i = 0;
    for (auto& s : slots)
        s = alloc(mix.lo + rnd[i++ & 0xFFFF] % (mix.hi - mix.lo));
    for (auto _ : state)
    {
        const std::uint32_t r = rnd[i++ & 0xFFFF];
        void*& slot = slots[r % slots.size()];
        release(slot);
        slot = alloc(mix.lo + (r >> 8) % (mix.hi - mix.lo));
        benchmark::DoNotOptimize(slot);
    }
    for (auto& s : slots)
        release(s);
}

void BM_kHeap(benchmark::State& state)
{
    kMemorySystem& ms = kMemorySystem::get();
    static kABCHeap* heap = ms.createHeap("BenchHeap", nullptr, true, false);
    run(
        state, [&](std::size_t n) { return ms.malloc(n, 16, heap); }, [&](void* p) { ms.free(p); });
}

void BM_glibcMalloc(benchmark::State& state)
{
    if (state.range(0) == 2)
        run(state, [](std::size_t n) { return std::calloc(1, n); }, [](void* p) { std::free(p); });
    else
        run(state, [](std::size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

} // namespace

BENCHMARK(BM_kHeap)->Arg(0)->Arg(1)->Arg(2)->ArgName("small0_medium1_large2");
BENCHMARK(BM_glibcMalloc)->Arg(0)->Arg(1)->Arg(2)->ArgName("small0_medium1_large2");
BENCHMARK_MAIN();
