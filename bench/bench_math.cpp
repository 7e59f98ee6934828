// Throughput of the engine's vector, matrix, quaternion and transform maths.

#include "engine/Math/kMath_Matrix.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times single maths operations on small fixed inputs, most of them derived from makeVectors and
// makeRotation. Some loops run over 1,024 vectors held in memory, others repeat one operation on
// one value. Results go through DoNotOptimize so that the compiler cannot drop the work. Where a
// result is fed back into the next step, the figure is the latency of a dependent chain and not
// the rate of independent operations.
std::vector<kVectorF3> makeVectors(std::size_t n)
{
    std::vector<kVectorF3> v;
    v.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float f = static_cast<float>(i);
        // y starts at 1 and only grows, so no vector has zero length when it is normalised. Index
        // 12 gives (0, 7, 0.5).
        v.emplace_back(f * 0.25f - 3.0f, 1.0f + f * 0.5f, 2.0f - f * 0.125f);
    }
    return v;
}

kQuatF4 makeRotation(float angle)
{
    float s;
    float c;
    kMath::sinCos(angle * 0.5f, s, c);
    // The axis (0.48, 0.6, -0.64) has length 1, as 0.2304 + 0.36 + 0.4096 = 1, so with the sine
    // and cosine of the half angle this is a unit quaternion.
    return kQuatF4(0.48f * s, 0.6f * s, -0.64f * s, c);
}

void BM_VectorNormalize(benchmark::State& state)
{
    std::vector<kVectorF3> v = makeVectors(1024);
    for (auto _ : state)
    {
        for (kVectorF3& x : v)
        {
            benchmark::DoNotOptimize(x.normalized());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_VectorNormalize);

void BM_VectorCrossDot(benchmark::State& state)
{
    const std::vector<kVectorF3> v = makeVectors(1024);
    for (auto _ : state)
    {
        float sum = 0.0f;
        // Starts at 1 because each vector is paired with the one before it, which makes 1,023
        // pairs. The cross product is perpendicular to v[i], so every term is zero apart from
        // rounding.
        for (std::size_t i = 1; i < v.size(); ++i)
        {
            sum += v[i].cross(v[i - 1]).dot(v[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1023);
}
BENCHMARK(BM_VectorCrossDot);

void BM_PointTimesMatrix(benchmark::State& state)
{
    const std::vector<kVectorF3> v = makeVectors(1024);
    kMatrixF44 m(makeRotation(0.7f));
    // Adds a translation in x, so the matrix is more than a pure rotation.
    m.m[3][0] = 5.0f;
    for (auto _ : state)
    {
        for (const kVectorF3& p : v)
        {
            benchmark::DoNotOptimize(p * m);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_PointTimesMatrix);

void BM_MatrixMultiply(benchmark::State& state)
{
    kMatrixF44 a(makeRotation(0.3f));
    const kMatrixF44 b(makeRotation(1.1f));
    for (auto _ : state)
    {
        // Each product needs the one before it, so the multiplications cannot overlap.
        a = a * b;
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixMultiply);

void BM_QuaternionRotate(benchmark::State& state)
{
    const std::vector<kVectorF3> v = makeVectors(1024);
    const kQuatF4 q = makeRotation(0.9f);
    for (auto _ : state)
    {
        for (const kVectorF3& p : v)
        {
            benchmark::DoNotOptimize(q.rotate(p));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}
BENCHMARK(BM_QuaternionRotate);

void BM_QuaternionSlerp(benchmark::State& state)
{
    const kQuatF4 a = makeRotation(0.2f);
    const kQuatF4 b = makeRotation(2.0f);
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a.slerped(b, t));
        // Steps through about a thousand blend factors and returns to 0 once t has reached 1.
        t = t < 1.0f ? t + 0.001f : 0.0f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuaternionSlerp);

void BM_MatrixToQuaternion(benchmark::State& state)
{
    const kMatrixF44 m(makeRotation(1.3f));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m.toQuaternion());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixToQuaternion);

void BM_TransformCompose(benchmark::State& state)
{
    kTransform a(kVectorF3(1, 2, 3), 1.0f, makeRotation(0.4f));
    const kTransform b(kVectorF3(-1, 0, 0.5f), 1.0f, makeRotation(-0.3f));
    for (auto _ : state)
    {
        // Chained like the matrix product; both scales are 1, so repeated composition does not
        // make the scale grow or shrink.
        a = a * b;
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransformCompose);
} // namespace

BENCHMARK_MAIN();
