#include "engine/VisualSystem/kVisualSystem_Instance.h"

TESSAN_DEFINE_TYPEINFO(kVisualInstance, kRenderableInstance)
TESSAN_DEFINE_FACTORY_ALIGNED(kVisualInstance, &kRenderableInstance::getFactory(), 64)
