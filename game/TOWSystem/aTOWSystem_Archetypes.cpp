#include "game/TOWSystem/aTOWSystem_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aTugOfWarPropArchetype, aPropArchetype)
