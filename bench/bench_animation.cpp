// Expanding and checking 200 clip files as a clip does when its file loads
// (header, payload allocated on the heap, UCL NRV2B expansion with its
// result and length checked, every track record and tag checked, payload
// freed) against bare ucl_nrv2b_decompress_safe_8 of the same streams into
// one ready buffer, in one run.
//
// Playing: a 64-bone clip sampled forward frame by frame (60 per second)
// through the skeleton's key caches against a naive sampler that searches
// the key times and decodes both keys of every channel every frame; the
// heap requests per frame are counted on a test heap that holds the
// skeleton and its transforms. And the counter-warped slerp against a
// <cmath> slerp (acos and sin) over the same pairs, with the largest angle
// between their answers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <ucl/ucl.h>

#include "bench/bench_AnimationData.h"
#include "engine/AnimationSystem/kAnimationSystem_Animation.h"
#include "engine/AnimationSystem/kAnimationSystem_SkeletalAnimation.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "tests/support/kTestSupport_AssetDisc.h"
#include "tests/support/kTestSupport_GateHeap.h"
#include "tools/anim/animformat.h"
#include "tools/pak/pakformat.h"

namespace
{
constexpr int CLIPS = 200;

using benchanim::Numbers;

// Holds the compressed files, the total and largest payload sizes, and the ready buffer for the
// bare expansion. The fixed seed gives the same 200 files on each run, so both expansion
// benchmarks do the same work.
struct Setup
{
    Setup()
    {
        Numbers next(7);
        for (int i = 0; i < CLIPS; ++i)
        {
            // 10 to 49 bones, 10 to 89 keys per channel, smooth-ish values:
            // the sizes of character clips.
            animformat::Clip c;
            c.duration = 1.0f + static_cast<float>(next(4));
            // next(2) gives 0 or 1, so the first and third widths are 1 or 2 while the middle one
            // is fixed at 1.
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
                    // Dividing by keys rather than keys - 1 leaves the last key short of 65535:
                    // with 10 keys the times run 0, 6553, 13107 and so on up to 58981. With at
                    // most 89 keys no two times coincide.
                    const auto time = static_cast<std::uint16_t>(k * 65535 / keys);
                    t.positionTimes.push_back(time);
                    t.rotationTimes.push_back(time);
                    // v starts below 200 and gains 0 to 4 per key, so neighbouring keys stay
                    // close. After 89 keys it is at most 199 + 89 * 4 = 555, far from wrapping.
                    v = static_cast<std::uint16_t>(v + next(5));
                    for (auto& plane : t.positions)
                        plane.push_back(v);
                    // The multiplication puts v in both 16-bit halves: 0x00C8 becomes 0x00C800C8.
                    // As v stays at or below 555, the sum never reaches the top three bits, which
                    // the mask sets in every key.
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
            // These are sizes before compression. Both expansion benchmarks report their
            // throughput in these bytes, so their rates can be compared directly.
            payloadBytes += animformat::payload(c).size();
            maxPayload = std::max<std::size_t>(maxPayload, animformat::payload(c).size());
            files.push_back(file);
        }
        // Only after the loop is the largest payload known. At that size the one buffer serves
        // each file without allocating inside the timed loop.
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

// Reads four bytes, most significant first: 00 00 01 2C gives 300. The casts come before the
// shifts because a byte promotes to a signed int, which a value of 0x80 or more shifted by 24
// would overflow.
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
            // The expanded length sits at byte 8 of the file and the stream starts at byte 12. UCL
            // takes length as the room in the output and overwrites it with the bytes written, so
            // it is read afresh for each file.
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
            // The && keeps validatePayload from running on a null payload. Allocation, checking
            // and the release below all fall inside the timed loop, as they are part of the cost
            // being compared.
            const bool ok =
                payload && kAnimation::validatePayload(payload, be32(f.data() + 8), false, message);
            benchmark::DoNotOptimize(ok);
            kPooledObject::deleteArray(payload);
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.payloadBytes));
}
BENCHMARK(BM_ClipExpandAndCheck)->Unit(benchmark::kMicrosecond);
// ---- Playing ----

constexpr int BONES = 64;
constexpr float CLIP_SECONDS = 2.0f;
constexpr float FRAME = 1.0f / 60.0f;

// A model of 64 bones in a chain of chains and a 2 s clip that animates
// every bone: 60 position and rotation keys, 4 scale keys per bone.
struct Playing
{
    // The archive has to be mounted before the clip and model load, since their paths name entries
    // in it. A failure in any step aborts, so the benchmarks never run on a half-built clip or
    // model.
    Playing()
    {
        Numbers next(11);
        const animformat::Model m = benchanim::chainModel(BONES);
        const animformat::Clip c = benchanim::everyBoneClip(next, BONES, CLIP_SECONDS);
        std::vector<std::uint8_t> clipFile, archive;
        std::string error;
        pakformat::File clipEntry, modelEntry;
        clipEntry.name = "PLAY.TAF";
        modelEntry.name = "PLAY.TMF";
        modelEntry.bytes = animformat::model(m);
        if (!animformat::file(c, clipEntry.bytes, error) ||
            !pakformat::build({clipEntry, modelEntry}, archive, error, 32) || !assetdisc::mount(archive))
        {
            std::fprintf(stderr, "bench_animation: %s\n", error.c_str());
            std::abort();
        }
        clip = new kAnimation(kTokenPath("PLAY.TAF"));
        model = new kModel(kTokenPath("PLAY.TMF"));
        clip->incRefCount();
        clip->load();
        model->load();
        // Loading is finished by settle, and a result other than 1 counts as failure here.
        if (assetdisc::settle(*clip) != 1 || assetdisc::settle(*model) != 1)
        {
            std::fprintf(stderr, "bench_animation: the clip or model did not load\n");
            std::abort();
        }
    }
    kAnimation* clip = nullptr;
    kModel* model = nullptr;
};

// Built on the first call and shared, so the cached and the naive sampler play the same clip on
// the same model.
Playing& playing()
{
    static Playing p;
    return p;
}

// What the skeleton and the instance around it keep, on one heap.
struct Rig : kPooledObject
{
    explicit Rig(kModel& model) : skeleton(model) {}
    kSkeletalAnimation skeleton;
    ktArray<kTransform> locals, models;
};

// Steps one frame and wraps at the clip's end, keeping the remainder: about 2.0167 becomes 0.0167.
// Both samplers start at 0 and step with this, so they visit the same times.
float advance(float seconds)
{
    seconds += FRAME;
    return seconds > CLIP_SECONDS ? seconds - CLIP_SECONDS : seconds;
}

void BM_SkeletonSampledThroughKeyCaches(benchmark::State& state)
{
    Playing& p = playing();
    kTestGateHeap heap("BenchRig");
    Rig* rig = new (heap) Rig(*p.model);
    rig->skeleton.reset(*p.clip);
    rig->skeleton.setup(rig->locals, rig->models);
    float seconds = 0;
    // Taken after reset and setup, so the counter shows only what playing requests. The heap
    // belongs to this call, and the rig on it must be deleted before the heap goes out of scope.
    const int requestsBefore = heap.requests;
    for (auto _ : state)
    {
        rig->skeleton.update(seconds, rig->locals, nullptr, 0, 0);
        benchmark::DoNotOptimize(rig->locals[BONES - 1].rotation);
        seconds = advance(seconds);
    }
    state.counters["heap_requests_per_frame"] =
        static_cast<double>(heap.requests - requestsBefore) / static_cast<double>(state.iterations());
    delete rig;
}
BENCHMARK(BM_SkeletonSampledThroughKeyCaches);

// The same channel without a cache: search, decode both keys, interpolate.
std::int32_t around(const unsigned char* times, std::uint32_t count, unsigned short time)
{
    // Keys up to lo are earlier than time, and keys from hi on are not. The starting values -1 and
    // count lie outside the list and are never read. The result is the first key at or after time,
    // or count if there is none: for keys 0, 100, 200 and time 150 it is 2.
    std::int32_t lo = -1, hi = static_cast<std::int32_t>(count);
    while (hi - lo > 1)
    {
        const std::int32_t mid = (lo + hi) / 2;
        if (kAnimationRead::be16(times + 2 * mid) < time)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// second must be at least 1 and below the key count, which the caller sees to. Two keys at the
// same time give 0 instead of a division by zero. Keys at 100 and 200 with time 150 give 0.5.
float fraction(const unsigned char* times, std::int32_t second, unsigned short time)
{
    const int t0 = kAnimationRead::be16(times + 2 * (second - 1)),
              t1 = kAnimationRead::be16(times + 2 * second);
    return t1 == t0 ? 0.0f : static_cast<float>(time - t0) / static_cast<float>(t1 - t0);
}

// locals must already hold BONES entries. The loop starts at bone 1, so entry 0 is left as the
// caller made it. The track of each bone is used without a check, which holds because this clip
// animates every bone.
void naiveSample(const kAnimation& clip, const kModel& model, float seconds, std::vector<kTransform>& locals)
{
    const unsigned short time = kAnimationKeyTime(seconds, clip.getDuration());
    for (std::uint32_t bone = 1; bone < BONES; ++bone)
    {
        kTransform& out = locals[bone];
        out = model.getBoneBindPose(bone);
        const std::uint32_t track = clip.getBoneTrack(bone);
        // The track table holds big-endian 32-bit offsets, counted from the start of the payload,
        // to each track's record.
        const unsigned char* r = clip.getPayload() + kAnimationRead::be32(clip.getTrackTable() + 4 * track);
        const std::uint32_t np = kAnimationRead::be16(r), nr = kAnimationRead::be16(r + 2),
                            ns = kAnimationRead::be16(r + 4);
        // The record opens with three 16-bit key counts, and the time lists start at byte 12, two
        // bytes per key, one after the other. With 60, 60 and 4 keys they start at bytes 12, 132
        // and 252.
        const unsigned char* pt = r + 12;
        const unsigned char* rt = pt + 2 * np;
        const unsigned char* st = rt + 2 * nr;
        const std::uint32_t counts[3] = {np, nr, ns};
        const unsigned char* lists[3] = {pt, rt, st};
        for (int channel = 0; channel < 3; ++channel)
        {
            const std::int32_t f = around(lists[channel], counts[channel], time);
            // a and b are the keys on either side of time. At or before the first key both are 0,
            // and past the last both are the last one (f = 60 of 60 gives 59), so w is 0 and the
            // end key is held.
            const std::uint32_t a = f == 0 ? 0 : static_cast<std::uint32_t>(f - 1);
            const std::uint32_t b =
                static_cast<std::uint32_t>(f) == counts[channel] ? a : static_cast<std::uint32_t>(f);
            const float w = a == b || f == 0 ? 0.0f : fraction(lists[channel], f, time);
            if (channel == 0)
            {
                // Both keys are decoded even when a equals b or w is 0, and nothing is kept for
                // the next frame. This is the work that the key caches are measured against.
                const kVectorF3 p0 = clip.restorePosition(track, a, bone),
                                p1 = clip.restorePosition(track, b, bone);
                out.setTranslate(p0 * (1.0f - w) + p1 * w);
            }
            else if (channel == 1)
                out.rotation =
                    kAnimationSlerp::slerp(clip.restoreRotation(track, a), clip.restoreRotation(track, b), w);
            else
            {
                const float s0 = clip.restoreScale(track, a), s1 = clip.restoreScale(track, b);
                out.scale = s0 + w * (s1 - s0);
            }
        }
    }
}

void BM_SkeletonSampledNaively(benchmark::State& state)
{
    Playing& p = playing();
    std::vector<kTransform> locals(BONES);
    float seconds = 0;
    for (auto _ : state)
    {
        naiveSample(*p.clip, *p.model, seconds, locals);
        benchmark::DoNotOptimize(locals[BONES - 1].rotation);
        seconds = advance(seconds);
    }
}
BENCHMARK(BM_SkeletonSampledNaively);

// ---- Slerp ----

constexpr int PAIRS = 1024;

struct SlerpCase
{
    kQuatF4 a, b;
    float t;
};

// Turns 16 bits of the generator into a value from -1 (0) to 1 (65535) for each component, then
// scales the result to unit length. x is the caller's state, so successive calls give different
// quaternions.
kQuatF4 unit(std::uint32_t& x)
{
    auto next = [&x]
    {
        x = x * 1103515245u + 12345u;
        return static_cast<float>((x >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
    };
    kQuatF4 q(next(), next(), next(), next());
    q.normalizeExact();
    return q;
}

const std::vector<SlerpCase>& slerpCases()
{
    // Made once, on the first call, so both slerp benchmarks time the same pairs.
    static const std::vector<SlerpCase> cases = []
    {
        std::vector<SlerpCase> out;
        std::uint32_t x = 5;
        for (int i = 0; i < PAIRS; ++i)
        {
            // The weight cycles through 0, 1/16 and so on up to 1, then starts again at i = 17, so
            // both ends of the range are covered.
            SlerpCase c{unit(x), unit(x), static_cast<float>(i % 17) / 16.0f};
            out.push_back(c);
        }
        return out;
    }();
    return cases;
}

// The textbook slerp along the shorter arc.
kQuatF4 mathSlerp(const kQuatF4& a, const kQuatF4& b, float t)
{
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    kQuatF4 e = b;
    // A quaternion and its negative are the same rotation. Negating b when the dot product is
    // negative picks the shorter arc and leaves c from 0 up, ready for acos.
    if (c < 0)
    {
        e = b * -1.0f;
        c = -c;
    }
    // Near 1 the angle, and with it the sine divided by below, goes to zero. From about 1.8
    // degrees down, a normalised linear mix is used instead.
    if (c > 0.9995f)
    {
        kQuatF4 q = a * (1 - t) + e * t;
        q.normalizeExact();
        return q;
    }
    // The two weights follow from the angle: at 90 degrees and t = 0.5 both are sin 45 / sin 90,
    // about 0.707.
    const float angle = std::acos(c), s = std::sin(angle);
    return a * (std::sin((1 - t) * angle) / s) + e * (std::sin(t * angle) / s);
}

void BM_SlerpCounterWarped(benchmark::State& state)
{
    const std::vector<SlerpCase>& cases = slerpCases();
    double worst = 0;
    // The comparison runs before the timed loop, so its cost is not measured.
    for (const SlerpCase& c : cases)
    {
        const kQuatF4 p = kAnimationSlerp::slerp(c.a, c.b, c.t), q = mathSlerp(c.a, c.b, c.t);
        // The absolute value treats a quaternion and its negative as equal. Rounding can push the
        // dot product just above 1, where acos would return NaN, hence the min.
        const double dot =
            std::min(1.0, std::fabs(static_cast<double>(p.x) * q.x + static_cast<double>(p.y) * q.y +
                                    static_cast<double>(p.z) * q.z + static_cast<double>(p.w) * q.w));
        // The rotation angle is twice the angle between the quaternions: a dot product of 0.5
        // means 120 degrees.
        worst = std::max(worst, 2 * std::acos(dot) * 180 / M_PI);
    }
    for (auto _ : state)
        for (const SlerpCase& c : cases)
            benchmark::DoNotOptimize(kAnimationSlerp::slerp(c.a, c.b, c.t));
    state.counters["worst_angle_degrees"] = worst;
    // Each iteration covers the whole table, so the reported rate is slerps per second, not
    // passes.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * PAIRS);
}
BENCHMARK(BM_SlerpCounterWarped);

void BM_SlerpCmath(benchmark::State& state)
{
    const std::vector<SlerpCase>& cases = slerpCases();
    for (auto _ : state)
        for (const SlerpCase& c : cases)
            benchmark::DoNotOptimize(mathSlerp(c.a, c.b, c.t));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * PAIRS);
}
BENCHMARK(BM_SlerpCmath);
} // namespace

BENCHMARK_MAIN();
