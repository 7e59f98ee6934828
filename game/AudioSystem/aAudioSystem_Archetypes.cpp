/*
 * Defines aSoundEmitterArchetype through a macro, with kGameObjectArchetype as its other argument.
 */
#include "game/AudioSystem/aAudioSystem_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aSoundEmitterArchetype, kGameObjectArchetype)
