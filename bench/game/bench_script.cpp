// A level script calling "Inventory_HasItem" 100,000 times in one loop
// against the same loop calling a bare native closure (one that only
// answers true), both run on the object's script instance with the level's
// inventory holding the item. The counter "ratio" is the first loop's time
// over the second's, measured in the same run as the thread's processor
// time (the machine may be shared, and time spent waiting for a processor
// is no loop's); "hits" checks that every call found the item.
#include <benchmark/benchmark.h>

#include <time.h>

#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "framework/ScriptSystem/kScriptSystem.h"
#include "game/ScriptSystem/aScriptSystem_GameObjectScript.h"
#include "tests/framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"

namespace
{
constexpr int CALLS = 100000;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

SQInteger bare(HSQUIRRELVM vm)
{
    sq_pushbool(vm, SQTrue);
    return 1;
}

class tSetup : public objtest::ObjectFixture
{
public:
    void TestBody() override {}

    void up()
    {
        kScriptSystem::create(*kMemorySystem::get().getDefaultHeap());
        kScriptSystem::get()->initialise();
        kScriptSystem::get()->startup();
        registerFactory_aGameObjectScript();
        SetUp();
        HSQUIRRELVM vm = kScriptSystem::get()->getVM();
        sq_pushroottable(vm);
        sq_pushstring(vm, "bare", -1);
        sq_newclosure(vm, &bare, 0);
        sq_newslot(vm, -3, SQFalse);
        sq_pop(vm, 1);
        setValue(
            addRecord("Thing", "Probe", 1), "script",
            kToken("bareFn = null;\n"
                   "hits = 0;\n"
                   "function loopHas(n) { local hit = 0;\n"
                   "  for (local i = 0; i < n; i += 1) { if (Inventory_HasItem(\"key\", 1)) hit += 1; }\n"
                   "  hits = hit; }\n"
                   "function loopBare(n) { bareFn = ::bare; local hit = 0;\n"
                   "  for (local i = 0; i < n; i += 1) { if (bareFn(\"key\", 1)) hit += 1; }\n"
                   "  hits = hit; }\n"
                   "function report() { ::hits <- hits; }\n"));
        initialise();
        inventory.addItem(kToken("key"), false, 1);
        level.inventory = &inventory;
        probe = manager.getGameObject(kToken("Probe"));
    }
    void run(const char* loop) { probe->processMessage(kToken(loop), objtest::args(std::int32_t(CALLS))); }
    SQInteger hits()
    {
        probe->processMessage(kToken("report"), objtest::args());
        return SquirrelVM::GetRootTable()->GetValue("hits").ToInteger();
    }

    kInventory inventory;
    kGameObject* probe = nullptr;
};

tSetup& setup()
{
    static tSetup* s = []
    {
        auto* made = new tSetup();
        made->up();
        return made;
    }();
    return *s;
}

void BM_InventoryHasItemFromScript(benchmark::State& state)
{
    tSetup& s = setup();
    double nativeSeconds = 0.0;
    double bareSeconds = 0.0;
    SQInteger hits = 0;
    for (auto _ : state)
    {
        const double t0 = threadSeconds();
        s.run("loopHas");
        const double t1 = threadSeconds();
        hits += s.hits();
        const double t2 = threadSeconds();
        s.run("loopBare");
        const double t3 = threadSeconds();
        nativeSeconds += t1 - t0;
        bareSeconds += t3 - t2;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["hits"] = static_cast<double>(hits) / runs;
    state.counters["has_item_ms"] = nativeSeconds / runs * 1e3;
    state.counters["bare_ms"] = bareSeconds / runs * 1e3;
    state.counters["ratio"] = bareSeconds > 0.0 ? nativeSeconds / bareSeconds : 0.0;
}
BENCHMARK(BM_InventoryHasItemFromScript)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
