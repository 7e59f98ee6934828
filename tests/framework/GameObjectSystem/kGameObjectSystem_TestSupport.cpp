/*
 * Supplies the type information and factories of the two test archetypes, which ObjectFixture
 * registers before loading any DDF.
 */
#include "kGameObjectSystem_TestSupport.h"

namespace objtest
{
TESSAN_DEFINE_TYPEINFO(kTestThingArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(kTestThingArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(kTestFenceArchetype, kTestThingArchetype)
TESSAN_DEFINE_FACTORY(kTestFenceArchetype, kTestThingArchetype)
} // namespace objtest
