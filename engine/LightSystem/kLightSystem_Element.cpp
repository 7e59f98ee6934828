#include "engine/LightSystem/kLightSystem_Element.h"

TESSAN_DEFINE_TYPEINFO(kLightElement, kElement)
TESSAN_DEFINE_FACTORY(kLightElement, kElement)
