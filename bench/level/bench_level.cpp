// The demo level from the built disc against the 16.7 ms of a 60 Hz frame.
// A frame: the world's tick, the light manager's stages, and the passes the
// play state draws with its default settings (the sky, the level's world
// from a camera over the start, the bloom; 640 x 480, rasterised on two
// threads, presented at the retrace); each frame is timed on its own, and
// the counters give the median and the 99th percentile in milliseconds and
// as fractions of the budget (the aims: median at most 0.8, 99th percentile
// at most 1.0), and the median of the processor time the whole process
// spent on a frame (all threads: what the frame costs however busy the
// machine is). The same frame without the bloom shows what the level's own
// drawing costs. The load: the level's
// nine load steps from MAIN.PAK, priming (every geometry file read and made
// into renderer data) and the first frame, from a cold asset cache.
// The sim backend also keeps a text record of every graphics call (emptied
// each frame), so these times are an upper bound of the host's.
// Limitations: the load is the level's own; the time from the menu to the
// level's first frame waits for the menus to launch a level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "framework/TextPakSystem/kTextPakSystem.h"
#include "tests/support/kTestSupport_DemoLevel.h"

namespace
{
constexpr double BUDGET_MS = 1000.0 / 60.0;

// The engine as far as a level needs it, once for the program.
struct tEngine
{
    tEngine()
    {
        kABCHeap& heap = demolevel::heap();
        registerFactory_kWorld();
        registerBrevindoClasses();
        registerBrevindoObjectMasks();
        ready = kTextPakSystem::create("kTextPakSystem", heap) && kDDFSystem::create("kDDFSystem", heap) &&
                kWorldSystem::create("kWorldSystem", heap) && demolevel::startWorldSystems() &&
                demolevel::mountDisc(QUORVEL_BUILT_DISC, why);
        if (ready)
            kDDFSystem::get()->setPakDirectory("GAMEDATA", "");
        pl::gxRasterSetThreads(2);
        pl::gxSimRasterise(true);
    }
    // A level loaded and primed; null (with the reason) when it fails.
    kGameLevel* loadLevel()
    {
        auto* game = new (demolevel::heap()) kGameLevel();
        if (!game->initialise(&inventory, *kDDFSystem::get(), 1, false))
        {
            why = "the level cannot be initialised";
            delete game;
            return nullptr;
        }
        const std::vector<int> results =
            demolevel::load(*game, kTokenPath("LEVELS\\DEMO.TBW"), kTokenPath("LEVELS\\DEMOSKY.TBW"));
        if (!game->getWorld() || results.size() != 9 || demolevel::prime(*game) < 0)
        {
            why = std::string("the demo level does not load: ") + game->getLastError().c_str();
            delete game;
            return nullptr;
        }
        return game;
    }
    bool ready = false;
    std::string why;
    kInventory inventory;
};

tEngine& engine()
{
    static tEngine* e = new tEngine();
    return *e;
}

// Seconds of processor time of every thread of the process so far.
double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

void BM_LevelFrame(benchmark::State& state)
{
    const bool bloom = state.range(0) != 0;
    tEngine& e = engine();
    kGameLevel* game = e.ready ? e.loadLevel() : nullptr;
    if (!game)
    {
        state.SkipWithError(e.why.c_str());
        return;
    }
    const kCameraParams camera = demolevel::overview();
    for (int i = 0; i < 10; ++i) // warm: threads started, lights attached
        demolevel::drawFrame(*game, camera, true, bloom);
    std::vector<double> frames, work;
    for (auto _ : state)
    {
        const double cpu = processSeconds();
        const auto start = std::chrono::steady_clock::now();
        game->getWorld()->tick(1.0f / 60.0f);
        demolevel::frame(game->getWorld());
        demolevel::drawFrame(*game, camera, true, bloom);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        frames.push_back(took.count() * 1000.0);
        work.push_back((processSeconds() - cpu) * 1000.0);
    }
    state.counters["cpu_median_ms"] = percentile(work, 0.5);
    const double median = percentile(frames, 0.5), p99 = percentile(frames, 0.99);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["median_x_budget"] = median / BUDGET_MS;
    state.counters["p99_x_budget"] = p99 / BUDGET_MS;
    delete game;
}
BENCHMARK(BM_LevelFrame)
    ->ArgName("bloom")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

void BM_LevelLoad(benchmark::State& state)
{
    tEngine& e = engine();
    if (!e.ready)
    {
        state.SkipWithError(e.why.c_str());
        return;
    }
    const kCameraParams camera = demolevel::overview();
    std::vector<double> loads;
    for (auto _ : state)
    {
        kAssetSystem::get()->flush();
        const auto start = std::chrono::steady_clock::now();
        kGameLevel* game = e.loadLevel();
        if (!game)
        {
            state.SkipWithError(e.why.c_str());
            return;
        }
        demolevel::drawFrame(*game, camera);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        loads.push_back(took.count() * 1000.0);
        delete game;
    }
    state.counters["median_ms"] = percentile(loads, 0.5);
    state.counters["max_ms"] = percentile(loads, 1.0);
}
BENCHMARK(BM_LevelLoad)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
