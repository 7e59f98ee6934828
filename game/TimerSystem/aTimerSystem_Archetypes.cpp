#include "game/TimerSystem/aTimerSystem_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aTimerArchetype, kGameObjectArchetype)
