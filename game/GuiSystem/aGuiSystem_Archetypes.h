#pragma once
// The archetype classes of this system that levels name: aUiFaceWorldObjectBaseArchetype,
// aUiFaceWorldObjectAttachArchetype, aUiFaceWorldObjectCharactersArchetype, aUiFaceWorldObjectStateArchetype,
// aUiFaceWorldObjectTextArchetype, aUiFaceWorldObjectVarArchetype. Each is registered by class name in the
// archetype factories. Limitations: only the registration and type record exist; the archetypes read no data
// and create no objects yet.
#include "game/GameEngine/aGameEngine_LeastArchetype.h"

QUORV_LEAST_ARCHETYPE(aUiFaceWorldObjectBaseArchetype, kGameObjectArchetype);
QUORV_LEAST_ARCHETYPE(aUiFaceWorldObjectAttachArchetype, aUiFaceWorldObjectBaseArchetype);
QUORV_LEAST_ARCHETYPE(aUiFaceWorldObjectCharactersArchetype, aUiFaceWorldObjectBaseArchetype);
QUORV_LEAST_ARCHETYPE(aUiFaceWorldObjectStateArchetype, aUiFaceWorldObjectBaseArchetype);
QUORV_LEAST_ARCHETYPE(aUiFaceWorldObjectTextArchetype, aUiFaceWorldObjectBaseArchetype);
QUORV_LEAST_ARCHETYPE(aUiFaceWorldObjectVarArchetype, aUiFaceWorldObjectBaseArchetype);
