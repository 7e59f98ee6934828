/*
 * Fills the collider's dispatch tables on construction and makes a new collision component for a
 * given world.
 */
#include "engine/CollisionSystem/kCollisionSystem.h"

#include "engine/CollisionSystem/kCollisionSystem_Component.h"

kCollisionSystem::kCollisionSystem()
{
    kCollider::initialise();
}

kWorldComponent* kCollisionSystem::createWorldComponent(kWorld& world)
{
    return new kCollisionComponent(world);
}
