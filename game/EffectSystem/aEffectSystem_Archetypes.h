#pragma once
// The archetype classes of this system that levels name: aEffectArchetype, aDamageEffectArchetype,
// aAttachmentArchetype, aTutorialAttachmentArchetype. Each is registered by class name in the archetype
// factories. Limitations: only the registration and type record exist; the archetypes read no data and create
// no objects yet.
#include "game/GameEngine/aGameEngine_LeastArchetype.h"

QUORV_LEAST_ARCHETYPE(aEffectArchetype, kGameObjectArchetype);
QUORV_LEAST_ARCHETYPE(aDamageEffectArchetype, aEffectArchetype);
