#pragma once
// The archetype classes of this system that levels name, each registered by
// class name in the archetype factories: the enemy base; the chasing,
// erratic, flying, big, hybrid, living-bomb, melee-policeman, tutorial,
// Galaxigan, ranged and gun-wielding enemies; the Logness, bull, giant robot
// and lanky giant robot bosses and the giant robot's platforms.
#include "game/EnemySystem/aEnemySystem_BigEnemy.h"
#include "game/EnemySystem/aEnemySystem_Bull.h"
#include "game/EnemySystem/aEnemySystem_ChasingEnemy.h"
#include "game/EnemySystem/aEnemySystem_EnemyArchetype.h"
#include "game/EnemySystem/aEnemySystem_ErraticEnemy.h"
#include "game/EnemySystem/aEnemySystem_GalaxiganEnemy.h"
#include "game/EnemySystem/aEnemySystem_GiantRobot.h"
#include "game/EnemySystem/aEnemySystem_GiantRobotBodyPart.h"
#include "game/EnemySystem/aEnemySystem_GiantRobotLanky.h"
#include "game/EnemySystem/aEnemySystem_Logness.h"
#include "game/EnemySystem/aEnemySystem_RangedEnemy.h"
#include "game/EnemySystem/aEnemySystem_RangedGunWielderEnemy.h"
#include "game/EnemySystem/aEnemySystem_SmallEnemies.h"

