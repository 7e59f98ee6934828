#include "engine/LightSystem/kLightSystem_Instance.h"

TESSAN_DEFINE_TYPEINFO(kLightInstance, kInstance)
TESSAN_DEFINE_FACTORY(kLightInstance, kInstance)
