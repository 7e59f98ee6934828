// Ranged combat, two measures in one program.
// Selection: 50 shooters each choosing an auto-aim target among 300
// objects (one shape each, on a 20 x 15 grid 10 apart, auto-aim distance 20)
// through the sphere query, against a scan of every shape of the level:
// its class, the object behind it, then the same validity, score and
// priority tests. Counter "ratio": query time over scan time.
// Flight: 500 projectiles (half cast rays, half sweep spheres of radius
// 0.5) flying over the floor among 40 pass-through shapes, ticked as the
// game ticks them, against the same raycasts and sweeps alone from the same
// places. Counter "ratio": flight time over collision-test time.
// Both halves of each measure run interleaved, so they see the same machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponent.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponentFoundation.h"
#include "game/ProjectileSystem/aProjectileSystem_Archetypes.h"
#include "game/ProjectileSystem/aProjectileSystem_ProjectileBase.h"
#include "tests/game/ProjectileSystem/aProjectileSystem_RangedSupport.h"

namespace
{
// The grid of gridPlace() is 20 wide, so 300 objects fill 15 whole rows. Other index steps are
// chosen to stay below this count: shooters reach index 49 * 6 = 294 and the flight's shapes 39 *
// 7 = 273.
constexpr int OBJECTS = 300;
constexpr int SHOOTERS = 50;
constexpr int PROJECTILES = 500;
constexpr float DT = 1.0f / 60.0f;

// The index runs along x first and moves up one row in y after 20 places, with z fixed at 5. Index
// 47 is column 7 of row 2, so it gives (70, 20, 5).
kVectorF3 gridPlace(int i)
{
    return kVectorF3(static_cast<float>(i % 20) * 10.0f, static_cast<float>(i / 20) * 10.0f, 5.0f);
}

double seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A test fixture driven by hand: TestBody() is empty and the benchmark calls up(), then either
// upSelection() or upFlight(), then down(). Each benchmark makes its own arena, as both setups
// define records named E0, E1 and so on with ids from 1.
class tArena : public rangedtest::RangedFixture
{
public:
    void TestBody() override {}
    void up()
    {
        SetUp();
        registerFactory_aProjectileArchetype();
        rangedtest::mountRangedDisc();
    }
    void down()
    {
        // The components go before the foundation they were initialised from, and both go before
        // TearDown() takes away the level they were set up in.
        aims.clear();
        aimData.reset();
        TearDown();
    }

    // ---- selection
    void upSelection()
    {
        setDDFs({{"Aim", rangedtest::aimDDF({})},
                 {"Enemy", objtest::ddfText("kRangedTarget", "", "", "\"Enemy\"")}});
        // The records must exist before initialiseLevel(). The loop after it uses the same names
        // and places again to give each object its shape.
        for (int i = 0; i < OBJECTS; ++i)
            addRecord("Enemy", ("E" + std::to_string(i)).c_str(), i + 1, gridPlace(i));
        initialiseLevel();
        // The pointers are kept only as the list that scanned() walks; the arena does not own the
        // shapes.
        for (int i = 0; i < OBJECTS; ++i)
            shapes.push_back(&shapeOf(("E" + std::to_string(i)).c_str(), gridPlace(i), 1.0f, "Enemy"));
        kString err;
        aimData = std::make_unique<aAutoAimComponentFoundation>();
        aimData->initialise(*records->loadArchetype(kToken("Aim"), err), *world, err);
        for (int i = 0; i < SHOOTERS; ++i)
        {
            aims.push_back(std::make_unique<aAutoAimComponent>());
            aims.back()->initialise(*aimData, rangedLevel, manager, shooter(i), -1, err);
            aims.back()->setTransform(shooter(i));
        }
    }
    // Shooter i stands between grid points, turned a little more each.
    static kTransform shooter(int i)
    {
        // A quaternion holds the sine and cosine of half the angle, so 0.4 here turns each shooter
        // 0.8 radians further about z than the one before. Shooter 10 is turned by 8 radians,
        // which is about 1.72 past a full turn.
        const float half = static_cast<float>(i) * 0.4f;
        // Every sixth grid place is taken, then moved half a cell both ways. Shooter 7 uses index
        // 42, which is (20, 20, 5), and stands at (25, 25, 5), in the middle of four grid points.
        kVectorF3 at = gridPlace(i * 6);
        at.x += 5.0f;
        at.y += 5.0f;
        return kTransform(at, 1.0f, kQuatF4(0.0f, 0.0f, std::sin(half), std::cos(half)));
    }
    // Counts the shooters whose refresh reports a target, not the targets themselves, so that the
    // number can be set against that of scanned().
    int queried()
    {
        int found = 0;
        for (auto& aim : aims)
            found += aim->refreshAutoAim() ? 1 : 0;
        return found;
    }
    // Makes the same choice by brute force: for each shooter every shape passes the mask test, the
    // object lookup and the validity test before it is scored. It reads the shooter's eye, frustum
    // and scoring from the component but keeps its choice in locals, so only the count leaves the
    // method.
    int scanned()
    {
        int found = 0;
        for (auto& aim : aims)
        {
            const kTransform& eyeTransform = aim->getEyeTransform();
            const kVectorF3 eye = eyeTransform.getTranslate();
            // Forward is -y before the eye's rotation. Dropping z keeps only the horizontal part
            // of the facing for the score, and the vector is not made unit length again.
            kVectorF3 facing = eyeTransform.getRotate().rotate(kVectorF3(0.0f, -1.0f, 0.0f));
            facing.z = 0.0f;
            // For a unit quaternion the conjugate is the inverse. It depends on the shooter alone,
            // so it is worked out once, outside the loop over the shapes.
            const kQuatF4 inverse = eyeTransform.getRotate().conjugated();
            float best = 0.0f;
            kMask bestMask = 0;
            bool any = false;
            for (kCollisionInstance* shape : shapes)
            {
                const kMask collider = shape->getPlacedGeom().getColliderMask();
                // A shape needs at least one targetable bit and no excluded bit. This cheap test
                // comes first so that the object lookup is done only for shapes that can count.
                if (!(collider & aimData->getTargetableMask()) ||
                    (collider & aimData->getTargetableExcludeMask()))
                    continue;
                // A shape's listener need not be a game object; the query then gives null and the
                // shape is passed over.
                kGameObject* object =
                    internal_query_concrete<kGameObject>("kABCCollisionListener", shape->getListener());
                if (!object)
                    continue;
                const kVectorF3 p = shape->getTransform().getTranslate();
                if (!aim->isTargetValid(eye, p, inverse, aim->getAimingFrustum(), object))
                    continue;
                const float score = aim->calculateDesirability(eye, p, facing);
                const kMask mask = object->getObjectMask().toMask();
                // The running best starts with an empty mask and a score of 0, and both are
                // replaced together, since the next comparison needs the mask and score of the
                // same object.
                if (aimData->isHigherPriority(bestMask, best, mask, score))
                {
                    best = score;
                    bestMask = mask;
                    any = true;
                }
            }
            found += any ? 1 : 0;
        }
        return found;
    }

    // ---- flight
    void upFlight()
    {
        // The two archetypes differ only in the radius. The one with 0.5 is swept as a sphere, and
        // collide() uses the same property to tell the two kinds apart.
        setDDFs({{"Ray", rangedtest::projectileDDF(
                             {{"passThroughMask", "{\"Enemy\"}"}, {"collisionEffect", "\"\""}})},
                 {"Sweep",
                  rangedtest::projectileDDF(
                      {{"passThroughMask", "{\"Enemy\"}"}, {"collisionEffect", "\"\""}, {"radius", "0.5"}})},
                 {"Enemy", objtest::ddfText("kRangedTarget", "", "", "\"Enemy\"")}});
        // A step of 7 spreads the 40 shapes over the grid: shape 3 stands at index 21, which is
        // column 1 of row 1, or (10, 10, 5).
        for (int i = 0; i < 40; ++i)
            addRecord("Enemy", ("E" + std::to_string(i)).c_str(), i + 1, gridPlace(i * 7));
        initialiseLevel();
        for (int i = 0; i < 40; ++i)
            shapeOf(("E" + std::to_string(i)).c_str(), gridPlace(i * 7), 1.0f, "Enemy");
        manager.loadArchetype(kToken("Ray"));
        manager.loadArchetype(kToken("Sweep"));
        for (int i = 0; i < PROJECTILES; ++i)
        {
            const float half = static_cast<float>(i) * 0.37f;
            // There are more shots than grid places, so shot 300 starts where shot 0 does. The
            // headings still differ, as the turn grows by 0.74 radians with each shot and does not
            // restart.
            const kTransform at(gridPlace(i % OBJECTS), 1.0f,
                                kQuatF4(0.0f, 0.0f, std::sin(half), std::cos(half)));
            // Even shots cast rays and odd ones sweep, which makes 250 of each, mixed evenly
            // through the list.
            auto* shot =
                tessan_cast<aProjectileBase>(manager.createGameObject(kToken(i % 2 ? "Sweep" : "Ray"), at));
            shots.push_back(shot);
            starts.push_back(at.getTranslate());
        }
        collision = flat->component;
    }
    void fly()
    {
        for (aProjectileBase* shot : shots)
            shot->tick(DT);
    }
    // Repeats one step's collision test for every shot from its present position and velocity,
    // without moving anything. The hit count is returned so that the caller can keep the work from
    // being optimised away.
    int collide()
    {
        int hits = 0;
        for (std::size_t i = 0; i < shots.size(); ++i)
        {
            const aProjectileComponent& c = shots[i]->getProjectileComponent();
            const kVectorF3 start = shots[i]->getPosition();
            const kVectorF3 motion = c.getVelocity() * DT;
            const kMask mask = c.getFoundation()->getCollidesWithMask();
            if (c.getFoundation()->getRadius() > 0.0f)
            {
                ktArray<ktCollisionResult<kSweepData>> sweeps;
                ktArray<ktCollisionResult<kContactData>> contacts;
                // The literal radius has to match the 0.5 given to the "Sweep" archetype in
                // upFlight(), or the two halves would no longer test the same volume.
                collision->sweepGeom(kGeom::sphere(start, 0.5f), start + motion, mask, nullptr, sweeps,
                                     contacts);
                hits += sweeps.getCount() + contacts.getCount();
            }
            else
            {
                kRaycastData data;
                // The raycast takes a unit direction and a length, so the step is split in two: at
                // a speed of 30 the step is 0.5 long, and that is the length passed.
                const float length = motion.length();
                hits += collision->raycast(start, motion * (1.0f / length), length, mask, 0, nullptr, data)
                            ? 1
                            : 0;
            }
        }
        return hits;
    }
    // Back to the start every few seconds, so the flight stays over the
    // level; the objects' transforms are settled outside the timing.
    void settle(int frame)
    {
        // At 60 frames a second 240 frames are four seconds. Only the positions are put back;
        // headings and velocities stay as the flight left them.
        if (frame % 240 == 0)
            for (std::size_t i = 0; i < shots.size(); ++i)
                shots[i]->setPosition(starts[i]);
        manager.updatePositions();
    }

    // Members are destroyed in reverse order, so with the foundation declared first the components
    // still go before it when down() was not called.
    std::unique_ptr<aAutoAimComponentFoundation> aimData;
    std::vector<std::unique_ptr<aAutoAimComponent>> aims;
    std::vector<kCollisionInstance*> shapes;
    std::vector<aProjectileBase*> shots;
    std::vector<kVectorF3> starts;
    kCollisionComponent* collision = nullptr;
};

void BM_AutoAimSelection(benchmark::State& state)
{
    tArena arena;
    arena.up();
    arena.upSelection();
    double queryTime = 0.0, scanTime = 0.0;
    int found = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        found += arena.queried();
        queryTime += seconds(start);
        start = std::chrono::steady_clock::now();
        // The scan's count is taken from the query's, so the balance over the whole run is zero
        // when both find equally many: 40 added and 40 taken leave 0.
        found -= arena.scanned();
        scanTime += seconds(start);
    }
    // Both halves must agree on who finds a target.
    if (found != 0)
        state.SkipWithError("the query and the scan disagree");
    state.counters["query_us"] = 1e6 * queryTime / static_cast<double>(state.iterations());
    state.counters["scan_us"] = 1e6 * scanTime / static_cast<double>(state.iterations());
    state.counters["ratio"] = scanTime > 0.0 ? queryTime / scanTime : 0.0;
    arena.down();
}
BENCHMARK(BM_AutoAimSelection)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_ProjectileFlight(benchmark::State& state)
{
    tArena arena;
    arena.up();
    arena.upFlight();
    double flightTime = 0.0, collideTime = 0.0;
    int frame = 0;
    for (auto _ : state)
    {
        // The collision tests read the positions the last flight step left;
        // which half runs first alternates, so neither always finds the
        // other's data in the cache.
        const auto collide = [&]
        {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(arena.collide());
            collideTime += seconds(start);
        };
        const auto fly = [&]
        {
            const auto start = std::chrono::steady_clock::now();
            arena.fly();
            flightTime += seconds(start);
        };
        // Frame 0 tests before it flies, so it reads the places the shots were created at. In odd
        // frames the tests read positions that were moved a moment earlier.
        if (frame % 2)
        {
            fly();
            collide();
        }
        else
        {
            collide();
            fly();
        }
        // The count is raised before the call, so the first call sees 1 and does not reset. The
        // 1,200 iterations give five resets, at 240, 480 and so on.
        arena.settle(++frame);
    }
    state.counters["flight_us"] = 1e6 * flightTime / static_cast<double>(state.iterations());
    state.counters["collide_us"] = 1e6 * collideTime / static_cast<double>(state.iterations());
    state.counters["ratio"] = collideTime > 0.0 ? flightTime / collideTime : 0.0;
    arena.down();
}
BENCHMARK(BM_ProjectileFlight)->Unit(benchmark::kMicrosecond)->Iterations(1200);
} // namespace
BENCHMARK_MAIN();
