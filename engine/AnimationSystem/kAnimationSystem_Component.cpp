#include "engine/AnimationSystem/kAnimationSystem_Component.h"

TESSAN_DEFINE_TYPEINFO(kAnimationComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kAnimationComponent, kWorldComponent)
