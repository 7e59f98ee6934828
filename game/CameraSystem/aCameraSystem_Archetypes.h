#pragma once
// The archetype classes of this system that levels name: aCameraZoneArchetype, aCameraZone_FixedArchetype,
// aCameraZone_RailArchetype, aCameraScriptedArchetype, aCameraFallingDeathArchetype. Each is registered by
// class name in the archetype factories. Limitations: apart from the falling-death and scripted cameras', only the
// registration and type record exist for the zone archetypes; they read no data and create no objects yet.
#include "game/CameraSystem/aCameraSystem_FallingDeathCamera.h"
#include "game/CameraSystem/aCameraSystem_ScriptedCamera.h"
#include "game/GameEngine/aGameEngine_LeastArchetype.h"

QUORV_LEAST_ARCHETYPE(aCameraZoneArchetype, kGameObjectArchetype);
QUORV_LEAST_ARCHETYPE(aCameraZone_FixedArchetype, aCameraZoneArchetype);
QUORV_LEAST_ARCHETYPE(aCameraZone_RailArchetype, aCameraZoneArchetype);
void registerFactory_aCameraScriptedArchetype();
void registerFactory_aCameraFallingDeathArchetype();
