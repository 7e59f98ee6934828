#include "engine/WorldSystem/kWorldSystem_RingAssets.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kRingAssets)
TESSAN_DEFINE_ROOT_FACTORY(kRingAssets)
