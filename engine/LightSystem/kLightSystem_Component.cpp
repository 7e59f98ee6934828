#include "engine/LightSystem/kLightSystem_Component.h"

TESSAN_DEFINE_TYPEINFO(kLightComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kLightComponent, kWorldComponent)
