#pragma once
// A flat level for collision tests: a world with a collision component, a
// floor slab whose top is z = 0 and optional walls and spheres. Every shape
// is an element of the component placed as an instance and committed
// through the world's scene database, as a loaded level's shapes are.
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "tests/support/kTestSupport_FlatWorld.h"

namespace flattest
{
inline kMask mask(const char* name)
{
    return kObjectMask::getMaskFromToken(kToken(name));
}

// A listener that owns no game object (a level's static geometry).
struct tPlainListener : kABCCollisionListener
{
    std::ptrdiff_t getThunk(const char*) const override { return -1; }
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData&) override
    {
    }
};

struct tFlatCollision : tFlatWorld
{
    // The world takes the component, the elements and the instances over.
    // A world its owner has already initialised keeps its views.
    explicit tFlatCollision(kWorld& world_, bool initialiseWorld = true) : tFlatWorld(world_, initialiseWorld)
    {
        floor = &box(kVectorF3(0.0f, 0.0f, -1.0f), kVectorF3(1000.0f, 1000.0f, 1.0f), mask("Floor"));
    }
    // Static shapes react to nothing: only the queries find them.
    kCollisionInstance& box(const kVectorF3& centre, const kVectorF3& half, kMask colliderMask,
                            kABCCollisionListener* owner = nullptr)
    {
        return place(*component->loadCollisionBox(half, colliderMask, 0), centre, owner);
    }
    kCollisionInstance& sphere(const kVectorF3& centre, float radius, kMask colliderMask,
                               kABCCollisionListener* owner = nullptr)
    {
        return place(*component->loadCollisionSphere(radius, colliderMask, 0), centre, owner);
    }
    kCollisionInstance& place(kCollisionElement& element, const kVectorF3& centre,
                              kABCCollisionListener* owner)
    {
        auto* instance = static_cast<kCollisionInstance*>(
            element.createInstance(kTransform(centre, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))));
        instance->setListener(owner);
        instance->submitActivationTransaction();
        commit();
        EXPECT_TRUE(instance->isActive());
        return *instance;
    }
    kCollisionInstance* floor = nullptr;
};
} // namespace flattest
