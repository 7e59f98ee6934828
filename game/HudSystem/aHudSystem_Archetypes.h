#pragma once
// The archetype classes of this system that levels name and that do not yet make elements:
// aHudFadeArchetype, aHudNifArchetype, aHudRadarArchetype, aHudReticuleArchetype. Each is registered by
// class name in the archetype factories. Limitations: only the registration and type record exist; the
// archetypes read no data and create no objects yet.
#include "game/GameEngine/aGameEngine_LeastArchetype.h"
#include "game/HudSystem/aHudSystem_HudBase.h"

QUORV_LEAST_ARCHETYPE(aHudFadeArchetype, aHudBaseArchetype);
QUORV_LEAST_ARCHETYPE(aHudNifArchetype, aHudBaseArchetype);
QUORV_LEAST_ARCHETYPE(aHudRadarArchetype, aHudBaseArchetype);
QUORV_LEAST_ARCHETYPE(aHudReticuleArchetype, aHudBaseArchetype);
