#pragma once
// The archetype classes of this system that levels name: aPlayerArchetype.
// Each is registered by class name in the archetype factories.
#include "game/PlayerSystem/aPlayerSystem_PlayerArchetype.h"

void registerFactory_aPlayerArchetype();
