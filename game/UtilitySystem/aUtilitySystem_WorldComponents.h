#pragma once
// The collision and animation components of a world, for objects that make
// their shapes and models there; null without a world or without the system.
#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

inline kCollisionComponent* aCollisionComponentOfWorld(kWorld* world)
{
    kCollisionSystem* system = kCollisionSystem::get();
    return world && system ? world->getWorldComponentAs<kCollisionComponent>(*system) : nullptr;
}

inline kAnimationComponent* aAnimationComponentOfWorld(kWorld* world)
{
    kAnimationSystem* system = kAnimationSystem::get();
    return world && system ? world->getWorldComponentAs<kAnimationComponent>(*system) : nullptr;
}
