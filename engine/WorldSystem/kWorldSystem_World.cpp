#include "engine/WorldSystem/kWorldSystem_World.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kWorld)
TESSAN_DEFINE_ROOT_FACTORY(kWorld)
