/*
 * Defines aPlayerArchetype's archetype support through a macro that also takes aAvatarArchetype.
 */
#include "game/PlayerSystem/aPlayerSystem_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aPlayerArchetype, aAvatarArchetype)
