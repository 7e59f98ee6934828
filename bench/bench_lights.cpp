// Re-testing lit instances against static lights: 2,000 instances queued
// for the light manager (the queueing is not timed), each tested against 200 static point lights (the
// distance test, then the registry's offer under the limit of four, which
// ranks by influence when the instance is full), against the plainest thing
// that picks the same lights: for every instance, the influence of every
// light in reach, then std::partial_sort for the four strongest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/LightSystem/kLightSystem_Manager.h"
#include "engine/LightSystem/kLightSystem_Registry.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

namespace
{
// Sets the engine's light manager and a hand-written ranking loop the same task on the same
// scattered points. tLitWorld builds a world with static lights and lit instances and ticks it
// until the first light tests can run; the timed loop then covers processInstances alone. The
// plain version keeps lights and positions in vectors and ranks them itself. Both finish by
// counting the attached lights, at most four per instance, so the two "attached" counters can be
// checked against each other.
constexpr int INSTANCES = 2000;
constexpr int LIGHTS = 200;
constexpr float SIDE = 100.0f;
constexpr float LIGHT_RADIUS = 15.0f;

class tElement : public kElement
{
public:
    explicit tElement(kWorldComponent& component) : kElement(component) { setStateFlags(ELEMENT_LOADED); }
};

class tLit : public kRenderableInstance
{
public:
    tLit(kElement& element, const kVectorF3& at)
        : kRenderableInstance(element, kTransform(at, 1.0f, kQuatF4(0, 0, 0, 1)), 1.0f, PROPERTY_LIT)
    {
    }
    // Only a ring of zero or more submits the activation; a negative ring does nothing.
    void ring(std::int32_t, std::int32_t newRing) override
    {
        if (newRing >= 0)
            submitActivationTransaction();
    }
};

// A fixed scatter (a small linear congruential sequence).
struct tScatter
{
    std::uint32_t state = 12345;
    float next()
    {
        // The product wraps modulo 2^32. The top 24 bits fit a float exactly, so the result runs
        // from 0 up to, but not including, SIDE.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * SIDE;
    }
    // Each point uses two draws from the sequence. Both benchmarks start from the same seed and
    // draw all lights before any instance, which gives them the same layout.
    kVectorF3 point() { return kVectorF3(next(), next(), 0.0f); }
};

kLight pointLight(float strength)
{
    kLight light;
    light.m_type = kLight::LIGHT_POINT;
    light.m_radius = LIGHT_RADIUS;
    light.m_strength = strength;
    light.m_linearAttenuation = 0.1f;
    return light;
}

struct tLitWorld
{
    tLitWorld()
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        // The light system outlives a tLitWorld, and the library may call the benchmark several
        // times in one process, so it is created only once.
        if (!kLightSystem::get())
            kLightSystem::create(kString("kLightSystem"), heap);
        kViewerSetup viewers;
        // A radius of 1,000 around the viewer takes in the whole 100 by 100 field.
        viewers.getPebble(0)->getRadiuses()[0] = 10 * SIDE;
        world = new kWorld();
        world->initialise(viewers, kWorld::DEFAULT_WIDTH, kTokenPath());
        world->getSphereView().setFinalized(true);
        world->getSphereView().getRoot().setSphere(kSphere(kVectorF3(0, 0, 0), 10 * SIDE));
        world->registerWorldableSystem(*kLightSystem::get());
        lights = world->getWorldComponentAs<kLightComponent>(*kLightSystem::get());
        element = new tElement(*lights);
        tScatter scatter;
        for (int l = 0; l < LIGHTS; ++l)
        {
            // Strengths rise from 0.2 to 0.399, so lights at equal distance still differ in
            // influence.
            kLightElement* e = lights->loadElement(pointLight(0.2f + 0.001f * static_cast<float>(l)), false,
                                                   LIGHT_UPDATE_STATIC);
            const kVectorF3 p = scatter.point();
            e->createInstance(kTransform(p, 1.0f, kQuatF4(0, 0, 0, 1)));
        }
        for (int i = 0; i < INSTANCES; ++i)
            instances.push_back(new tLit(*element, scatter.point()));
        // Each round ticks the world and then runs the manager, so the activations submitted by
        // ring are dealt with before timing starts.
        for (int n = 0; n < 4; ++n)
        {
            world->tick(0.1f);
            runManager();
        }
    }
    ~tLitWorld() { delete world; }
    void runManager()
    {
        kLightManager& manager = *lights->getLightManager();
        manager.primeTimer(kTimer::toCounter(100.0));
        manager.runStages();
    }
    kWorld* world;
    kLightComponent* lights;
    tElement* element;
    std::vector<tLit*> instances;
};

void BM_LightManagerReTest(benchmark::State& state)
{
    tLitWorld w;
    kLightManager& manager = *w.lights->getLightManager();
    for (auto _ : state)
    {
        // Queueing is the transactions' work, not the re-test's.
        state.PauseTiming();
        for (tLit* i : w.instances)
            manager.queueInstance(*i);
        // Primed again for every pass, and outside the timed part, as processInstances is called
        // directly here and not through runManager.
        manager.primeTimer(kTimer::toCounter(100.0));
        state.ResumeTiming();
        manager.processInstances();
    }
    std::int64_t attached = 0;
    // An instance may have no light set at all; it then adds nothing to the count.
    for (tLit* i : w.instances)
        if (const kLightCollection::tLightSet* set = w.lights->getRegistry()->getLightCollection(*i))
            attached += set->getCount();
    state.counters["attached"] = static_cast<double>(attached);
}
BENCHMARK(BM_LightManagerReTest);

struct tPlainLight
{
    kLight light;
    kVectorF3 position;
};

void BM_PartialSortRanking(benchmark::State& state)
{
    tScatter scatter;
    std::vector<tPlainLight> lights;
    for (int l = 0; l < LIGHTS; ++l)
        lights.push_back(tPlainLight{pointLight(0.2f + 0.001f * static_cast<float>(l)), scatter.point()});
    std::vector<kVectorF3> instances;
    for (int i = 0; i < INSTANCES; ++i)
        instances.push_back(scatter.point());
    std::vector<std::vector<const tPlainLight*>> chosen(INSTANCES);
    // Holds pointers into lights, which must therefore not grow from here on. Room for all 200
    // lights is reserved, so filling it never reallocates.
    std::vector<std::pair<float, const tPlainLight*>> candidates;
    candidates.reserve(LIGHTS);
    const kVectorF3 axis(1, 0, 0);
    for (auto _ : state)
    {
        for (int i = 0; i < INSTANCES; ++i)
        {
            const kVectorF3& p = instances[static_cast<std::size_t>(i)];
            candidates.clear();
            for (const tPlainLight& l : lights)
            {
                const float dx = p.x - l.position.x;
                const float dy = p.y - l.position.y;
                const float dz = p.z - l.position.z;
                // Light radius plus 1.0 for the instance: 15 + 1 = 16, compared as squares against
                // 256. Such a circle covers about 804 of the field's 10,000 square units, so an
                // instance away from the edges has about 16 of the 200 lights in reach.
                const float limit = l.light.m_radius + 1.0f;
                if (dx * dx + dy * dy + dz * dz <= limit * limit)
                    candidates.emplace_back(kLightCollection::getLightInfluence(l.light, l.position, axis, p),
                                            &l);
            }
            // With three candidates keep is 3 and all of them are sorted; with none it is 0 and
            // the instance gets an empty list.
            const std::size_t keep = std::min<std::size_t>(4, candidates.size());
            std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(keep),
                              candidates.end(),
                              [](const auto& a, const auto& b) { return a.first > b.first; });
            std::vector<const tPlainLight*>& mine = chosen[static_cast<std::size_t>(i)];
            // clear keeps the capacity, so later passes refill the list without allocating.
            mine.clear();
            for (std::size_t k = 0; k < keep; ++k)
                mine.push_back(candidates[k].second);
        }
        benchmark::DoNotOptimize(chosen.data());
    }
    std::int64_t attached = 0;
    for (const auto& c : chosen)
        attached += static_cast<std::int64_t>(c.size());
    state.counters["attached"] = static_cast<double>(attached);
}
BENCHMARK(BM_PartialSortRanking);
} // namespace

BENCHMARK_MAIN();
