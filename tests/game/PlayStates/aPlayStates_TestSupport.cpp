/*
 * Defines the type info and factory behind the player archetype's header declarations.
 */
#include "aPlayStates_TestSupport.h"

namespace playtest
{
TESSAN_DEFINE_TYPEINFO(tPlayerThingArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tPlayerThingArchetype, objtest::kTestThingArchetype)
} // namespace playtest
