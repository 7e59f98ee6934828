// The object-model test level and the ranged tests' own archetypes, shared
// with their tests.
#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.cpp"
#include "tests/game/ProjectileSystem/aProjectileSystem_RangedSupport.h"

namespace rangedtest
{
TESSAN_DEFINE_TYPEINFO(kTestEffectArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kTestEffectArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_TYPEINFO(kRangedTargetArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kRangedTargetArchetype, objtest::kTestThingArchetype)
} // namespace rangedtest
