#include "engine/VisualSystem/kVisualSystem_Element.h"

TESSAN_DEFINE_TYPEINFO(kVisualElement, kElement)
TESSAN_DEFINE_FACTORY(kVisualElement, kElement)
