#include "engine/AnimationSystem/kAnimationSystem_Instance.h"

TESSAN_DEFINE_TYPEINFO(kAnimationInstance, kRenderableInstance)
TESSAN_DEFINE_FACTORY(kAnimationInstance, kRenderableInstance)

TESSAN_DEFINE_TYPEINFO(kActorInstance, kAnimationInstance)
TESSAN_DEFINE_FACTORY_ALIGNED(kActorInstance, &kAnimationInstance::getFactory(), 64)

TESSAN_DEFINE_TYPEINFO(kPropInstance, kAnimationInstance)
TESSAN_DEFINE_FACTORY_ALIGNED(kPropInstance, &kAnimationInstance::getFactory(), 64)
