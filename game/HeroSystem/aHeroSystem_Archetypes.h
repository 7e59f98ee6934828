#pragma once
// The archetype classes of this system that levels name: aHeroBaseArchetype, aStandardHeroArchetype,
// aOgreHeroArchetype, aBFGRukoArchetype, aRukoArchetype, aPlimmArchetype, aKestrumArchetype,
// aVorlanArchetype, aGrixArchetype, aPCHulvakArchetype, aTutorialRukoArchetype, aDeathmatchRukoArchetype,
// aDeathmatchPlimmArchetype, aDeathmatchKestrumArchetype, aDeathmatchVorlanArchetype,
// aDeathmatchGrixArchetype. Each is registered by class name in the archetype factories. Limitations: only
// the registration and type record exist; the archetypes read no data and create no objects yet.
#include "game/GameEngine/aGameEngine_LeastArchetype.h"
#include "game/PlayerSystem/aPlayerSystem_Archetypes.h"

QUORV_LEAST_ARCHETYPE(aHeroBaseArchetype, aPlayerArchetype);
QUORV_LEAST_ARCHETYPE(aStandardHeroArchetype, aHeroBaseArchetype);
QUORV_LEAST_ARCHETYPE(aOgreHeroArchetype, aHeroBaseArchetype);
QUORV_LEAST_ARCHETYPE(aBFGRukoArchetype, aStandardHeroArchetype);
QUORV_LEAST_ARCHETYPE(aRukoArchetype, aStandardHeroArchetype);
QUORV_LEAST_ARCHETYPE(aPlimmArchetype, aStandardHeroArchetype);
QUORV_LEAST_ARCHETYPE(aKestrumArchetype, aStandardHeroArchetype);
QUORV_LEAST_ARCHETYPE(aVorlanArchetype, aStandardHeroArchetype);
QUORV_LEAST_ARCHETYPE(aGrixArchetype, aStandardHeroArchetype);
QUORV_LEAST_ARCHETYPE(aPCHulvakArchetype, aStandardHeroArchetype);
QUORV_LEAST_ARCHETYPE(aTutorialRukoArchetype, aStandardHeroArchetype);
QUORV_LEAST_ARCHETYPE(aDeathmatchRukoArchetype, aRukoArchetype);
QUORV_LEAST_ARCHETYPE(aDeathmatchPlimmArchetype, aPlimmArchetype);
QUORV_LEAST_ARCHETYPE(aDeathmatchKestrumArchetype, aKestrumArchetype);
QUORV_LEAST_ARCHETYPE(aDeathmatchVorlanArchetype, aVorlanArchetype);
QUORV_LEAST_ARCHETYPE(aDeathmatchGrixArchetype, aGrixArchetype);
