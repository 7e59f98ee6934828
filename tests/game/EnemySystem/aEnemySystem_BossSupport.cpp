// The boss tests' shot type.
#include "aEnemySystem_BossSupport.h"

TESSAN_DEFINE_TYPEINFO(tRecordedShotArchetype, objtest::kTestThingArchetype)
TESSAN_DEFINE_FACTORY(tRecordedShotArchetype, objtest::kTestThingArchetype)
