#include "game/MovingPlatform/aMovingPlatform_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aMovingPlatformArchetype, kGameObjectArchetype)
