#include "engine/CollisionSystem/kCollisionSystem_Element.h"

TESSAN_DEFINE_TYPEINFO(kCollisionElement, kElement)
TESSAN_DEFINE_ABSTRACT_FACTORY(kCollisionElement, kElement)

TESSAN_DEFINE_TYPEINFO(kCollisionBox, kCollisionElement)
TESSAN_DEFINE_FACTORY(kCollisionBox, kCollisionElement)

TESSAN_DEFINE_TYPEINFO(kCollisionSphere, kCollisionElement)
TESSAN_DEFINE_FACTORY(kCollisionSphere, kCollisionElement)
