// The camera scan among 400 shapes against a brute-force scan that tests
// all 60 directions against every shape in one frame, measured in the same
// run: "start" is the scan's start (its one sphere query, in the tick that
// decides to scan), "costliest_step" its costliest later step (the mean
// over runs of each scan's worst) and "whole_scan" the start and all steps,
// each as a fraction of the brute-force frame. "costliest_step_median" is
// the median of each scan's worst step: a step lasts about a microsecond,
// so one interrupt or preemption landing in any of a scan's 63 steps makes
// that step its worst many times over, and on a shared machine about one
// scan in ten is hit; the mean then measures the machine, the median the
// step. Then four orbital cameras following four moving objects among
// 2,000 shapes: "frame_share" is one frame of their ticks as a fraction of
// a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/CameraSystem/aCameraSystem_CameraScan.h"
#include "game/CameraSystem/aCameraSystem_OrbitalCamera.h"
#include "tests/support/aTestSupport_StandInPlayer.h"
#include "tests/support/aTestSupport_TrackedObject.h"
#include "tests/support/kTestSupport_FlatCollision.h"

namespace
{
using tClock = std::chrono::steady_clock;

const kVectorF3 CENTRE(0.0f, 0.0f, 10.0f);
constexpr float RADIUS = 65.25f;

// A fixed scatter: the same shapes every run.
struct tNumbers
{
    std::uint32_t state;
    float next(float lo, float hi)
    {
        state = state * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((state >> 8) & 0xffff) / 65535.0f;
    }
};

double seconds(tClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Every direction against every shape found near the point, in one go.
std::int32_t bruteForce(kCollisionComponent& collision, const aCameraScan& directions, kMask mask)
{
    ktArray<ktCollisionResult<kContactData>> found;
    collision.collideGeom(kGeom::sphere(CENTRE, RADIUS), mask, 0, nullptr, found);
    std::int32_t reached = 0;
    for (std::int32_t i = 0; i < aCameraScan::DIRECTION_COUNT; ++i)
    {
        const kVectorF3& d = directions.getDirection(i).vector;
        float nearest = RADIUS;
        for (const auto& hit : found)
        {
            kRaycastData ray;
            if (hit.instance->getPlacedGeom().intersectsRay(CENTRE, d, RADIUS, ray))
                nearest = std::min(nearest, ray.distance);
        }
        reached += nearest - 3.11f >= 37.5f ? 1 : 0;
    }
    return reached;
}

void BM_ScanAmong400(benchmark::State& state)
{
    kWorld world;
    flattest::tFlatCollision flat{world};
    const kMask mask = flattest::mask("Wall");
    tNumbers numbers{7};
    for (int i = 0; i < 400; ++i)
        flat.sphere(CENTRE + kVectorF3(numbers.next(-60.0f, 60.0f), numbers.next(-60.0f, 60.0f),
                                       numbers.next(0.0f, 60.0f)),
                    numbers.next(0.5f, 2.0f), mask);
    aCameraScan scan;
    scan.initialise(*flat.component, mask);
    scan.setParameters(RADIUS, 37.5f, 70.0f, 25.0f, 3.11f);
    double brute = 0.0;
    double start = 0.0;
    double costliest = 0.0;
    double whole = 0.0;
    std::int64_t steps = 0;
    // Room set aside before timing starts, so that keeping the worsts
    // never allocates between measured steps; a sample of the first scans
    // is plenty for the median.
    std::vector<double> worsts;
    worsts.reserve(1 << 16);
    for (auto _ : state)
    {
        const tClock::time_point b0 = tClock::now();
        benchmark::DoNotOptimize(bruteForce(*flat.component, scan, mask));
        brute += seconds(tClock::now() - b0);

        // The start (one sphere query) runs in the tick that decides to
        // scan; each scan() call is one later tick's step.
        tClock::time_point s0 = tClock::now();
        scan.beginScan(CENTRE);
        tClock::time_point s1 = tClock::now();
        start += seconds(s1 - s0);
        whole += seconds(s1 - s0);
        double worst = 0.0;
        bool done = false;
        steps = 0;
        while (!done)
        {
            s0 = s1;
            done = scan.scan();
            s1 = tClock::now();
            worst = std::max(worst, seconds(s1 - s0));
            whole += seconds(s1 - s0);
            ++steps;
        }
        benchmark::DoNotOptimize(scan.getResult().getCount());
        costliest += worst;
        if (worsts.size() < worsts.capacity())
            worsts.push_back(worst);
    }
    std::nth_element(worsts.begin(), worsts.begin() + static_cast<std::ptrdiff_t>(worsts.size() / 2),
                     worsts.end());
    const double perBrute = brute / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["start"] = start / brute;
    state.counters["costliest_step"] = costliest / brute;
    state.counters["costliest_step_median"] = worsts.empty() ? 0.0 : worsts[worsts.size() / 2] / perBrute;
    state.counters["whole_scan"] = whole / brute;
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["brute_us"] =
        1e6 * brute / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_ScanAmong400)->Unit(benchmark::kMicrosecond);

using tRunner = atTrackedObject<atStandInPlayer<kGameObject>>;

void BM_FourOrbitalCamerasAmong2000(benchmark::State& state)
{
    kWorld world;
    flattest::tFlatCollision flat{world};
    tNumbers numbers{11};
    const kMask wall = flattest::mask("Wall");
    for (int i = 0; i < 2000; ++i)
    {
        const kVectorF3 at(numbers.next(-500.0f, 500.0f), numbers.next(-500.0f, 500.0f),
                           numbers.next(0.0f, 40.0f));
        if (i % 4 == 0)
            flat.box(
                at,
                kVectorF3(numbers.next(2.0f, 10.0f), numbers.next(2.0f, 10.0f), numbers.next(2.0f, 20.0f)),
                wall);
        else
            flat.sphere(at, numbers.next(1.0f, 4.0f), wall);
    }
    tRunner runners[4];
    aOrbitalCamera cameras[4];
    for (int i = 0; i < 4; ++i)
    {
        runners[i].setPosition(kVectorF3(-400.0f + 200.0f * static_cast<float>(i), -400.0f, 5.0f));
        cameras[i].useWorld(world);
        cameras[i].setToFollow(runners[i], false);
    }
    const float dt = 1.0f / 60.0f;
    std::int64_t frame = 0;
    const tClock::time_point start = tClock::now();
    for (auto _ : state)
    {
        // Each runs a slow circle through the clutter.
        for (int i = 0; i < 4; ++i)
        {
            const float a = 0.01f * static_cast<float>(frame) + static_cast<float>(i);
            runners[i].impulse = kVectorF3(-std::sin(a), std::cos(a), 0.0f) * 2.0f;
            runners[i].setPosition(runners[i].getPosition() + runners[i].impulse);
            cameras[i].tick(dt);
        }
        ++frame;
    }
    const double perFrame =
        seconds(tClock::now() - start) / static_cast<double>(std::max<std::int64_t>(frame, 1));
    state.counters["frame_share"] = perFrame / (1.0 / 60.0);
}
BENCHMARK(BM_FourOrbitalCamerasAmong2000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
