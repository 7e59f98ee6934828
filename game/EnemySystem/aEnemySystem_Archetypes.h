#pragma once
// The archetype classes of this system that levels name: aEnemyArchetype, aTutorialEnemyArchetype,
// aErraticEnemyArchetype, aLivingBombEnemyArchetype, aHybridEnemyArchetype, aFlyingEnemyArchetype,
// aMeleePolicemanEnemyArchetype, aChasingEnemyArchetype, aGalaxiganEnemyArchetype, aRangedEnemyArchetype,
// aRangedGunWielderEnemyArchetype, aBigEnemyArchetype, aLognessArchetype, aBullArchetype,
// aGiantRobotArchetype, aGiantRobotLankyArchetype, aGiantRobotBodyPartArchetype. Each is registered by class
// name in the archetype factories. Limitations: only the registration and type record exist; the archetypes
// read no data and create no objects yet.
#include "game/GameEngine/aGameEngine_LeastArchetype.h"
#include "game/EnemySystem/aEnemySystem_BigEnemy.h"
#include "game/EnemySystem/aEnemySystem_ChasingEnemy.h"
#include "game/EnemySystem/aEnemySystem_EnemyArchetype.h"
#include "game/EnemySystem/aEnemySystem_ErraticEnemy.h"

QUORV_LEAST_ARCHETYPE(aTutorialEnemyArchetype, aEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aLivingBombEnemyArchetype, aEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aHybridEnemyArchetype, aEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aMeleePolicemanEnemyArchetype, aEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aGalaxiganEnemyArchetype, aEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aRangedEnemyArchetype, aEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aRangedGunWielderEnemyArchetype, aEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aLognessArchetype, aEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aBullArchetype, aEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aGiantRobotArchetype, aEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aGiantRobotLankyArchetype, aBigEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aGiantRobotBodyPartArchetype, kGameObjectArchetype);
