#include "engine/CollisionSystem/kCollisionSystem_Instance.h"

TESSAN_DEFINE_TYPEINFO(kCollisionInstance, kInstance)
TESSAN_DEFINE_FACTORY(kCollisionInstance, kInstance)
