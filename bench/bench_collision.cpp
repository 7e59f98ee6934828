// A world's collision per frame: 500 to 32,000 moving spheres re-placed
// through the world's transactions, the world collision pass, and one ray
// (nearest hit) per five shapes, through the hash space, the area growing
// with the count so that the crowding stays the same: the time per shape
// ("per_shape") should not grow with the count. Against the same work done
// by testing all pairs and every shape per ray, and by a sort-and-sweep on x
// (the shapes sorted by their left edge each frame, pairs found by sweeping,
// rays tested against the shapes whose x interval meets the ray's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

namespace
{
constexpr float RAY_LENGTH = 100.0f;

// The same motion for every contender: positions bounce inside the area.
struct tScene
{
    explicit tScene(int shapes)
        : count(shapes), rays(shapes / 5), area(1000.0f * std::sqrt(static_cast<float>(shapes) / 500.0f))
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(0.0f, area);
        std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
        std::uniform_real_distribution<float> size(1.0f, 4.0f);
        std::uniform_real_distribution<float> angle(0.0f, kMath::K_TWO_PI);
        for (int i = 0; i < count; ++i)
        {
            position.push_back(kVectorF3(pos(rng), pos(rng), 0.0f));
            velocity.push_back(kVectorF3(speed(rng), speed(rng), 0.0f));
            radius.push_back(size(rng));
        }
        for (int i = 0; i < rays; ++i)
        {
            const float a = angle(rng);
            origin.push_back(kVectorF3(pos(rng), pos(rng), 0.0f));
            direction.push_back(kVectorF3(kMath::cos(a), kMath::sin(a), 0.0f));
        }
    }
    void step()
    {
        for (int i = 0; i < count; ++i)
        {
            kVectorF3& p = position[i];
            kVectorF3& v = velocity[i];
            p += v;
            if (p.x < 0.0f || p.x > area)
                v.x = -v.x;
            if (p.y < 0.0f || p.y > area)
                v.y = -v.y;
        }
    }
    const int count;
    const int rays;
    const float area;
    std::vector<kVectorF3> position;
    std::vector<kVectorF3> velocity;
    std::vector<float> radius;
    std::vector<kVectorF3> origin;
    std::vector<kVectorF3> direction;
};

void perShape(benchmark::State& state, int shapes)
{
    state.counters["per_shape"] =
        benchmark::Counter(static_cast<double>(shapes),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

class tCounter : public kABCCollisionListener
{
public:
    std::ptrdiff_t getThunk(const char*) const override { return -1; }
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData& c) override
    {
        ++contacts;
        depth += c.depth;
    }
    std::uint64_t contacts = 0;
    float depth = 0.0f;
};

void BM_HashSpace(benchmark::State& state)
{
    tScene scene(static_cast<int>(state.range(0)));
    kWorld* world = new kWorld();
    world->initialise();
    auto* collision = new kCollisionComponent(*world);
    world->addWorldComponent(collision);
    tCounter counter;
    std::vector<kCollisionInstance*> shapes;
    for (int i = 0; i < scene.count; ++i)
    {
        kCollisionSphere* element = collision->loadCollisionSphere(scene.radius[i], 1, 1);
        auto* shape = static_cast<kCollisionInstance*>(
            element->createInstance(kTransform(scene.position[i], 1.0f, kQuatF4(0, 0, 0, 1))));
        shape->setListener(&counter);
        shape->submitActivationTransaction();
        shapes.push_back(shape);
    }
    for (int i = 0; i < 3; ++i)
        world->flushSceneDatabase();
    float nearest = 0.0f;
    for (auto _ : state)
    {
        scene.step();
        for (int i = 0; i < scene.count; ++i)
            shapes[i]->submitTransformTransaction(kTransform(scene.position[i], 1.0f, kQuatF4(0, 0, 0, 1)));
        world->flushSceneDatabase();
        collision->beginCollide();
        collision->collideWorld();
        collision->endCollide();
        for (int r = 0; r < scene.rays; ++r)
        {
            kRaycastData hit;
            collision->raycast(scene.origin[r], scene.direction[r], RAY_LENGTH, 1, 0, nullptr, hit);
            nearest += hit.distance < RAY_LENGTH ? hit.distance : 0.0f;
        }
    }
    benchmark::DoNotOptimize(nearest);
    benchmark::DoNotOptimize(counter.depth);
    state.counters["contacts/frame"] =
        static_cast<double>(counter.contacts) / static_cast<double>(state.iterations());
    perShape(state, scene.count);
    delete world;
}

// The baselines keep their geoms in a plain array and tell each side of a
// touching pair, as the world pass does.
struct tPlain
{
    explicit tPlain(const tScene& scene)
    {
        for (int i = 0; i < scene.count; ++i)
            geoms.push_back(kGeom::sphere(scene.position[i], scene.radius[i]));
    }
    void place(const tScene& scene)
    {
        for (int i = 0; i < scene.count; ++i)
        {
            geoms[i].centre.x = scene.position[i].x;
            geoms[i].centre.y = scene.position[i].y;
        }
    }
    void pair(int a, int b)
    {
        kContactData contact;
        if (kCollider::collide(geoms[a], geoms[b], contact))
        {
            contacts += 2;
            depth += 2.0f * contact.depth;
        }
    }
    float ray(const tScene& scene, int r, int g, float best)
    {
        kRaycastData hit;
        if (kCollider::raycast(scene.origin[r], scene.direction[r], RAY_LENGTH, geoms[g], hit) &&
            hit.distance < best)
            return hit.distance;
        return best;
    }
    std::vector<kGeom> geoms;
    std::uint64_t contacts = 0;
    float depth = 0.0f;
};

void BM_AllPairs(benchmark::State& state)
{
    tScene scene(static_cast<int>(state.range(0)));
    tPlain plain(scene);
    float nearest = 0.0f;
    for (auto _ : state)
    {
        scene.step();
        plain.place(scene);
        for (int a = 0; a < scene.count; ++a)
            for (int b = a + 1; b < scene.count; ++b)
                plain.pair(a, b);
        for (int r = 0; r < scene.rays; ++r)
        {
            float best = kMath::K_FLOAT_MAX;
            for (int g = 0; g < scene.count; ++g)
                best = plain.ray(scene, r, g, best);
            nearest += best < RAY_LENGTH ? best : 0.0f;
        }
    }
    benchmark::DoNotOptimize(nearest);
    benchmark::DoNotOptimize(plain.depth);
    state.counters["contacts/frame"] =
        static_cast<double>(plain.contacts) / static_cast<double>(state.iterations());
    perShape(state, scene.count);
}

void BM_SortAndSweepX(benchmark::State& state)
{
    tScene scene(static_cast<int>(state.range(0)));
    tPlain plain(scene);
    std::vector<int> order(scene.count);
    std::vector<float> left(scene.count);
    float nearest = 0.0f;
    for (auto _ : state)
    {
        scene.step();
        plain.place(scene);
        for (int i = 0; i < scene.count; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](int a, int b)
                  {
                      return plain.geoms[a].centre.x - plain.geoms[a].getRadius() <
                             plain.geoms[b].centre.x - plain.geoms[b].getRadius();
                  });
        for (int i = 0; i < scene.count; ++i)
            left[i] = plain.geoms[order[i]].centre.x - plain.geoms[order[i]].getRadius();
        for (int i = 0; i < scene.count; ++i)
        {
            const kGeom& a = plain.geoms[order[i]];
            const float right = a.centre.x + a.getRadius();
            for (int j = i + 1; j < scene.count && left[j] <= right; ++j)
                plain.pair(order[i], order[j]);
        }
        // A shape can meet a ray only when its x interval meets the ray's; the
        // largest radius bounds how far left of the ray an interval may start.
        const float widest = 4.0f;
        for (int r = 0; r < scene.rays; ++r)
        {
            const float x0 = scene.origin[r].x;
            const float x1 = x0 + scene.direction[r].x * RAY_LENGTH;
            const float lo = std::min(x0, x1);
            const float hi = std::max(x0, x1);
            const int first = static_cast<int>(
                std::lower_bound(left.begin(), left.end(), lo - 2.0f * widest) - left.begin());
            float best = kMath::K_FLOAT_MAX;
            for (int i = first; i < scene.count && left[i] <= hi; ++i)
            {
                const kGeom& g = plain.geoms[order[i]];
                if (g.centre.x + g.getRadius() >= lo)
                    best = plain.ray(scene, r, order[i], best);
            }
            nearest += best < RAY_LENGTH ? best : 0.0f;
        }
    }
    benchmark::DoNotOptimize(nearest);
    benchmark::DoNotOptimize(plain.depth);
    state.counters["contacts/frame"] =
        static_cast<double>(plain.contacts) / static_cast<double>(state.iterations());
    perShape(state, scene.count);
}
} // namespace

BENCHMARK(BM_HashSpace)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000);
// Every pair is a quadratic cost: past a few thousand shapes it only shows that.
BENCHMARK(BM_AllPairs)->Arg(500)->Arg(2000);
BENCHMARK(BM_SortAndSweepX)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000);
BENCHMARK_MAIN();
