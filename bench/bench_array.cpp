// ktArray<int> against std::vector<int>: appends, iteration and insertion at
// the front.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"

namespace
{
// The array is created and destroyed inside the timed loop with no reserve, so growth and release
// are part of the result, as in vectorAppend.
void ktArrayAppend(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        ktArray<int> array;
        for (int i = 0; i < n; ++i)
            array.add(i);
        benchmark::DoNotOptimize(array.begin());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void vectorAppend(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        std::vector<int> vector;
        for (int i = 0; i < n; ++i)
            vector.push_back(i);
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void ktArrayIterate(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    ktArray<int> array;
    // Reserving and filling happen before the timed loop, so only the walk over the elements is
    // measured.
    array.reserve(n);
    for (int i = 0; i < n; ++i)
        array.add(i);
    for (auto _ : state)
    {
        // With n = 65536 the sum is 2,147,450,880, just under the signed 32-bit limit, so any
        // larger size needs the 64-bit type.
        std::int64_t sum = 0;
        for (int v : array)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void vectorIterate(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    std::vector<int> vector;
    vector.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        vector.push_back(i);
    for (auto _ : state)
    {
        std::int64_t sum = 0;
        for (int v : vector)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Each value goes in front of the earlier ones, so the array ends in reverse order, n - 1 first.
void ktArrayInsertFront(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        ktArray<int> array;
        for (int i = 0; i < n; ++i)
            array.insertAt(0, i);
        benchmark::DoNotOptimize(array.begin());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Each insertion shifts all the elements already there, so n insertions make n * (n - 1) / 2
// moves.
void vectorInsertFront(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        std::vector<int> vector;
        for (int i = 0; i < n; ++i)
            vector.insert(vector.begin(), i);
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
} // namespace

// Each pair of benchmarks takes the same sizes, so its results can be compared line by line.
BENCHMARK(ktArrayAppend)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(vectorAppend)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(ktArrayIterate)->Arg(1024)->Arg(65536);
BENCHMARK(vectorIterate)->Arg(1024)->Arg(65536);
// Front insertion grows with the square of the size: 64 elements cost 2,016 moves and 1024 cost
// 523,776, so the sizes stop well below those of the other pairs.
BENCHMARK(ktArrayInsertFront)->Arg(64)->Arg(1024);
BENCHMARK(vectorInsertFront)->Arg(64)->Arg(1024);

BENCHMARK_MAIN();
