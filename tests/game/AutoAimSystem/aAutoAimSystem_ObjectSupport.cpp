// The object-model test level and the ranged tests' archetypes, shared with
// the projectile tests.
#include "game/ProjectileSystem/aProjectileSystem_ObjectSupport.cpp"
