#pragma once
// A world with a collision component and nothing in it yet, as a loaded
// level's world holds its shapes. Free of the test framework, so that the
// fuzz targets build their levels on it too; kTestSupport_FlatCollision.h
// adds the floor and the placed shapes of the collision tests.
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

namespace flattest
{
struct tFlatWorld
{
    // The world takes the component over. A world its owner has already
    // initialised keeps its views.
    explicit tFlatWorld(kWorld& world_, bool initialiseWorld = true) : world(world_)
    {
        if (initialiseWorld)
            world.initialise();
        component = new kCollisionComponent(world);
        world.addWorldComponent(component);
    }
    // Insert, then activation once the element has loaded: a few flushes.
    void commit()
    {
        kSceneDatabase& database = world.getSceneDatabase();
        for (int i = 0; i < 4 && (database.hasRequests() || database.getActivatingCount() > 0); ++i)
            world.flushSceneDatabase();
    }

    kWorld& world;
    kCollisionComponent* component = nullptr;
};
} // namespace flattest
