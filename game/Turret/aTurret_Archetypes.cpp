#include "game/Turret/aTurret_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aTurretArchetype, kGameObjectArchetype)
