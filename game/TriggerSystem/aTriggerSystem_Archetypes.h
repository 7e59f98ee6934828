#pragma once
// The archetype classes of this system that levels name: aTriggerZoneArchetype, aDialogZoneArchetype,
// aTriggerZone_LevelCompleteArchetype, aJumpZoneArchetype. Each is registered by class name in the archetype
// factories. Limitations: only the registration and type record exist; the archetypes read no data and create
// no objects yet.
#include "game/GameEngine/aGameEngine_LeastArchetype.h"

QUORV_LEAST_ARCHETYPE(aTriggerZoneArchetype, kGameObjectArchetype);
QUORV_LEAST_ARCHETYPE(aDialogZoneArchetype, aTriggerZoneArchetype);
QUORV_LEAST_ARCHETYPE(aTriggerZone_LevelCompleteArchetype, aTriggerZoneArchetype);
QUORV_LEAST_ARCHETYPE(aJumpZoneArchetype, aTriggerZoneArchetype);
