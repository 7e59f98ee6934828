#pragma once
// The archetype classes of this system that levels name: aProjectileArchetype
// and aAnimDrivenProjectileArchetype, each registered by class name in the
// archetype factories; aProjectileBaseArchetype is their common base and is
// not registered itself.
// Limitations: only the registration and type record exist; the
// archetypes read no data and create no objects yet.
#include "game/GameEngine/aGameEngine_LeastArchetype.h"

QUORV_LEAST_ARCHETYPE(aProjectileBaseArchetype, kGameObjectArchetype);
QUORV_LEAST_ARCHETYPE(aProjectileArchetype, aProjectileBaseArchetype);
QUORV_LEAST_ARCHETYPE(aAnimDrivenProjectileArchetype, aProjectileBaseArchetype);
