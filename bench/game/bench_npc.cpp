// 100 NPC controllers ticked each frame (60 per second) in a level with two
// players, each on its own open patrol path of 4 waypoints (standing, or
// walking it) and facing
// the closest player, against the same measurements written as a plain loop
// over a std::vector: closest player, the distance report step, engagement,
// facing, the at-waypoint test and the path step. Both move their NPCs the
// same way. The counter "ratio" is the controllers' time over the loop's,
// measured in the same run; "heap_requests_per_frame" counts what the
// controllers ask of their own heap. The frame records are the control
// manager's: a reported change is listed there (the list grows on that
// heap), so frames in which a distance or flag moves allocate;
// "reports_per_frame" counts them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/NPCSystem/aNPCSystem_NPCController.h"
#include "game/PathSystem/aPathSystem_Archetypes.h"
#include "game/PathSystem/aPathSystem_Path.h"
#include "tests/framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "tests/support/aTestSupport_NPCPlayer.h"
#include "tests/support/kTestSupport_GateHeap.h"
#include "tests/support/kTestSupport_ItemRecord.h"

namespace
{
constexpr int NPCS = 100;
constexpr int WAYPOINTS = 4;
constexpr float FRAME = 1.0f / 60.0f;
constexpr float WALK = 3.0f * FRAME;

using tPlayer = tNPCTestPlayer;

class tLevel : public kNullGameLevel
{
public:
    kGameObject* getLogicalPlayer(std::int32_t i) const override { return players[i]; }
    std::int32_t getLogicalPlayerCount() const override { return 2; }
    kGameObject* players[2] = {nullptr, nullptr};
};

kVectorF3 waypoint(int npc, int index)
{
    return kVectorF3(static_cast<float>(npc % 10) * 8.0f + static_cast<float>(index) * 2.0f,
                     static_cast<float>(npc / 10) * 8.0f + static_cast<float>(index % 2) * 2.0f, 0.0f);
}

// One step of at most WALK toward target.
kVectorF3 walk(const kVectorF3& from, const kVectorF3& target)
{
    const kVectorF3 d = target - from;
    const float length = d.length();
    return length <= WALK ? target : from + d * (WALK / length);
}

class tSetup : public objtest::ObjectFixture
{
public:
    void TestBody() override {}

    void up()
    {
        SetUp();
        registerFactory_aPathArchetype();
        setDDFs({{"Path", objtest::ddfText("aPath")}});
        for (int i = 0; i < NPCS; ++i)
        {
            kGameObjectRecord& record = addRecord("Path", ("Path" + std::to_string(i)).c_str(), i + 1);
            ktArray<kVectorF3> points;
            for (int w = 0; w < WAYPOINTS; ++w)
                points.add(waypoint(i, w));
            setValue(record, "pathIsCircular", false);
            setValue(record, "waypointDistanceTolerance", kVectorF3(0.1f, 0.1f, 0.1f));
            setValue(record, "waypoints", points);
        }
        initialise();
        kTransform at;
        at.setTranslate(kVectorF3(20.0f, 20.0f, 0.0f));
        players[0].setTransform(at);
        at.setTranslate(kVectorF3(60.0f, 50.0f, 0.0f));
        players[1].setTransform(at);
        level2.players[0] = &players[0];
        level2.players[1] = &players[1];
        for (int i = 0; i < NPCS; ++i)
        {
            kGameObjectRecord record(archetype, kTransform(), kToken("Npc"), 1000 + i);
            setItem(record, "awarenessRadius", 12.0f);
            setItem(record, "driftSpeed", 1.0f);
            setItem(record, "followsPathForwardsInitially", true);
            setItem(record, "startWaypoint", std::int32_t(0));
            setItem(record, "patrolPath", kToken(("Path" + std::to_string(i)).c_str()));
            auto* controller = new (heap) aNPCController();
            auto* commands = new (heap) aControllerCommandStructure();
            kString message;
            controller->initialise(record, *commands, message);
            delete commands;
            controller->onPostCreate(manager, level2, collision, 1.0f);
            controller->setFocus(kToken("player"), false);
            controllers.push_back(controller);
            kTransform t;
            t.setTranslate(waypoint(i, 0) + kVectorF3(0.5f, 0.5f, 0.0f));
            transforms.push_back(t);
        }
    }

    kTestGateHeap heap{"NPCBenchHeap"};
    tPlayer players[2];
    tLevel level2;
    kCollisionComponent collision;
    kItemArchetypeRecord archetype;
    std::vector<aNPCController*> controllers;
    std::vector<kTransform> transforms;
    long reports = 0;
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

// The controllers' frame: tick each with a fresh record on the stack, as
// the avatar's control manager does, then walk it toward its destination.
void controllerFrame(tSetup& s, bool walking)
{
    for (int i = 0; i < NPCS; ++i)
    {
        aControllerCommandStructure record;
        s.controllers[i]->tick(FRAME, s.transforms[i], record);
        benchmark::DoNotOptimize(record.faceDirection);
        s.reports += record.variableChanges.getCount() + record.events.getCount();
        if (walking)
            s.transforms[i].setTranslate(
                walk(s.transforms[i].getTranslate(), s.controllers[i]->getPathIterator()->getDestination()));
    }
}

// The same measurements on plain data.
struct tPlainNPC
{
    kVectorF3 position;
    kQuatF4 rotation{0.0f, 0.0f, 0.0f, 1.0f};
    kVectorF3 waypoints[WAYPOINTS];
    std::int32_t current = 0;
    std::int32_t counter = 0;
    std::int32_t direction = 1;
    float lastDistanceSquared = 3.4028235e38f;
    bool engaged = false;
    bool facing = false;
    kVectorF3 target;
    std::int32_t reports = 0;
};

bool near(const kVectorF3& a, const kVectorF3& b)
{
    return std::fabs(a.x - b.x) < 0.1f && std::fabs(a.y - b.y) < 0.1f && std::fabs(a.z - b.z) < 0.1f;
}

void plainFrame(std::vector<tPlainNPC>& npcs, const kVectorF3 (&players)[2], bool walking)
{
    for (tPlainNPC& n : npcs)
    {
        if (near(n.position, n.waypoints[n.current]))
        {
            n.counter += n.direction;
            const std::int32_t period = 2 * WAYPOINTS - 2;
            std::int32_t r = n.counter % period;
            if (r < 0)
                r += period;
            n.current = r < WAYPOINTS ? r : period - r;
        }
        const bool atDestination = near(n.position, n.waypoints[n.current]);
        benchmark::DoNotOptimize(atDestination);
        float best = 3.4028235e38f;
        kVectorF3 closest;
        for (const kVectorF3& p : players)
        {
            const float d = (p - n.position).squaredLength();
            if (d < best)
            {
                best = d;
                closest = p;
            }
        }
        if (std::fabs(n.lastDistanceSquared - best) >= 2.25f)
        {
            n.lastDistanceSquared = best;
            ++n.reports;
        }
        n.engaged = best <= 144.0f;
        const kVectorF3 forward = n.rotation.rotate(kVectorF3(0.0f, -1.0f, 0.0f));
        const kVectorF3 toTarget = (n.target - n.position).normalized();
        n.facing = std::fabs(std::atan2(forward.y, forward.x) - std::atan2(toTarget.y, toTarget.x)) <= 0.2f;
        n.target = closest;
        benchmark::DoNotOptimize(n.target - n.position);
        if (walking)
            n.position = walk(n.position, n.waypoints[n.current]);
    }
}

std::vector<tPlainNPC> plainNPCs()
{
    std::vector<tPlainNPC> npcs(NPCS);
    for (int i = 0; i < NPCS; ++i)
    {
        for (int w = 0; w < WAYPOINTS; ++w)
            npcs[i].waypoints[w] = waypoint(i, w);
        npcs[i].position = waypoint(i, 0) + kVectorF3(0.5f, 0.5f, 0.0f);
    }
    return npcs;
}

void BM_NPCControllers(benchmark::State& state)
{
    tSetup& s = setup();
    std::vector<tPlainNPC> plain = plainNPCs();
    const kVectorF3 players[2] = {s.players[0].getPosition(), s.players[1].getPosition()};
    // Past the first frames' reports.
    const bool walking = state.range(0) != 0;
    for (int i = 0; i < 10; ++i)
    {
        controllerFrame(s, walking);
        plainFrame(plain, players, walking);
    }
    const int requestsBefore = s.heap.requests;
    const long reportsBefore = s.reports;
    double controllerSeconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        controllerFrame(s, walking);
        const auto t1 = std::chrono::steady_clock::now();
        plainFrame(plain, players, walking);
        const auto t2 = std::chrono::steady_clock::now();
        controllerSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["heap_requests_per_frame"] =
        static_cast<double>(s.heap.requests - requestsBefore) / frames;
    state.counters["reports_per_frame"] = static_cast<double>(s.reports - reportsBefore) / frames;
    state.counters["controllers_us"] = controllerSeconds / frames * 1e6;
    state.counters["plain_us"] = plainSeconds / frames * 1e6;
    state.counters["ratio"] = plainSeconds > 0.0 ? controllerSeconds / plainSeconds : 0.0;
}
// 0: the NPCs stand between waypoints (nothing changes, nothing is
// reported); 1: they walk their paths, so distances are reported often.
BENCHMARK(BM_NPCControllers)->Arg(0)->Arg(1);
} // namespace

BENCHMARK_MAIN();
