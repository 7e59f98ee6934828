// The object-model test level and the ranged tests' archetypes, shared with
// the projectile tests.
#include "tests/game/ProjectileSystem/aProjectileSystem_ObjectSupport.cpp"
