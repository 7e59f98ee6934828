#include "engine/WorldSystem/kWorldSystem_Pebble.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kPebble)
TESSAN_DEFINE_ROOT_FACTORY(kPebble)
