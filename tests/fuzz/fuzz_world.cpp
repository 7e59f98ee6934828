// Fuzz target: loading a world file. The first byte picks the form ('T':
// text, anything else: binary); the rest is the archive. The world's content
// classes are the world tests' own and the collision shapes. A load either
// fails with a message or yields a world that can be ticked, primed, swept,
// collided, saved and released.
#include <cstddef>
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "tests/engine/WorldSystem/kWorldSystem_TestWorld.h"
#include "tests/fuzz/fuzz_LoadWorld.h"

namespace
{
bool fwInitialise()
{
    worldtest::registerClasses();
    registerFactory_kCollisionComponent();
    registerFactory_kCollisionElement();
    registerFactory_kCollisionBox();
    registerFactory_kCollisionSphere();
    registerFactory_kCollisionInstance();
    return kWorldSystem::create(kString("kWorldSystem"), *kMemorySystem::get().getDefaultHeap());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = fwInitialise();
    if (!ready)
        return 0;
    kWorld* world = fuzzLoadWorld(data, size);
    if (!world)
        return 0;
    world->flushSceneDatabase();
    world->tick(0.1f);
    world->tick(0.1f);
    kMainPebbleTask& task = world->getMainPebbleTask();
    task.primeTimer(1u << 30);
    task.runStages();
    world->startPrime();
    float progress = 0.0f;
    for (int i = 0; i < 3 && !world->updatePrime(progress); ++i)
    {
    }
    // Collision shapes that made it into the broad phase (the rings have
    // activated them by now; the flush commits that): the world pass and a query.
    world->flushSceneDatabase();
    for (kWorldComponent* component : world->getWorldComponents())
        if (auto* collision = tessan_cast<kCollisionComponent>(component))
        {
            collision->collideWorld();
            kRaycastData hit;
            collision->raycast(kVectorF3(-100, -100, 0), kVectorF3(0.6f, 0.8f, 0), 500.0f, ~0u, 0, nullptr,
                               hit);
        }
    kScribe writer(kScribe::BINARY_WRITE);
    kWorldSystem::get()->saveWorld(*world, writer);
    writer.close();
    kWorldSystem::get()->releaseWorld(*world);
    return 0;
}
