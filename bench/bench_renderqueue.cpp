// The display renderer's render queue against the everyday alternative, a
// std::unordered_map of texture to geometry list for the opaque pass and a
// std::sort of (key, geometry) pairs for the blended pass. One view: 10,000
// geometries queued (9,000 opaque over 200 textures, 1,000 blended at
// scattered depths in three layers), the blended ones sorted back to front,
// both passes read out, the queue emptied for the next view. The queue keeps
// its node blocks from view to view; the std peer is run both keeping its
// storage and making it anew each view.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLGeometry.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLRenderQueue.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_Texture.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"

namespace
{

class BenchTexture : public NiTexture
{
public:
    std::uint32_t GetWidth() const override { return 8; }
    std::uint32_t GetHeight() const override { return 8; }
};

constexpr int ITEMS = 10000;
constexpr int BLENDED = 1000;
constexpr int TEXTURES = 200;

struct Scene
{
    Scene()
    {
        kRenderer::create(*kMemorySystem::get().getDefaultHeap());
        // One render state per texture, as a model group shares one.
        std::vector<NiPropertyStatePtr> opaque;
        for (int i = 0; i < TEXTURES; ++i)
        {
            textures.emplace_back(new BenchTexture());
            NiPropertyStatePtr state = new NiPropertyState();
            auto* texturing = new NiTexturingProperty();
            texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                              new NiTexturingProperty::Map(textures.back(), 0));
            state->SetProperty(texturing);
            opaque.push_back(state);
        }
        for (NiPropertyState* state : opaque)
            states.emplace_back(new kNDLPropertyState(state));
        NiPropertyStatePtr blended = new NiPropertyState();
        auto* alpha = new NiAlphaProperty();
        alpha->SetAlphaBlending(true);
        blended->SetProperty(alpha);
        states.emplace_back(new kNDLPropertyState(blended));
        std::uint32_t x = 2463534242u;
        for (int i = 0; i < ITEMS; ++i)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            auto* g = new kNDLGeometry();
            const bool blend = i % (ITEMS / BLENDED) == 0;
            g->setNDLPropertyState(blend ? states.back().get() : states[x % TEXTURES].get());
            g->setWorldTranslation(
                NiPoint3(static_cast<float>(x % 1000), 0.0f, static_cast<float>((x >> 10) % 1000)));
            g->setAlphaLayer(blend ? (x >> 20) % 3 : 0);
            geometries.emplace_back(g);
        }
    }
    ~Scene()
    {
        geometries.clear();
        states.clear();
        textures.clear();
        kRenderer::destroy();
    }
    std::vector<NiTexturePtr> textures;
    std::vector<std::unique_ptr<kNDLPropertyState>> states;
    std::vector<std::unique_ptr<kNDLGeometry>> geometries;
};

Scene& scene()
{
    static Scene s;
    return s;
}

const NiPoint3 VIEW(0.6f, 0.0f, 0.8f);

void BM_RenderQueue(benchmark::State& state)
{
    Scene& s = scene();
    kNDLRenderQueue queue;
    for (auto _ : state)
    {
        for (const auto& g : s.geometries)
            queue.push(*g);
        queue.sortAlpha(VIEW);
        queue.reset();
        std::uintptr_t sum = 0;
        kNDLGeometry* g = nullptr;
        while (queue.texturePop(g))
            sum += reinterpret_cast<std::uintptr_t>(g);
        queue.reset();
        while (queue.alphaPop(g))
            sum += reinterpret_cast<std::uintptr_t>(g);
        benchmark::DoNotOptimize(sum);
        queue.empty();
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}
BENCHMARK(BM_RenderQueue);

// keep: the map keeps its groups and every list its capacity from view to
// view (nothing allocated after the first view); otherwise the map and the
// list are made anew each view, as a renderer would without a pool.
void stdMapAndSort(benchmark::State& state, bool keep)
{
    Scene& s = scene();
    std::unordered_map<std::uint32_t, std::vector<kNDLGeometry*>> groups;
    std::vector<std::pair<float, kNDLGeometry*>> blended;
    for (auto _ : state)
    {
        for (const auto& g : s.geometries)
        {
            if (g->isBlendingSorted())
            {
                const NiPoint3 p = g->getSortPoint();
                const float key = VIEW.x * p.x + VIEW.y * p.y + VIEW.z * p.z +
                                  static_cast<float>(g->getAlphaLayer()) * -1000000.0f;
                blended.emplace_back(key, g.get());
            }
            else
                groups[kNDLRenderQueue::keyOf(*g)].push_back(g.get());
        }
        std::sort(blended.begin(), blended.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        std::uintptr_t sum = 0;
        for (auto& [key, list] : groups)
        {
            for (kNDLGeometry* g : list)
                sum += reinterpret_cast<std::uintptr_t>(g);
            list.clear();
        }
        for (const auto& [key, g] : blended)
            sum += reinterpret_cast<std::uintptr_t>(g);
        benchmark::DoNotOptimize(sum);
        if (keep)
            blended.clear();
        else
        {
            groups = {};
            blended = {};
        }
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}

void BM_StdMapAndSort(benchmark::State& state)
{
    stdMapAndSort(state, true);
}
BENCHMARK(BM_StdMapAndSort);
void BM_StdMapAndSortFresh(benchmark::State& state)
{
    stdMapAndSort(state, false);
}
BENCHMARK(BM_StdMapAndSortFresh);

} // namespace

BENCHMARK_MAIN();
