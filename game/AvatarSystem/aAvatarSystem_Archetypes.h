#pragma once
// aAvatarArchetype: the common base of the player and NPC archetypes. Levels
// do not name it, so it is never registered itself; its factory gathers
// every avatar archetype.
// Limitations: only the registration and type record exist; the
// archetypes read no data and create no objects yet.
#include "game/GameEngine/aGameEngine_LeastArchetype.h"

QUORV_LEAST_ARCHETYPE(aAvatarArchetype, kGameObjectArchetype);
