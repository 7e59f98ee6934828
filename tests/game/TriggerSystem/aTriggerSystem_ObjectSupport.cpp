// The object-model test level, shared with the object tests, and the
// archetypes of the objects that touch the zones.
#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.cpp"
#include "tests/game/TriggerSystem/aTriggerSystem_ZoneFixture.h"

namespace zonetest
{
TESSAN_DEFINE_TYPEINFO(tToucherArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tToucherArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_TYPEINFO(tStrangerArchetype, tToucherArchetype)
TESSAN_DEFINE_FACTORY(tStrangerArchetype, tToucherArchetype)
} // namespace zonetest
