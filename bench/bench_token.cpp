// Token interning and lookup against std::unordered_set<std::string>, in one
// run: interning a set of names (each name already known, as in the game,
// where the same names come back again and again), and comparing names.
// The set has two forms: handed a std::string (its length already known, as
// the peer), and handed the same C string a token is made from, which
// it measures (strlen) and looks up without building a std::string, inserting
// only a name it does not hold.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/Foundation/kFoundation_TokenManager.h"

namespace
{

std::vector<std::string> names()
{
    std::vector<std::string> v;
    for (int i = 0; i < 2000; ++i)
        v.push_back("event_object" + std::to_string(i * 7919 % 10007) + (i % 3 ? "_tick" : "_spawn"));
    return v;
}

void BM_kTokenIntern(benchmark::State& state)
{
    const auto texts = names();
    std::vector<kToken> keep;
    for (const auto& t : texts)
        keep.emplace_back(t.c_str());
    std::size_t i = 0;
    for (auto _ : state)
    {
        kToken t(texts[i++ % texts.size()].c_str());
        benchmark::DoNotOptimize(t.getData());
    }
}

void BM_unorderedSetIntern(benchmark::State& state)
{
    const auto texts = names();
    std::unordered_set<std::string> set(texts.begin(), texts.end());
    std::size_t i = 0;
    for (auto _ : state)
    {
        auto it = set.insert(texts[i++ % texts.size()]).first;
        benchmark::DoNotOptimize(&*it);
    }
}

// A hash that takes the set's strings and plain views alike, so a C string is
// looked up in place (the library hashes both the same way).
struct tViewHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

void BM_unorderedSetInternCString(benchmark::State& state)
{
    const auto texts = names();
    std::unordered_set<std::string, tViewHash, std::equal_to<>> set(texts.begin(), texts.end());
    std::size_t i = 0;
    for (auto _ : state)
    {
        const std::string_view text(texts[i++ % texts.size()].c_str());
        auto it = set.find(text);
        if (it == set.end())
            it = set.emplace(text).first;
        benchmark::DoNotOptimize(&*it);
    }
}

void BM_kTokenCompare(benchmark::State& state)
{
    const auto texts = names();
    std::vector<kToken> tokens;
    for (const auto& t : texts)
        tokens.emplace_back(t.c_str());
    const kToken probe(texts[17].c_str());
    std::size_t i = 0, hits = 0;
    for (auto _ : state)
        hits += tokens[i++ % tokens.size()] == probe;
    benchmark::DoNotOptimize(hits);
}

void BM_stringCompare(benchmark::State& state)
{
    const auto texts = names();
    const std::string probe = texts[17];
    std::size_t i = 0, hits = 0;
    for (auto _ : state)
        hits += texts[i++ % texts.size()] == probe;
    benchmark::DoNotOptimize(hits);
}

} // namespace

BENCHMARK(BM_kTokenIntern);
BENCHMARK(BM_unorderedSetIntern);
BENCHMARK(BM_unorderedSetInternCString);
BENCHMARK(BM_kTokenCompare);
BENCHMARK(BM_stringCompare);
BENCHMARK_MAIN();
