// 50 attackers swinging a quarter turn a frame among 300 objects (one hurt
// sphere each, on a 20 x 15 grid 10 or 30 apart): each attacker's melee component
// step, which first picks the objects near its strike node, against the
// same sweeps tested against every hurt sphere of the level with no
// picking. Both halves run interleaved in one benchmark; the counter
// "ratio" is the picked time over the unpicked one. Victims are cleared
// every fourth frame (a full turn), so strikes, their line-of-sight rays
// and their messages recur.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "framework/QuerySystem/kQuerySystem.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "support/kTestSupport_FlatCollision.h"
#include "tests/game/AttackSystem/aAttackSystem_MeleeSupport.h"
#include "tests/game/AttackSystem/aAttackSystem_TestPak.h"

namespace
{
constexpr int OBJECTS = 300;
constexpr int ATTACKERS = 50;

class kHurtableArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<meleetest::kMeleeTarget>(record, err);
    }
};
TESSAN_DEFINE_TYPEINFO(kHurtableArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kHurtableArchetype, objtest::kTestThingArchetype)

// The grid's spacing, the benchmark's argument: at 10 the picking sphere
// (radius 60) holds about a third of the level, at 30 a few objects.
float g_spacing = 10.0f;

kVectorF3 place(int i)
{
    return kVectorF3(static_cast<float>(i % 20) * g_spacing, static_cast<float>(i / 20) * g_spacing, 5.0f);
}

class tArena : public objtest::ObjectFixture
{
public:
    void TestBody() override {}

    void up()
    {
        SetUp();
        registerFactory_kHurtableArchetype();
        setDDFs({{"Hurtable", objtest::ddfText("kHurtable")}});
        for (int i = 0; i < OBJECTS; ++i)
            addRecord("Hurtable", ("H" + std::to_string(i)).c_str(), i + 1, place(i));
        initialise();
        meleeLevel.world = &world;
        meleeLevel.manager = &manager;
        meleeLevel.queries.initialise(world);
        aAttackSystem::create(kString("aAttackSystem"), *kMemorySystem::get().getDefaultHeap());
        aAttackSystem::get()->attachTextPak(&pak);
        pak.add("MELEE.ADF",
                "<ADF><Melee><Attacks><Attack name=\"swing\"><Range value=\"10\"/>"
                "<Radius value=\"4\"/><Damage value=\"1\"/><Knockback duration=\"0\" speed=\"0\"/>"
                "<Targets><Vulnerable type=\"Avatar\"/></Targets></Attack></Attacks></Melee></ADF>");
        kString why;
        const aAttackSystem::tHandle handle =
            aAttackSystem::get()->loadMeleeAttackComponent(kTokenPath("MELEE.ADF"), why);
        for (int i = 0; i < OBJECTS; ++i)
        {
            auto* object = static_cast<meleetest::kMeleeTarget*>(thing(("H" + std::to_string(i)).c_str()));
            objects.push_back(object);
            flat.sphere(place(i), 1.0f, flattest::mask("Avatar"),
                        static_cast<kABCCollisionListener*>(object));
        }
        // The unpicked half tests every hurt sphere of the level.
        kSphereQuery* all = meleeLevel.queries.createSphereQuery();
        all->initialise(1000.0f, flattest::mask("Avatar"), 0, 0.0f, 0.0f);
        all->select(kVectorF3(10.0f * g_spacing, 7.0f * g_spacing, 5.0f), 1000.0f, flattest::mask("Avatar"),
                    0, everything);
        meleeLevel.queries.releaseSphereQuery(*all);
        for (int i = 0; i < ATTACKERS; ++i)
        {
            aMeleeAttackComponent* melee =
                aAttackSystem::get()->createMeleeAttackComponent(handle, meleeLevel, why);
            melee->grantImmunity(objects[static_cast<std::size_t>(i * 6)]->getID());
            melee->startAttacking(kToken("swing"));
            components.push_back(melee);
            queries.emplace_back();
            queries.back().initialise(*flat.component);
        }
        data = *aAttackSystem::get()->getFoundation(handle)->getAttackData(kToken("swing"));
    }
    void down()
    {
        for (aMeleeAttackComponent* melee : components)
            aAttackSystem::get()->releaseMeleeAttackComponent(*melee);
        aAttackSystem::destroy();
        TearDown();
    }
    kTransform node(int attacker) const
    {
        const kVectorF3 at = attackerAt(attacker);
        const float half =
            static_cast<float>((frameNumber + attacker) % 4) * 0.7853982f; // 90 degrees a frame
        return kTransform(at, 1.0f, kQuatF4(0.0f, 0.0f, std::sin(half), std::cos(half)));
    }
    kVectorF3 attackerAt(int attacker) const { return place(attacker * 6); }

    void picked()
    {
        for (int i = 0; i < ATTACKERS; ++i)
        {
            if (frameNumber % 4 == 0)
                components[static_cast<std::size_t>(i)]->clearVictims();
            bool struck = false;
            aDamageMask damageMask;
            components[static_cast<std::size_t>(i)]->tick(
                1.0f / 60.0f, 1.0f, node(i), attackerAt(i), kVectorF3(),
                objects[static_cast<std::size_t>(i * 6)]->getID(), struck, damageMask);
        }
    }
    void unpicked()
    {
        for (int i = 0; i < ATTACKERS; ++i)
        {
            aMeleeAttackDamageQuery& query = queries[static_cast<std::size_t>(i)];
            if (frameNumber % 4 == 0)
                query.reset();
            ktArray<aMeleeAttackDamageQuery::tHitGameObject> hits;
            query.attack(data, attackerAt(i), node(i), everything, hits);
            benchmark::DoNotOptimize(hits.getCount());
        }
    }

    kWorld world;
    flattest::tFlatCollision flat{world};
    meleetest::tMeleeLevel meleeLevel;
    attacktest::tLoadedPak pak;
    std::vector<meleetest::kMeleeTarget*> objects;
    std::vector<aMeleeAttackComponent*> components;
    std::vector<aMeleeAttackDamageQuery> queries;
    kGameObjectSelection everything;
    aMeleeAttackData data;
    int frameNumber = 0;
};

double seconds(void (tArena::*fn)(), tArena& arena)
{
    const auto start = std::chrono::steady_clock::now();
    (arena.*fn)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MeleeSwings(benchmark::State& state)
{
    g_spacing = static_cast<float>(state.range(0));
    tArena arena;
    arena.up();
    double pickedTime = 0.0, unpickedTime = 0.0;
    for (auto _ : state)
    {
        // Interleaved, so both halves see the same machine.
        pickedTime += seconds(&tArena::picked, arena);
        unpickedTime += seconds(&tArena::unpicked, arena);
        ++arena.frameNumber;
    }
    state.counters["picked_ms"] = 1000.0 * pickedTime / static_cast<double>(state.iterations());
    state.counters["unpicked_ms"] = 1000.0 * unpickedTime / static_cast<double>(state.iterations());
    state.counters["ratio"] = unpickedTime > 0.0 ? pickedTime / unpickedTime : 0.0;
    arena.down();
}
BENCHMARK(BM_MeleeSwings)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(400);
} // namespace
BENCHMARK_MAIN();
