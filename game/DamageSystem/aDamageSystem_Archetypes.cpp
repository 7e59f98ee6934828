/*
 * Expands the least-archetype macro for aDamageZoneArchetype, given kGameObjectArchetype as second
 * argument.
 */
#include "game/DamageSystem/aDamageSystem_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aDamageZoneArchetype, kGameObjectArchetype)
