// Expanding and checking 200 clip files as a clip does when its file loads
// (header, payload allocated on the heap, UCL NRV2B expansion with its
// result and length checked, every track record and tag checked, payload
// freed) against bare ucl_nrv2b_decompress_safe_8 of the same streams into
// one ready buffer, in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <ucl/ucl.h>

#include "engine/AnimationSystem/kAnimationSystem_Animation.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "tools/anim/animformat.h"

namespace
{
constexpr int CLIPS = 200;

struct Setup
{
    Setup()
    {
        std::uint32_t x = 7;
        auto next = [&x](std::uint32_t n)
        {
            x = x * 1103515245u + 12345u;
            return (x >> 16) % n;
        };
        for (int i = 0; i < CLIPS; ++i)
        {
            // 10 to 49 bones, 10 to 89 keys per channel, smooth-ish values:
            // the sizes of character clips.
            animformat::Clip c;
            c.duration = 1.0f + static_cast<float>(next(4));
            c.positionWidths = {static_cast<std::uint8_t>(1 + next(2)), 1,
                                static_cast<std::uint8_t>(1 + next(2))};
            const std::uint32_t bones = 10 + next(40);
            for (std::uint32_t b = 0; b < bones; ++b)
            {
                c.boneMap.push_back(static_cast<std::uint8_t>(b));
                animformat::BoneTrack t;
                const std::uint32_t keys = 10 + next(80);
                std::uint16_t v = static_cast<std::uint16_t>(next(200));
                for (std::uint32_t k = 0; k < keys; ++k)
                {
                    const auto time = static_cast<std::uint16_t>(k * 65535 / keys);
                    t.positionTimes.push_back(time);
                    t.rotationTimes.push_back(time);
                    v = static_cast<std::uint16_t>(v + next(5));
                    for (auto& plane : t.positions)
                        plane.push_back(v);
                    t.rotations.push_back(0xE0000000u | (v * 0x10001u + next(64)));
                }
                t.scaleTimes = {0};
                t.scales = {128};
                c.bones.push_back(t);
            }
            c.tags = {{0, "start"}, {30000, "step"}, {60000, "end"}};
            std::vector<std::uint8_t> file;
            std::string error;
            if (!animformat::file(c, file, error))
                std::fprintf(stderr, "bench_animation: %s\n", error.c_str());
            payloadBytes += animformat::payload(c).size();
            maxPayload = std::max<std::size_t>(maxPayload, animformat::payload(c).size());
            files.push_back(file);
        }
        out.resize(maxPayload);
    }
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<std::uint8_t> out;
    std::size_t payloadBytes = 0;
    std::size_t maxPayload = 0;
};

Setup& setup()
{
    static Setup s;
    return s;
}

std::uint32_t be32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

void BM_BareUclNrv2b(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state)
        for (const auto& f : s.files)
        {
            ucl_uint length = be32(f.data() + 8);
            const int r = ucl_nrv2b_decompress_safe_8(f.data() + 12, static_cast<ucl_uint>(f.size() - 12),
                                                      s.out.data(), &length, nullptr);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(s.out.data());
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.payloadBytes));
}
BENCHMARK(BM_BareUclNrv2b)->Unit(benchmark::kMicrosecond);

void BM_ClipExpandAndCheck(benchmark::State& state)
{
    Setup& s = setup();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    kString message;
    for (auto _ : state)
        for (const auto& f : s.files)
        {
            unsigned char* payload =
                kAnimation::expandFile(f.data(), static_cast<std::uint32_t>(f.size()), heap, message);
            const bool ok =
                payload && kAnimation::validatePayload(payload, be32(f.data() + 8), false, message);
            benchmark::DoNotOptimize(ok);
            kPooledObject::deleteArray(payload);
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.payloadBytes));
}
BENCHMARK(BM_ClipExpandAndCheck)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
