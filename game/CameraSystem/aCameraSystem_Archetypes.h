#pragma once
// The archetype classes of this system that levels name: aCameraZoneArchetype, aCameraZone_FixedArchetype,
// aCameraZone_RailArchetype, aCameraScriptedArchetype, aCameraFallingDeathArchetype. Each is registered by
// class name in the archetype factories. Limitations: apart from the falling-death camera's, only the
// registration and type record exist; those archetypes read no data and create no objects yet.
#include "game/CameraSystem/aCameraSystem_FallingDeathCamera.h"
#include "game/GameEngine/aGameEngine_LeastArchetype.h"

QUORV_LEAST_ARCHETYPE(aCameraZoneArchetype, kGameObjectArchetype);
QUORV_LEAST_ARCHETYPE(aCameraZone_FixedArchetype, aCameraZoneArchetype);
QUORV_LEAST_ARCHETYPE(aCameraZone_RailArchetype, aCameraZoneArchetype);
QUORV_LEAST_ARCHETYPE(aCameraScriptedArchetype, kGameObjectArchetype);
void registerFactory_aCameraFallingDeathArchetype();
