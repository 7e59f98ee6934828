#include "engine/WorldSystem/kWorldSystem_Element.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kElement)
TESSAN_DEFINE_ABSTRACT_ROOT_FACTORY(kElement)
