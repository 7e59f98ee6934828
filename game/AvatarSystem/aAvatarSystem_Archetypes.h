#pragma once
// The avatar system's archetype: aAvatarArchetype, the base of the player
// and NPC archetypes. Levels do not name it, so its registration only
// gives the derived archetypes their factory.
#include "game/AvatarSystem/aAvatarSystem_AvatarArchetype.h"

void registerFactory_aAvatarArchetype();
