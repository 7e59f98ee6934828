#include "game/InfoSignSystem/aInfoSignSystem_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aInfoSignArchetype, kGameObjectArchetype)
