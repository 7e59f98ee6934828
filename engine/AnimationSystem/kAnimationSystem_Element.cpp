#include "engine/AnimationSystem/kAnimationSystem_Element.h"

TESSAN_DEFINE_TYPEINFO(kAnimationElement, kElement)
TESSAN_DEFINE_FACTORY(kAnimationElement, kElement)

TESSAN_DEFINE_TYPEINFO(kActorElement, kAnimationElement)
TESSAN_DEFINE_FACTORY(kActorElement, kAnimationElement)

TESSAN_DEFINE_TYPEINFO(kPropElement, kAnimationElement)
TESSAN_DEFINE_FACTORY(kPropElement, kAnimationElement)
