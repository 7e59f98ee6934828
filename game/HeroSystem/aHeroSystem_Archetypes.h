#pragma once
// The archetype classes of this system that levels name: aHeroBaseArchetype,
// aStandardHeroArchetype, aOgreHeroArchetype, aBFGRukoArchetype,
// aRukoArchetype, aPlimmArchetype, aKestrumArchetype, aVorlanArchetype,
// aGrixArchetype, aPCHulvakArchetype, aTutorialRukoArchetype,
// aDeathmatchRukoArchetype, aDeathmatchPlimmArchetype,
// aDeathmatchKestrumArchetype, aDeathmatchVorlanArchetype,
// aDeathmatchGrixArchetype. Each is registered by class name in the
// archetype factories.
#include "game/HeroSystem/aHeroSystem_HeroBaseArchetype.h"
#include "game/HeroSystem/aHeroSystem_HeroClasses.h"
#include "game/HeroSystem/aHeroSystem_StandardHeroArchetype.h"
#include "game/HeroSystem/aHeroSystem_TutorialRuko.h"
#include "game/PlayerSystem/aPlayerSystem_Archetypes.h"

void registerFactory_aHeroBaseArchetype();
void registerFactory_aStandardHeroArchetype();
