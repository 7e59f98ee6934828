#include "game/AvatarSystem/aAvatarSystem_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aAvatarArchetype, kGameObjectArchetype)
