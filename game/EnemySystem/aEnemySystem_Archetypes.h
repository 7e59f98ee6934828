#pragma once
// The archetype classes of this system that levels name, each registered by
// class name in the archetype factories: the enemy base and the chasing,
// erratic, flying, big, hybrid, living-bomb, melee-policeman and tutorial
// enemies and the Logness boss (in their own headers), and aGalaxiganEnemyArchetype,
// aRangedEnemyArchetype, aRangedGunWielderEnemyArchetype, aBullArchetype,
// aGiantRobotArchetype, aGiantRobotLankyArchetype and aGiantRobotBodyPartArchetype.
// Limitations: the last seven have only their registration and type record;
// they create no objects yet (the lanky robot's archetype reads the big
// enemy's items).
#include "game/GameEngine/aGameEngine_LeastArchetype.h"
#include "game/EnemySystem/aEnemySystem_BigEnemy.h"
#include "game/EnemySystem/aEnemySystem_Bull.h"
#include "game/EnemySystem/aEnemySystem_ChasingEnemy.h"
#include "game/EnemySystem/aEnemySystem_EnemyArchetype.h"
#include "game/EnemySystem/aEnemySystem_ErraticEnemy.h"
#include "game/EnemySystem/aEnemySystem_GalaxiganEnemy.h"
#include "game/EnemySystem/aEnemySystem_GiantRobotLanky.h"
#include "game/EnemySystem/aEnemySystem_Logness.h"
#include "game/EnemySystem/aEnemySystem_RangedEnemy.h"
#include "game/EnemySystem/aEnemySystem_RangedGunWielderEnemy.h"
#include "game/EnemySystem/aEnemySystem_SmallEnemies.h"

QUORV_LEAST_ARCHETYPE(aGiantRobotArchetype, aEnemyArchetype);
QUORV_LEAST_ARCHETYPE(aGiantRobotBodyPartArchetype, kGameObjectArchetype);
