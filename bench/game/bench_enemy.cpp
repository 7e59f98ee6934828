// 100 enemies ticked each frame (60 per second), each with its enemy
// controller measuring two players and its state engine, against 100 plain
// test avatars (a bare computer controller and the same state engine) in
// the same level and the same run. The counter "overhead" is the enemies'
// extra time over the plain avatars' as a ratio of the avatars' time: what
// the NPC, its controller and the enemy's rules add to an avatar's frame.
// The level is the enemy tests' fixture; both halves are ticked by hand,
// interleaved, and the level's own update (untimed) settles transforms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/game/EnemySystem/aEnemySystem_EnemySupport.h"

namespace
{
constexpr int COUNT = 100;
constexpr float FRAME = 1.0f / 60.0f;

class tLevel : public enemytest::EnemyFixture
{
public:
    void TestBody() override {}

    void up()
    {
        SetUp();
        setDDFs({{"Enemy", enemytest::enemyDDF()},
                 {"Avatar", avatartest::avatarDDF()},
                 {"HeroType", objtest::ddfText("tHeroDouble")},
                 {"Spark", objtest::ddfText("kTestThing")}});
        for (int i = 0; i < COUNT; ++i)
        {
            const kVectorF3 at(static_cast<float>(i % 10) * 3.0f, static_cast<float>(i / 10) * 3.0f, 0.0f);
            addRecord("Enemy", name("E", i).c_str(), 1 + i, at);
            addRecord("Avatar", name("A", i).c_str(), 1 + COUNT + i, at + kVectorF3(1.0f, 1.0f, 0.0f));
        }
        addRecord("HeroType", "HeroA", 1 + 2 * COUNT, kVectorF3(5.0f, 5.0f, 0.0f));
        addRecord("HeroType", "HeroB", 2 + 2 * COUNT, kVectorF3(20.0f, 20.0f, 0.0f));
        start();
        avatarLevel.players = {manager.getGameObject(kToken("HeroA")),
                               manager.getGameObject(kToken("HeroB"))};
        for (int i = 0; i < COUNT; ++i)
        {
            if (auto* e = tessan_cast<aEnemy>(manager.getGameObject(kToken(name("E", i).c_str()))))
                enemies.add(e);
            if (auto* a = avatar(name("A", i).c_str()))
                avatars.add(a);
        }
        focus.add(kVectorF3(15.0f, 15.0f, 0.0f));
        for (int i = 0; i < 10; ++i)
            manager.update(FRAME, focus, nullptr);
    }
    static std::string name(const char* prefix, int i)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%s%d", prefix, i);
        return text;
    }
    void down() { TearDown(); }

    void tickEnemies()
    {
        for (aEnemy* e : enemies)
            e->tick(FRAME);
    }
    // The level's own update, which settles the transforms.
    void settle() { manager.update(FRAME, focus, nullptr); }
    void tickAvatars()
    {
        for (aTestAvatar* a : avatars)
            a->tick(FRAME);
    }

    ktArray<aEnemy*> enemies;
    ktArray<aTestAvatar*> avatars;
    ktArray<kVectorF3> focus;
};

double seconds(void (tLevel::*fn)(), tLevel& level)
{
    const auto start = std::chrono::steady_clock::now();
    (level.*fn)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EnemyFrame(benchmark::State& state)
{
    tLevel level;
    level.up();
    double enemyTime = 0.0, avatarTime = 0.0;
    for (auto _ : state)
    {
        enemyTime += seconds(&tLevel::tickEnemies, level);
        avatarTime += seconds(&tLevel::tickAvatars, level);
        state.PauseTiming();
        level.settle();
        state.ResumeTiming();
    }
    state.counters["enemies"] = static_cast<double>(level.enemies.getCount());
    state.counters["avatars"] = static_cast<double>(level.avatars.getCount());
    state.counters["enemies_ms"] = 1000.0 * enemyTime / static_cast<double>(state.iterations());
    state.counters["avatars_ms"] = 1000.0 * avatarTime / static_cast<double>(state.iterations());
    state.counters["overhead"] = avatarTime > 0.0 ? (enemyTime - avatarTime) / avatarTime : 0.0;
    level.down();
}
BENCHMARK(BM_EnemyFrame)->Unit(benchmark::kMillisecond)->Iterations(6000);
} // namespace

BENCHMARK_MAIN();
