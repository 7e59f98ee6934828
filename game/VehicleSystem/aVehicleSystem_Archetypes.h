#pragma once
// The archetype classes of this system that levels name: aScooterArchetype,
// aSpeederArchetype. Each is registered by class name in the archetype
// factories.
#include "game/PlayerSystem/aPlayerSystem_Archetypes.h"
#include "game/VehicleSystem/aVehicleSystem_ScooterArchetype.h"
#include "game/VehicleSystem/aVehicleSystem_SpeederArchetype.h"

void registerFactory_aScooterArchetype();
void registerFactory_aSpeederArchetype();
