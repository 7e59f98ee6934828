// The test avatar's archetype record and factory, shared by the avatar
// tests and the avatar benchmark.
#include "aAvatarSystem_AvatarSupport.h"

TESSAN_DEFINE_TYPEINFO(aTestAvatarArchetype, aAvatarArchetype)
TESSAN_DEFINE_FACTORY(aTestAvatarArchetype, aAvatarArchetype)
