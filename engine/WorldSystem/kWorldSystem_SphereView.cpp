#include "engine/WorldSystem/kWorldSystem_SphereView.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kSphereView)
TESSAN_DEFINE_ROOT_FACTORY(kSphereView)
