#include "game/PathSystem/aPathSystem_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aPathArchetype, kGameObjectArchetype)
