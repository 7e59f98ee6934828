#include "game/ClothSystem/aClothSystem_Archetypes.h"

QUORV_DEFINE_LEAST_ARCHETYPE(aClothArchetype, kGameObjectArchetype)
