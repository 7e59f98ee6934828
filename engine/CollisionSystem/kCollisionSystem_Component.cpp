#include "engine/CollisionSystem/kCollisionSystem_Component.h"

TESSAN_DEFINE_TYPEINFO(kCollisionComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kCollisionComponent, kWorldComponent)
