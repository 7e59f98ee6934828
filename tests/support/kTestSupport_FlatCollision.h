#pragma once
// A flat level for collision tests: a floor slab whose top is z = 0 and
// optional walls, boxes added to a world's collision component.
#include <memory>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

namespace flattest
{
inline kMask mask(const char* name)
{
    return kObjectMask::getMaskFromToken(kToken(name));
}

struct tFlatCollision
{
    // world takes the component over.
    explicit tFlatCollision(kWorld& world) : component(new kCollisionComponent())
    {
        world.addWorldComponent(component);
        floor = &box(kVectorF3(0.0f, 0.0f, -1.0f), kVectorF3(1000.0f, 1000.0f, 1.0f), mask("Floor"));
    }
    kCollisionInstance& box(const kVectorF3& centre, const kVectorF3& half, kMask colliderMask,
                            kABCCollisionListener* owner = nullptr)
    {
        return shape(kGeom::box(centre, half), colliderMask, owner);
    }
    kCollisionInstance& shape(const kGeom& geom, kMask colliderMask, kABCCollisionListener* owner = nullptr)
    {
        instances.push_back(std::make_unique<kCollisionInstance>());
        kCollisionInstance& instance = *instances.back();
        instance.setGeom(geom);
        instance.setColliderMask(colliderMask);
        instance.setCollisionListener(owner);
        component->addInstance(instance);
        return instance;
    }

    kCollisionComponent* component;
    kCollisionInstance* floor = nullptr;
    std::vector<std::unique_ptr<kCollisionInstance>> instances;
};
} // namespace flattest
