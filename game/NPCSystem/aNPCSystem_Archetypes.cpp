#include "game/NPCSystem/aNPCSystem_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aNPCArchetype, aAvatarArchetype)
