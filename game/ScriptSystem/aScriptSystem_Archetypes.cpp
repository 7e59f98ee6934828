#include "game/ScriptSystem/aScriptSystem_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aScriptedSequenceArchetype, kGameObjectArchetype)
