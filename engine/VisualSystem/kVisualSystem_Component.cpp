#include "engine/VisualSystem/kVisualSystem_Component.h"

TESSAN_DEFINE_TYPEINFO(kVisualComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kVisualComponent, kWorldComponent)
